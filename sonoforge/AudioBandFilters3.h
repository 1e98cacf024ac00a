// Band filters: one biquad of seven shapes (low-pass, high-pass, notch, band-pass, low and high
// shelf, peaking equaliser), redesigned with a fresh history whenever a parameter or the rate
// changes.
#pragma once

#include "sonoforge/EffectCoClass.h"
#include "sonoforge/dsp/Filter.h"

class CAudioBandFilters3 : public CEffectCoClass<CAudioBandFilters3, IAudioBandFilters3, &CLSID_AudioBandFilters3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_Frequency)(float* pVal) override;
    STDMETHOD(put_Frequency)(float newVal) override;
    STDMETHOD(get_Steepness)(float* pVal) override;
    STDMETHOD(put_Steepness)(float newVal) override;
    STDMETHOD(get_FilterType)(LONG* pVal) override;
    STDMETHOD(put_FilterType)(LONG newVal) override;
    STDMETHOD(get_dbGain)(float* pVal) override;
    STDMETHOD(put_dbGain)(float newVal) override;

private:
    void Redesign(float rate);

    float m_Frequency = 0;
    float m_Steepness = 0;
    LONG m_FilterType = 0;
    float m_dbGain = 0;
    float m_DesignedRate = -1;
    float m_DesignedFrequency = -1;
    float m_DesignedSteepness = -1;
    float m_DesignedGain = 0;
    LONG m_DesignedType = 1;
    bool m_Stable = true;  // the current design can run without growing without bound
    CFilter m_Filter;
};
