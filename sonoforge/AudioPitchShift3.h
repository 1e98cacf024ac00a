// Pitch shift: SoundTouch changes the tempo of one channel to Rate / 100, then linear
// interpolation at the step 100 / Rate brings it back to its duration, which scales the pitch by
// 100 / Rate. The interpolation runs across the blocks of a run with a continuous phase, and the
// last block flushes the stretcher, so a run returns as many samples as it was given.
#pragma once

#include "sonoforge/EffectCoClass.h"
#include "sonoforge/dsp/LinearInterpolator.h"
#include "sonoforge/dsp/TempoStretcher.h"

#include <vector>

class CAudioPitchShift3 : public CEffectCoClass<CAudioPitchShift3, IAudioPitchShift3, &CLSID_AudioPitchShift3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_Rate)(float* pVal) override;
    STDMETHOD(put_Rate)(float newVal) override;

private:
    double m_Rate = 100;
    CTempoStretcher m_Stretcher;
    CLinearInterpolator m_Interpolator;
    uint32_t m_ConfiguredRate = 0;  // 0: configure at the next block
    bool m_Fed = false;  // samples of this run are inside
    int64_t m_TotalIn = 0;
    int64_t m_Emitted = 0;
    bool m_HeadSaved = false;
    std::vector<double> m_In;
    std::vector<double> m_Out;  // output not yet handed out
};
