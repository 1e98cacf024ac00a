#include "wavepane/transform/AudioEditor3Transform.h"

extern const char kRgs_AudioEditor3Transform[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Transform, CAudioEditor3Transform)

HRESULT CAudioEditor3Transform::UpdateRegistry(bool bRegister) { return RunRegistryScript(kRgs_AudioEditor3Transform, bRegister); }
