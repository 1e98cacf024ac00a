// The blocks of a preview: the next piece of the selection (or of a generator's signal) through
// the running operation's effects, handed to the player.
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/document/AudioEditor3Device.h"
#include "wavepane/document/AudioEditor3Playback.h"
#include "wavepane/transform/EffectSampleConverter.h"
#include "wavepane/transform/OperationCodes.h"
#include "wavepane/transform/PreviewCodes.h"
#include "wavepane/view/PlaybackSteps.h"

#include <algorithm>
#include <cstring>
#include <new>

using namespace wavepane;
using namespace wavepane::playback;

namespace {

enum PreviewCode : int {
    kTimeStretch = kCodeTimeStretch,
    kDeleteSilence = kCodeDeleteSilence,
    kPluginProcess = kCodeDXProcess,
    kVstProcess = kCodeVSTProcess,
    kMixChannels = kCodeMixChannels,
    kReverse = kCodeReverse,
    kFade = kCodeFade,
    kFFTFilter = kCodeFFTFilter,
    kNoiseRemove = kCodeNoiseRemove,
    kFirstGenerator = kCodeGenerateSilence,
    kLastGenerator = kCodeGenerateChirp,
    kDtmfGenerator = kCodeGenerateDTMFSignal,
    kBatchProcess = kCodeBatchProcess,
};
// Both values are positive and so pass SUCCEEDED; callers have to compare them by value, as
// FillPlaybackBuffer does with kFillNoOutput.
constexpr HRESULT kFillFileError = 3;
constexpr HRESULT kFillNoOutput = 8;
constexpr int kTimeStretchBlocks = 5;

bool IsGenerator(int code) { return code >= kFirstGenerator && code <= kLastGenerator; }

// The per-channel effect arrays of one block, destroyed with the set.
struct BlockArrays {
    // Slots start as null, so the destructor can run after an early return with only some of them
    // filled.
    SAFEARRAY* a[kMaxChannels] = {};
    ~BlockArrays()
    {
        for (SAFEARRAY*& p : a)
            if (p) SafeArrayDestroy(p);
    }
};

// An effect array of `frames` samples behind the effect header of one channel.
SAFEARRAY* MakeInputArray(const CAudioEditor3& e, int64_t frames)
{
    // Each sample takes 8 bytes after the header, so 1000 frames need the header plus 8000 bytes;
    // a negative count is taken as zero.
    const uint64_t bytes = kEffectHeaderSize + 8 * uint64_t(std::max<int64_t>(frames, 0));
    if (bytes > 0xFFFFFFFFull) return nullptr;
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, ULONG(bytes));
    if (!a) return nullptr;
    BYTE* h = static_cast<BYTE*>(a->pvData);
    PutBlockHeader(h, kEffectBlockTag, 1, uint32_t(e.SampleRate()), unsigned(e.SampleSize()));
    return a;
}

// Packed preview: only the operation channels, one or two of them, side by side.
bool PackedPreview(const CAudioEditor3& e)
{
    // FillPreviewBlock and MixChannelsPreviewBlock both ask here, so the block's layout and the
    // channel count in its header agree.
    const CAudioEditor3Playback* pb = PlaybackOf(e);
    return e.PreviewMode() == 2 && pb && pb->m_StereoMode && OperationChannels(e) <= 2;
}

}  // namespace

// Growing discards the old contents and can move the buffer, so callers fetch the pointer again
// afterwards. Twice the request is allocated: 10000 bytes on an empty buffer give 20000, and later
// requests up to that size reuse it.
bool CAudioEditor3::ReservePreviewBuffer(uint64_t bytes)
{
    if (bytes <= m_PreviewBufferSize) return true;
    if (2 * bytes > 0xFFFFFFFFull) return false;
    m_PreviewBuffer.reset();
    m_PreviewBufferSize = 0;
    m_PreviewBuffer.reset(new (std::nothrow) BYTE[size_t(2 * bytes)]);
    if (!m_PreviewBuffer) return false;
    m_PreviewBufferSize = uint32_t(2 * bytes);
    return true;
}

// Each dropped block still moves the stream position, so the loop ends at the latest when the
// selection is used up. Other operations hand the no-output result to the caller.
HRESULT CAudioEditor3::FillPlaybackBuffer()
{
    // DeleteSilence drops silent blocks whole: the next block goes out in their place.
    HRESULT hr = FillPreviewBlock();
    while (hr == kFillNoOutput && m_Status == kDeleteSilence) hr = FillPreviewBlock();
    return hr;
}

// Picks the next piece, runs it through the operation and sends it to the player. The result is 0
// both for a block that was sent and for nothing left to play.
HRESULT CAudioEditor3::FillPreviewBlock()
{
    if (m_Status == kIdle || m_PreviewMode == 0) return 0;
    CUndoRecord* r = CurrentRecord();
    CAudioEditor3Device* device = PlayerDevice(*this);
    const int bpf = BytesPerFrame(*this);
    if (!r || !device || bpf <= 0) return 0;
    // This reference keeps the editor alive until the method returns, even if an event handler
    // releases its own.
    CComPtr<IAudioEditor3> keep(this);
    const int code = m_Status;
    m_ProgressScale = 100;
    uint64_t block = BlockBytes(*this);
    if (code == kTimeStretch) block *= kTimeStretchBlocks;
    const int z = r->m_ZoomLevel;
    const uint64_t S0 = r->m_SelStart[z], S1 = std::min(r->m_SelEnd[z], r->m_DataBytes);

    // Only operations with a preview of their own reach the player.
    if (code == kDtmfGenerator) return FillDtmfPreview();
    if (code == kBatchProcess) return FillBatchPreview();
    if (code != kMixChannels && code != kDeleteSilence && code != kPluginProcess && code != kVstProcess &&
        !preview::FindPreviewCode(code))
        return 0;

    int64_t n = 0;
    double progress = 0;
    bool last = false;
    const bool generator = IsGenerator(code);
    CAudioTempFile file;
    if (generator) {
        // At least 1 ms, or m_GenerateDone would not advance and the signal would never end.
        const LONG bufferMs = std::max<LONG>(device->m_BufferSize, 1);
        if (m_GenerateDone >= m_GenerateTotal) return 0;  // the signal has its length: playback ends
        if (m_GenerateDone + bufferMs <= m_GenerateTotal) {
            m_GenerateDone += bufferMs;
            n = int64_t(block);
        } else {
            // With 1000 ms in total and 300 ms blocks, three whole blocks reach 900; the rest is
            // 100 * 44100 / 1000 = 4410 frames, times the frame size.
            n = int64_t((m_GenerateTotal - m_GenerateDone) * int64_t(m_SampleRate) / 1000) * bpf;
            m_GenerateDone = m_GenerateTotal;
        }
        last = m_GenerateDone >= m_GenerateTotal;
        progress = m_GenerateTotal > 0 ? double(m_GenerateDone) / m_GenerateTotal * 100.0 : 100.0;
        if (n <= 0) return 0;
    } else {
        // The inner minimum keeps the unsigned difference at 0 when the position has passed the
        // end.
        const uint64_t left = S1 - std::min(S1, r->m_StreamPos);
        n = int64_t(AlignDown(*this, std::min(block, left)));
        if (n <= 0) return 0;
        last = uint64_t(n) >= left;
        if (!ReservePreviewBuffer(uint64_t(n) + kPcmHeaderBytes)) return 0;
        if (!file.Open(r->m_FileName, CAudioTempFile::kRead)) return kFillFileError;
        // Reverse reads from the far end while the stream position still counts forwards. For a
        // selection from 1000 to 9000 and blocks of 2000 bytes, position 1000 reads at 7000 and
        // position 3000 at 5000.
        const uint64_t at = code == kReverse ? S0 + S1 - r->m_StreamPos - uint64_t(n) : r->m_StreamPos;
        if (!file.Seek(at)) return 0;
        int got = file.Read(m_PreviewBuffer.get(), uint64_t(n));
        if (got <= 0) return 0;
        n = int64_t(AlignDown(*this, uint64_t(got)));
        if (n <= 0) return 0;
        progress = std::clamp(
            double(r->m_StreamPos + uint64_t(n) - S0) / double(std::max<uint64_t>(S1 - S0, 1)) * 100.0, 0.0, 100.0);
    }

    SAFEARRAY* out = nullptr;
    if (code == kMixChannels)
        MixChannelsPreviewBlock(m_PreviewBuffer.get(), n, &out);
    else if (code == kDeleteSilence)
        DeleteSilencePreviewBlock(m_PreviewBuffer.get(), n, &out);
    else if (code == kPluginProcess || code == kVstProcess)
        PluginPreviewBlock(m_PreviewBuffer.get(), n, &out);
    else
        ApplyEffectToBlock(m_PreviewBuffer.get(), n, &out, last ? 1 : 0);

    int channels = m_Channels;
    if (out && PackedPreview(*this)) {
        const int k = OperationChannels(*this);
        const ULONG pcm = out->rgsabound[0].cElements - kPcmHeaderBytes;
        // Only the element count shrinks, the allocation stays: 8000 PCM bytes of four channels
        // with two in the operation become 4000 plus the header.
        out->rgsabound[0].cElements = ULONG(pcm / ULONG(m_Channels) * ULONG(k) + kPcmHeaderBytes);
        channels = k;
    }
    if (!out) {
        // Look-ahead effects give nothing for their first blocks: playback still moves on.
        if (code == kFFTFilter || code == kNoiseRemove || code == kDeleteSilence) r->m_StreamPos += uint64_t(n);
        return kFillNoOutput;
    }
    WritePcmHeader(static_cast<BYTE*>(out->pvData), channels, m_SampleRate, m_SampleSize);
    if (!generator) r->m_StreamPos += uint64_t(n);
    file.Close();
    const HRESULT hr = SendBlock(&out);
    if (SUCCEEDED(hr)) Fire_BlockOperation(LONG(progress));
    SafeArrayDestroy(out);  // for the effects' blocks only the descriptor: the data is m_PreviewBuffer
    // Success codes become 0 so that none of them reads as one of the kFill values.
    return SUCCEEDED(hr) ? 0 : hr;
}

// Unpacks the PCM into one array per channel, runs the operation's channels through their effects
// and packs the results into m_PreviewBuffer. An early return leaves *out null, which the caller
// treats as no output.
void CAudioEditor3::ApplyEffectToBlock(BYTE* pcm, int64_t bytes, SAFEARRAY** out, BYTE last)
{
    if (!out) return;
    *out = nullptr;
    const preview::CPreviewCode* entry = preview::FindPreviewCode(m_Status);
    CUndoRecord* r = CurrentRecord();
    const int bps = m_SampleSize / 8, bpf = BytesPerFrame(*this);
    if (!entry || !r || bpf <= 0 || m_SampleRate <= 0) return;
    const int channels = std::clamp(m_Channels, 0, kMaxChannels);

    preview::CPreviewBlock block;
    block.frames = bytes / bpf;
    block.durationMs = block.frames * 1000 / m_SampleRate;
    block.last = last != 0;
    if (m_Status == kFade) {
        // One straight piece of the line from L at the selection start to R at its end.
        const int z = r->m_ZoomLevel;
        const float L = m_FadeAmpLeft, R = m_FadeAmpRight;
        const float selLen = float(r->m_SelEnd[z] - std::min(r->m_SelEnd[z], r->m_SelStart[z]));
        // The stream position has not moved yet, so it marks the start of this block. From 0 to
        // 100 over 8000 bytes, a 2000-byte block at offset 2000 runs from 25 to 50, where the next
        // one begins.
        const float pos = float(r->m_StreamPos - std::min(r->m_StreamPos, r->m_SelStart[z]));
        block.fadeStart = selLen > 0 ? L + (R - L) * pos / selLen : L;
        // The last block takes R itself so that rounding cannot leave the ramp short of its end.
        block.fadeEnd = block.last || selLen <= 0 ? R : L + (R - L) * (pos + float(block.frames * bpf)) / selLen;
    }
    if (m_ChannelsObj) m_ChannelsObj->m_ProcessedChannels = 0;

    BlockArrays in, outputs;
    const SampleLayout layout = Layout();
    if (!entry->generator) {
        for (int c = 0; c < channels; ++c) {
            if (m_PreviewMode == 2 && !IsOperationChannel(*this, c)) continue;
            if (!(in.a[c] = MakeInputArray(*this, block.frames))) return;
        }
        // Direction 1 goes from PCM to the arrays, 2 back again.
        CEffectSampleConverter::ConvertSamples(layout, pcm, block.frames, in.a, 1, m_SampleScale);
        if (m_Status == kIdle) return;
    }

    int reference = -1;
    for (int c = 0; c < channels; ++c) {
        if (IsOperationChannel(*this, c)) {
            entry->process(m_pEffects[entry->kind][c], block, entry->generator ? nullptr : &in.a[c], &outputs.a[c]);
            reference = c;
            if (m_ChannelsObj) ++m_ChannelsObj->m_ProcessedChannels;
        } else if (m_PreviewMode == 1 && in.a[c] && FAILED(SafeArrayCopy(in.a[c], &outputs.a[c]))) {
            return;
        }
    }
    // Every channel's array must hold the frames written: the shortest one counts.
    int64_t outFrames =
        reference >= 0 && outputs.a[reference] ? int64_t(CEffectSampleConverter::SampleCount(outputs.a[reference])) : 0;
    for (int c = 0; c < channels; ++c) {
        const bool written = IsOperationChannel(*this, c) || m_PreviewMode == 1;
        if (!written) continue;
        // One missing array takes the whole block down to zero frames.
        if (!outputs.a[c]) {
            outFrames = 0;
            break;
        }
        outFrames = std::min<int64_t>(outFrames, CEffectSampleConverter::SampleCount(outputs.a[c]));
    }
    if (outFrames <= 0) return;
    const uint64_t T = uint64_t(outFrames) * uint64_t(channels) * uint64_t(bps);
    // pcm may point into this buffer, so the reservation has to wait until the input arrays are
    // filled. The borrowed array made below only refers to the buffer, which must stay unchanged
    // until the block has been sent.
    if (!ReservePreviewBuffer(T + kPcmHeaderBytes)) return;
    BYTE* data = m_PreviewBuffer.get();
    CEffectSampleConverter::ConvertSamples(layout, data + kPcmHeaderBytes, outFrames, outputs.a, 2, m_SampleScale);
    *out = SafeArrayCreateBorrowed(VT_UI1, data, ULONG(T + kPcmHeaderBytes));
}

// Computes each operation channel as a weighted sum of the source channels. The result owns its
// memory, unlike that of ApplyEffectToBlock.
void CAudioEditor3::MixChannelsPreviewBlock(BYTE* data, int64_t bytes, SAFEARRAY** out)
{
    if (!out) return;
    *out = nullptr;
    const int bps = m_SampleSize / 8, bpf = BytesPerFrame(*this);
    if (bpf <= 0 || bytes < 0 || uint64_t(bytes) + kPcmHeaderBytes > 0xFFFFFFFFull) return;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, ULONG(bytes + kPcmHeaderBytes));
    if (!array) return;
    BYTE* result = static_cast<BYTE*>(array->pvData) + kPcmHeaderBytes;
    const int64_t frames = bytes / bpf;
    const bool packed = PackedPreview(*this);
    // For six 16-bit channels a frame has 12 bytes; packed with two operation channels the stride
    // is 4, and slot puts them at offsets 0 and 2.
    const int stride = packed ? OperationChannels(*this) * bps : bpf;
    if (m_ChannelsObj) m_ChannelsObj->m_ProcessedChannels = 0;
    int slot = 0;
    for (int i = 0; i < m_Channels && i < kMaxChannels; ++i) {
        if (IsOperationChannel(*this, i)) {
            BYTE* to = result + (packed ? slot++ : i) * bps;
            for (int64_t f = 0; f < frames; ++f) {
                // 8-bit samples load around 128, 24-bit at the 32-bit scale: StoreSample clamps.
                double sum = 0;
                // Row i holds the gains for output channel i: samples of 1000 and 3000 at 0.5 each
                // give 2000.
                for (int c = 0; c < m_Channels && c < kMaxChannels; ++c)
                    sum += CEffectSampleConverter::LoadSample(data + f * bpf + c * bps, m_SampleSize, 0) *
                           m_MixGains[i][c];
                CEffectSampleConverter::StoreSample(to + f * stride, m_SampleSize, sum, 0);
            }
            if (m_ChannelsObj) ++m_ChannelsObj->m_ProcessedChannels;
        } else if (!packed) {
            for (int64_t f = 0; f < frames; ++f) {
                BYTE* to = result + f * bpf + i * bps;
                // Mode 1 plays the untouched channels along with the processed ones; otherwise
                // they are silent.
                if (m_PreviewMode == 1)
                    std::memcpy(to, data + f * bpf + i * bps, size_t(bps));
                else
                    CEffectSampleConverter::StoreSample(to, m_SampleSize, 0, 0);  // silence (128 for 8 bits)
            }
        }
    }
    *out = array;
}
