#include "wavepane/document/AudioEditor3ConvertSampleType.h"

extern const char kRgs_AudioEditor3ConvertSampleType[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3ConvertSampleType, CAudioEditor3ConvertSampleType)

HRESULT CAudioEditor3ConvertSampleType::UpdateRegistry(bool bRegister) { return RunRegistryScript(kRgs_AudioEditor3ConvertSampleType, bRegister); }
