// Reverse: the samples of each block in reverse order.
#pragma once

#include "sonoforge/EffectCoClass.h"

class CAudioReverse3 : public CEffectCoClass<CAudioReverse3, IAudioReverse3, &CLSID_AudioReverse3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
};
