// Glimmerfold, the plug-in host that stands where a DirectX host would: the LADSPA plug-ins of
// the configured folders, which of them are on, their settings and their page of sliders.
#pragma once

#include "interfaces/suite_plugins.h"
#include "platform/com/com.h"
#include "suite/plugins/LadspaCatalog.h"
#include "suite/plugins/PluginList.h"

#include <vector>

class CDXHost3 : public CComObjectRootEx,
                 public CComCoClass<CDXHost3, &CLSID_DXHost3>,
                 public IDispatchImpl<IDXHost3>,
                 public ISupportErrorInfoImpl<&IID_IDXHost3>,
                 public IConnectionPointContainerImpl<CDXHost3>,
                 public CProxy_IDXHost3Events<CDXHost3> {
public:
    BEGIN_COM_MAP(CDXHost3)
        COM_INTERFACE_ENTRY(IDXHost3)
        COM_INTERFACE_ENTRY2(IDispatch, IDXHost3)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CDXHost3)
        CONNECTION_POINT_ENTRY(CProxy_IDXHost3Events<CDXHost3>)
    END_CONNECTION_POINT_MAP()

    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(LoadPlugins)(LONG Method) override;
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
    STDMETHOD(GetParamLabel)(LONG ParamNum, BSTR* Label) override { return Checked(m_List.ParamLabel(ParamNum, Label)); }
    STDMETHOD(PropertyPage)(LONG Page, LONG hWnd, LONG* RectWindow) override;
    STDMETHOD(GetParameter)(LONG ParamNum, double* Value) override { return Checked(m_List.GetParam(ParamNum, Value)); }
    STDMETHOD(SetParameter)(LONG ParamNum, double Value) override { return Checked(m_List.SetParam(ParamNum, Value)); }
    STDMETHOD(GetParamRange)(LONG ParamNum, double* Minimum, double* Maximum, double* Default) override
    {
        return Checked(m_List.ParamRange(ParamNum, Minimum, Maximum, Default));
    }
    STDMETHOD(CreateProcessor)(IUnknown** Processor) override;
    STDMETHOD(SetAdditionalParam)(BSTR ParamName, VARIANT ParamValue) override;
    STDMETHOD(GetAdditionalParam)(BSTR ParamName, VARIANT* ParamValue) override;

private:
    HRESULT Checked(HRESULT hr) { return hr == E_INVALIDARG ? Error("Invalid argument.", IID_IDXHost3, hr) : hr; }

    std::vector<suiteplugins::LadspaPlugin> m_Found;
    suiteplugins::CPluginList m_List;
    bool m_KeepPageValues = true;
    CComBSTR m_XmlFileName;
};
