// A processing object of Glimmerfold: the plug-ins that were on when it was made, with their settings
// then, over one channel's effect arrays.
#pragma once

#include "interfaces/suite_plugins.h"
#include "platform/com/com.h"
#include "suite/plugins/ChainProcessor.h"
#include "suite/plugins/LadspaChain.h"

class CPluginProcessor3 : public CComObjectRootEx,
                          public CComCoClass<CPluginProcessor3, &CLSID_PluginProcessor3>,
                          public CChainProcessor<CPluginProcessor3, IPluginProcessor3, suiteplugins::CLadspaChain,
                                                 std::vector<suiteplugins::ActivePlugin>>,
                          public ISupportErrorInfoImpl<&IID_IPluginProcessor3> {
public:
    BEGIN_COM_MAP(CPluginProcessor3)
    COM_INTERFACE_ENTRY(IPluginProcessor3)
    COM_INTERFACE_ENTRY2(IDispatch, IPluginProcessor3)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static HRESULT UpdateRegistry(bool bRegister);
};
