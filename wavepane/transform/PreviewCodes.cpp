#include "wavepane/transform/PreviewCodes.h"

#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/AudioEditor3Channel.h"

#include <algorithm>
#include <iterator>

namespace wavepane::preview {

namespace {

HRESULT ProcessFade(IUnknown* effect, const CPreviewBlock& block, SAFEARRAY** in, SAFEARRAY** out)
{
    CComPtr<IAudioFade3> fx;
    if (!effect || FAILED(effect->QueryInterface(IID_IAudioFade3, reinterpret_cast<void**>(&fx))) || !fx) return E_NOINTERFACE;
    fx->put_pcAmplifyLeft(block.fadeStart);
    fx->put_pcAmplifyRight(block.fadeEnd);
    return ProcessChannel<IAudioFade3>(effect, block, in, out);
}

HRESULT ProcessGenerator(IUnknown* effect, const CPreviewBlock& block, SAFEARRAY**, SAFEARRAY** out)
{
    CComPtr<IAudioGenerator3> fx;
    if (!effect || FAILED(effect->QueryInterface(IID_IAudioGenerator3, reinterpret_cast<void**>(&fx))) || !fx)
        return E_NOINTERFACE;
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

const CPreviewCode kPreviewCodes[] = {
    {30, kEffectResample, &ProcessChannel<IAudioResample3>, nullptr, false},
    {31, kEffectPitchShift, &ProcessChannel<IAudioPitchShift3>, nullptr, false},
    {32, kEffectTimeStretch, &ProcessChannel<IAudioTimeStretch3>, nullptr, false},
    {40, kEffectSilence, &ProcessChannel<IAudioSilence3>, nullptr, false},
    {41, kEffectReverse, &ProcessChannel<IAudioReverse3>, nullptr, false},
    {42, kEffectInvert, &ProcessChannel<IAudioInvert3>, nullptr, false},
    {43, kEffectAmplify, &ProcessChannel<IAudioAmplify3>, nullptr, false},
    {44, kEffectFade, &ProcessFade, nullptr, false},
    {45, kEffectNormalize, &ProcessChannel<IAudioNormalize3>, nullptr, false},
    {46, kEffectVibrato, &ProcessChannel<IAudioVibrato3>, nullptr, false},
    {47, kEffectEnvelope, &ProcessChannel<IAudioEnvelope3>, nullptr, false},
    {48, kEffectCompressor, &ProcessChannel<IAudioCompressor3>, nullptr, false},
    {49, kEffectCompressor, &ProcessChannel<IAudioCompressor3>, nullptr, false},
    {50, kEffectDelay, &ProcessChannel<IAudioDelay3>, nullptr, false},
    {51, kEffectFlanger, &ProcessChannel<IAudioFlanger3>, nullptr, false},
    {52, kEffectFlanger, &ProcessChannel<IAudioFlanger3>, nullptr, false},
    {53, kEffectDelay, &ProcessChannel<IAudioDelay3>, nullptr, false},
    {54, kEffectReverb, &ProcessChannel<IAudioReverb3>, nullptr, false},
    {55, kEffectBandFilters, &ProcessChannel<IAudioBandFilters3>, nullptr, false},
    {56, kEffectBandFilters, &ProcessChannel<IAudioBandFilters3>, nullptr, false},
    {57, kEffectBandFilters, &ProcessChannel<IAudioBandFilters3>, nullptr, false},
    {58, kEffectBandFilters, &ProcessChannel<IAudioBandFilters3>, nullptr, false},
    {59, kEffectBandFilters, &ProcessChannel<IAudioBandFilters3>, nullptr, false},
    {60, kEffectEqualizer, &ProcessChannel<IAudioEqualizer3>, nullptr, false},
    {61, kEffectBandFilters, &ProcessChannel<IAudioBandFilters3>, nullptr, false},
    {62, kEffectBandFilters, &ProcessChannel<IAudioBandFilters3>, nullptr, false},
    {63, kEffectFFTFilter, &ProcessChannel<IAudioFFTFilter3>, &DeInitFFTFilter, false},
    {64, kEffectFIRFilter, &ProcessChannel<IAudioFIRFilter3>, nullptr, false},
    {66, kEffectNoiseRemover, &ProcessChannel<IAudioNoiseRemover3>, nullptr, false},
    {67, kEffectWahWah, &ProcessChannel<IAudioWahWah3>, nullptr, false},
    {68, kEffectGenerator, &ProcessGenerator, nullptr, true},
    {69, kEffectGenerator, &ProcessGenerator, nullptr, true},
    {70, kEffectGenerator, &ProcessGenerator, nullptr, true},
    {71, kEffectGenerator, &ProcessGenerator, nullptr, true},
};

}  // namespace

const CPreviewCode* FindPreviewCode(int code)
{
    for (const CPreviewCode& entry : kPreviewCodes)
        if (entry.code == code) return &entry;
    return nullptr;
}

void EndPreview(CAudioEditor3& e)
{
    CAudioEditor3Channel* ch = e.m_ChannelsObj;
    const CPreviewCode* entry = FindPreviewCode(e.m_Status);
    if (entry && entry->end && ch)
        for (int c = 0; c < e.m_Channels && c < kEffectChannelSlots; ++c)
            if (ch->m_OperationFlags[c]) entry->end(e.m_pEffects[entry->kind][c]);
    if (!ch) return;
    std::copy(std::begin(e.m_SavedOperation), std::end(e.m_SavedOperation), std::begin(ch->m_OperationFlags));
    ch->m_OperationCount = e.m_SavedOperationCount;
    e.UpdateOperationChannelMask();
}

}  // namespace wavepane::preview
