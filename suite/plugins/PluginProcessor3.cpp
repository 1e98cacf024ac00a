/*
 * Enters the coclass in the module's object map and runs its registry script.
 */
#include "suite/plugins/PluginProcessor3.h"

extern const char kRgs_PluginProcessor3[];

OBJECT_ENTRY_AUTO(CLSID_PluginProcessor3, CPluginProcessor3)

HRESULT CPluginProcessor3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_PluginProcessor3, bRegister); }
