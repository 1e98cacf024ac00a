// Silence: replaces one channel by zeros, fading out of and back into the signal at the ends of
// a run.
#pragma once

#include "sonoforge/EffectCoClass.h"

class CAudioSilence3 : public CEffectCoClass<CAudioSilence3, IAudioSilence3, &CLSID_AudioSilence3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
};
