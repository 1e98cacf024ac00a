// The operations on all channels together: Trim and DeleteSilence hand every channel of a block
// to one Sonoforge object, MixChannels rebuilds channels as weighted sums of all channels.
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/transform/ChannelArrays.h"
#include "wavepane/transform/EffectOperation.h"
#include "wavepane/transform/OperationCodes.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace wavepane;

namespace {

// The values must stay contiguous: Trim checks its argument only against the first and the last.
enum TrimKind : LONG { kTrimStart = 0, kTrimEnd = 1, kTrimBoth = 2 };
// SafeArrayGetUBound reports the last valid index, not a count, so 18 channels give 17.
constexpr LONG kMixBound = kMaxChannels - 1;

// The block loop shared by Trim and DeleteSilence: reading, conversion both ways and the
// all-channel call of the worker.
class CAllChannelsBlocks {
public:
    // Keeps references to the operation and both files, so these must outlive it. The channel
    // count and frame size are taken once, here.
    CAllChannelsBlocks(CTransformOperation& op, CAudioTempFile& source, CAudioTempFile& target)
        : m_Op(op), m_Source(source), m_Target(target), m_Channels(op.Channels()), m_Bpf(op.BytesPerFrame())
    {
        m_Layout = op.Editor().Layout();
        // Changes the private copy only; the editor's own layout keeps its preview mode. With
        // zero, every channel takes part in the conversion.
        m_Layout.previewMode = 0;
        op.MakeHeader(m_Header, source, m_Channels);
    }

    // Sizes the raw buffer and the input arrays for the same number of frames. Running out of
    // memory is reported as false, so the caller can still finish the operation in order.
    bool Allocate(int64_t frames)
    {
        try {
            m_Raw.resize(size_t(frames) * size_t(m_Bpf));
        } catch (const std::exception&) {
            return false;
        }
        return m_In.MakeAll(m_Channels, frames, m_Header);
    }

    // Reads up to n frames at the current position: the frames read, or -1 on a failure.
    int64_t Read(int64_t n)
    {
        if (size_t(n) * size_t(m_Bpf) > m_Raw.size() && !Allocate(n)) return -1;
        const int got = m_Source.Read(m_Raw.data(), uint64_t(n) * uint64_t(m_Bpf));
        if (got < 0) return -1;
        // Only whole frames count: with 4 bytes per frame, 4002 bytes read give 1000 frames.
        const int64_t m = got / m_Bpf;
        // The arrays carry their own length, so they must match the frames read exactly, or the
        // worker would also process stale samples. At 44100 Hz a selection of 100000 frames comes
        // as 44100, 44100 and 11800; the arrays are rebuilt for the third block.
        if (m > 0 && int64_t(CEffectSampleConverter::SampleCount(m_In.a[0])) != m &&
            !m_In.MakeAll(m_Channels, m, m_Header))
            return -1;
        m_Frames = m;
        return m;
    }

    // The block just read through the worker: the frames it returned, or -1 on a failure.
    template <class Worker>
    int64_t Process(Worker* worker)
    {
        m_Out.Clear();
        const double scale = m_Op.SampleScale();
        // Mode 1 converts PCM into the arrays; mode 2, used in Output, converts the arrays back.
        CEffectSampleConverter::ConvertSamples(m_Layout, m_Raw.data(), m_Frames, m_In.a, 1, scale);
        if (FAILED(worker->Process(m_In.a, m_Out.a))) return -1;
        if (!m_Out.a[0]) return 0;
        // The channels may come back with different lengths, and the shortest one counts: 500 and
        // 480 give 480. A missing array makes the result 0, and no later channel can raise it
        // again.
        int64_t k = int64_t(CEffectSampleConverter::SampleCount(m_Out.a[0]));
        for (int c = 1; c < m_Channels; ++c)
            k = m_Out.a[c] ? std::min<int64_t>(k, CEffectSampleConverter::SampleCount(m_Out.a[c])) : 0;
        return k;
    }

    // The worker's k frames as PCM.
    bool Output(int64_t k, std::vector<BYTE>& pcm)
    {
        // Resized to exactly k frames, so callers can use pcm.size() as the byte count to write.
        // Process must have run first, since its output arrays are the source here.
        try {
            pcm.resize(size_t(k) * size_t(m_Bpf));
        } catch (const std::exception&) {
            return false;
        }
        CEffectSampleConverter::ConvertSamples(m_Layout, pcm.data(), k, m_Out.a, 2, m_Op.SampleScale());
        return true;
    }

    // Writes the bytes as they were read, without the trip through the effect's sample format, so
    // copied audio stays bit for bit the same.
    bool WriteRaw() { return m_Target.Write(m_Raw.data(), uint64_t(m_Frames) * uint64_t(m_Bpf)); }
    int BytesPerFrame() const { return m_Bpf; }

private:
    CTransformOperation& m_Op;
    CAudioTempFile& m_Source;
    CAudioTempFile& m_Target;
    int m_Channels;
    int m_Bpf;
    SampleLayout m_Layout;
    BYTE m_Header[kEffectHeaderSize];
    // May be longer than the current block; m_Frames tells how much of it is valid.
    std::vector<BYTE> m_Raw;
    CChannelArrays m_In, m_Out;
    int64_t m_Frames = 0;
};

void FireTrimProgress(CAudioEditor3& e, int64_t consumed, int64_t total)
{
    // Reading the selection fills the range up to 70 percent. 50 of 200 frames give 17.5, cut to
    // 17; the lower bound of 1 on the total prevents a division by zero.
    e.Fire_BlockOperation(LONG(std::clamp(70.0 * double(consumed) / double(std::max<int64_t>(total, 1)), 0.0, 70.0)));
}

}  // namespace

// Runs as a small state machine over one-second blocks. The start is searched forwards, the end
// backwards, and what lies between is copied raw. Example for both ends with ten blocks: block 0
// is silent, 1 returns sound, 2 returns nothing, so P marks block 2. From the end, block 9 is
// silent, 8 returns sound, 7 returns nothing. Four blocks are then accounted for, and the
// remaining six, 2 to 7, are copied from P.
HRESULT CAudioEditor3::Trim(float dbThreshold, float FadeTime, LONG TrimType)
{
    CTransformOperation op(*this, kCodeTrim);
    // Trim has no preview: in preview mode it leaves the document alone.
    if (!op.CanStart() || m_PreviewMode != 0) return S_OK;
    if (TrimType < kTrimStart || TrimType > kTrimBoth) return ReportEditorError(kErrInvalidArgument);
    if (!m_pTrimEffect) return ReportEditorError(kErrNotInstalled);
    IAudioTrim3* worker = m_pTrimEffect;
    m_SampleScale = Scale24(*this);
    op.SelectChannels(true);
    HRESULT hr = worker->put_dbThreshold(dbThreshold);
    if (SUCCEEDED(hr)) hr = worker->put_FadeTime(FadeTime);
    // For both ends the worker begins with the start and is switched to the end in the loop.
    if (SUCCEEDED(hr)) hr = worker->put_TrimType(TrimType == kTrimEnd ? kTrimEnd : kTrimStart);
    if (SUCCEEDED(hr)) hr = worker->Init();
    if (FAILED(hr)) {
        // The channel selection was already changed above, so leaving early has to put it back.
        op.RestoreChannels();
        return ReportEditorError(kErrInvalidArgument);
    }

    CAudioTempFile target, source;
    HRESULT begun = S_OK;
    if (!op.Begin(target, source, &begun)) return begun;
    // Mind the order: Begin takes the target first, this constructor the source first.
    CAllChannelsBlocks blocks(op, source, target);
    const int64_t B = m_SampleRate;
    const int64_t N = op.SelectionFrames();
    const uint64_t bpf = uint64_t(blocks.BytesPerFrame());
    const uint64_t S = op.SelectionStart();
    const uint64_t F = S + uint64_t(N) * bpf;

    // kCopy is final; no branch leaves it. kTrimEnd skips kStart, so P stays at the start of the
    // selection.
    enum Phase { kStart, kEnd, kCopy } phase = TrimType == kTrimEnd ? kEnd : kStart;
    CTransformOperation::Outcome outcome =
        blocks.Allocate(B) ? CTransformOperation::kCommit : CTransformOperation::kFailed;
    bool started = false;
    uint64_t P = S;  // where the middle part begins
    uint64_t E = F;  // where the end part read so far begins
    // The end part in time order, grown by what the worker returns.
    std::vector<BYTE> endPart, pcm;
    // Frames settled so far, from either end. It is a count, not a position, and what is left, N -
    // d, is what still has to be read.
    int64_t d = 0;
    while (outcome == CTransformOperation::kCommit && m_StopRequest == 0) {
        const int64_t n = std::min(B, N - d);
        if (n <= 0) break;
        // Recorded before the read, so that when this block ends the start phase P points at its
        // first byte, not behind it.
        if (phase == kStart) P = S + uint64_t(d) * bpf;
        if (phase == kEnd) {
            // Blocks are taken from the back, so the read position has to be set anew for each
            // one; the other phases read on sequentially.
            E -= uint64_t(n) * bpf;
            if (!source.Seek(E)) {
                outcome = CTransformOperation::kFailed;
                break;
            }
        }
        const int64_t m = blocks.Read(n);
        if (m < 0) outcome = CTransformOperation::kFailed;
        if (m <= 0) break;
        FireTrimProgress(*this, d + m, N);
        if (op.Cancelled()) break;
        if (phase == kCopy) {
            if (!blocks.WriteRaw()) outcome = CTransformOperation::kFailed;
            d += m;
            continue;
        }
        const int64_t k = blocks.Process(worker);
        if (k < 0) {
            outcome = CTransformOperation::kFailed;
            break;
        }
        if (k > 0) {
            if (!blocks.Output(k, pcm)) {
                outcome = CTransformOperation::kFailed;
                break;
            }
            if (phase == kStart) {
                if (!target.Write(pcm.data(), pcm.size())) outcome = CTransformOperation::kFailed;
                started = true;
            } else {
                // Later reads lie earlier in time, so each result goes in front: after block 8,
                // block 7 gives 7, 8. The part is held in memory because the middle must reach the
                // target before it.
                endPart.insert(endPart.begin(), pcm.begin(), pcm.end());
            }
            d += m;
        } else if (phase == kStart && !started) {
            d += m;  // silence before the sound
        } else if (phase == kStart && TrimType == kTrimStart) {
            // The fade-in is complete: the rest is copied as it is.
            if (!blocks.WriteRaw()) outcome = CTransformOperation::kFailed;
            d += m;
            phase = kCopy;
        } else if (phase == kStart) {
            // Both ends: this block belongs to the middle; the search goes on from the end.
            if (FAILED(worker->put_TrimType(kTrimEnd))) outcome = CTransformOperation::kFailed;
            // d is deliberately not advanced. The block has been read but not written, and it will
            // be read again, from the end or in the copy.
            phase = kEnd;
        } else if (endPart.empty()) {
            d += m;  // silence after the sound
        } else {
            // The fade-out is complete: the middle follows from P.
            if (!source.Seek(P)) outcome = CTransformOperation::kFailed;
            // Here too the block just read stays uncounted, so N - d still includes it and the
            // copy from P reaches up to the end part.
            phase = kCopy;
        }
    }
    // Written last because it follows the middle in time. This also covers a selection used up
    // before any copying began.
    if (outcome == CTransformOperation::kCommit && !endPart.empty() && !target.Write(endPart.data(), endPart.size()))
        outcome = CTransformOperation::kFailed;
    // Passes the end of the selection rather than a position made from d, since d mixes frames
    // from both ends.
    return op.Finish(target, source, outcome, F);
}

// Passes one-second blocks through the worker in order and writes whatever comes back, so the
// target may end up shorter than the source.
HRESULT CAudioEditor3::DeleteSilence(float dbThreshold, float RMSTime)
{
    CTransformOperation op(*this, kCodeDeleteSilence);
    if (!op.CanStart()) return S_OK;
    if (!m_pDeleteSilenceEffect) return ReportEditorError(kErrNotInstalled);
    IAudioDeleteSilence3* worker = m_pDeleteSilenceEffect;
    m_SampleScale = Scale24(*this);
    op.SelectChannels(true);
    HRESULT hr = worker->put_dbThreshold(dbThreshold);
    if (SUCCEEDED(hr)) hr = worker->put_RMSTime(RMSTime);
    if (SUCCEEDED(hr)) hr = worker->Init();
    if (FAILED(hr)) {
        op.RestoreChannels();
        return ReportEditorError(kErrInvalidArgument);
    }
    // The worker is already configured at this point; DeleteSilencePreviewBlock then uses it,
    // along with the sample scale set above.
    if (m_PreviewMode != 0) return op.StartPreview();

    CAudioTempFile target, source;
    HRESULT begun = S_OK;
    if (!op.Begin(target, source, &begun)) return begun;
    CAllChannelsBlocks blocks(op, source, target);
    const int64_t B = m_SampleRate;
    const int64_t N = op.SelectionFrames();
    const int opCount = op.OperationCount();
    CAudioEditor3Channel* ch = op.ChannelObject();
    CTransformOperation::Outcome outcome =
        blocks.Allocate(B) ? CTransformOperation::kCommit : CTransformOperation::kFailed;
    std::vector<BYTE> pcm;
    int64_t d = 0;
    while (outcome == CTransformOperation::kCommit && m_StopRequest == 0) {
        const int64_t n = std::min(B, N - d);
        if (n <= 0) break;
        const int64_t m = blocks.Read(n);
        if (m < 0) outcome = CTransformOperation::kFailed;
        if (m <= 0) break;
        if (op.Cancelled()) break;
        const int64_t k = blocks.Process(worker);
        if (k < 0) {
            outcome = CTransformOperation::kFailed;
            break;
        }
        for (int c = 1; c <= opCount; ++c) {
            if (ch) ch->m_ProcessedChannels = c;
            // The worker handles all channels in one call, but progress is reported as if they
            // followed each other. With N = 100000, d = m = 44100 and two channels, the steps are
            // 0.6615 and 0.882.
            op.FireProgress((double(d) + double(m) * c / opCount) / double(N));
        }
        // An empty output (all silence) writes nothing and goes on.
        if (k > 0 && (!blocks.Output(k, pcm) || !target.Write(pcm.data(), pcm.size())))
            outcome = CTransformOperation::kFailed;
        // Counts input frames, not the k frames written; the loop end, the progress and the
        // position given to Finish all refer to the source.
        d += m;
        if (op.Cancelled()) break;
    }
    return op.Finish(target, source, outcome, op.SelectionStart() + uint64_t(d) * uint64_t(blocks.BytesPerFrame()));
}

HRESULT CAudioEditor3::MixChannels(SAFEARRAY** pcGains)
{
    CTransformOperation op(*this, kCodeMixChannels);
    if (!op.CanStart()) return S_OK;
    // An 18 x 18 matrix of floats from 0, first index = source channel, second = destination.
    VARTYPE vt = VT_EMPTY;
    SAFEARRAY* g = pcGains ? *pcGains : nullptr;
    LONG lo0 = 1, hi0 = 0, lo1 = 1, hi1 = 0;
    // The order matters: each test relies on the ones before it. A null array stops first, and the
    // bounds of the second dimension are asked for only once there are known to be two.
    if (!g || SafeArrayGetDim(g) != 2 || FAILED(SafeArrayGetVartype(g, &vt)) || vt != VT_R4 ||
        FAILED(SafeArrayGetLBound(g, 1, &lo0)) || FAILED(SafeArrayGetUBound(g, 1, &hi0)) ||
        FAILED(SafeArrayGetLBound(g, 2, &lo1)) || FAILED(SafeArrayGetUBound(g, 2, &hi1)) || lo0 != 0 || lo1 != 0 ||
        hi0 != kMixBound || hi1 != kMixBound)
        return ReportEditorError(kErrInvalidArgument);
    const float* gains = static_cast<const float*>(g->pvData);
    const int channels = op.Channels();
    for (int j = 0; j < kMaxChannels; ++j)
        for (int i = 0; i < kMaxChannels; ++i) {
            // A SAFEARRAY stores its first index fastest, so source i and destination j lie at i +
            // 18 * j: source 1 to destination 2 is element 37. m_MixGains is indexed the other way
            // round, destination first.
            const float v = gains[i + kMaxChannels * j];
            // Percent becomes a factor only for channels the document has: 50 turns into 0.5. The
            // other entries are kept as given and the mixing loop does not read them.
            m_MixGains[j][i] = i < channels && j < channels ? v / 100.0f : v;
        }
    if (m_PreviewMode != 0) return op.StartPreview();

    CAudioTempFile target, source;
    HRESULT begun = S_OK;
    if (!op.Begin(target, source, &begun)) return begun;
    const int bits = m_SampleSize;
    const int bps = bits / 8;
    const int bpf = op.BytesPerFrame();
    const int64_t B = m_SampleRate;
    const int64_t N = op.SelectionFrames();
    const int opCount = op.OperationCount();
    CAudioEditor3Channel* ch = op.ChannelObject();
    CTransformOperation::Outcome outcome = CTransformOperation::kCommit;
    std::vector<BYTE> block;
    try {
        block.resize(size_t(B) * size_t(bpf));
    } catch (const std::exception&) {
        outcome = CTransformOperation::kFailed;
    }
    double frame[kMaxChannels];
    int64_t d = 0;
    while (outcome == CTransformOperation::kCommit && m_StopRequest == 0) {
        const int64_t n = std::min(B, N - d);
        if (n <= 0) break;
        const int got = source.Read(block.data(), uint64_t(n) * uint64_t(bpf));
        if (got < 0) outcome = CTransformOperation::kFailed;
        // A failed read gives a value of zero or less here, so the loop also ends, with the
        // outcome already set to kFailed.
        const int64_t m = got / bpf;
        if (m <= 0 || op.Cancelled()) break;
        for (int64_t f = 0; f < m; ++f) {
            BYTE* at = block.data() + f * bpf;
            // Every destination is a sum over the frame as it was read.
            for (int i = 0; i < channels; ++i) frame[i] = CEffectSampleConverter::LoadSample(at + i * bps, bits, 0.0);
            for (int j = 0; j < channels; ++j) {
                // Channels outside the operation keep their samples, but they still count as
                // sources for the others.
                if (!op.IsOperationChannel(j)) continue;
                long double sum = 0;
                // Gains of 0.5 and 0.5 on samples 1000 and 3000 store 2000.
                for (int i = 0; i < channels; ++i) sum += static_cast<long double>(frame[i]) * m_MixGains[j][i];
                CEffectSampleConverter::StoreSample(at + j * bps, bits, double(sum), 0.0);
            }
        }
        for (int c = 1; c <= opCount; ++c) {
            if (ch) ch->m_ProcessedChannels = c;
            op.FireProgress((double(d) + double(m) * c / opCount) / double(N));
        }
        if (!target.Write(block.data(), uint64_t(m) * uint64_t(bpf))) outcome = CTransformOperation::kFailed;
        d += m;
        if (op.Cancelled()) break;
    }
    return op.Finish(target, source, outcome, op.SelectionStart() + uint64_t(d) * uint64_t(bpf));
}

// The preview counterpart of the DeleteSilence loop, for one block and without temporary files.
// *out is cleared first, so every early return after that, including a fully silent block, leaves
// the caller with a null array.
void CAudioEditor3::DeleteSilencePreviewBlock(BYTE* data, int64_t bytes, SAFEARRAY** out)
{
    if (!out) return;
    *out = nullptr;
    CTransformOperation op(*this, kCodeDeleteSilence);
    const int channels = op.Channels();
    const int bpf = op.BytesPerFrame();
    // The frame size is checked before it is used as a divisor below.
    if (!m_pDeleteSilenceEffect || bpf <= 0) return;
    const int64_t frames = bytes / bpf;
    // The preview's arrays carry the plain header (cbSize 0).
    BYTE header[kEffectHeaderSize];
    op.MakeHeader(header, uint32_t(m_SampleRate), 0, channels);
    CChannelArrays in, outputs;
    if (!in.MakeAll(channels, frames, header)) return;
    SampleLayout layout = Layout();
    layout.previewMode = 0;  // every channel takes part
    // Uses the scale left by DeleteSilence, and the same one on the way back, so both conversions
    // match.
    CEffectSampleConverter::ConvertSamples(layout, data, frames, in.a, 1, m_SampleScale);
    if (m_Status == 0 || FAILED(m_pDeleteSilenceEffect->Process(in.a, outputs.a)) || !outputs.a[0]) return;
    int64_t k = int64_t(CEffectSampleConverter::SampleCount(outputs.a[0]));
    for (int c = 1; c < channels; ++c)
        k = outputs.a[c] ? std::min<int64_t>(k, CEffectSampleConverter::SampleCount(outputs.a[c])) : 0;
    if (k <= 0) return;
    const uint64_t T = uint64_t(k) * uint64_t(bpf);
    if (!ReservePreviewBuffer(T + kEffectHeaderSize)) return;
    // The memory belongs to the control and is used again for further preview blocks, so the data
    // has to be consumed before the next call.
    BYTE* pcm = m_PreviewBuffer.get();
    // The samples begin behind the space kept for the header, which is why the size reserved and
    // the array length both include kEffectHeaderSize.
    CEffectSampleConverter::ConvertSamples(layout, pcm + kEffectHeaderSize, k, outputs.a, 2, m_SampleScale);
    *out = SafeArrayCreateBorrowed(VT_UI1, pcm, ULONG(T + kEffectHeaderSize));
}
