// Normalize: scales each block so that its peak reaches a share of full scale, optionally
// removing the block's mean first. The gain rises by at most half from block to block and moves
// to each new block's gain (and offset) along a short linear transition.
#pragma once

#include "sonoforge/EffectCoClass.h"

class CAudioNormalize3 : public CEffectCoClass<CAudioNormalize3, IAudioNormalize3, &CLSID_AudioNormalize3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_pcNormalization)(float* pVal) override;
    STDMETHOD(put_pcNormalization)(float newVal) override;
    STDMETHOD(get_DCBiasAdjust)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_DCBiasAdjust)(VARIANT_BOOL newVal) override;

private:
    double m_Target = 1.0;
    VARIANT_BOOL m_DCBiasAdjust = 0;
    double m_PreviousGain = 100.0;
    double m_PreviousOffset = 0;
    bool m_FirstRun = false;
};
