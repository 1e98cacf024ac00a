// Fernhatch's batch transform: an effect list in XML, then blocks of PCM through its chain.
#pragma once

#include "interfaces/suite_batch.h"
#include "platform/com/com.h"
#include "suite/batch/EffectChain.h"

class CBatchTransform3 : public CComObjectRootEx,
                         public CComCoClass<CBatchTransform3, &CLSID_BatchTransform3>,
                         public IDispatchImpl<IBatchTransform3>,
                         public ISupportErrorInfoImpl<&IID_IBatchTransform3> {
public:
    BEGIN_COM_MAP(CBatchTransform3)
    COM_INTERFACE_ENTRY(IBatchTransform3)
    COM_INTERFACE_ENTRY2(IDispatch, IBatchTransform3)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static HRESULT UpdateRegistry(bool bRegister);

    // Accepting a list also restarts the run, because the chain resets itself when it takes new
    // specs.
    STDMETHOD(SetEffectList)(BSTR EffectsXml, VARIANT_BOOL* Accepted) override;
    STDMETHOD(Prepare)(LONG Flags) override;
    STDMETHOD(Process)(IUnknown* Frame, IUnknown** Result) override;

private:
    // Holds the accepted specs and the live effect objects, so one transform serves one stream at
    // a time.
    suitebatch::CEffectChain m_Chain;
    // Set by the first accepted list and not cleared by a later refusal, so Process goes on with
    // the list in force.
    bool m_HasList = false;
};
