#include "wavepane/document/AudioEditor3Position.h"

extern const char kRgs_AudioEditor3Position[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Position, CAudioEditor3Position)

HRESULT CAudioEditor3Position::UpdateRegistry(bool bRegister) { return RunRegistryScript(kRgs_AudioEditor3Position, bRegister); }
