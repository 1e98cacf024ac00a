#include "suite/plugins/VSTHost3.h"

#include "suite/plugins/VSTProcessor3.h"

extern const char kRgs_VSTHost3[];

OBJECT_ENTRY_AUTO(CLSID_VSTHost3, CVSTHost3)

HRESULT CVSTHost3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_VSTHost3, bRegister); }

const suiteplugins::Lv2Plugin* CVSTHost3::CurrentPlugin()
{
    const suiteplugins::CPluginList::Entry* e = m_List.Current();
    return e ? &m_Found[e->source] : nullptr;
}

STDMETHODIMP CVSTHost3::SetDirectories(BSTR Folders)
{
    m_Folders = BstrToUtf8(Folders);
    return S_OK;
}

STDMETHODIMP CVSTHost3::LoadPlugins(LONG)
{
    return ComBoundary([&] {
        CComPtr<IVSTHost3> keep(this);  // a sink may release the host while it is asked
        std::vector<suiteplugins::Lv2Plugin> found = suiteplugins::LoadLv2Plugins(m_Folders);
        m_List.Clear();
        m_Found.clear();
        for (suiteplugins::Lv2Plugin& p : found) {
            CComBSTR name(p.name.c_str());
            SHORT cancel = 0;
            Fire_LoadingPlugin(LONG(m_Found.size()), name, &cancel);
            if (cancel != 0) continue;
            m_List.Add({p.name, p.maker, p.controls}, m_Found.size());
            m_Found.push_back(std::move(p));
        }
        return S_OK;
    });
}

STDMETHODIMP CVSTHost3::PropertyPage(LONG, LONG, LONG*)
{
    return ComBoundary([&] { return Checked(m_List.ShowPage(m_KeepPageValues)); });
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
    for (const auto& [symbol, value] : p->presets[size_t(newVal)].values)
        for (size_t k = 0; k < p->symbols.size(); ++k)
            if (p->symbols[k] == symbol) m_List.SetParam(LONG(k), value);
    return S_OK;
}

STDMETHODIMP CVSTHost3::CreateProcessor(IUnknown** Processor)
{
    if (!Processor) return E_POINTER;
    *Processor = nullptr;
    return ComBoundary([&]() -> HRESULT {
        std::vector<suiteplugins::ActiveLv2Plugin> on;
        for (const suiteplugins::CPluginList::Entry& e : m_List.Entries())
            if (e.active) on.push_back({m_Found[e.source], e.values});
        CComObject<CVSTProcessor3>* p = nullptr;
        HRESULT hr = CComObject<CVSTProcessor3>::CreateInstance(&p);
        if (FAILED(hr)) return hr;
        CComPtr<IVSTProcessor3> keep(p);
        p->Configure(std::move(on));
        return keep->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(Processor));
    });
}

STDMETHODIMP CVSTHost3::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    const std::string name = BstrToUtf8(ParamName);
    if (name == "VSTPropPageApply") {
        VARIANT b;
        VariantInit(&b);
        if (FAILED(VariantChangeType(&b, &ParamValue, 0, VT_BOOL))) return Checked(E_INVALIDARG);
        m_KeepPageValues = b.boolVal != 0;
    } else if (name == "FileNameXMLStore") {
        if (ParamValue.vt != VT_BSTR) return Checked(E_INVALIDARG);
        m_XmlFileName = ParamValue.bstrVal;
    }
    return S_OK;
}

STDMETHODIMP CVSTHost3::GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue)
{
    if (!ParamValue) return E_POINTER;
    if (BstrToUtf8(ParamName) == "PropertyPageName") return m_List.PageName(ParamValue);
    return S_OK;
}
