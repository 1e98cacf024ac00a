// Invert: negates every sample of one channel.
#pragma once

#include "sonoforge/EffectCoClass.h"

// An effect without settings or state of its own; Process returns its result in a second array,
// Process2 takes one.
class CAudioInvert3 : public CEffectCoClass<CAudioInvert3, IAudioInvert3, &CLSID_AudioInvert3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
};
