// WahWah: a resonant low-pass biquad whose cut-off a cosine LFO sweeps (coefficients renewed
// every 30 samples), mixed half and half with the dry signal. Bad values are refused with plain
// E_INVALIDARG, without error text.
#pragma once

#include "sonoforge/EffectCoClass.h"

class CAudioWahWah3 : public CEffectCoClass<CAudioWahWah3, IAudioWahWah3, &CLSID_AudioWahWah3> {
public:
    CAudioWahWah3()
    {
        m_SmoothTime = 50;
        m_SmoothEnabled = 0;
    }
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(get_SmoothEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(get_SmoothTime)(LONG* pVal) override;
    STDMETHOD(put_SmoothTime)(LONG newVal) override;
    STDMETHOD(get_LastArray)(VARIANT_BOOL* pVal) override;
    STDMETHOD(get_ClippingData)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_ClippingData)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_Depth)(BYTE* pVal) override;
    STDMETHOD(put_Depth)(BYTE newVal) override;
    STDMETHOD(get_LFOFrequency)(float* pVal) override;
    STDMETHOD(put_LFOFrequency)(float newVal) override;
    STDMETHOD(get_LFOStartPhase)(SHORT* pVal) override;
    STDMETHOD(put_LFOStartPhase)(SHORT newVal) override;
    STDMETHOD(get_Resonance)(float* pVal) override;
    STDMETHOD(put_Resonance)(float newVal) override;
    STDMETHOD(get_WahFreqOffset)(BYTE* pVal) override;
    STDMETHOD(put_WahFreqOffset)(BYTE newVal) override;

private:
    void Design(uint64_t c);

    double m_LfoStep = 0;  // radians per sample
    double m_LFOFrequency = 1.5;
    double m_Depth = 0.7f;
    double m_LFOStartPhase = 0;  // radians
    double m_Resonance = 2.5;
    double m_WahFreqOffset = 0.3f;
    double m_LfoPhase = 0;
    uint64_t m_Count = 0;  // samples since Init
    double m_X1 = 0, m_X2 = 0, m_Y1 = 0, m_Y2 = 0;
    double m_B0 = 0, m_B1 = 0, m_B2 = 0, m_A0 = 0, m_A1 = 0, m_A2 = 0;
    VARIANT_BOOL m_ClippingData = VARIANT_TRUE;  // kept only
};
