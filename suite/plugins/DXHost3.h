// Glimmerfold, the plug-in host that stands where a DirectX host would: the LADSPA plug-ins of
// the configured folders, which of them are on, their settings and their page of sliders.
#pragma once

#include "interfaces/suite_plugins.h"
#include "platform/com/com.h"
#include "suite/plugins/LadspaCatalog.h"
#include "suite/plugins/PluginHostImpl.h"

class CDXHost3 : public CComObjectRootEx,
                 public CComCoClass<CDXHost3, &CLSID_DXHost3>,
                 public CPluginHostImpl<CDXHost3, IDXHost3, suiteplugins::LadspaPlugin>,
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

    static constexpr const char* kPageApplyName = "DXPropPageApply";
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(LoadPlugins)(LONG Method) override;
    STDMETHOD(CreateProcessor)(IUnknown** Processor) override;
};
