// Flanger and chorus: one channel mixed with a copy read from a delay line at a delay that a
// sine LFO sweeps, with feedback into the line. TypeEffect 1 is the flanger (1 to 10 ms line),
// TypeEffect 2 the chorus (30 to 50 ms).
#pragma once

#include "sonoforge/DelayLine.h"
#include "sonoforge/EffectCoClass.h"

class CAudioFlanger3 : public CEffectCoClass<CAudioFlanger3, IAudioFlanger3, &CLSID_AudioFlanger3> {
public:
    CAudioFlanger3() { m_SmoothTime = 0; }
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_DelayRate)(float* pVal) override;
    STDMETHOD(put_DelayRate)(float newVal) override;
    STDMETHOD(get_MixDepth)(float* pVal) override;
    STDMETHOD(put_MixDepth)(float newVal) override;
    STDMETHOD(get_FeedBackGain)(float* pVal) override;
    STDMETHOD(put_FeedBackGain)(float newVal) override;
    STDMETHOD(get_SweepDepth)(float* pVal) override;
    STDMETHOD(put_SweepDepth)(float newVal) override;
    STDMETHOD(get_SweepRate)(float* pVal) override;
    STDMETHOD(put_SweepRate)(float newVal) override;
    STDMETHOD(get_SweepPhase)(float* pVal) override;
    STDMETHOD(put_SweepPhase)(float newVal) override;
    STDMETHOD(get_TypeEffect)(LONG* pVal) override;
    STDMETHOD(put_TypeEffect)(LONG newVal) override;
    STDMETHOD(put_SmoothTime)(LONG newVal) override;

private:
    HRESULT Compute(const double* x, double* y, ULONG N, uint32_t rate);

    // The line keeps the last d + 1 samples written, so every delay from 0 to d can be read.
    CDelayLine m_Line;
    int32_t m_WriteIndex = 0;
    int64_t m_SinceInit = 0;
    float m_DelayRate = 0;
    float m_MixDepth = 0;
    float m_FeedBackGain = 0;
    float m_SweepDepth = 0;
    float m_SweepRate = 0;
    float m_SweepPhase = 0;  // radians
    int32_t m_LineLength = 0;  // d; 0 = no line
    LONG m_TypeEffect = 0;  // must be set: 1 flanger, 2 chorus
};
