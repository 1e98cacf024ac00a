#include "wavepane/view/AudioEditor3Visualization.h"

extern const char kRgs_AudioEditor3Visualization[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Visualization, CAudioEditor3Visualization)

HRESULT CAudioEditor3Visualization::UpdateRegistry(bool bRegister) { return RunRegistryScript(kRgs_AudioEditor3Visualization, bRegister); }
