// Reverb: a bank of feedback comb lines whose mean runs through a low-pass biquad and two
// all-pass stages; the result is mixed with the dry signal.
#pragma once

#include "sonoforge/DelayLine.h"
#include "sonoforge/EffectCoClass.h"
#include "sonoforge/dsp/Filter.h"

#include <array>

// Holds the settings of a reverb together with its running state. The low-pass history, the delay
// lines and their positions are members and not locals of Compute, so they outlive a call and a
// signal cut into blocks can carry on from one block to the next. The filter object gives
// coefficients only, so the history that belongs to them has to be kept, and cleared, here.
class CAudioReverb3 : public CEffectCoClass<CAudioReverb3, IAudioReverb3, &CLSID_AudioReverb3> {
public:
    // Sizes m_Taps and m_TapPos alike, so one index serves a line and its position.
    static constexpr LONG kMaxTaps = 20;

    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_DelayTime)(float* pVal) override;
    STDMETHOD(put_DelayTime)(float newVal) override;
    STDMETHOD(get_MixDepth)(float* pVal) override;
    STDMETHOD(put_MixDepth)(float newVal) override;
    STDMETHOD(get_FeedBackGain)(float* pVal) override;
    STDMETHOD(put_FeedBackGain)(float newVal) override;
    STDMETHOD(get_ReverbrationGain)(float* pVal) override;
    STDMETHOD(put_ReverbrationGain)(float newVal) override;
    STDMETHOD(get_ReverbrationFrequency)(float* pVal) override;
    STDMETHOD(put_ReverbrationFrequency)(float newVal) override;
    STDMETHOD(get_nTapDelay)(LONG* pVal) override;
    STDMETHOD(put_nTapDelay)(LONG newVal) override;
    STDMETHOD(put_SmoothTime)(LONG newVal) override;

private:
    HRESULT Compute(const double* x, double* y, ULONG N, uint32_t rate);
    bool MakeLines(int32_t L, uint32_t rate);
    void FreeLines();

    int64_t m_SinceInit = 0;
    double m_X1 = 0, m_X2 = 0, m_Y1 = 0, m_Y2 = 0;  // low-pass history
    int32_t m_PosA = 0, m_PosB = 0;
    CFilter m_LowPass;  // supplies the coefficients only
    CDelayLine m_AllPassA, m_AllPassB;
    std::array<CDelayLine, kMaxTaps> m_Taps;
    // The braces matter: without them the integers of the array would start indeterminate.
    std::array<int32_t, kMaxTaps> m_TapPos{};
    float m_DelayTime = 0;
    float m_MixDepth = 0;
    float m_FeedBackGain = 0;
    float m_ReverbrationGain = 0;
    float m_ReverbrationFrequency = 0;
    LONG m_nTapDelay = 10;
    int32_t m_LineLength = 0;  // L; 0 = none
    // No real frequency or sample rate is -1, so the start values here and below match no actual
    // setting.
    float m_DesignedFrequency = -1;
    int32_t m_DesignedRate = -1;
};
