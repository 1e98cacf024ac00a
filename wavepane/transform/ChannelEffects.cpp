/*
 * Creates the COM effect objects for a range of channels, one per table row and channel, and keeps
 * each in the caller's slots as the interface its row names. The row index is also the first slot
 * index, so a slot's position alone tells its kind. A failure clears the whole requested range, so
 * the caller gets a full set there or none, and slots outside the range stay untouched.
 */
#include "wavepane/transform/ChannelEffects.h"

namespace wavepane {

// The order must match EffectKind, because one index picks both row and slot: row 2,
// AudioBandFilters3, fills slots[kEffectBandFilters].
const EffectClass kEffectClasses[kEffectKindCount] = {
    {&CLSID_AudioFlanger3, &IID_IAudioFlanger3, "AudioFlanger3"},
    {&CLSID_AudioDelay3, &IID_IAudioDelay3, "AudioDelay3"},
    {&CLSID_AudioBandFilters3, &IID_IAudioBandFilters3, "AudioBandFilters3"},
    {&CLSID_AudioFIRFilter3, &IID_IAudioFIRFilter3, "AudioFIRFilter3"},
    {&CLSID_AudioFFTFilter3, &IID_IAudioFFTFilter3, "AudioFFTFilter3"},
    {&CLSID_AudioReverb3, &IID_IAudioReverb3, "AudioReverb3"},
    {&CLSID_AudioVibrato3, &IID_IAudioVibrato3, "AudioVibrato3"},
    {&CLSID_AudioInvert3, &IID_IAudioInvert3, "AudioInvert3"},
    {&CLSID_AudioReverse3, &IID_IAudioReverse3, "AudioReverse3"},
    {&CLSID_AudioSilence3, &IID_IAudioSilence3, "AudioSilence3"},
    {&CLSID_AudioAmplify3, &IID_IAudioAmplify3, "AudioAmplify3"},
    {&CLSID_AudioFade3, &IID_IAudioFade3, "AudioFade3"},
    {&CLSID_AudioNormalize3, &IID_IAudioNormalize3, "AudioNormalize3"},
    {&CLSID_AudioCompressor3, &IID_IAudioCompressor3, "AudioCompressor3"},
    {&CLSID_AudioResample3, &IID_IAudioResample3, "AudioResample3"},
    {&CLSID_AudioPitchShift3, &IID_IAudioPitchShift3, "AudioPitchShift3"},
    {&CLSID_AudioTimeStretch3, &IID_IAudioTimeStretch3, "AudioTimeStretch3"},
    {&CLSID_AudioEqualizer3, &IID_IAudioEqualizer3, "AudioEqualizer3"},
    {&CLSID_AudioGenerator3, &IID_IAudioGenerator3, "AudioGenerator3"},
    {&CLSID_AudioNoiseRemover3, &IID_IAudioNoiseRemover3, "AudioNoiseRemover3"},
    {&CLSID_AudioWahWah3, &IID_IAudioWahWah3, "AudioWahWah3"},
    {&CLSID_AudioEnvelope3, &IID_IAudioEnvelope3, "AudioEnvelope3"},
};

namespace {

// Success codes other than S_OK also count as failure and are turned into an error code, so a
// FAILED test in the caller catches them.
HRESULT CreateOne(const EffectClass& cls, CComPtr<IUnknown>& slot)
{
    slot.Release();
    CComPtr<IUnknown> unk;
    HRESULT hr = CoCreateInstance(*cls.clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unk));
    if (hr != S_OK || !unk) return FAILED(hr) ? hr : E_NOINTERFACE;
    // Puts the object into the running state before its own interface is requested.
    hr = OleRun(unk);
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
    IUnknown* itf = nullptr;
    hr = unk->QueryInterface(*cls.iid, reinterpret_cast<void**>(&itf));
    if (hr != S_OK || !itf) {
        if (itf) itf->Release();
        return FAILED(hr) ? hr : E_NOINTERFACE;
    }
    // Attach takes over the reference QueryInterface returned; an assignment would add a second
    // one and leak the object.
    slot.Attach(itf);
    return S_OK;
}

}  // namespace

HRESULT CreateChannelEffects(ChannelEffectSlots& slots, int first, int last, int* failedKind)
{
    if (failedKind) *failedKind = -1;
    // After clamping the range may be empty, which returns S_OK with nothing made.
    if (first < 0) first = 0;
    if (last > kEffectChannelSlots) last = kEffectChannelSlots;
    for (int c = first; c < last; ++c) {
        for (int k = 0; k < kEffectKindCount; ++k) {
            const HRESULT hr = CreateOne(kEffectClasses[k], slots[k][c]);
            if (hr == S_OK) continue;
            // Channels not reached yet are emptied too, along with anything they held before the
            // call: for channels 0 to 3, a failure on channel 1 clears all four.
            for (int r = first; r < last; ++r)
                for (int j = 0; j < kEffectKindCount; ++j) slots[j][r].Release();
            if (failedKind) *failedKind = k;
            return hr;
        }
    }
    return S_OK;
}

void ReleaseChannelEffects(ChannelEffectSlots& slots)
{
    for (auto& kind : slots)
        for (auto& slot : kind) slot.Release();
}

}  // namespace wavepane
