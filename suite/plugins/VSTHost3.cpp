/*
 * Serves LV2 plug-ins through the shared host code: SetDirectories stores the search path,
 * LoadPlugins fills the list from it, and CreateProcessor copies the active plug-ins into a new
 * processor. Presets are handled here, as the shared list knows only controls and values.
 */
#include "suite/plugins/VSTHost3.h"

#include "suite/plugins/VSTProcessor3.h"

extern const char kRgs_VSTHost3[];

OBJECT_ENTRY_AUTO(CLSID_VSTHost3, CVSTHost3)

HRESULT CVSTHost3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_VSTHost3, bRegister); }

const suiteplugins::Lv2Plugin* CVSTHost3::CurrentPlugin()
{
    const suiteplugins::CPluginList::Entry* e = m_List.Current();
    // Load gives each entry the index of its plug-in in m_Found, and a cancelled plug-in enters
    // neither list.
    return e ? &m_Found[e->source] : nullptr;
}

STDMETHODIMP CVSTHost3::SetDirectories(BSTR Folders)
{
    // Takes effect at the next LoadPlugins; the plug-ins already listed stay.
    m_Folders = BstrToUtf8(Folders);
    return S_OK;
}

STDMETHODIMP CVSTHost3::LoadPlugins(LONG)
{
    return ComBoundary([&] { return Load(suiteplugins::LoadLv2Plugins(m_Folders)); });
}

STDMETHODIMP CVSTHost3::GetPresetCount(LONG* Count)
{
    if (!Count) return E_POINTER;
    const suiteplugins::Lv2Plugin* p = CurrentPlugin();
    if (!p) return Checked(E_INVALIDARG);
    *Count = LONG(p->presets.size());
    return S_OK;
}

STDMETHODIMP CVSTHost3::GetPresetName(LONG PresetNum, BSTR* Name)
{
    if (!Name) return E_POINTER;
    const suiteplugins::Lv2Plugin* p = CurrentPlugin();
    if (!p || PresetNum < 0 || size_t(PresetNum) >= p->presets.size()) return Checked(E_INVALIDARG);
    *Name = SysAllocStringUtf8(p->presets[size_t(PresetNum)].label.c_str());
    return S_OK;
}

STDMETHODIMP CVSTHost3::SetPreset(LONG newVal)
{
    const suiteplugins::Lv2Plugin* p = CurrentPlugin();
    if (!p || newVal < 0 || size_t(newVal) >= p->presets.size()) return Checked(E_INVALIDARG);
    // Preset values are matched by port symbol, and k numbers symbols and controls alike. Symbols
    // without a match are skipped, controls the preset does not name keep their setting, and
    // SetParam limits each value to its range.
    for (const auto& [symbol, value] : p->presets[size_t(newVal)].values)
        for (size_t k = 0; k < p->symbols.size(); ++k)
            if (p->symbols[k] == symbol) m_List.SetParam(LONG(k), value);
    return S_OK;
}

STDMETHODIMP CVSTHost3::CreateProcessor(IUnknown** Processor)
{
    return NewProcessor<CVSTProcessor3, IVSTProcessor3, suiteplugins::ActiveLv2Plugin>(Processor);
}
