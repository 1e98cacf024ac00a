// The generators: silence, noise, periodic signals and chirps from every channel's AudioGenerator3,
// and DTMF tones from the suite's DTMF generator. The generated audio replaces the selection.
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/AudioEditor3Channel.h"
#include "interfaces/suite_dtmf.h"
#include "wavepane/transform/ChannelArrays.h"
#include "wavepane/transform/EffectOperation.h"
#include "wavepane/transform/EffectSmoothing.h"
#include "wavepane/transform/EffectStage.h"
#include "wavepane/transform/OperationCodes.h"
#include "wavepane/view/PlaybackSteps.h"

#include <algorithm>
#include <cstring>
#include <vector>

using namespace wavepane;

namespace {

// Replaces the selection with generated audio. Silence, noise, signals and chirps go through
// Generator, which configures one IAudioGenerator3 per channel and then either starts a preview or
// lets GenerateChunks write the sound to a temporary file. DTMF has a path of its own: one mono
// sequence holds the whole dial string and is copied to every channel; in preview the string waits
// in m_DtmfPending until FillDtmfPreview takes it. For an edit, the CanGenerate check, channel
// selection and configuration come before Begin, and Finish receives the outcome together with the
// offset where the old audio continues.
enum GeneratorType : LONG {
    kTypeSilence = 1,
    kTypeFirstNoise = 2,
    kTypeSine = 5,
    kTypeChirp = 6,
    kTypeSquare = 7,
    kTypeTriangle = 8
};
// Also the highest Type accepted: 0 is valid too, so four values pass the check.
constexpr LONG kNoiseKinds = 3;  // GenerateNoise's Type 0 (silence) to 3
// Upper limit for one Process call per channel: a request of 2500 ms runs as 1000, 1000 and 500
// ms.
constexpr LONG kChunkMs = 1000;
// The one TypeSignals value for which GenerateDTMFSignal hands the caller's CustomSignals array to
// the generator; with other values the array is ignored.
constexpr LONG kCustomDtmfSignals = 2;

// The data offset where the document goes on after the generated audio: the selection end, or
// the selection start without a selection.
uint64_t ResumeOffset(const CAudioEditor3& e)
{
    const CUndoRecord* r = e.CurrentRecord();
    const int z = r->m_ZoomLevel;
    // Both offsets are read at the record's current zoom level. The end is capped at the data
    // size: an end of 1,000,400 in 1,000,000 bytes of data resumes at 1,000,000.
    return r->m_Selected ? std::min(r->m_SelEnd[z], r->m_DataBytes) : r->m_SelStart[z];
}

// Chunks of one second until msDuration is produced, every channel from its own generator.
HRESULT GenerateChunks(CAudioEditor3& e, CTransformOperation& op, CChannelEffectObjects<IAudioGenerator3>& stage,
                       LONG msDuration)
{
    CAudioTempFile target, source;
    HRESULT begun = S_OK;
    // When Begin declines, its own result goes back to the caller. After it succeeds there is no
    // early return: each way out of the loop leads to Finish.
    if (!op.Begin(target, source, &begun)) return begun;
    const uint64_t resume = ResumeOffset(e);
    const int channels = op.Channels();
    const int bpf = op.BytesPerFrame();
    const int opCount = op.OperationCount();
    SampleLayout layout = e.Layout();
    // Cleared in the local copy only; the samples made here go to the file even though the layout
    // comes from the editor.
    layout.previewMode = 0;

    // Refusals and failures replace this value. Running out of duration, a stop request and a
    // cancel all leave the loop with kCommit still set.
    CTransformOperation::Outcome outcome = CTransformOperation::kCommit;
    std::vector<BYTE> buffer;
    LONG produced = 0;
    while (!op.StopRequested()) {
        // The last chunk is the remainder. A zero or negative msDuration ends the loop on the
        // first pass, with nothing written.
        const LONG chunk = std::min<LONG>(kChunkMs, msDuration - produced);
        if (chunk <= 0) break;
        // Frames in this chunk, rounded down: 500 ms at 44,100 Hz gives 22,050, and 15 ms at
        // 11,025 Hz gives 165. A full chunk is exactly one sample rate's worth, so only a shorter
        // last chunk can lose a fraction of a frame.
        const int64_t expected = int64_t(chunk) * e.SampleRate() / 1000;
        CChannelArrays out;
        CAudioEditor3Channel* ch = op.ChannelObject();
        if (ch) ch->m_ProcessedChannels = 0;
        for (int c = 0; c < channels && outcome == CTransformOperation::kCommit; ++c) {
            IAudioGenerator3* fx = stage.Effect(c);
            // Set again for each chunk because the last may be shorter. Init is not repeated: it
            // ran once while Generator configured the objects. A rejected duration counts as
            // refused, a Process call without a result as failed.
            if (FAILED(fx->put_AudioArrayDuration(chunk)))
                outcome = CTransformOperation::kRefused;
            else if (FAILED(fx->Process(&out.a[c])) || !out.a[c])
                outcome = CTransformOperation::kFailed;
            // Fewer samples than asked would leave a hole: the edit is abandoned.
            else if (int64_t(CEffectSampleConverter::SampleCount(out.a[c])) < expected)
                outcome = CTransformOperation::kFailed;
            if (outcome != CTransformOperation::kCommit) break;
            if (ch) ch->m_ProcessedChannels = c + 1;
            // Finished chunks plus the finished share of this one. With two operations and 2000 ms
            // in all, the first channel of the second chunk gives (1000 + 1000 * 1 / 2) / 2000 =
            // 0.75, reported as 52 of 70. The 70 matches the progress scale set in Generator.
            const double part = (double(produced) + double(chunk) * (c + 1) / opCount) / double(msDuration);
            e.Fire_BlockOperation(LONG(std::clamp(70.0 * part, 0.0, 70.0)));
        }
        if (outcome != CTransformOperation::kCommit) break;
        const size_t bytes = size_t(expected) * size_t(bpf);
        try {
            // Later chunks are never longer than the first, so this growth happens once. The catch
            // turns a failed allocation into an outcome, so that Finish still runs and no
            // exception leaves the method.
            if (buffer.size() < bytes) buffer.resize(2 * bytes);
        } catch (const std::exception&) {
            outcome = CTransformOperation::kFailed;
            break;
        }
        // The frame count is `expected`, not what each generator returned, so all channels
        // contribute the same length even if one delivered more.
        CEffectSampleConverter::ConvertSamples(layout, buffer.data(), expected, out.a, 2, op.SampleScale());
        if (!target.Write(buffer.data(), bytes)) {
            outcome = CTransformOperation::kFailed;
            break;
        }
        // Advanced only after a successful write, so it counts the milliseconds that are in the
        // file.
        produced += chunk;
        if (op.Cancelled()) break;
    }
    return op.Finish(target, source, outcome, resume);
}

// The frame of the four generators: `values` are the calls a live update repeats, `setup` all
// set-up calls but Init.
template <class Values, class Setup>
HRESULT Generator(CAudioEditor3& e, int code, LONG msDuration, double scale, bool live, Values&& values, Setup&& setup)
{
    CTransformOperation op(e, code);
    CChannelEffectObjects<IAudioGenerator3> stage(e.EffectObjects());
    // A live update repeats the value calls and stops there: no type, smoothing, channel selection
    // or Init, and no new edit. Silence and noise pass `live` as false and never come this way.
    if (live && op.LiveUpdate()) return op.Configure(stage, values);
    if (!op.CanGenerate()) return S_OK;
    op.SetProgressScale(70);
    op.SetSampleScale(scale);
    op.SelectChannels(true);
    // Init comes last so that it sees all the properties; if a setter fails, Init is skipped and
    // the failure is returned before any temporary file is opened.
    HRESULT hr = op.Configure(stage, [&](IAudioGenerator3* fx) {
        HRESULT r = setup(fx);
        if (SUCCEEDED(r)) r = fx->Init();
        return r;
    });
    if (FAILED(hr)) return hr;
    // GenerateChunks, which would use msDuration, is not reached in preview, so the operation has
    // to be given the length before the preview starts.
    if (e.PreviewMode() != 0) {
        op.SetGeneratorPreview(msDuration);
        return op.StartPreview();
    }
    return GenerateChunks(e, op, stage, msDuration);
}

// The calls GenerateSignal and GenerateChirp share, from BaseSampleRate to ModulationDepth;
// `frequencies` puts what lies between SignalFrequency and UseFading.
struct SignalValues {
    float dbLevel;
    VARIANT_BOOL useFading;
    float dbFadeLevel;
    LONGLONG fadingTime;
    VARIANT_BOOL useModulation;
    float modulationFrequency;
    BYTE modulationDepth;
};

// Live update and first set-up both go through here and so send the same values in the same order.
// The chain stops at the first setter that fails and returns its result.
template <class Frequencies>
HRESULT PutSignal(CAudioEditor3& e, IAudioGenerator3* fx, const SignalValues& v, Frequencies&& frequencies)
{
    HRESULT r = fx->put_BaseSampleRate(e.SampleRate());
    if (SUCCEEDED(r)) r = fx->put_BaseSampleSize(e.SampleSize());
    if (SUCCEEDED(r)) r = fx->put_dbLevel(v.dbLevel);
    if (SUCCEEDED(r)) r = frequencies(fx);
    if (SUCCEEDED(r)) r = fx->put_UseFading(v.useFading);
    if (SUCCEEDED(r)) r = fx->put_dbLevelEnd(v.dbFadeLevel);
    if (SUCCEEDED(r)) r = fx->put_FadingTime(v.fadingTime);
    if (SUCCEEDED(r)) r = fx->put_UseModulation(v.useModulation);
    if (SUCCEEDED(r)) r = fx->put_ModulationFrequency(v.modulationFrequency);
    if (SUCCEEDED(r)) r = fx->put_ModulationDepth(v.modulationDepth);
    return r;
}

// Fills the `values` slot for silence and noise; with `live` false, Generator does not call it.
auto NoValues = [](IAudioGenerator3*) { return S_OK; };

}  // namespace

HRESULT CAudioEditor3::GenerateSilence(LONG msDuration)
{
    return Generator(*this, kCodeGenerateSilence, msDuration, 0.0, false, NoValues, [&](IAudioGenerator3* fx) {
        HRESULT r = fx->put_BaseSampleRate(m_SampleRate);
        if (SUCCEEDED(r)) r = fx->put_BaseSampleSize(m_SampleSize);
        if (SUCCEEDED(r)) r = fx->put_Type(kTypeSilence);
        return r;
    });
}

HRESULT CAudioEditor3::GenerateNoise(LONG msDuration, float dbLevel, LONG Type)
{
    // Availability is asked before the argument is reported: an editor that cannot generate
    // answers S_OK even for a bad Type. The temporary operation is gone before the error is
    // reported, and the valid path lets Generator make its own.
    if (Type < 0 || Type > kNoiseKinds) {
        if (!CTransformOperation(*this, kCodeGenerateNoise).CanGenerate()) return S_OK;
        return ReportEditorError(kErrInvalidArgument);
    }
    return Generator(*this, kCodeGenerateNoise, msDuration, Scale24(*this), false, NoValues, [&](IAudioGenerator3* fx) {
        HRESULT r = fx->put_BaseSampleRate(m_SampleRate);
        if (SUCCEEDED(r)) r = fx->put_BaseSampleSize(m_SampleSize);
        if (SUCCEEDED(r)) r = fx->put_dbLevel(dbLevel);
        // Type 0 becomes 1 (silence); 1, 2 and 3 become 2, 3 and 4, the values just below
        // kTypeSine.
        if (SUCCEEDED(r)) r = fx->put_Type(Type == 0 ? kTypeSilence : kTypeFirstNoise + Type - 1);
        return r;
    });
}

HRESULT CAudioEditor3::GenerateSignal(LONG msDuration, float dbLevel, float SignalFrequency, VARIANT_BOOL UseFading,
                                      float dbFadeLevel, LONGLONG FadingTime, VARIANT_BOOL UseModulation,
                                      float ModulationFrequency, BYTE ModulationDepth, LONG Type)
{
    // A table because the codes are not consecutive: Type 1, 2 and 3 become 5, 7 and 8, and 6
    // between them is the chirp.
    static constexpr LONG kWaves[] = {kTypeSine, kTypeSquare, kTypeTriangle};
    const SignalValues v{dbLevel,       UseFading,           dbFadeLevel,    FadingTime,
                         UseModulation, ModulationFrequency, ModulationDepth};
    auto values = [&](IAudioGenerator3* fx) {
        return PutSignal(*this, fx, v, [&](IAudioGenerator3* g) { return g->put_SignalFrequency(SignalFrequency); });
    };
    CTransformOperation op(*this, kCodeGenerateSignal);
    // Type matters only at set-up, the one place that indexes kWaves, so a live update is let
    // through whatever Type it carries. For a new operation this check keeps the index within 0 to
    // 2.
    if (!op.LiveUpdate() && (Type < 1 || Type > 3)) {
        if (!op.CanGenerate()) return S_OK;
        return ReportEditorError(kErrInvalidArgument);
    }
    return Generator(*this, kCodeGenerateSignal, msDuration, Scale24(*this), true, values, [&](IAudioGenerator3* fx) {
        HRESULT r = PutSmoothing(fx, m_SmoothEnabled, m_SmoothTime);
        if (SUCCEEDED(r)) r = values(fx);
        if (SUCCEEDED(r)) r = fx->put_Type(kWaves[Type - 1]);
        return r;
    });
}

HRESULT CAudioEditor3::GenerateChirp(LONG msDuration, float dbLevel, float SignalFrequency, float SignalFrequencyEnd,
                                     LONGLONG ChirpTime, VARIANT_BOOL UseFading, float dbFadeLevel, LONGLONG FadingTime,
                                     VARIANT_BOOL UseModulation, float ModulationFrequency, BYTE ModulationDepth)
{
    const SignalValues v{dbLevel,       UseFading,           dbFadeLevel,    FadingTime,
                         UseModulation, ModulationFrequency, ModulationDepth};
    // The start frequency, end frequency and chirp time take the place of the single frequency in
    // GenerateSignal, so a live update can change all three.
    auto values = [&](IAudioGenerator3* fx) {
        return PutSignal(*this, fx, v, [&](IAudioGenerator3* g) {
            HRESULT r = g->put_SignalFrequency(SignalFrequency);
            if (SUCCEEDED(r)) r = g->put_SignalFrequencyEnd(SignalFrequencyEnd);
            if (SUCCEEDED(r)) r = g->put_ChirpTime(ChirpTime);
            return r;
        });
    };
    return Generator(*this, kCodeGenerateChirp, msDuration, Scale24(*this), true, values, [&](IAudioGenerator3* fx) {
        HRESULT r = PutSmoothing(fx, m_SmoothEnabled, m_SmoothTime);
        if (SUCCEEDED(r)) r = values(fx);
        if (SUCCEEDED(r)) r = fx->put_Type(kTypeChirp);
        return r;
    });
}

HRESULT CAudioEditor3::GenerateDTMFSignal(BSTR DialString, LONG pcAmplitude, LONG msBreakDuration, BSTR PauseCharacter,
                                          LONG msPauseDuration, LONG msToneDuration, LONG TypeSignals,
                                          SAFEARRAY** CustomSignals)
{
    CTransformOperation op(*this, kCodeGenerateDTMFSignal);
    if (!m_DTMFEnabled || !op.CanGenerate()) return S_OK;
    CComPtr<IDtmfGenerator3> generator;
    if (!m_pDtmfGenerator ||
        FAILED(m_pDtmfGenerator->QueryInterface(IID_IDtmfGenerator3, reinterpret_cast<void**>(&generator))))
        return ReportEditorError(kErrNotInstalled);
    m_ProgressScale = 70;
    m_SampleScale = 0;
    op.SelectChannels(true);
    // One channel at the document's rate and sample size; the copy loop below spreads it over the
    // document's channels.
    HRESULT hr = generator->SetFormat(m_SampleRate, 1, m_SampleSize);
    if (SUCCEEDED(hr)) hr = generator->put_Amplitude(pcAmplitude);
    if (SUCCEEDED(hr)) hr = generator->put_BreakDuration(msBreakDuration);
    if (SUCCEEDED(hr)) hr = generator->put_PauseCharacter(PauseCharacter);
    if (SUCCEEDED(hr)) hr = generator->put_PauseDuration(msPauseDuration);
    if (SUCCEEDED(hr)) hr = generator->put_ToneDuration(msToneDuration);
    if (SUCCEEDED(hr)) hr = generator->put_TypeSignals(TypeSignals);
    if (SUCCEEDED(hr) && TypeSignals == kCustomDtmfSignals) hr = generator->put_CustomSignals(CustomSignals);
    // Finish is not reached from here, so the channel selection made above must be undone by hand.
    // Whatever setter failed, the caller sees an invalid argument.
    if (FAILED(hr)) {
        op.RestoreChannels();
        return ReportEditorError(kErrInvalidArgument);
    }
    // The settings stay in the generator that m_pDtmfGenerator refers to, so only the dial string
    // has to be kept. A null string is stored as an empty one, which still counts as pending.
    if (m_PreviewMode != 0) {
        // The caller's string is gone by the time the player asks for the tones.
        m_DtmfPending.Attach(SysAllocStringLen(DialString, SysStringLen(DialString)));
        return op.StartPreview();
    }

    CAudioTempFile target, source;
    HRESULT begun = S_OK;
    if (!op.Begin(target, source, &begun)) return begun;
    const uint64_t resume = ResumeOffset(*this);
    Fire_BlockOperation(70);
    SAFEARRAY* tones = nullptr;
    CTransformOperation::Outcome outcome = CTransformOperation::kCommit;
    if (FAILED(generator->Generate(DialString, &tones)) || !tones) {
        outcome = CTransformOperation::kFailed;
    } else {
        const int bytesPerSample = m_SampleSize / 8;
        const ULONGLONG elements = SafeArrayElementCount(tones);
        // The test keeps the unsigned subtraction from wrapping when the array holds no more than
        // the header. With 16-bit samples, 88,200 bytes after the header make 44,100 frames.
        const uint64_t frames =
            elements > kEffectHeaderSize ? (elements - kEffectHeaderSize) / uint64_t(bytesPerSample) : 0;
        const BYTE* mono = static_cast<const BYTE*>(tones->pvData) + kEffectHeaderSize;
        std::vector<BYTE> pcm;
        try {
            pcm.resize(size_t(frames) * size_t(op.BytesPerFrame()));
        } catch (const std::exception&) {
            outcome = CTransformOperation::kFailed;
        }
        if (outcome == CTransformOperation::kCommit) {
            BYTE* at = pcm.data();
            // `mono` moves once per frame and `at` once per channel, which interleaves the copies:
            // in 16-bit stereo, source bytes 0-1 land in bytes 0-1 and 2-3.
            for (uint64_t j = 0; j < frames; ++j, mono += bytesPerSample)
                for (int c = 0; c < op.Channels(); ++c, at += bytesPerSample) {
                    std::memcpy(at, mono, size_t(bytesPerSample));
                    // The generator's 8-bit samples are signed; the document's are around 128.
                    if (bytesPerSample == 1) at[0] = BYTE(at[0] + 128);
                }
            if (!pcm.empty() && !target.Write(pcm.data(), pcm.size())) outcome = CTransformOperation::kFailed;
        }
        // The array belongs to this method once Generate succeeds, so it is released even when the
        // allocation or the write failed.
        SafeArrayDestroy(tones);
    }
    return op.Finish(target, source, outcome, resume);
}

HRESULT CAudioEditor3::FillDtmfPreview()
{
    // The whole sequence goes out with the first request; later requests get nothing.
    if (!m_DtmfPending.m_str) return 0;
    // Moving the string out empties m_DtmfPending before anything can fail, so a failed first
    // request is not tried again. The local copy frees it on return.
    CComBSTR dial;
    dial.Attach(m_DtmfPending.Detach());
    CComPtr<IDtmfGenerator3> generator;
    if (!m_pDtmfGenerator ||
        FAILED(m_pDtmfGenerator->QueryInterface(IID_IDtmfGenerator3, reinterpret_cast<void**>(&generator))))
        return 0;
    SAFEARRAY* tones = nullptr;
    if (FAILED(generator->Generate(dial, &tones)) || !tones) return 0;
    const int bps = m_SampleSize / 8;
    const int channels = std::clamp(m_Channels, 1, kMaxChannels);
    const ULONGLONG elements = SafeArrayElementCount(tones);
    const uint64_t frames = elements > kEffectHeaderSize ? (elements - kEffectHeaderSize) / uint64_t(bps) : 0;
    const uint64_t T = frames * uint64_t(channels) * uint64_t(bps);
    HRESULT hr = 0;
    // A SAFEARRAY counts its elements in 32 bits, so header and samples together must fit in that
    // range. An empty sequence sends no block.
    if (frames > 0 && T + kEffectHeaderSize <= 0xFFFFFFFFull && ReservePreviewBuffer(T + kEffectHeaderSize)) {
        BYTE* data = m_PreviewBuffer.get();
        const BYTE* mono = static_cast<const BYTE*>(tones->pvData) + kEffectHeaderSize;
        BYTE* at = data + kEffectHeaderSize;
        for (uint64_t j = 0; j < frames; ++j, mono += bps)
            for (int c = 0; c < channels; ++c, at += bps) {
                std::memcpy(at, mono, size_t(bps));
                // Wraps within a byte: signed 0 becomes 128, and -1, stored as 255, becomes 383 -
                // 256 = 127.
                if (bps == 1) at[0] = BYTE(at[0] + 128);
            }
        wavepane::playback::WritePcmHeader(data, channels, m_SampleRate, m_SampleSize);
        SAFEARRAY* out = SafeArrayCreateBorrowed(VT_UI1, data, ULONG(T + kEffectHeaderSize));
        // `data` stays owned by m_PreviewBuffer, so the buffer must not be replaced until this
        // call has returned.
        hr = SendBlock(&out);
        if (SUCCEEDED(hr)) Fire_BlockOperation(100);
        SafeArrayDestroy(out);  // the descriptor only: the data is the preview buffer
    }
    SafeArrayDestroy(tones);
    // Success codes from SendBlock are all reduced to 0; only a failure reaches the caller.
    return SUCCEEDED(hr) ? 0 : hr;
}
