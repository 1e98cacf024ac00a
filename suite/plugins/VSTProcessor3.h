// A processing object of Hollowbrim: the plug-ins that were on when it was made, with their settings
// then, over one channel's effect arrays.
#pragma once

#include "interfaces/suite_plugins.h"
#include "platform/com/com.h"
#include "suite/plugins/ChainProcessor.h"
#include "suite/plugins/Lv2Chain.h"

class CVSTProcessor3 : public CComObjectRootEx,
                       public CComCoClass<CVSTProcessor3, &CLSID_VSTProcessor3>,
                       public CChainProcessor<CVSTProcessor3, IVSTProcessor3, suiteplugins::CLv2Chain,
                                              std::vector<suiteplugins::ActiveLv2Plugin>>,
                       public ISupportErrorInfoImpl<&IID_IVSTProcessor3> {
public:
    BEGIN_COM_MAP(CVSTProcessor3)
    COM_INTERFACE_ENTRY(IVSTProcessor3)
    COM_INTERFACE_ENTRY2(IDispatch, IVSTProcessor3)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static HRESULT UpdateRegistry(bool bRegister);
};
