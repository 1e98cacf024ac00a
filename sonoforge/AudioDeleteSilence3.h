// DeleteSilence: cuts each block into windows of RMSTime and drops every window whose RMS stays
// at or below the threshold in every channel; the kept windows of all channels join in order.
#pragma once

#include "sonoforge/EffectCoClass.h"

#include <vector>

class CAudioDeleteSilence3
    : public CEffectCoClass<CAudioDeleteSilence3, IAudioDeleteSilence3, &CLSID_AudioDeleteSilence3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(Process2)(SAFEARRAY** InpArray) override;
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override;
    STDMETHOD(get_dbThreshold)(float* pVal) override;
    STDMETHOD(put_dbThreshold)(float newVal) override;
    STDMETHOD(get_RMSTime)(float* pVal) override;
    STDMETHOD(put_RMSTime)(float newVal) override;

private:
    float m_RMSTime = 1;  // ms
    float m_dbThreshold = -20;
    float m_Threshold = 0;
    std::vector<std::vector<double>> m_Kept;  // per channel
};
