// Pipwright's tone generator: a dial string as one byte array of mono PCM behind a WAVEFORMATEX.
#pragma once

#include "interfaces/suite_dtmf.h"
#include "platform/com/com.h"
#include "suite/dtmf/DtmfSynth.h"

// Property calls only read or change the stored settings; Generate combines them when it is
// called. A change therefore acts on the next array and leaves those already returned as they are.
class CDtmfGenerator3 : public CComObjectRootEx,
                        public CComCoClass<CDtmfGenerator3, &CLSID_DtmfGenerator3>,
                        public IDispatchImpl<IDtmfGenerator3>,
                        public ISupportErrorInfoImpl<&IID_IDtmfGenerator3> {
public:
    // IDispatch is answered through IDtmfGenerator3, so scripts and typed callers reach the same
    // methods.
    BEGIN_COM_MAP(CDtmfGenerator3)
    COM_INTERFACE_ENTRY(IDtmfGenerator3)
    COM_INTERFACE_ENTRY2(IDispatch, IDtmfGenerator3)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    CDtmfGenerator3();
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(SetFormat)(LONG SampleRate, LONG Channels, LONG BitsPerSample) override;
    STDMETHOD(get_Amplitude)(LONG* pVal) override { return Get(pVal, m_Settings.amplitudePercent); }
    STDMETHOD(put_Amplitude)(LONG newVal) override;
    STDMETHOD(get_BreakDuration)(LONG* pVal) override { return Get(pVal, m_Settings.breakMs); }
    // The three duration setters hand their field to PutDuration by reference, so one range check
    // serves them all.
    STDMETHOD(put_BreakDuration)(LONG newVal) override { return PutDuration(m_Settings.breakMs, newVal); }
    STDMETHOD(get_PauseCharacter)(BSTR* pVal) override;
    STDMETHOD(put_PauseCharacter)(BSTR newVal) override;
    STDMETHOD(get_PauseDuration)(LONG* pVal) override { return Get(pVal, m_Settings.pauseMs); }
    STDMETHOD(put_PauseDuration)(LONG newVal) override { return PutDuration(m_Settings.pauseMs, newVal); }
    STDMETHOD(get_ToneDuration)(LONG* pVal) override { return Get(pVal, m_Settings.toneMs); }
    STDMETHOD(put_ToneDuration)(LONG newVal) override { return PutDuration(m_Settings.toneMs, newVal); }
    STDMETHOD(get_TypeSignals)(LONG* pVal) override { return Get(pVal, m_TypeSignals); }
    STDMETHOD(put_TypeSignals)(LONG newVal) override;
    // There is no getter: a caller that needs the pairs later must keep them.
    STDMETHOD(put_CustomSignals)(SAFEARRAY** newVal) override;
    // The caller owns the returned array and must destroy it.
    STDMETHOD(Generate)(BSTR DialString, SAFEARRAY** Array) override;

private:
    // Takes the value by copy, so the int settings convert to LONG and share this null check with
    // the LONG field.
    static HRESULT Get(LONG* out, LONG value)
    {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    HRESULT PutDuration(int& field, LONG ms);
    HRESULT Invalid();

    // Generate does not use the pairs stored in here: it overwrites them in its own copy according
    // to m_TypeSignals.
    suitedtmf::DtmfSettings m_Settings;
    LONG m_TypeSignals = 1;
    // Kept while standard signals are selected, so switching back to custom needs no new array.
    std::array<std::array<double, 2>, 16> m_CustomPairs;
};
