// Glimmerfold, the plug-in host that stands where a DirectX host would: the LADSPA plug-ins of
// the configured folders, which of them are on, their settings and their page of sliders.
#pragma once

#include "interfaces/suite_plugins.h"
#include "platform/com/com.h"
#include "suite/plugins/LadspaCatalog.h"

#include <string>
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
    STDMETHOD(get_Count)(LONG* pVal) override;
    STDMETHOD(get_Num)(LONG* pVal) override;
    STDMETHOD(put_Num)(LONG newVal) override;
    STDMETHOD(get_Name)(BSTR* pVal) override;
    STDMETHOD(get_Active)(LONG* pVal) override;
    STDMETHOD(put_Active)(LONG newVal) override;
    STDMETHOD(get_Vendor)(BSTR* pVal) override;
    STDMETHOD(get_PropertyPagesCount)(LONG* pVal) override;
    STDMETHOD(GetParamCount)(LONG* Count) override;
    STDMETHOD(GetParamName)(LONG ParamNum, BSTR* Name) override;
    STDMETHOD(GetParamLabel)(LONG ParamNum, BSTR* Label) override;
    STDMETHOD(PropertyPage)(LONG Page, LONG hWnd, LONG* RectWindow) override;
    STDMETHOD(GetParameter)(LONG ParamNum, double* Value) override;
    STDMETHOD(SetParameter)(LONG ParamNum, double Value) override;
    STDMETHOD(GetParamRange)(LONG ParamNum, double* Minimum, double* Maximum, double* Default) override;
    STDMETHOD(CreateProcessor)(IUnknown** Processor) override;
    STDMETHOD(SetAdditionalParam)(BSTR ParamName, VARIANT ParamValue) override;
    STDMETHOD(GetAdditionalParam)(BSTR ParamName, VARIANT* ParamValue) override;

private:
    struct Entry {
        suiteplugins::LadspaPlugin plugin;
        LONG active = 0;
        std::vector<float> values;
    };
    Entry* Current();
    const suiteplugins::ControlPort* Control(LONG index);
    HRESULT Invalid();

    std::vector<Entry> m_Plugins;
    LONG m_Num = 0;
    bool m_KeepPageValues = true;
    CComBSTR m_XmlFileName;
};
