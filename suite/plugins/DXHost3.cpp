/*
 * Supplies the LADSPA side of the host object: LoadPlugins hands a fresh catalogue to Load,
 * whatever its argument, and CreateProcessor gives NewProcessor its processor, interface and
 * plug-in types.
 */
#include "suite/plugins/DXHost3.h"

#include "suite/plugins/PluginProcessor3.h"

extern const char kRgs_DXHost3[];

OBJECT_ENTRY_AUTO(CLSID_DXHost3, CDXHost3)

HRESULT CDXHost3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_DXHost3, bRegister); }

STDMETHODIMP CDXHost3::LoadPlugins(LONG)
{
    return ComBoundary([&] { return Load(suiteplugins::LoadLadspaPlugins(suiteplugins::LadspaFolders())); });
}

STDMETHODIMP CDXHost3::CreateProcessor(IUnknown** Processor)
{
    return NewProcessor<CPluginProcessor3, IPluginProcessor3, suiteplugins::ActivePlugin>(Processor);
}
