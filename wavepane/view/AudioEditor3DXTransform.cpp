#include "wavepane/view/AudioEditor3DXTransform.h"

extern const char kRgs_AudioEditor3DXTransform[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3DXTransform, CAudioEditor3DXTransform)

HRESULT CAudioEditor3DXTransform::UpdateRegistry(bool bRegister) { return RunRegistryScript(kRgs_AudioEditor3DXTransform, bRegister); }
