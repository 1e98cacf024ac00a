// DeleteSilence: cuts each block into windows of RMSTime and drops every window whose RMS stays
// at or below the threshold in every channel; the kept windows of all channels join in order.
#pragma once

#include "sonoforge/AllChannelsEffect.h"

#include <vector>

class CAudioDeleteSilence3
    : public CAllChannelsEffect<CAudioDeleteSilence3, IAudioDeleteSilence3, &CLSID_AudioDeleteSilence3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(get_RMSTime)(float* pVal) override;
    STDMETHOD(put_RMSTime)(float newVal) override;

    // Keeps the windows loud in some channel (see CAllChannelsEffect).
    void Cut(allchannels::Block& b, float T);

private:
    float m_RMSTime = 1;  // ms
    std::vector<std::vector<double>> m_Kept;  // per channel
};
