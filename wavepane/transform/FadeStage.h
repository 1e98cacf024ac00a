// Fade's stage: one straight line of gain from the start to the end of the selection, handed to
// each block as its start and end gains.
#pragma once

#include "wavepane/transform/EffectStage.h"

class CFadeStage : public CEffectStage<IAudioFade3> {
public:
    CFadeStage(wavepane::ChannelEffectSlots& slots, float ampLeft, float ampRight);

    void StartBlock(int64_t done, int64_t frames, int64_t total, bool last) override;
    HRESULT BeforeProcess(int channel, bool last) override;

    float BlockLeft() const { return m_BlockLeft; }
    float BlockRight() const { return m_BlockRight; }

private:
    float m_AmpLeft;
    float m_AmpRight;
    float m_BlockLeft;
    float m_BlockRight;
};
