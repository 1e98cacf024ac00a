// The per-channel Sonoforge objects of the effects host: the 22 classes in the order in which one
// channel's objects are made, their creation and release, and typed access to a slot.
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

struct EffectClass {
    const CLSID* clsid;
    const IID* iid;
    const char* name;
};
extern const EffectClass kEffectClasses[kEffectKindCount];

// One slot per class and channel; a slot holds the class's own interface (as IUnknown).
using ChannelEffectSlots = CComPtr<IUnknown>[kEffectKindCount][kEffectChannelSlots];

// Makes all 22 objects of the channels first..last-1 (releasing what a slot held before): each is
// created with CLSCTX_ALL, run and asked for its interface. On the first failure every slot of
// those channels is released again and the failing result is returned (*failedKind names the class).
HRESULT CreateChannelEffects(ChannelEffectSlots& slots, int first, int last, int* failedKind = nullptr);

// Releases every slot of every class, all 18 channels.
void ReleaseChannelEffects(ChannelEffectSlots& slots);

template <class Itf> struct EffectKindOf;
#define WAVEPANE_EFFECT_KIND(Itf, kind) \
    template <> struct EffectKindOf<Itf> { static constexpr EffectKind value = kind; };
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

// The object of class Itf for a channel, or null when that slot is empty.
template <class Itf>
Itf* ChannelEffect(ChannelEffectSlots& slots, int channel)
{
    if (channel < 0 || channel >= kEffectChannelSlots) return nullptr;
    return static_cast<Itf*>(slots[EffectKindOf<Itf>::value][channel].p);
}

}  // namespace wavepane
