// FIR filter: a linear-phase filter designed by the Remez exchange from band points (frequency,
// gain in dB, weight) and run over the channel with the history carried between blocks.
#pragma once

#include <vector>

#include "sonoforge/EffectCoClass.h"
#include "sonoforge/dsp/Filter.h"

class CAudioFIRFilter3 : public CEffectCoClass<CAudioFIRFilter3, IAudioFIRFilter3, &CLSID_AudioFIRFilter3> {
public:
    CAudioFIRFilter3();
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(get_FreqArray)(SAFEARRAY** pVal) override;
    STDMETHOD(put_FreqArray)(SAFEARRAY* newVal) override;
    STDMETHOD(get_dbGainArray)(SAFEARRAY** pVal) override;
    STDMETHOD(put_dbGainArray)(SAFEARRAY* newVal) override;
    STDMETHOD(get_WeightArray)(SAFEARRAY** pVal) override;
    STDMETHOD(put_WeightArray)(SAFEARRAY* newVal) override;
    STDMETHOD(get_CoefficientCount)(LONG* pVal) override;
    STDMETHOD(put_CoefficientCount)(LONG newVal) override;

private:
    HRESULT PutList(SAFEARRAY* newVal, std::vector<float>& list, bool toLinear);
    HRESULT GetList(const std::vector<float>& list, SAFEARRAY** pVal);

    std::vector<float> m_Frequencies;
    std::vector<float> m_Gains;  // linear factors
    std::vector<float> m_Weights;
    int32_t m_BandPoints = 0;
    CFilter m_Filter;
    bool m_Redesign = true;
    bool m_Consistent = false;  // the lists hold m_BandPoints entries each since a good Init
};
