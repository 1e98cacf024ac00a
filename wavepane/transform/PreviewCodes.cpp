/*
 * Ties each previewable operation code to the kind of effect object it drives, the function that
 * runs one block through such an object and, where one is needed, a closing call. The preview fill
 * looks a row up by the editor's status for each block and calls its process function once per
 * operation channel. EndPreview looks up the same row when the preview stops, so it has to run
 * while the status still holds the operation's code.
 */
#include "wavepane/transform/PreviewCodes.h"

#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/transform/OperationCodes.h"

#include <algorithm>
#include <iterator>

namespace wavepane::preview {

namespace {

// The ramp differs from block to block, so both gains go into the object before ProcessChannel
// runs it. ProcessChannel queries the same object for the interface again and adds the last-block
// flag.
HRESULT ProcessFade(IUnknown* effect, const CPreviewBlock& block, SAFEARRAY** in, SAFEARRAY** out)
{
    CComPtr<IAudioFade3> fx;
    if (!effect || FAILED(effect->QueryInterface(IID_IAudioFade3, reinterpret_cast<void**>(&fx))) || !fx)
        return E_NOINTERFACE;
    fx->put_pcAmplifyLeft(block.fadeStart);
    fx->put_pcAmplifyRight(block.fadeEnd);
    return ProcessChannel<IAudioFade3>(effect, block, in, out);
}

HRESULT ProcessGenerator(IUnknown* effect, const CPreviewBlock& block, SAFEARRAY**, SAFEARRAY** out)
{
    CComPtr<IAudioGenerator3> fx;
    if (!effect || FAILED(effect->QueryInterface(IID_IAudioGenerator3, reinterpret_cast<void**>(&fx))) || !fx)
        return E_NOINTERFACE;
    // The length is set for each block because the closing one can be shorter, as when 100 ms
    // remain of a signal played in 300 ms blocks.
    fx->put_AudioArrayDuration(LONG(block.durationMs));
    return fx->Process(out);
}

// The FFT filter frees the state it carries between blocks.
void DeInitFFTFilter(IUnknown* effect)
{
    CComPtr<IAudioFFTFilter3> fx;
    if (!effect || FAILED(effect->QueryInterface(IID_IAudioFFTFilter3, reinterpret_cast<void**>(&fx))) || !fx) return;
    CComBSTR name("DeInit");
    CComVariant yes(true);
    fx->SetAdditionalParam(name, yes);
}

// Kind and interface of a row must belong together, since a mismatch makes the query in the
// process function fail with E_NOINTERFACE. Several codes can share one kind of object: the
// expander runs on the compressor, the chorus on the flanger and the phaser on the delay.
const CPreviewCode kPreviewCodes[] = {
    {kCodeResample, kEffectResample, &ProcessChannel<IAudioResample3>, nullptr, false},
    {kCodePitchShift, kEffectPitchShift, &ProcessChannel<IAudioPitchShift3>, nullptr, false},
    {kCodeTimeStretch, kEffectTimeStretch, &ProcessChannel<IAudioTimeStretch3>, nullptr, false},
    {kCodeSilence, kEffectSilence, &ProcessChannel<IAudioSilence3>, nullptr, false},
    {kCodeReverse, kEffectReverse, &ProcessChannel<IAudioReverse3>, nullptr, false},
    {kCodeInvert, kEffectInvert, &ProcessChannel<IAudioInvert3>, nullptr, false},
    {kCodeAmplify, kEffectAmplify, &ProcessChannel<IAudioAmplify3>, nullptr, false},
    {kCodeFade, kEffectFade, &ProcessFade, nullptr, false},
    {kCodeNormalize, kEffectNormalize, &ProcessChannel<IAudioNormalize3>, nullptr, false},
    {kCodeVibrato, kEffectVibrato, &ProcessChannel<IAudioVibrato3>, nullptr, false},
    {kCodeEnvelope, kEffectEnvelope, &ProcessChannel<IAudioEnvelope3>, nullptr, false},
    {kCodeCompressor, kEffectCompressor, &ProcessChannel<IAudioCompressor3>, nullptr, false},
    {kCodeExpander, kEffectCompressor, &ProcessChannel<IAudioCompressor3>, nullptr, false},
    {kCodeDelay, kEffectDelay, &ProcessChannel<IAudioDelay3>, nullptr, false},
    {kCodeFlanger, kEffectFlanger, &ProcessChannel<IAudioFlanger3>, nullptr, false},
    {kCodeChorus, kEffectFlanger, &ProcessChannel<IAudioFlanger3>, nullptr, false},
    {kCodePhaser, kEffectDelay, &ProcessChannel<IAudioDelay3>, nullptr, false},
    {kCodeReverb, kEffectReverb, &ProcessChannel<IAudioReverb3>, nullptr, false},
    {kCodeLowPassFilter, kEffectBandFilters, &ProcessChannel<IAudioBandFilters3>, nullptr, false},
    {kCodeHighPassFilter, kEffectBandFilters, &ProcessChannel<IAudioBandFilters3>, nullptr, false},
    {kCodeBandPassFilter, kEffectBandFilters, &ProcessChannel<IAudioBandFilters3>, nullptr, false},
    {kCodeNotchFilter, kEffectBandFilters, &ProcessChannel<IAudioBandFilters3>, nullptr, false},
    {kCodePeakEQFilter, kEffectBandFilters, &ProcessChannel<IAudioBandFilters3>, nullptr, false},
    {kCodeEqualizer, kEffectEqualizer, &ProcessChannel<IAudioEqualizer3>, nullptr, false},
    {kCodeLowShelfFilter, kEffectBandFilters, &ProcessChannel<IAudioBandFilters3>, nullptr, false},
    {kCodeHighShelfFilter, kEffectBandFilters, &ProcessChannel<IAudioBandFilters3>, nullptr, false},
    {kCodeFFTFilter, kEffectFFTFilter, &ProcessChannel<IAudioFFTFilter3>, &DeInitFFTFilter, false},
    {kCodeFIRFilter, kEffectFIRFilter, &ProcessChannel<IAudioFIRFilter3>, nullptr, false},
    {kCodeNoiseRemove, kEffectNoiseRemover, &ProcessChannel<IAudioNoiseRemover3>, nullptr, false},
    {kCodeWahWah, kEffectWahWah, &ProcessChannel<IAudioWahWah3>, nullptr, false},
    {kCodeGenerateSilence, kEffectGenerator, &ProcessGenerator, nullptr, true},
    {kCodeGenerateNoise, kEffectGenerator, &ProcessGenerator, nullptr, true},
    {kCodeGenerateSignal, kEffectGenerator, &ProcessGenerator, nullptr, true},
    {kCodeGenerateChirp, kEffectGenerator, &ProcessGenerator, nullptr, true},
};

}  // namespace

// The scan returns the first match, so a second row with the same code would never be reached. The
// pointer refers to the static table and stays valid after the call.
const CPreviewCode* FindPreviewCode(int code)
{
    for (const CPreviewCode& entry : kPreviewCodes)
        if (entry.code == code) return &entry;
    return nullptr;
}

void EndPreview(CAudioEditor3& e)
{
    CAudioEditor3Channel* ch = e.ChannelsObject();
    const CPreviewCode* entry = FindPreviewCode(e.Status());
    // This runs before the flags are restored, because they still name the channels that took part
    // in the preview.
    if (entry && entry->end && ch)
        for (int c = 0; c < e.Channels() && c < kEffectChannelSlots; ++c)
            if (ch->m_OperationFlags[c]) entry->end(e.EffectObjects()[entry->kind][c]);
    if (!ch) return;
    // SelectChannels filled the saved copy before the preview; flags, count and mask go back
    // together so that they agree.
    std::copy(std::begin(e.m_SavedOperation), std::end(e.m_SavedOperation), std::begin(ch->m_OperationFlags));
    ch->m_OperationCount = e.m_SavedOperationCount;
    e.UpdateOperationChannelMask();
}

}  // namespace wavepane::preview
