// Amplify: multiplies one channel by a gain set in percent or decibels. The gain ramps up from
// unity over the smoothing time at the start of a run.
#pragma once

#include "sonoforge/EffectCoClass.h"

class CAudioAmplify3 : public CEffectCoClass<CAudioAmplify3, IAudioAmplify3, &CLSID_AudioAmplify3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_pcAmplify)(float* pVal) override;
    STDMETHOD(put_pcAmplify)(float newVal) override;
    STDMETHOD(get_dbAmplify)(float* pVal) override;
    STDMETHOD(put_dbAmplify)(float newVal) override;

private:
    double m_gain = 1.0;
    double m_previousGain = 1.0;
};
