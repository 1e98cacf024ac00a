// The per-channel Sonoforge objects of the effects host: the 22 classes in the order in which one
// channel's objects are made, and typed access to a channel's object.
#pragma once

#include "interfaces/sonoforge.h"

namespace wavepane {

enum EffectKind : int {
    kEffectFlanger,
    kEffectDelay,
    kEffectBandFilters,
    kEffectFIRFilter,
    kEffectFFTFilter,
    kEffectReverb,
    kEffectVibrato,
    kEffectInvert,
    kEffectReverse,
    kEffectSilence,
    kEffectAmplify,
    kEffectFade,
    kEffectNormalize,
    kEffectCompressor,
    kEffectResample,
    kEffectPitchShift,
    kEffectTimeStretch,
    kEffectEqualizer,
    kEffectGenerator,
    kEffectNoiseRemover,
    kEffectWahWah,
    kEffectEnvelope,
    kEffectKindCount
};

constexpr int kEffectChannelSlots = 18;

// The class of each kind, in the same order.
inline constexpr const CLSID* kEffectClasses[kEffectKindCount] = {
    &CLSID_AudioFlanger3,     &CLSID_AudioDelay3,      &CLSID_AudioBandFilters3, &CLSID_AudioFIRFilter3,
    &CLSID_AudioFFTFilter3,   &CLSID_AudioReverb3,     &CLSID_AudioVibrato3,     &CLSID_AudioInvert3,
    &CLSID_AudioReverse3,     &CLSID_AudioSilence3,    &CLSID_AudioAmplify3,     &CLSID_AudioFade3,
    &CLSID_AudioNormalize3,   &CLSID_AudioCompressor3, &CLSID_AudioResample3,    &CLSID_AudioPitchShift3,
    &CLSID_AudioTimeStretch3, &CLSID_AudioEqualizer3,  &CLSID_AudioGenerator3,   &CLSID_AudioNoiseRemover3,
    &CLSID_AudioWahWah3,      &CLSID_AudioEnvelope3,
};

// The control's slots (CAudioEditor3::m_pEffects): one per class and channel, filled by
// CreateEffectObjects in the order above.
using ChannelEffectSlots = CComPtr<IUnknown>[kEffectKindCount][kEffectChannelSlots];

template <class Itf>
struct EffectKindOf;
#define WAVEPANE_EFFECT_KIND(Itf, kind)           \
    template <>                                   \
    struct EffectKindOf<Itf> {                    \
        static constexpr EffectKind value = kind; \
    };
WAVEPANE_EFFECT_KIND(IAudioFlanger3, kEffectFlanger)
WAVEPANE_EFFECT_KIND(IAudioDelay3, kEffectDelay)
WAVEPANE_EFFECT_KIND(IAudioBandFilters3, kEffectBandFilters)
WAVEPANE_EFFECT_KIND(IAudioFIRFilter3, kEffectFIRFilter)
WAVEPANE_EFFECT_KIND(IAudioFFTFilter3, kEffectFFTFilter)
WAVEPANE_EFFECT_KIND(IAudioReverb3, kEffectReverb)
WAVEPANE_EFFECT_KIND(IAudioVibrato3, kEffectVibrato)
WAVEPANE_EFFECT_KIND(IAudioInvert3, kEffectInvert)
WAVEPANE_EFFECT_KIND(IAudioReverse3, kEffectReverse)
WAVEPANE_EFFECT_KIND(IAudioSilence3, kEffectSilence)
WAVEPANE_EFFECT_KIND(IAudioAmplify3, kEffectAmplify)
WAVEPANE_EFFECT_KIND(IAudioFade3, kEffectFade)
WAVEPANE_EFFECT_KIND(IAudioNormalize3, kEffectNormalize)
WAVEPANE_EFFECT_KIND(IAudioCompressor3, kEffectCompressor)
WAVEPANE_EFFECT_KIND(IAudioResample3, kEffectResample)
WAVEPANE_EFFECT_KIND(IAudioPitchShift3, kEffectPitchShift)
WAVEPANE_EFFECT_KIND(IAudioTimeStretch3, kEffectTimeStretch)
WAVEPANE_EFFECT_KIND(IAudioEqualizer3, kEffectEqualizer)
WAVEPANE_EFFECT_KIND(IAudioGenerator3, kEffectGenerator)
WAVEPANE_EFFECT_KIND(IAudioNoiseRemover3, kEffectNoiseRemover)
WAVEPANE_EFFECT_KIND(IAudioWahWah3, kEffectWahWah)
WAVEPANE_EFFECT_KIND(IAudioEnvelope3, kEffectEnvelope)
#undef WAVEPANE_EFFECT_KIND

// The object of class Itf for a channel through its own interface, or null when the slot is empty.
template <class Itf>
CComPtr<Itf> ChannelEffect(ChannelEffectSlots& slots, int channel)
{
    CComPtr<Itf> itf;
    if (channel < 0 || channel >= kEffectChannelSlots) return itf;
    IUnknown* unk = slots[EffectKindOf<Itf>::value][channel].p;
    if (unk) unk->QueryInterface(InterfaceId<Itf>::value, reinterpret_cast<void**>(&itf));
    return itf;
}

}  // namespace wavepane
