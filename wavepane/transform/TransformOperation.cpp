/*
 * Carries out an editing operation on the selection of the current undo record, or starts its
 * preview. CanStart, CanGenerate and SelectChannels prepare an operation; PreviewOrRun then either
 * starts playback or calls Run. Run reads the source in blocks of one second, sends the
 * operation's channels through the stage, copies the others and writes the joined frames to a
 * target file. Finish commits that file or deletes it, and puts the channel selection back. The
 * editor's status and stop request are read between the steps to notice a cancel.
 */
#include "wavepane/transform/TransformOperation.h"

#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/document/TempFileNames.h"
#include "wavepane/transform/ChannelArrays.h"
#include "wavepane/transform/ChannelQueue.h"
#include "wavepane/transform/EffectSampleConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

using namespace wavepane;

namespace {

using ChannelArrays = CChannelArrays;

}  // namespace

CTransformOperation::CTransformOperation(CAudioEditor3& editor, int code) : m_Editor(editor), m_Code(code) {}

CAudioEditor3Channel* CTransformOperation::ChannelObject() const { return m_Editor.ChannelsObject(); }

// The clamp keeps loops inside the fixed channel arrays. BytesPerFrame uses the unclamped count,
// because a frame in the file holds all its channels.
int CTransformOperation::Channels() const { return std::clamp(m_Editor.Channels(), 0, kMaxChannels); }

bool CTransformOperation::IsOperationChannel(int channel) const
{
    const CAudioEditor3Channel* ch = ChannelObject();
    return ch && channel >= 0 && channel < Channels() && ch->m_OperationFlags[channel] != 0;
}

int CTransformOperation::BytesPerFrame() const { return m_Editor.SampleSize() / 8 * m_Editor.Channels(); }

uint64_t CTransformOperation::SelectionBytes() const { return uint64_t(SelectionFrames()) * uint64_t(BytesPerFrame()); }

// The end is cut to the data, and bytes short of a whole frame are dropped: 602 bytes at 4 per
// frame give 150 frames. No record, no format or an empty selection gives 0.
int64_t CTransformOperation::SelectionFrames() const
{
    const CUndoRecord* r = m_Editor.CurrentRecord();
    const int bpf = BytesPerFrame();
    if (!r || bpf <= 0) return 0;
    const int z = r->m_ZoomLevel;
    const uint64_t start = r->m_SelStart[z];
    const uint64_t end = std::min(r->m_SelEnd[z], r->m_DataBytes);
    return end > start ? int64_t((end - start) / uint64_t(bpf)) : 0;
}

bool CTransformOperation::CanStart() const
{
    const CUndoRecord* r = m_Editor.CurrentRecord();
    const CAudioEditor3Channel* ch = ChannelObject();
    if (!r || !ch || m_Editor.Status() != 0 || !r->m_Selected) return false;
    if (!CAudioEditor3::ValidFormat(m_Editor.SampleRate(), m_Editor.Channels(), m_Editor.SampleSize())) return false;
    return ch->m_OperationCount >= 1 && SelectionFrames() > 0;
}

bool CTransformOperation::CanGenerate() const
{
    const CAudioEditor3Channel* ch = ChannelObject();
    if (!m_Editor.HasDocument() || !ch || m_Editor.Status() != 0) return false;
    if (!CAudioEditor3::ValidFormat(m_Editor.SampleRate(), m_Editor.Channels(), m_Editor.SampleSize())) return false;
    return ch->m_OperationCount >= 1;
}

bool CTransformOperation::LiveUpdate() const
{
    return m_Editor.HasDocument() && m_Editor.Status() == m_Code && m_Editor.PreviewMode() != 0;
}

// The flags are saved even when they stay as they are, because EndPreview copies them back
// regardless. Calling this twice without a restore would save the widened selection over the
// original one.
void CTransformOperation::SelectChannels(bool allChannels)
{
    CAudioEditor3Channel* ch = ChannelObject();
    if (!ch) return;
    std::copy(std::begin(ch->m_OperationFlags), std::end(ch->m_OperationFlags), std::begin(m_Editor.m_SavedOperation));
    m_Editor.m_SavedOperationCount = ch->m_OperationCount;
    m_Saved = true;
    if (!allChannels) return;
    for (int c = 0; c < Channels(); ++c) ch->m_OperationFlags[c] = 1;
    ch->m_OperationCount = Channels();
    m_Editor.UpdateOperationChannelMask();
}

// m_Saved lets the copy go back once, so the call does nothing if there was no save or it has been
// restored already.
void CTransformOperation::RestoreChannels()
{
    CAudioEditor3Channel* ch = ChannelObject();
    if (!ch || !m_Saved) return;
    std::copy(std::begin(m_Editor.m_SavedOperation), std::end(m_Editor.m_SavedOperation),
              std::begin(ch->m_OperationFlags));
    ch->m_OperationCount = m_Editor.m_SavedOperationCount;
    m_Editor.UpdateOperationChannelMask();
    m_Saved = false;
}

HRESULT CTransformOperation::Refused(int code)
{
    RestoreChannels();
    return ReportEditorError(code);
}

// The status comes first, because FillPreviewBlock picks the effect by it and gives nothing while
// it is idle.
HRESULT CTransformOperation::StartPreview()
{
    m_Editor.m_Status = m_Code;
    return m_Editor.Play(1, 0);
}

// A preview leaves the channel selection as it is; EndPreview restores it later, where a run does
// so in Finish.
HRESULT CTransformOperation::PreviewOrRun(CTransformStage& stage)
{
    if (m_Editor.PreviewMode() != 0) {
        StartPreview();
        return S_OK;
    }
    return Run(stage);
}

uint64_t CTransformOperation::SelectionStart() const
{
    const CUndoRecord* r = m_Editor.CurrentRecord();
    return r ? r->m_SelStart[r->m_ZoomLevel] : 0;
}

// At least 1, because Run divides by it to work out the progress.
int CTransformOperation::OperationCount() const
{
    const CAudioEditor3Channel* ch = ChannelObject();
    return std::max(1, ch ? ch->m_OperationCount : 1);
}

void CTransformOperation::MakeHeader(BYTE* header, const CAudioTempFile& source, int channels) const
{
    MakeHeader(header, source.SampleRate(), source.CbSize(), channels);
}

void CTransformOperation::MakeHeader(BYTE* header, uint32_t rate, WORD cbSize, int channels) const
{
    PutBlockHeader(header, kEffectBlockTag, unsigned(channels), rate, unsigned(m_Editor.SampleSize()), cbSize);
}

// part is the finished share of the selection. With a scale of 70, a selection that starts at 20
// percent of the data and covers half of it stands at 70 * (0.2 + 0.25) = 31.5 when half done,
// sent as 31.
void CTransformOperation::FireProgress(double part)
{
    CAudioEditor3& e = m_Editor;
    const double dataBytes = double(std::max<uint64_t>(e.DataBytes(), 1));
    const double startFraction = double(SelectionStart()) / dataBytes;
    const double selFraction = double(SelectionBytes()) / dataBytes;
    const double percent =
        std::clamp(e.m_ProgressScale * (startFraction + selFraction * part), 0.0, double(e.m_ProgressScale));
    e.Fire_BlockOperation(LONG(percent));
}

bool CTransformOperation::Begin(CAudioTempFile& target, CAudioTempFile& source, HRESULT* result)
{
    CAudioEditor3& e = m_Editor;
    e.m_ProgressScale = 70;
    if (!e.BeginEdit(target, source, m_Code)) {
        // BeginEdit has deleted what it made and fired EndOperation; a cancel changes nothing.
        const bool failed = e.LastEditFailed();
        RestoreChannels();
        *result = failed ? ReportEditorError(kErrMemory) : S_OK;
        return false;
    }
    e.m_StopRequest = 0;
    e.m_Status = m_Code;
    *result = S_OK;
    return true;
}

double CTransformOperation::SampleScale() const { return m_Editor.m_SampleScale; }

void CTransformOperation::SetSampleScale(double scale) { m_Editor.m_SampleScale = scale; }

void CTransformOperation::SetProgressScale(int percent) { m_Editor.m_ProgressScale = percent; }

bool CTransformOperation::StopRequested() const { return m_Editor.m_StopRequest != 0; }

// A length of zero or less makes FillPreviewBlock end at its first block.
void CTransformOperation::SetGeneratorPreview(LONG ms)
{
    m_Editor.m_GenerateTotal = std::max<LONG>(ms, 0);
    m_Editor.m_GenerateDone = 0;
}

bool CTransformOperation::Cancelled() const { return m_Editor.Status() == 0 || m_Editor.m_StopRequest != 0; }

HRESULT CTransformOperation::Finish(CAudioTempFile& target, CAudioTempFile& source, Outcome outcome, uint64_t resume)
{
    CAudioEditor3& e = m_Editor;
    RestoreChannels();
    // A cancel turns a commit into a discard, even if all blocks have been written.
    if (outcome == kCommit && Cancelled()) outcome = kNothing;
    // The rest of the source is copied from its current position, so it has to stand on the first
    // frame not processed.
    if (outcome == kCommit && !source.Seek(resume)) outcome = kFailed;
    if (outcome != kCommit) {
        source.Close();
        target.Close();
        DeleteOwnFile(target.m_FileName);
        // The status is idle before the event, so a handler can start the next operation: CanStart
        // requires status 0.
        e.m_Status = 0;
        e.Fire_EndOperation();
        if (outcome == kRefused) return ReportEditorError(kErrInvalidArgument);
        if (outcome == kFailed) return ReportEditorError(kErrMemory);
        return S_OK;
    }
    e.m_Status = 0;
    if (!e.CommitEdit(target, source, m_Code)) return e.LastEditFailed() ? ReportEditorError(kErrMemory) : S_OK;
    return S_OK;
}

// A failure sets a flag and leaves the loop instead of returning, so Finish still runs once Begin
// has succeeded.
HRESULT CTransformOperation::Run(CTransformStage& stage, bool fileHeader)
{
    CAudioEditor3& e = m_Editor;
    CAudioTempFile target, source;
    HRESULT begun = S_OK;
    if (!Begin(target, source, &begun)) return begun;

    const uint64_t selStart = SelectionStart();
    const int bpf = BytesPerFrame();
    const int channels = Channels();
    const int64_t N = SelectionFrames();
    const int64_t rate = e.SampleRate();
    const double scale = e.m_SampleScale;
    // Edits never depend on the preview settings.
    SampleLayout layout = e.Layout();
    layout.previewMode = 0;

    BYTE header[kEffectHeaderSize];
    if (fileHeader)
        std::memcpy(header, source.m_Header, kEffectHeaderSize);
    else
        MakeHeader(header, source);

    bool failed = false, refused = false, last = false;
    int64_t done = 0, written = 0;
    ChannelArrays in, out;
    CChannelQueue queue;
    queue.Reset(channels);
    std::vector<BYTE> readBuffer, writeBuffer;
    try {
        // One second of input: 44100 frames of 4 bytes take 176400 bytes, and the output has room
        // for twice that.
        readBuffer.resize(size_t(rate) * size_t(bpf));
        writeBuffer.resize(2 * size_t(rate) * size_t(bpf));
    } catch (const std::exception&) {
        failed = true;
    }
    failed = failed || !in.MakeAll(channels, rate, header);

    CAudioEditor3Channel* ch = ChannelObject();
    const int opCount = OperationCount();
    int64_t inFrames = rate;  // samples the input arrays hold
    while (!failed && e.m_StopRequest == 0 && !last) {
        // The block that reaches the end of the selection is the last one.
        int64_t block = rate;
        // 100000 frames at a rate of 44100 are read as 44100, 44100 and 11800.
        if (done + rate >= N) {
            block = N - done;
            last = true;
            if (block <= 0) break;
        }
        // A negative start means reading on from the current position. CReverseStage answers
        // 55900, 11800 and 0 for blocks of 44100, 44100 and 11800 frames out of 100000.
        const int64_t at = stage.BlockStart(done, block, N);
        if (at >= 0 && !source.Seek(selStart + uint64_t(at) * uint64_t(bpf))) {
            failed = true;
            break;
        }
        const int got = source.Read(readBuffer.data(), uint64_t(block) * uint64_t(bpf));
        if (got < 0) {
            failed = true;
            break;
        }
        const int64_t frames = got / bpf;
        if (frames <= 0) break;
        if (frames < block) last = true;  // the data ends inside the selection
        if (frames != inFrames) {
            if (!in.MakeAll(channels, frames, header)) {
                failed = true;
                break;
            }
            inFrames = frames;
        }
        CEffectSampleConverter::ConvertSamples(layout, readBuffer.data(), frames, in.a, 1, scale);
        if (e.Status() == 0) break;

        stage.StartBlock(done, frames, N, last);
        int processed = 0;
        if (ch) ch->m_ProcessedChannels = 0;
        bool processFailed = false;
        for (int c = 0; c < channels; ++c) {
            if (IsOperationChannel(c)) {
                // A stage that refuses here ends the run with the invalid-argument error from
                // Finish, and blocks already written are discarded.
                if (FAILED(stage.BeforeProcess(c, last))) {
                    refused = true;
                    break;
                }
                if (FAILED(stage.Process(c, &in.a[c], &out.a[c]))) {
                    processFailed = true;
                    break;
                }
                // An effect that holds its samples back may answer with no array at all.
                if (!out.a[c] && !ChannelArrays::Make(out.a[c], 0, header)) {
                    failed = true;
                    break;
                }
                ++processed;
                if (ch) ch->m_ProcessedChannels = processed;
                // Channels count as parts of a block: with the first of two channels done in the
                // first 44100-frame block of 88200, the share is 0.25.
                FireProgress((double(done) + double(frames) * processed / opCount) / double(N));
            } else if (FAILED(SafeArrayCopy(in.a[c], &out.a[c])) || !out.a[c]) {
                failed = true;
                break;
            }
        }
        // A failed Process is not a failed run: unless failed or refused is set as well, the
        // blocks written so far are committed and the rest of the source follows unchanged from
        // this block on.
        if (refused || failed || processFailed) {
            m_ProcessFailed = processFailed;
            out.Clear();
            break;
        }

        // Write what every channel has; a channel whose effect returned more keeps the surplus.
        bool even = true;
        // The arrays go straight to the file only if all channels returned the same count and none
        // has samples waiting in the queue, which must be written first. If one channel returns
        // 50000 frames and another 44100, both are queued, 44100 are written and 5900 wait.
        const int64_t first = int64_t(CEffectSampleConverter::SampleCount(out.a[0]));
        for (int c = 0; c < channels; ++c)
            even = even && queue.Pending(c) == 0 && int64_t(CEffectSampleConverter::SampleCount(out.a[c])) == first;
        int64_t F = first;
        if (!even) {
            for (int c = 0; c < channels && !failed; ++c) failed = !queue.Append(c, out.a[c]);
            F = failed ? 0 : queue.Ready();
        }
        if (F > 0) {
            const size_t bytes = size_t(F) * size_t(bpf);
            if (bytes > writeBuffer.size()) {
                try {
                    writeBuffer.resize(2 * bytes);
                } catch (const std::exception&) {
                    failed = true;
                }
            }
            if (!failed) {
                if (even)
                    CEffectSampleConverter::ConvertSamples(layout, writeBuffer.data(), F, out.a, 2, scale);
                else
                    queue.Store(writeBuffer.data(), F, e.SampleSize(), scale);
                failed = !target.Write(writeBuffer.data(), bytes);
            }
        }
        out.Clear();
        if (failed) break;
        // Output and input are counted apart, because an effect can change the length: written
        // decides whether there is anything to commit, done where the source resumes.
        written += F;
        done += frames;
        if (e.Status() == 0 || e.m_StopRequest != 0) break;
    }
    in.Clear();
    readBuffer = {};
    writeBuffer = {};

    // Nothing written: no undo step. Otherwise the rest of the source, from the first frame not
    // processed, is copied unchanged.
    const Outcome outcome = refused ? kRefused : failed ? kFailed : written == 0 ? kNothing : kCommit;
    // For a selection at byte 1000, 44100 processed frames of 4 bytes put the resume point at
    // 177400.
    return Finish(target, source, outcome, selStart + uint64_t(done) * uint64_t(bpf));
}
