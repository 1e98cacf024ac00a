#include "wavepane/document/AudioEditor3Markers.h"

extern const char kRgs_AudioEditor3Markers[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Markers, CAudioEditor3Markers)

HRESULT CAudioEditor3Markers::UpdateRegistry(bool bRegister) { return RunRegistryScript(kRgs_AudioEditor3Markers, bRegister); }
