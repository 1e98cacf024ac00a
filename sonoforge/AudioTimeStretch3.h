// Time stretch: changes the duration of one channel and keeps its pitch (SoundTouch's tempo at
// Rate / 100). Output blocks differ in length from input blocks; the last block of a run flushes
// the stretcher, so a run returns its input length times 100 / Rate.
#pragma once

#include "sonoforge/EffectCoClass.h"
#include "sonoforge/dsp/TempoStretcher.h"

#include <vector>

class CAudioTimeStretch3 : public CEffectCoClass<CAudioTimeStretch3, IAudioTimeStretch3, &CLSID_AudioTimeStretch3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_Rate)(float* pVal) override;
    STDMETHOD(put_Rate)(float newVal) override;

private:
    float m_Rate = 100;
    CTempoStretcher m_Stretcher;
    uint32_t m_ConfiguredRate = 0;  // 0: configure at the next block
    bool m_Fed = false;  // the stretcher holds samples of this run
    double m_Expected = 0;  // output the run owes so far: sum of N * 100 / Rate
    int64_t m_Emitted = 0;
    std::vector<double> m_In, m_Out;
};
