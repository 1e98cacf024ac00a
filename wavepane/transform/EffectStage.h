// The stage of an operation that runs every operation channel through that channel's object of
// one effect class.
#pragma once

#include "wavepane/transform/ChannelEffects.h"
#include "wavepane/transform/TransformStage.h"

template <class Itf>
class CEffectStage : public CTransformStage {
public:
    // The objects of every channel of the control's slots.
    explicit CEffectStage(wavepane::ChannelEffectSlots& slots)
    {
        for (int c = 0; c < wavepane::kEffectChannelSlots; ++c) m_Effect[c] = wavepane::ChannelEffect<Itf>(slots, c);
    }

    Itf* Effect(int channel) const { return m_Effect[channel].p; }

    HRESULT BeforeProcess(int channel, bool last) override
    {
        return last ? m_Effect[channel]->put_LastArray(VARIANT_TRUE) : S_OK;
    }
    HRESULT Process(int channel, SAFEARRAY** in, SAFEARRAY** out) override { return m_Effect[channel]->Process(in, out); }

protected:
    CComPtr<Itf> m_Effect[wavepane::kEffectChannelSlots];
};
