#include "suite/plugins/DXHost3.h"

#include "suite/plugins/PluginPage.h"
#include "suite/plugins/PluginProcessor3.h"

#include <cstring>

extern const char kRgs_DXHost3[];

OBJECT_ENTRY_AUTO(CLSID_DXHost3, CDXHost3)

namespace {

HRESULT PutString(BSTR* out, const std::string& s)
{
    if (!out) return E_POINTER;
    *out = SysAllocStringUtf8(s.c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
}

bool NameIs(BSTR name, const char* what) { return BstrToUtf8(name) == what; }

}  // namespace

HRESULT CDXHost3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_DXHost3, bRegister); }

HRESULT CDXHost3::Invalid() { return Error("Invalid argument.", IID_IDXHost3, E_INVALIDARG); }

CDXHost3::Entry* CDXHost3::Current()
{
    return m_Num >= 0 && size_t(m_Num) < m_Plugins.size() ? &m_Plugins[size_t(m_Num)] : nullptr;
}

const suiteplugins::ControlPort* CDXHost3::Control(LONG index)
{
    Entry* e = Current();
    return e && index >= 0 && size_t(index) < e->plugin.controls.size() ? &e->plugin.controls[size_t(index)] : nullptr;
}

STDMETHODIMP CDXHost3::LoadPlugins(LONG)
{
    return ComBoundary([&] {
        CComPtr<IDXHost3> keep(this);  // a sink may release the host while it is asked
        std::vector<suiteplugins::LadspaPlugin> found = suiteplugins::LoadLadspaPlugins(suiteplugins::LadspaFolders());
        m_Plugins.clear();
        m_Num = 0;
        for (suiteplugins::LadspaPlugin& p : found) {
            CComBSTR name(p.name.c_str());
            SHORT cancel = 0;
            Fire_LoadingPlugin(LONG(m_Plugins.size()), name, &cancel);
            if (cancel != 0) continue;
            Entry e;
            for (const suiteplugins::ControlPort& c : p.controls) e.values.push_back(float(c.fallback));
            e.plugin = std::move(p);
            m_Plugins.push_back(std::move(e));
        }
        return S_OK;
    });
}

STDMETHODIMP CDXHost3::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = LONG(m_Plugins.size());
    return S_OK;
}

STDMETHODIMP CDXHost3::get_Num(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Num;
    return S_OK;
}

STDMETHODIMP CDXHost3::put_Num(LONG newVal)
{
    if (newVal < 0 || size_t(newVal) >= m_Plugins.size()) return Invalid();
    m_Num = newVal;
    return S_OK;
}

STDMETHODIMP CDXHost3::get_Name(BSTR* pVal)
{
    Entry* e = Current();
    return e ? PutString(pVal, e->plugin.name) : Invalid();
}

STDMETHODIMP CDXHost3::get_Vendor(BSTR* pVal)
{
    Entry* e = Current();
    return e ? PutString(pVal, e->plugin.maker) : Invalid();
}

STDMETHODIMP CDXHost3::get_Active(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    Entry* e = Current();
    if (!e) return Invalid();
    *pVal = e->active;
    return S_OK;
}

STDMETHODIMP CDXHost3::put_Active(LONG newVal)
{
    Entry* e = Current();
    if (!e) return Invalid();
    e->active = newVal != 0 ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CDXHost3::get_PropertyPagesCount(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    Entry* e = Current();
    if (!e) return Invalid();
    *pVal = e->plugin.controls.empty() ? 0 : 1;
    return S_OK;
}

STDMETHODIMP CDXHost3::GetParamCount(LONG* Count)
{
    if (!Count) return E_POINTER;
    Entry* e = Current();
    if (!e) return Invalid();
    *Count = LONG(e->plugin.controls.size());
    return S_OK;
}

STDMETHODIMP CDXHost3::GetParamName(LONG ParamNum, BSTR* Name)
{
    const suiteplugins::ControlPort* c = Control(ParamNum);
    return c ? PutString(Name, c->name) : Invalid();
}

STDMETHODIMP CDXHost3::GetParamLabel(LONG ParamNum, BSTR* Label)
{
    const suiteplugins::ControlPort* c = Control(ParamNum);
    return c ? PutString(Label, c->label) : Invalid();
}

STDMETHODIMP CDXHost3::GetParameter(LONG ParamNum, double* Value)
{
    if (!Value) return E_POINTER;
    if (!Control(ParamNum)) return Invalid();
    *Value = Current()->values[size_t(ParamNum)];
    return S_OK;
}

STDMETHODIMP CDXHost3::SetParameter(LONG ParamNum, double Value)
{
    const suiteplugins::ControlPort* c = Control(ParamNum);
    if (!c) return Invalid();
    Current()->values[size_t(ParamNum)] = float(c->Clamp(Value));
    return S_OK;
}

STDMETHODIMP CDXHost3::GetParamRange(LONG ParamNum, double* Minimum, double* Maximum, double* Default)
{
    if (!Minimum || !Maximum || !Default) return E_POINTER;
    const suiteplugins::ControlPort* c = Control(ParamNum);
    if (!c) return Invalid();
    *Minimum = c->minimum;
    *Maximum = c->maximum;
    *Default = c->fallback;
    return S_OK;
}

STDMETHODIMP CDXHost3::PropertyPage(LONG, LONG, LONG*)
{
    Entry* e = Current();
    if (!e) return Invalid();
    return ComBoundary([&] {
        std::vector<float> values = e->values;
        if (!suiteplugins::ShowPluginPage(e->plugin.name, e->plugin.controls, values)) return S_FALSE;
        if (m_KeepPageValues) e->values = values;
        return S_OK;
    });
}

STDMETHODIMP CDXHost3::CreateProcessor(IUnknown** Processor)
{
    if (!Processor) return E_POINTER;
    *Processor = nullptr;
    return ComBoundary([&]() -> HRESULT {
        std::vector<suiteplugins::ActivePlugin> on;
        for (const Entry& e : m_Plugins)
            if (e.active) on.push_back({e.plugin, e.values});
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
    if (NameIs(ParamName, "DXPropPageApply")) {
        VARIANT b;
        VariantInit(&b);
        if (FAILED(VariantChangeType(&b, &ParamValue, 0, VT_BOOL))) return Invalid();
        m_KeepPageValues = b.boolVal != 0;
        return S_OK;
    }
    if (NameIs(ParamName, "FileNameXMLStore")) {
        if (ParamValue.vt != VT_BSTR) return Invalid();
        m_XmlFileName = ParamValue.bstrVal;
        return S_OK;
    }
    return S_OK;
}

STDMETHODIMP CDXHost3::GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue)
{
    if (!ParamValue) return E_POINTER;
    if (NameIs(ParamName, "PropertyPageName")) {
        Entry* e = Current();
        VariantInit(ParamValue);
        ParamValue->vt = VT_BSTR;
        ParamValue->bstrVal = SysAllocStringUtf8(e ? e->plugin.name.c_str() : "");
        return S_OK;
    }
    return S_OK;
}
