// Noise remover: spectral gating of one channel against a noise profile (the built-in table, or
// one learned from a noise sample). Input is held until a block of 4 N samples is pending, and
// each processed block returns the second half of the previous one with the first half of its
// own, processed again in context and blended with the earlier processing at both ends. The
// last block of a run processes and returns everything still held.
#pragma once

#include "sonoforge/EffectCoClass.h"
#include "sonoforge/dsp/SpectralGate.h"

#include <vector>

class CAudioNoiseRemover3 : public CEffectCoClass<CAudioNoiseRemover3, IAudioNoiseRemover3, &CLSID_AudioNoiseRemover3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    CAudioNoiseRemover3();

    STDMETHOD(Init)() override;
    STDMETHOD(get_SmoothEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(get_SmoothTime)(LONG* pVal) override;
    STDMETHOD(get_LastArray)(VARIANT_BOOL* pVal) override;
    STDMETHOD(get_FFTLength)(SHORT* pVal) override;
    STDMETHOD(put_FFTLength)(SHORT newVal) override;
    STDMETHOD(get_ReduceLevel)(float* pVal) override;
    STDMETHOD(put_ReduceLevel)(float newVal) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(GetNoiseProfile)(SAFEARRAY** OutBuf) override;
    STDMETHOD(SetNoiseProfile)(SAFEARRAY** InpBuf) override;
    STDMETHOD(LoadNoiseFromWave)(SAFEARRAY** InpBuf) override;

private:
    // Frame run over count samples into m_Run (count samples).
    void RunFrames(const double* x, size_t count);
    HRESULT Output(SAFEARRAY* like, const double* samples, size_t count, SAFEARRAY** out);

    CSpectralGate m_Gate;
    std::vector<double> m_Pending;  // input not yet processed
    std::vector<double> m_CarriedRaw;  // second half of the last processed block, as it came
    std::vector<double> m_CarriedDone;  // the same half as processed then
    std::vector<double> m_Joined, m_Run, m_Whole, m_Out, m_Tail;
};
