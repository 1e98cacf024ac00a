// Vibrato: the level of one channel swung by a sine LFO, y = (1 + depth * sin(phase)) * x. The
// LFO phase runs on over the blocks of a run.
#pragma once

#include "sonoforge/EffectCoClass.h"

class CAudioVibrato3 : public CEffectCoClass<CAudioVibrato3, IAudioVibrato3, &CLSID_AudioVibrato3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_SweepDepth)(float* pVal) override;
    STDMETHOD(put_SweepDepth)(float newVal) override;
    STDMETHOD(get_SweepFrequency)(float* pVal) override;
    STDMETHOD(put_SweepFrequency)(float newVal) override;
    STDMETHOD(get_SweepPhase)(float* pVal) override;
    STDMETHOD(put_SweepPhase)(float newVal) override;
    STDMETHOD(put_SmoothTime)(LONG newVal) override;

private:
    float m_SweepDepth = 0;  // fraction
    float m_SweepFrequency = 0;  // Hz
    float m_SweepPhase = 0;  // radians
    // The phase of sample n of the run is m_PhaseBase + (n - start of the base) * m_PhaseStep;
    // the base moves only when the step changes, so the phase does not depend on the blocking.
    bool m_PhaseStart = false;
    double m_PhaseBase = 0;
    double m_PhaseStep = 0;
    int64_t m_PhaseCount = 0;  // samples since the base
};
