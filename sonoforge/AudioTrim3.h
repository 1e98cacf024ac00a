// Trim: cuts the quiet stretch before the first loud sample (TrimType 0, blocks from the start
// of the selection) or after the last loud sample (TrimType 1, blocks from the end backwards) and
// fades the kept audio in or out at the cut. All channels of a block come in one call.
#pragma once

#include "sonoforge/AllChannelsEffect.h"

class CAudioTrim3 : public CAllChannelsEffect<CAudioTrim3, IAudioTrim3, &CLSID_AudioTrim3> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Init)() override;
    STDMETHOD(get_FadeTime)(float* pVal) override;
    STDMETHOD(put_FadeTime)(float newVal) override;
    STDMETHOD(get_TrimType)(LONG* pVal) override;
    STDMETHOD(put_TrimType)(LONG newVal) override;

    // Keeps the untrimmed part of the block, faded at the cut (see CAllChannelsEffect).
    void Cut(allchannels::Block& b, float T);

private:
    float m_FadeTime = 1;  // ms
    LONG m_TrimType = 0;
    int32_t m_State = -1;  // -1 searching, > 0 fade samples still to apply, 0 finished
};
