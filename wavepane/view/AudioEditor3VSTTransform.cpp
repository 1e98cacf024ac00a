#include "wavepane/view/AudioEditor3VSTTransform.h"

extern const char kRgs_AudioEditor3VSTTransform[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3VSTTransform, CAudioEditor3VSTTransform)

HRESULT CAudioEditor3VSTTransform::UpdateRegistry(bool bRegister) { return RunRegistryScript(kRgs_AudioEditor3VSTTransform, bRegister); }
