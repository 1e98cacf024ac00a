// What both plug-in hosts implement the same way over their CPluginList: the selection, names,
// activity, parameters, page and additional params, loading with the LoadingPlugin question, and
// the plug-ins that are on for a new processor. Derived is the coclass (Error, Fire_LoadingPlugin,
// kPageApplyName); Plugin is what its catalogue finds (name, maker, controls).
#pragma once

#include "platform/com/com.h"
#include "suite/plugins/PluginList.h"

#include <string>
#include <vector>

template <class Derived, class Itf, class Plugin>
class CPluginHostImpl : public IDispatchImpl<Itf> {
public:
    STDMETHOD(get_Count)(LONG* pVal) override { return m_List.Count(pVal); }
    STDMETHOD(get_Num)(LONG* pVal) override { return m_List.GetNum(pVal); }
    STDMETHOD(put_Num)(LONG newVal) override { return Checked(m_List.PutNum(newVal)); }
    STDMETHOD(get_Name)(BSTR* pVal) override { return Checked(m_List.Name(pVal)); }
    STDMETHOD(get_Active)(LONG* pVal) override { return Checked(m_List.GetActive(pVal)); }
    STDMETHOD(put_Active)(LONG newVal) override { return Checked(m_List.PutActive(newVal)); }
    STDMETHOD(get_Vendor)(BSTR* pVal) override { return Checked(m_List.Vendor(pVal)); }
    STDMETHOD(get_PropertyPagesCount)(LONG* pVal) override { return Checked(m_List.PagesCount(pVal)); }
    STDMETHOD(GetParamCount)(LONG* Count) override { return Checked(m_List.ParamCount(Count)); }
    STDMETHOD(GetParamName)(LONG ParamNum, BSTR* Name) override { return Checked(m_List.ParamName(ParamNum, Name)); }
    STDMETHOD(GetParamLabel)(LONG ParamNum, BSTR* Label) override
    {
        return Checked(m_List.ParamLabel(ParamNum, Label));
    }
    STDMETHOD(GetParameter)(LONG ParamNum, double* Value) override { return Checked(m_List.GetParam(ParamNum, Value)); }
    STDMETHOD(SetParameter)(LONG ParamNum, double Value) override { return Checked(m_List.SetParam(ParamNum, Value)); }
    STDMETHOD(GetParamRange)(LONG ParamNum, double* Minimum, double* Maximum, double* Default) override
    {
        return Checked(m_List.ParamRange(ParamNum, Minimum, Maximum, Default));
    }
    STDMETHOD(PropertyPage)(LONG, LONG, LONG*) override
    {
        return ComBoundary([&] { return Checked(m_List.ShowPage(m_KeepPageValues)); });
    }
    STDMETHOD(SetAdditionalParam)(BSTR ParamName, VARIANT ParamValue) override
    {
        const std::string name = BstrToUtf8(ParamName);
        if (name == Derived::kPageApplyName) {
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
    STDMETHOD(GetAdditionalParam)(BSTR ParamName, VARIANT* ParamValue) override
    {
        if (!ParamValue) return E_POINTER;
        if (BstrToUtf8(ParamName) == "PropertyPageName") return m_List.PageName(ParamValue);
        return S_OK;
    }

protected:
    HRESULT Checked(HRESULT hr)
    {
        return hr == E_INVALIDARG ? Derived::Error("Invalid argument.", InterfaceId<Itf>::value, hr) : hr;
    }

    // The plug-ins found, each offered to LoadingPlugin first (a non-zero Cancel leaves it out).
    HRESULT Load(std::vector<Plugin> found)
    {
        CComPtr<Itf> keep(this);  // a sink may release the host while it is asked
        m_List.Clear();
        m_Found.clear();
        for (Plugin& p : found) {
            CComBSTR name(p.name.c_str());
            SHORT cancel = 0;
            static_cast<Derived*>(this)->Fire_LoadingPlugin(LONG(m_Found.size()), name, &cancel);
            if (cancel != 0) continue;
            m_List.Add({p.name, p.maker, p.controls}, m_Found.size());
            m_Found.push_back(std::move(p));
        }
        return S_OK;
    }

    // A new processing object of class Proc (Configure takes the plug-ins that are on).
    template <class Proc, class ProcItf, class Active>
    HRESULT NewProcessor(IUnknown** out)
    {
        if (!out) return E_POINTER;
        *out = nullptr;
        return ComBoundary([&]() -> HRESULT {
            std::vector<Active> on;
            for (const suiteplugins::CPluginList::Entry& e : m_List.Entries())
                if (e.active) on.push_back({m_Found[e.source], e.values});
            CComObject<Proc>* p = nullptr;
            HRESULT hr = CComObject<Proc>::CreateInstance(&p);
            if (FAILED(hr)) return hr;
            CComPtr<ProcItf> keep(p);
            // The processor keeps its own copy of what it runs: a later load changes nothing for it.
            p->Configure(std::move(on));
            return keep->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
        });
    }

    std::vector<Plugin> m_Found;
    suiteplugins::CPluginList m_List;
    bool m_KeepPageValues = true;
    CComBSTR m_XmlFileName;
};
