/*
 * Works out each block's start and end gain on the line across the selection and sets both on the
 * channel's object before it processes. StartBlock must run once per block, in order and before
 * that block's BeforeProcess calls, because each start gain is the stored end gain.
 */
#include "wavepane/transform/FadeStage.h"

CFadeStage::CFadeStage(wavepane::ChannelEffectSlots& slots, float ampLeft, float ampRight)
    : CEffectStage<IAudioFade3>(slots), m_AmpLeft(ampLeft), m_AmpRight(ampRight), m_BlockLeft(ampLeft),
      m_BlockRight(ampLeft)
{
}

void CFadeStage::StartBlock(int64_t done, int64_t frames, int64_t total, bool last)
{
    // The previous block's end gain starts this one; the last block ends at the right gain.
    if (done > 0) m_BlockLeft = m_BlockRight;
    if (last || total <= 0) {
        m_BlockRight = m_AmpRight;
        return;
    }
    const long double L = m_AmpLeft, R = m_AmpRight;
    // From gain 0 to 100 over 1000 frames, a 250-frame block after 500 done ends at 750/1000 * 100
    // = 75.
    m_BlockRight = float(L + (static_cast<long double>(done + frames) / static_cast<long double>(total)) * (R - L));
}

HRESULT CFadeStage::BeforeProcess(int channel, bool last)
{
    IAudioFade3* fade = Effect(channel);
    HRESULT hr = fade->put_pcAmplifyLeft(m_BlockLeft);
    if (SUCCEEDED(hr)) hr = fade->put_pcAmplifyRight(m_BlockRight);
    if (SUCCEEDED(hr)) hr = CEffectStage<IAudioFade3>::BeforeProcess(channel, last);
    return hr;
}
