#include "wavepane/view/AudioEditor3Scale.h"

extern const char kRgs_AudioEditor3Scale[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Scale, CAudioEditor3Scale)

HRESULT CAudioEditor3Scale::UpdateRegistry(bool bRegister) { return RunRegistryScript(kRgs_AudioEditor3Scale, bRegister); }
