// Hollowbrim, the plug-in host that stands where a VST host would: the LV2 plug-ins of the
// configured folders (through lilv), which are on, their settings, presets and page of sliders.
#pragma once

#include "interfaces/suite_plugins.h"
#include "platform/com/com.h"
#include "suite/plugins/Lv2Catalog.h"
#include "suite/plugins/PluginHostImpl.h"

#include <string>

class CVSTHost3 : public CComObjectRootEx,
                  public CComCoClass<CVSTHost3, &CLSID_VSTHost3>,
                  public CPluginHostImpl<CVSTHost3, IVSTHost3, suiteplugins::Lv2Plugin>,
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

    static constexpr const char* kPageApplyName = "VSTPropPageApply";
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(LoadPlugins)(LONG Method) override;
    STDMETHOD(SetDirectories)(BSTR Folders) override;
    STDMETHOD(CreateProcessor)(IUnknown** Processor) override;
    STDMETHOD(SetPreset)(LONG newVal) override;
    STDMETHOD(GetPresetName)(LONG PresetNum, BSTR* Name) override;
    STDMETHOD(GetPresetCount)(LONG* Count) override;

private:
    const suiteplugins::Lv2Plugin* CurrentPlugin();

    std::string m_Folders;
};
