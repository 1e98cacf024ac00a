// Pipwright's recogniser: blocks of PCM in, one SymbolRecognized event per DTMF symbol found.
#pragma once

#include "interfaces/suite_dtmf.h"
#include "platform/com/com.h"
#include "suite/dtmf/GoertzelDetector.h"

// Holds one recognition run at a time. Recognize does the work and fires the events before it
// returns; the other methods only mark the run's ends or keep settings for the next detector
// start.
class CDtmfRecognizer3 : public CComObjectRootEx,
                         public CComCoClass<CDtmfRecognizer3, &CLSID_DtmfRecognizer3>,
                         public IDispatchImpl<IDtmfRecognizer3>,
                         public ISupportErrorInfoImpl<&IID_IDtmfRecognizer3>,
                         public IConnectionPointContainerImpl<CDtmfRecognizer3>,
                         public CProxy_IDtmfRecognizer3Events<CDtmfRecognizer3> {
public:
    BEGIN_COM_MAP(CDtmfRecognizer3)
    COM_INTERFACE_ENTRY(IDtmfRecognizer3)
    COM_INTERFACE_ENTRY2(IDispatch, IDtmfRecognizer3)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CDtmfRecognizer3)
    CONNECTION_POINT_ENTRY(CProxy_IDtmfRecognizer3Events<CDtmfRecognizer3>)
    END_CONNECTION_POINT_MAP()

    static HRESULT UpdateRegistry(bool bRegister);

    // Starts a run by itself when none is active, so calling BeginRecognition first is optional.
    STDMETHOD(Recognize)(SAFEARRAY** Block) override;
    STDMETHOD(BeginRecognition)() override;
    STDMETHOD(EndRecognition)() override;
    STDMETHOD(get_Quality)(LONG* pVal) override;
    STDMETHOD(put_Quality)(LONG newVal) override;
    STDMETHOD(get_Method)(LONG* pVal) override;
    STDMETHOD(put_Method)(LONG newVal) override;

private:
    HRESULT Invalid();

    // The shortest tone to report, in milliseconds, when positive.
    LONG m_Method = 0;
    LONG m_Quality = 2;
    // Its callback captures this object, which is sound because the detector is a member and
    // cannot outlive it.
    suitedtmf::CGoertzelDetector m_Detector;
    bool m_Running = false;
    int m_Rate = 0;  // of the run's blocks, 0 before the first
    int m_Bits = 0;
    // The mono mix of the current block, a member so that its memory is reused from block to
    // block.
    std::vector<double> m_Mono;
};
