#include "suite/plugins/DXHost3.h"

#include "suite/plugins/PluginProcessor3.h"

extern const char kRgs_DXHost3[];

OBJECT_ENTRY_AUTO(CLSID_DXHost3, CDXHost3)

HRESULT CDXHost3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_DXHost3, bRegister); }

STDMETHODIMP CDXHost3::LoadPlugins(LONG)
{
    return ComBoundary([&] {
        CComPtr<IDXHost3> keep(this);  // a sink may release the host while it is asked
        std::vector<suiteplugins::LadspaPlugin> found = suiteplugins::LoadLadspaPlugins(suiteplugins::LadspaFolders());
        m_List.Clear();
        m_Found.clear();
        for (suiteplugins::LadspaPlugin& p : found) {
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

STDMETHODIMP CDXHost3::PropertyPage(LONG, LONG, LONG*)
{
    return ComBoundary([&] { return Checked(m_List.ShowPage(m_KeepPageValues)); });
}

STDMETHODIMP CDXHost3::CreateProcessor(IUnknown** Processor)
{
    if (!Processor) return E_POINTER;
    *Processor = nullptr;
    return ComBoundary([&]() -> HRESULT {
        std::vector<suiteplugins::ActivePlugin> on;
        for (const suiteplugins::CPluginList::Entry& e : m_List.Entries())
            if (e.active) on.push_back({m_Found[e.source], e.values});
        CComObject<CPluginProcessor3>* p = nullptr;
        HRESULT hr = CComObject<CPluginProcessor3>::CreateInstance(&p);
        if (FAILED(hr)) return hr;
        CComPtr<IPluginProcessor3> keep(p);
        // The processor keeps its own copy of what it runs: a later load changes nothing for it.
        p->Configure(std::move(on));
        return keep->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(Processor));
    });
}

STDMETHODIMP CDXHost3::SetAdditionalParam(BSTR ParamName, VARIANT ParamValue)
{
    const std::string name = BstrToUtf8(ParamName);
    if (name == "DXPropPageApply") {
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

STDMETHODIMP CDXHost3::GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue)
{
    if (!ParamValue) return E_POINTER;
    if (BstrToUtf8(ParamName) == "PropertyPageName") return m_List.PageName(ParamValue);
    return S_OK;
}
