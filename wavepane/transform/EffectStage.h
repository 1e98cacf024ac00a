// The stage of an operation that runs every operation channel through that channel's object of
// one effect class.
#pragma once

#include "wavepane/transform/ChannelEffects.h"
#include "wavepane/transform/TransformStage.h"

// The objects of one class for every channel of the control's slots.
template <class Itf>
class CChannelEffectObjects {
public:
    explicit CChannelEffectObjects(wavepane::ChannelEffectSlots& slots)
    {
        for (int c = 0; c < wavepane::kEffectChannelSlots; ++c) m_Effect[c] = wavepane::ChannelEffect<Itf>(slots, c);
    }

    Itf* Effect(int channel) const { return m_Effect[channel].p; }

protected:
    CComPtr<Itf> m_Effect[wavepane::kEffectChannelSlots];
};

template <class Itf>
class CEffectStage : public CTransformStage, public CChannelEffectObjects<Itf> {
public:
    using CChannelEffectObjects<Itf>::CChannelEffectObjects;
    using CChannelEffectObjects<Itf>::Effect;

    HRESULT BeforeProcess(int channel, bool last) override
    {
        return last ? Effect(channel)->put_LastArray(VARIANT_TRUE) : S_OK;
    }
    HRESULT Process(int channel, SAFEARRAY** in, SAFEARRAY** out) override { return Effect(channel)->Process(in, out); }
};
