/*
 * Static tables describe the effects, and small lookups join them: an identifier finds its row in
 * kEffects, the row's panel index finds a panel in kPanels, and the panel holds the parameter
 * list. The position of a parameter in its list is the position of its value in a stored preset
 * and in the values given to CallTransform, so reordering a list changes the meaning of saved
 * values and of the call. DefaultValues and ClampToRanges walk the same lists. CallTransform does
 * not clamp ranges itself, so values from outside should go through ClampToRanges first.
 */
#include "chimesmith/effects/EffectCatalogue.h"

#include <algorithm>
#include <cmath>

namespace effects {
namespace {

using P = TParamControl;

// The numbers in a row are minimum, maximum and default: this slider runs from -48 to 48 and
// starts at 3. The last field tells whether a change reaches a running preview.
constexpr TEffectParam kAmplify[] = {
    {P::Slider, "tbAmplifyLevel", "txtAmplifyLevel", "Amplification :", -48, 48, 3, "db", true},
};
constexpr TEffectParam kFade[] = {
    {P::Slider, "tbFadeInitial", "txtInitialLevel", "Initial Amplification :", 0, 100, 0, "%", false},
    {P::Slider, "tbFadeFinal", "txtFinalLevel", "Final Amplification :", 0, 100, 100, "%", false},
};
// The check box is stored as 0 or 1 and becomes a VARIANT_BOOL in CallTransform.
constexpr TEffectParam kNormalize[] = {
    {P::Slider, "tbNormalize", "txtNormLevel", "Maximum Level :", 0, 100, 100, "%", true},
    {P::DcBiasCheck, "cbNormDCBias", nullptr, nullptr, 0, 1, 0, nullptr, false},
};
// Compressor and Expander both use this list, so a change of range or default here affects both
// effects.
constexpr TEffectParam kCompressor[] = {
    {P::Slider, "tbCompressorThreshold", "txtThresholdVal", "Threshold :", -96, 10, 2, "db", true},
    {P::Slider, "tbCompressorRate", "txtRateVal", "Compression Rate :", 0, 100, 100, "%", true},
    {P::Slider, "tbCompressorRMSTime", "txtRMSTimeVal", "Root-Mean-Square Time :", 0, 1000, 100, "ms", true},
};
// The two degree labels are set from text 22 when the dialog is made.
constexpr TEffectParam kFlanger[] = {
    {P::Slider, "tbFlangerDelayRate", "txtFlangerDelayRateVal", "DelayRate :", 0, 100, 5, "%", true},
    {P::Slider, "tbFlangerMixDepth", "txtFlangerMixDepthVal", "Mix Depth :", 0, 100, 10, "%", true},
    {P::Slider, "tbFlangerFBGain", "txtFlangerFBGainVal", "FeedBack Gain :", 0, 100, 5, "%", true},
    {P::Slider, "tbFlangerSwDepth", "txtFlangerSwDepthVal", "Sweep Depth :", 0, 100, 5, "%", true},
    {P::Slider, "tbFlangerSwRate", "txtFlangerSwRateVal", "Sweep Rate :", 0, 100, 5, "%", true},
    {P::Slider, "tbFlangerSwPhase", "txtFlangerSwPhaseVal", "Sweep Phase :", 0, 359, 50, "Deg", true},
};
// Shared by Delay and Phaser.
constexpr TEffectParam kDelay[] = {
    {P::Slider, "tbDelayPhaserTime", "txtDelayPhaserTimeVal", "Delay Time :", 0, 5000, 200, "ms", true},
    {P::Slider, "tbDelayPhaserMix", "txtDelayPhaserMixVal", "Mix Depth :", 0, 100, 10, "%", true},
    {P::Slider, "tbDelayPhaserFB", "txtDelayPhaserFBVal", "FeedBack Gain :", 0, 100, 5, "%", true},
};
constexpr TEffectParam kVibrato[] = {
    {P::Slider, "tbVibratoSwDepth", "txtVibratoSwDepthVal", "Sweep Depth :", 0, 100, 5, "%", true},
    {P::Slider, "tbVibratoSwFreq", "txtVibratoSwFreqVal", "Sweep Frequency :", 1, 20, 5, "Hz", true},
    {P::Slider, "tbVibratoSwPhase", "txtVibratoSwPhaseVal", "Sweep Phase :", 0, 359, 50, "Deg", true},
};
// Six parameters is the limit set by kMaxParams. The tap count is passed as a LONG, the other five
// as floats.
constexpr TEffectParam kReverb[] = {
    {P::Slider, "tbReverbTime", "txtReverbTimeVal", "Delay Time :", 0, 1000, 100, "ms", true},
    {P::Slider, "tbReverbMixDepth", "txtReverbMixDepthVal", "Mix Depth :", 0, 100, 10, "%", true},
    {P::Slider, "tbReverbFB", "txtReverbFBVal", "FeedBack Gain :", 0, 100, 5, "%", true},
    {P::Slider, "tbReverbGain", "txtReverbGainVal", "Reverb Gain :", 0, 100, 5, "%", true},
    {P::Slider, "tbReverbFreq", "txtReverbFreqVal", "Reverb Frequency :", 10, 22050, 11025, "Hz", true},
    {P::Slider, "tbReverbTap", "txtReverbTapVal", "Taps before delay feedback :", 1, 10, 5, nullptr, true},
};
constexpr TEffectParam kStretch[] = {
    {P::Slider, "tbStretchRate", "txtStretchRateVal", "Rate ( preserves pitch ) :", 0, 230, 100, "%", true},
};
constexpr TEffectParam kPitch[] = {
    {P::Slider, "tbPitchRate", "txtPitchRateVal", "Rate ( preserves tempo ) :", 10, 300, 100, "%", true},
};
constexpr TEffectParam kNotch[] = {
    {P::Slider, "tbNotchFrequency", "txtFrequencyVal", "Frequency :", 10, 24000, 10000, "Hz", true},
    {P::Slider, "tbNotchSteepness", "txtSteepnessVal", "Steepness :", 10, 150, 50, nullptr, true},
};
// The limits of the FFT size do not describe a continuous range: the allowed values are those in
// kFftSizes.
constexpr TEffectParam kNoiseRemover[] = {
    {P::Slider, "tbRemoverLevel", "txtLevelVal", "Reduce Level :", 1, 10, 5, "db", true},
    {P::FftSize, "rb64", nullptr, "FFT Size:", 64, 4096, 256, nullptr, false},
};
// The filter kind is stored first, so the frequency and steepness are values 1 and 2. Kinds 1, 2
// and 3 are low, high and band pass, and the default of 2 is the high-pass filter.
constexpr TEffectParam kPassFilters[] = {
    {P::PassKind, "rbLowPass", nullptr, nullptr, 1, 3, 2, nullptr, false},
    {P::Slider, "tbPassFrequency", "txtPassFrequencyVal", "Frequency :", 10, 24000, 10000, "Hz", true},
    {P::Slider, "tbPassSteepness", "txtPassSteepnessVal", "Steepness :", 10, 150, 50, nullptr, true},
};
// Kind 1 is the low shelf and 2 the high shelf. The three sliders follow as values 1 to 3.
constexpr TEffectParam kShelfFilters[] = {
    {P::ShelfKind, "rbLowShelf", nullptr, nullptr, 1, 2, 2, nullptr, false},
    {P::Slider, "tbShelfGain", "txtShelfGainVal", "Gain :", -48, 48, 0, "db", true},
    {P::Slider, "tbShelfFrequency", "txtShelfFrequencyVal", "Frequency :", 10, 24000, 10000, "Hz", true},
    {P::Slider, "tbShelfSteepness", "txtShelfSteepnessVal", "Steepness :", 10, 150, 50, nullptr, true},
};
constexpr TEffectParam kPeakEQ[] = {
    {P::Slider, "tbPeakGain", "txtPeakGainVal", "Gain :", -48, 48, 0, "db", true},
    {P::Slider, "tbPeakFrequency", "txtPeakFrequencyVal", "Frequency :", 10, 24000, 10000, "Hz", true},
    {P::Slider, "tbPeakSteepness", "txtPeakSteepnessVal", "Steepness :", 10, 150, 50, nullptr, true},
};

// kEffects stores these as indexes into kPanels, so both must keep the same order.
enum Panel {
    kPnlAmplify,
    kPnlFadeInOut,
    kPnlNormalize,
    kPnlCompressor,
    kPnlFlangerChorus,
    kPnlDelayPhaser,
    kPnlVibrato,
    kPnlReverb,
    kPnlStretch,
    kPnlPitch,
    kPnlNotch,
    kPnlNoiseRemover,
    kPnlPassFilters,
    kPnlShelfFilters,
    kPnlPeakEQ,
};

// The spans point at the constant arrays above, which last as long as the program. The size is
// fixed by kPanelCount, so a row too few would compile and leave an entry with a null name and no
// parameters.
const TEffectPanel kPanels[kPanelCount] = {
    {"pnlAmplify", kAmplify},
    {"pnlFadeInOut", kFade},
    {"pnlNormalize", kNormalize},
    {"pnlCompressor", kCompressor},
    {"pnlFlangerChorus", kFlanger},
    {"pnlDelayPhaser", kDelay},
    {"pnlVibrato", kVibrato},
    {"pnlReverb", kReverb},
    {"pnlStretch", kStretch},
    {"pnlPitch", kPitch},
    {"pnlNotch", kNotch},
    {"pnlNoiseRemover", kNoiseRemover},
    {"pnlPassFilters", kPassFilters},
    {"pnlShelfFilters", kShelfFilters},
    {"pnlPeakEQ", kPeakEQ},
};

using D = TEffectDialog;
// The two text numbers index the table of the dialog named in the row. Amplify's 2 and 25 are
// positions in EffectFormEnglish, while Reverse's 2 and 4 are positions in SimpleEffectEnglish.
// Effects 16 and 17 take their texts in crossed order: title 18 is the noise remover and title 17
// the notch filter.
constexpr TEffectInfo kEffects[] = {
    {1, D::Parametric, 2, 25, kPnlAmplify, "Amplify", "Amplify.htm"},
    {2, D::Parametric, 3, 26, kPnlFadeInOut, "FadeInOut", "Fadein.htm"},
    {3, D::Parametric, 4, 27, kPnlNormalize, "Normalize", "Normalize.htm"},
    {4, D::Parametric, 5, 28, kPnlCompressor, "Compressor", "Compressor.htm"},
    {5, D::Parametric, 6, 29, kPnlCompressor, "Expander", "Expander.htm"},
    {6, D::Parametric, 7, 30, kPnlFlangerChorus, "Flanger", "Flanger.htm"},
    {7, D::Parametric, 8, 31, kPnlFlangerChorus, "Chorus", "Chorus.htm"},
    {8, D::Parametric, 9, 32, kPnlDelayPhaser, "Delay", "Delay.htm"},
    {9, D::Parametric, 10, 33, kPnlDelayPhaser, "Phaser", "Phaser.htm"},
    {10, D::Parametric, 11, 34, kPnlVibrato, "Vibrato", "Vibrato.htm"},
    {11, D::Parametric, 12, 35, kPnlReverb, "Reverb", "Reverb.htm"},
    {12, D::Parametric, 13, 36, kPnlStretch, "TimeStretch", "Stretch.htm"},
    {13, D::Parametric, 14, 37, kPnlPitch, "PitchShift", "Pitch.htm"},
    {14, D::Simple, 2, 4, -1, nullptr, "Reverse.htm"},
    {15, D::Simple, 3, 5, -1, nullptr, "Invert.htm"},
    {16, D::Parametric, 18, 39, kPnlNoiseRemover, "NoiseRemover", "NoiseRemover.htm"},
    {17, D::Parametric, 17, 38, kPnlNotch, "Notch", "Notch.htm"},
    {18, D::Parametric, 19, 40, kPnlPassFilters, "PassFilters", "Pass.htm"},
    {19, D::Parametric, 20, 43, kPnlShelfFilters, "ShelfFilters", "Shelf.htm"},
    {20, D::Parametric, 21, 45, kPnlPeakEQ, "PeakEQ", "PeakEQ.htm"},
};

// Profile order of the presets file.
constexpr TEffectId kProfileEffects[kProfileCount] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 18, 19, 20};

constexpr int kFftSizes[] = {64, 256, 1024, 4096};

}  // namespace

std::span<const TEffectPanel> Panels() { return kPanels; }

// The returned pointer refers to the constant table, so it stays valid and must not be freed.
const TEffectInfo* FindEffect(TEffectId id)
{
    for (const TEffectInfo& e : kEffects)
        if (e.id == id) return &e;
    return nullptr;
}

// An index out of range gives 0, which no effect uses. ProfileName relies on this: the lookup of 0
// fails and the name is null.
TEffectId ProfileEffect(int profileIndex)
{
    return profileIndex >= 0 && profileIndex < kProfileCount ? kProfileEffects[profileIndex] : 0;
}

const char* ProfileName(int profileIndex)
{
    const TEffectInfo* e = FindEffect(ProfileEffect(profileIndex));
    return e ? e->profile : nullptr;
}

// Beyond effect 13 the index is no longer the identifier less one, because the simple effects 14
// and 15 have no profile: effect 16 has index 13.
int ProfileIndex(TEffectId id)
{
    for (int i = 0; i < kProfileCount; ++i)
        if (kProfileEffects[i] == id) return i;
    return -1;
}

std::span<const TEffectParam> EffectParams(TEffectId id)
{
    const TEffectInfo* e = FindEffect(id);
    // Simple effects have panel -1, which must not reach the array index below.
    if (!e || e->panel < 0) return {};
    return kPanels[e->panel].params;
}

// For effect 18 this gives 2, 10000, 50: high pass, 10000 Hz, steepness 50.
std::vector<int> DefaultValues(TEffectId id)
{
    std::vector<int> v;
    for (const TEffectParam& p : EffectParams(id)) v.push_back(p.defaultValue);
    return v;
}

// Values and parameters are paired by position until the shorter list ends, so surplus values stay
// untouched. For effect 16, the values 12 and 300 become 10 and 64.
void ClampToRanges(TEffectId id, std::vector<int>& values)
{
    const auto params = EffectParams(id);
    for (size_t i = 0; i < values.size() && i < params.size(); ++i) {
        const TEffectParam& p = params[i];
        if (p.control == TParamControl::FftSize) {
            // A size not in the list falls back to 64 and not to the nearest one, so 300 does not
            // become 256.
            if (std::find(std::begin(kFftSizes), std::end(kFftSizes), values[i]) == std::end(kFftSizes)) values[i] = 64;
        } else if (p.control == TParamControl::Slider || p.control == TParamControl::DcBiasCheck) {
            values[i] = std::clamp(values[i], p.minimum, p.maximum);
        }
        // A filter kind outside its values stays: it chooses no method.
    }
}

// Gives 100 for 0 dB, about 199.5 for 6 dB and 10 for -20 dB.
float AmplifyPercent(int decibels) { return float(std::pow(10.0, double(decibels) * 0.05) * 100.0); }

// S_FALSE is a success code in COM, so SUCCEEDED does not tell a call that was made from one that
// was skipped. A caller that needs to know must compare with S_FALSE.
HRESULT CallTransform(IAudioEditor3Transform* t, TEffectId id, std::span<const int> v)
{
    if (!t) return S_FALSE;
    // This check keeps each index used below inside the values. An unknown identifier has no
    // parameters, so it passes here and ends in the default case.
    if (v.size() < EffectParams(id).size()) return S_FALSE;
    auto f = [&](size_t i) { return float(v[i]); };
    switch (id) {
    // Here decibels are converted to percent. Other decibel values, such as the compressor's
    // threshold, are passed as the plain number.
    case 1: return t->Amplify(AmplifyPercent(v[0]));
    case 2: return t->Fade(f(0), f(1));
    case 3: return t->Normalize(f(0), v[1] != 0 ? VARIANT_TRUE : VARIANT_FALSE);
    case 4: return t->Compressor(f(0), f(1), f(2));
    case 5: return t->Expander(f(0), f(1), f(2));
    case 6: return t->Flanger(f(0), f(1), f(2), f(3), f(4), f(5));
    case 7: return t->Chorus(f(0), f(1), f(2), f(3), f(4), f(5));
    case 8: return t->Delay(f(0), f(1), f(2));
    case 9: return t->Phaser(f(0), f(1), f(2));
    case 10: return t->Vibrato(f(0), f(1), f(2));
    case 11: return t->Reverb(f(0), f(1), f(2), f(3), f(4), LONG(v[5]));
    case 12: return t->TimeStretch(f(0));
    case 13: return t->PitchShift(f(0));
    case 14: return t->Reverse();
    case 15: return t->Invert();
    // The clamp comes before the narrowing to short, so a value such as 40000 becomes 32767 and
    // does not wrap to a negative number.
    case 16: return t->NoiseRemove(f(0), short(std::clamp(v[1], 0, 32767)));
    case 17: return t->NotchFilter(f(0), f(1));
    case 18:
        // The kind chooses the method and is not passed on. ClampToRanges leaves an unknown kind
        // as it is, and here it ends as S_FALSE with no call made.
        switch (v[0]) {
        case 1: return t->LowPassFilter(f(1), f(2));
        case 2: return t->HighPassFilter(f(1), f(2));
        case 3: return t->BandPassFilter(f(1), f(2));
        default: return S_FALSE;
        }
    case 19:
        switch (v[0]) {
        case 1: return t->LowShelfFilter(f(1), f(2), f(3));
        case 2: return t->HighShelfFilter(f(1), f(2), f(3));
        default: return S_FALSE;
        }
    case 20: return t->PeakEQFilter(f(0), f(1), f(2));
    default: return S_FALSE;
    }
}

}  // namespace effects
