#include "wavepane/view/AudioEditor3Colors.h"

extern const char kRgs_AudioEditor3Colors[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Colors, CAudioEditor3Colors)

HRESULT CAudioEditor3Colors::UpdateRegistry(bool bRegister) { return RunRegistryScript(kRgs_AudioEditor3Colors, bRegister); }
