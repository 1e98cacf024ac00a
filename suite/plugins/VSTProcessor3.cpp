/*
 * Enters the coclass in the module's object map with its registry script.
 */
#include "suite/plugins/VSTProcessor3.h"

extern const char kRgs_VSTProcessor3[];

OBJECT_ENTRY_AUTO(CLSID_VSTProcessor3, CVSTProcessor3)

HRESULT CVSTProcessor3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_VSTProcessor3, bRegister); }
