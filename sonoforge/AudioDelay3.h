// Delay: one circular delay line with feedback. TypeEffect 1 mixes the delayed signal with the
// dry one (echo); TypeEffect 2 is the all-pass form the host uses as its phaser.
#pragma once

#include "sonoforge/DelayLine.h"
#include "sonoforge/EffectCoClass.h"

class CAudioDelay3 : public CEffectCoClass<CAudioDelay3, IAudioDelay3, &CLSID_AudioDelay3> {
public:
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
    STDMETHOD(get_TypeEffect)(LONG* pVal) override;
    STDMETHOD(put_TypeEffect)(LONG newVal) override;
    STDMETHOD(put_SmoothTime)(LONG newVal) override;

private:
    HRESULT Compute(const double* x, double* y, ULONG N, uint32_t rate);

    int32_t m_Position = 0;
    CDelayLine m_Line;
    int64_t m_SinceMade = 0;  // samples through the current line
    float m_DelayTime = 0;
    float m_MixDepth = 0;
    float m_FeedBackGain = 0;
    int32_t m_LineLength = -1;
    LONG m_TypeEffect = 0;  // must be set: 1 echo, 2 all-pass
};
