// Hollowbrim, the plug-in host that stands where a VST host would: the LV2 plug-ins of the
// configured folders (through lilv), which are on, their settings, presets and page of sliders.
#pragma once

#include "interfaces/suite_plugins.h"
#include "platform/com/com.h"
#include "suite/plugins/Lv2Catalog.h"
#include "suite/plugins/PluginList.h"

#include <string>
#include <vector>

class CVSTHost3 : public CComObjectRootEx,
                  public CComCoClass<CVSTHost3, &CLSID_VSTHost3>,
                  public IDispatchImpl<IVSTHost3>,
                  public ISupportErrorInfoImpl<&IID_IVSTHost3>,
                  public IConnectionPointContainerImpl<CVSTHost3>,
                  public CProxy_IVSTHost3Events<CVSTHost3> {
public:
    BEGIN_COM_MAP(CVSTHost3)
        COM_INTERFACE_ENTRY(IVSTHost3)
        COM_INTERFACE_ENTRY2(IDispatch, IVSTHost3)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CVSTHost3)
        CONNECTION_POINT_ENTRY(CProxy_IVSTHost3Events<CVSTHost3>)
    END_CONNECTION_POINT_MAP()

    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(LoadPlugins)(LONG Method) override;
    STDMETHOD(SetDirectories)(BSTR Folders) override;
    STDMETHOD(get_Count)(LONG* pVal) override { return m_List.Count(pVal); }
    STDMETHOD(get_Num)(LONG* pVal) override { return m_List.GetNum(pVal); }
    STDMETHOD(put_Num)(LONG newVal) override { return Checked(m_List.PutNum(newVal)); }
    STDMETHOD(get_Name)(BSTR* pVal) override { return Checked(m_List.Name(pVal)); }
    STDMETHOD(get_Active)(LONG* pVal) override { return Checked(m_List.GetActive(pVal)); }
    STDMETHOD(put_Active)(LONG newVal) override { return Checked(m_List.PutActive(newVal)); }
    STDMETHOD(get_Vendor)(BSTR* pVal) override { return Checked(m_List.Vendor(pVal)); }
    STDMETHOD(get_PropertyPagesCount)(LONG* pVal) override { return Checked(m_List.PagesCount(pVal)); }
    STDMETHOD(PropertyPage)(LONG Page, LONG hWnd, LONG* RectWindow) override;
    STDMETHOD(GetParamRange)(LONG ParamNum, double* Minimum, double* Maximum, double* Default) override
    {
        return Checked(m_List.ParamRange(ParamNum, Minimum, Maximum, Default));
    }
    STDMETHOD(CreateProcessor)(IUnknown** Processor) override;
    STDMETHOD(SetPreset)(LONG newVal) override;
    STDMETHOD(GetPresetName)(LONG PresetNum, BSTR* Name) override;
    STDMETHOD(GetPresetCount)(LONG* Count) override;
    STDMETHOD(GetParamCount)(LONG* Count) override { return Checked(m_List.ParamCount(Count)); }
    STDMETHOD(GetParamName)(LONG ParamNum, BSTR* Name) override { return Checked(m_List.ParamName(ParamNum, Name)); }
    STDMETHOD(GetParamLabel)(LONG ParamNum, BSTR* Label) override { return Checked(m_List.ParamLabel(ParamNum, Label)); }
    STDMETHOD(GetParameter)(LONG ParamNum, double* Value) override { return Checked(m_List.GetParam(ParamNum, Value)); }
    STDMETHOD(SetParameter)(LONG ParamNum, double Value) override { return Checked(m_List.SetParam(ParamNum, Value)); }
    STDMETHOD(SetAdditionalParam)(BSTR ParamName, VARIANT ParamValue) override;
    STDMETHOD(GetAdditionalParam)(BSTR ParamName, VARIANT* ParamValue) override;

private:
    HRESULT Checked(HRESULT hr) { return hr == E_INVALIDARG ? Error("Invalid argument.", IID_IVSTHost3, hr) : hr; }
    const suiteplugins::Lv2Plugin* CurrentPlugin();

    std::string m_Folders;
    std::vector<suiteplugins::Lv2Plugin> m_Found;
    suiteplugins::CPluginList m_List;
    bool m_KeepPageValues = true;
    CComBSTR m_XmlFileName;
};
