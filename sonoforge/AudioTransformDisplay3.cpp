#include "sonoforge/AudioTransformDisplay3.h"

extern const char kRgs_AudioTransformDisplay3[];

OBJECT_ENTRY_AUTO(CLSID_AudioTransformDisplay3, CAudioTransformDisplay3)

HRESULT CAudioTransformDisplay3::UpdateRegistry(bool bRegister)
{
    // OLEMISC_RECOMPOSEONRESIZE | CANTLINKINSIDE | INSIDEOUT | ACTIVATEWHENVISIBLE | SETCLIENTSITEFIRST
    return AtlRunScript(kRgs_AudioTransformDisplay3, bRegister, {{"APPID", kSonoforgeAppId}, {"OLEMISC", "131473"}});
}
