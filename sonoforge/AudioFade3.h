// Fade: a gain running linearly from a left level at the first sample of a block to a right
// level at its last. The first block of a run first rises from unity gain to the left level.
#pragma once

#include "sonoforge/EffectCoClass.h"

class CAudioFade3 : public CEffectCoClass<CAudioFade3, IAudioFade3, &CLSID_AudioFade3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_pcAmplifyLeft)(float* pVal) override;
    STDMETHOD(put_pcAmplifyLeft)(float newVal) override;
    STDMETHOD(get_pcAmplifyRight)(float* pVal) override;
    STDMETHOD(put_pcAmplifyRight)(float newVal) override;

private:
    double m_LeftLevel = 1.0;
    double m_RightLevel = 1.0;
    double m_PreviousLevel = 1.0;
};
