// Recording into the document: the copy that becomes the recording's undo step, each recorded
// block written (or mixed) at the record position, the view following the recorded audio.
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/AudioEditor3Device.h"
#include "wavepane/document/AudioEditor3Recorder.h"
#include "wavepane/document/TempFileNames.h"
#include "wavepane/view/PeakTable.h"
#include "wavepane/view/PlaybackSteps.h"

#include <algorithm>
#include <cstring>
#include <sys/resource.h>
#include <vector>

using namespace wavepane;
using namespace wavepane::playback;

namespace {

// These are values of m_RecordDisplay, which normally copies the member m_RecordType. That member
// chooses the display; the RecordType argument of Record chooses mixing instead.
enum RecordDisplay : int { kScrolling = 1, kLastSecond = 2, kMinimal = 3 };
enum RecordType : LONG { kMixRecording = 2 };
constexpr int kCopySeconds = 10;
constexpr LONG kRecordLengthMs = 1000;
constexpr int kBusyPercent = 80;
constexpr int kScrollingSeconds = 4;
constexpr LONG kSlowTimerMs = 200;
// Sums are clamped to plus and minus this value, which keeps the range symmetric and leaves out
// the lowest 32-bit number.
constexpr int64_t kMax32 = 2147483647;

// User plus kernel time of the process, 100 ns units.
uint64_t ProcessTime(uint64_t times[4])
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto ticks = [](const timeval& t) { return uint64_t(t.tv_sec) * 10000000u + uint64_t(t.tv_usec) * 10u; };
    // Slots 0 and 1 are left alone. The next measurement subtracts slots 2 and 3 as stored here.
    times[2] = ticks(use.ru_stime);
    times[3] = ticks(use.ru_utime);
    return times[2] + times[3];
}

// The sample fills the upper three bytes, so its sign bit becomes the sign of the 32-bit value:
// bytes FF FF FF load as -256, which is -1 times 256.
int32_t Load24(const BYTE* p) { return int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24); }

// Adds the recorded samples to the existing ones, saturating (8-bit around 128).
void MixSamples(BYTE* existing, const BYTE* recorded, size_t bytes, int bits)
{
    switch (bits) {
    case 8:
        // One offset of 128 is removed so that the sum keeps a single one: 200 and 100 are +72 and
        // -28, and give 172.
        for (size_t i = 0; i < bytes; ++i)
            existing[i] = BYTE(std::clamp(int(existing[i]) - 128 + int(recorded[i]), 0, 255));
        break;
    case 16:
        for (size_t i = 0; i + 2 <= bytes; i += 2) {
            int16_t a, b;
            std::memcpy(&a, existing + i, 2);
            std::memcpy(&b, recorded + i, 2);
            // The sum is formed in int, so it cannot overflow before the clamp: 30000 and 10000
            // give 32767.
            const int16_t s = int16_t(std::clamp(int(a) + int(b), -32767, 32767));
            std::memcpy(existing + i, &s, 2);
        }
        break;
    case 24:
        for (size_t i = 0; i + 3 <= bytes; i += 3) {
            const int64_t s = std::clamp(int64_t(Load24(existing + i)) + Load24(recorded + i), -kMax32, kMax32);
            const uint32_t u = uint32_t(int32_t(s));
            existing[i] = BYTE(u >> 8);
            existing[i + 1] = BYTE(u >> 16);
            existing[i + 2] = BYTE(u >> 24);
        }
        break;
    case 32:
        for (size_t i = 0; i + 4 <= bytes; i += 4) {
            int32_t a, b;
            std::memcpy(&a, existing + i, 4);
            std::memcpy(&b, recorded + i, 4);
            const int32_t s = int32_t(std::clamp(int64_t(a) + int64_t(b), -kMax32, kMax32));
            std::memcpy(existing + i, &s, 4);
        }
        break;
    default: break;
    }
}

}  // namespace

// Recording starts only from idle. The document is copied to a new temporary file, the copy is
// pushed as the current undo record, and the input device is opened; AppendRecordedData then
// writes the arriving blocks into that copy.
STDMETHODIMP CAudioEditor3::Record(LONG RecordType)
{
    if (m_Status == kRecordPaused) return Continue();
    CUndoRecord* cur = CurrentRecord();
    CInputSelector* input = Input();
    if (m_Status != kIdle || !cur || !input) return S_OK;
    CComPtr<IAudioEditor3> keep(this);
    return ComBoundary([&]() -> HRESULT {
        m_ProgressScale = 70;
        // Takes the starting point for the load measured at the first recorded block.
        ProcessTime(m_ProcessTimes);
        m_RecordDisplay = m_RecordType;
        const int z = cur->m_ZoomLevel;
        const uint64_t S0 = cur->m_SelStart[z], S1 = cur->m_SelEnd[z];
        const VARIANT_BOOL selected = cur->m_Selected;

        // The recording edits a copy of the whole document: one undo step.
        CUndoRecord record;
        CAudioTempFile target, source;
        if (!MakeTempFileName(record.m_FileName, sizeof(record.m_FileName))) return ReportEditorError(kErrMemory);
        if (!target.Create(record.m_FileName, m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask) ||
            !source.Open(cur->m_FileName, CAudioTempFile::kRead)) {
            // The target may already exist when the source fails to open, so it is closed and
            // deleted here.
            target.Close();
            DeleteOwnFile(record.m_FileName);
            return ReportEditorError(kErrMemory);
        }
        // The progress event runs handlers during the copy. This status makes a nested Record
        // return without doing anything.
        m_Status = kCopyingForRecord;
        // Ten seconds per step: at 44100 Hz and 4 bytes a frame that is 1764000 bytes. The buffer
        // is no larger than the document, but never empty.
        const uint64_t block =
            std::max<uint64_t>(uint64_t(BytesPerFrame(*this)) * uint64_t(m_SampleRate) * kCopySeconds, 1);
        std::vector<BYTE> buffer(size_t(std::min<uint64_t>(block, std::max<uint64_t>(m_DataBytes, 1))));
        uint64_t copied = 0;
        bool failed = false;
        while (copied < m_DataBytes) {
            const int got = source.Read(buffer.data(), std::min<uint64_t>(buffer.size(), m_DataBytes - copied));
            if (got <= 0 || !target.Write(buffer.data(), uint64_t(got))) {
                failed = got != 0;
                break;
            }
            copied += uint64_t(got);
            Fire_BlockOperation(LONG(std::min(double(copied) / double(m_DataBytes), 1.0) * 100));
        }
        m_Status = kIdle;
        source.Close();
        target.Close();
        Fire_EndOperation();
        if (failed) {
            DeleteOwnFile(record.m_FileName);
            return ReportEditorError(kErrMemory);
        }

        record.m_DataBytes = m_DataBytes;
        record.SetFormat(m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask);
        record.m_Markers = cur->m_Markers;
        record.m_MarkerCount = cur->m_MarkerCount;
        record.m_MarkerNum = cur->m_MarkerNum;
        record.m_ZoomLevel = z;
        // The new step shows the whole document, while the selection is carried over because its
        // start is the record position.
        record.m_ViewStart[z] = 0;
        record.m_ViewEnd[z] = m_DataBytes;
        record.m_SelStart[z] = S0;
        record.m_SelEnd[z] = S1;
        record.m_Selected = selected;
        History()->Push(record);
        // Blocks must go to the record held by the history, so it is fetched again after the push.
        CUndoRecord* r = CurrentRecord();

        m_RecordArgument = RecordType;
        m_SelectionZoomLevel = z;
        input->SetRecordLength(kRecordLengthMs);
        r->m_CurrentPos = S0;
        m_LastDevicePosition = 0;
        const HRESULT hr = input->OpenDevice(m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask);
        if (FAILED(hr)) {
            // Nothing was recorded: the copy is no step of the history.
            ShowDeviceError(hr);
            History()->PopCurrent();
            return hr;
        }
        m_Status = kRecording;
        r->m_StreamPos = S0;
        return S_OK;
    });
}

// Runs for every recorded array and once more from EndRecording for what is left. The array's
// header is checked against the document, then the samples are written at m_StreamPos, which
// advances only after a successful write.
void CAudioEditor3::AppendRecordedData()
{
    CUndoRecord* r = CurrentRecord();
    CInputSelector* input = Input();
    const int bpf = BytesPerFrame(*this);
    if (!r || !input || bpf <= 0) return;

    // A busy processor gets the minimal display until the load falls again.
    const uint64_t before = m_ProcessTimes[2] + m_ProcessTimes[3];
    const uint64_t now = ProcessTime(m_ProcessTimes);
    const CAudioEditor3Device* device = RecorderDevice(*this);
    const int64_t bufferMs = device ? std::max<LONG>(device->m_BufferSize, 1) : 1;
    // Ticks of 100 ns divided by the milliseconds and by 100 give percent. With a 1000 ms buffer,
    // 8500000 ticks are 850 ms of processor time, thus 85, which is above the limit and selects
    // the minimal display.
    const int64_t load = int64_t(now - std::min(now, before)) / bufferMs / 100;
    m_RecordDisplay = load > kBusyPercent ? int(kMinimal) : m_RecordType;

    SAFEARRAY* array = nullptr;
    if (FAILED(input->GetRecordedArray(&array)) || !array) return;
    // Releases the array on every return below, early ones included.
    struct Destroy {
        SAFEARRAY* a;
        ~Destroy() { SafeArrayDestroy(a); }
    } destroy{array};
    const uint64_t total = SafeArrayElementCount(array);
    const BYTE* bytes = static_cast<const BYTE*>(array->pvData);
    WAVEFORMATEX wf{};
    if (total < kPcmHeaderBytes || !ReadWaveFormatEx(bytes, size_t(total), &wf) ||
        total < uint64_t(kPcmHeaderBytes) + wf.cbSize)
        return;
    // The format's extra bytes, cbSize of them, lie between the fixed header and the samples.
    const uint64_t header = kPcmHeaderBytes + wf.cbSize;
    const uint64_t length = AlignDown(*this, total - header);
    if (length < 1) return;

    auto fail = [&](int code) {
        // The recording cannot go on: it ends with what was written.
        input->CloseDevice();
        m_Status = kIdle;
        ShowError(EditorErrorMessage(code));
        if (SetViewRange(0, m_DataBytes)) InvalidateView();
    };
    // Samples are stored without conversion, so a block in another format would spoil the file.
    if (int(wf.nSamplesPerSec) != m_SampleRate || wf.nChannels != m_Channels || wf.wBitsPerSample != m_SampleSize) {
        fail(kErrFileFormat);
        return;
    }
    CAudioTempFile file;
    if (!file.Open(r->m_FileName, CAudioTempFile::kReadWrite)) {
        fail(kErrMemory);
        return;
    }
    // A copy of the samples, because mixing replaces its beginning.
    std::vector<BYTE> block(bytes + header, bytes + header + length);
    bool ok = file.Seek(r->m_StreamPos) != 0;
    if (ok && m_RecordArgument == kMixRecording && r->m_StreamPos < file.m_DataSize) {
        // A block that reaches past the end is mixed up to it and appended after it.
        const uint64_t overlap = std::min<uint64_t>(length, file.m_DataSize - r->m_StreamPos);
        std::vector<BYTE> existing(static_cast<size_t>(overlap));
        ok = file.Read(existing.data(), overlap) == int(overlap);
        if (ok) {
            MixSamples(existing.data(), block.data(), size_t(overlap), m_SampleSize);
            std::copy(existing.begin(), existing.end(), block.begin());
            // Reading moved the file position, so it is set back before the write.
            ok = file.Seek(r->m_StreamPos) != 0;
        }
    }
    ok = ok && file.Write(block.data(), length);
    // The size is taken from the file even after a failed write, so that the record matches what
    // was stored.
    r->m_DataBytes = file.m_DataSize;
    file.Close();
    if (!ok) {
        fail(kErrMemory);
        return;
    }
    r->m_StreamPos += length;
    m_DataBytes = r->m_DataBytes;
    m_TotalSamples = m_BlockAlign > 0 ? m_DataBytes / uint64_t(m_BlockAlign) : 0;

    if (m_Status == kIdle) return;
    const uint64_t second = uint64_t(bpf) * uint64_t(m_SampleRate);
    if (m_RecordDisplay == kScrolling) {
        // Shows the last four seconds, or everything while the recording is shorter; the minimum
        // keeps the unsigned start from wrapping.
        SetViewRange(m_DataBytes - std::min(m_DataBytes, second * kScrollingSeconds), m_DataBytes);
        UpdateScales();
        return;
    }
    const int z = r->m_ZoomLevel;
    // The other displays track the last second. The minimal one updates the range and time scale
    // here but does not redraw the waveform.
    r->m_ViewEnd[z] = m_DataBytes;
    r->m_ViewStart[z] = m_DataBytes - std::min(m_DataBytes, second);
    if (r->m_ViewStart[z] < r->m_ViewEnd[z]) UpdateTimeScale();
    if (m_RecordDisplay == kLastSecond) InvalidateView();
}

// Stop has closed the input but not yet changed the status, so the last block is still collected
// as part of the recording. The peaks are rebuilt after it, over the final data.
void CAudioEditor3::EndRecording()
{
    AppendRecordedData();
    m_Status = kIdle;
    if (CUndoRecord* r = CurrentRecord()) r->m_Selected = 0;
    BuildOverviewPeaks();
    if (SetViewRange(0, m_DataBytes)) InvalidateView();
}

void CAudioEditor3::OnRecordPosition(int64_t position)
{
    CUndoRecord* r = CurrentRecord();
    if (!r || m_Status != kRecording) return;
    r->m_CurrentPos += uint64_t(BytesPerFrame(*this)) * uint64_t(position - m_LastDevicePosition);
    m_LastDevicePosition = position;
    // In the scrolling display the view moves with the blocks in AppendRecordedData, so the timer
    // neither redraws nor fires an event.
    if (m_RecordDisplay == kScrolling) return;
    if (m_RecordDisplay == kLastSecond) {
        const CAudioEditor3Device* device = RecorderDevice(*this);
        const LONG interval = device ? device->m_TimerInterval : 0;
        const int64_t ms = m_SampleRate > 0 ? position * 1000 / m_SampleRate : 0;
        // Thins out the redraws of a fast timer. With an interval of 10, a position at 15 ms is
        // skipped, while one at 25 ms leaves 5 and is drawn. The record position has already
        // advanced either way.
        if (interval < kSlowTimerMs && ms % 20 > interval) return;
        // The last 200 ms drawn over the whole width (the spectrum view draws its own).
        SAFEARRAY* recent = nullptr;
        if (CInputSelector* input = Input();
            input && SUCCEEDED(input->GetRecentArray(m_SampleRate / 5, &recent)) && recent) {
            if (m_ViewType == 0 || m_ViewType == 2) BuildRecordPeaks(recent);
            SafeArrayDestroy(recent);
        }
    }
    InvalidateView();
    Fire_ChangePlayPosition();
}

// Fills the peak table from a wave array so that its whole length spans the waveform's width. The
// result is 1 on every path, also when the array is unusable and the table stays as it was.
int CAudioEditor3::BuildRecordPeaks(SAFEARRAY* array)
{
    const uint64_t total = array ? SafeArrayElementCount(array) : 0;
    const BYTE* bytes = array ? static_cast<const BYTE*>(array->pvData) : nullptr;
    WAVEFORMATEX wf{};
    if (total < kPcmHeaderBytes || !ReadWaveFormatEx(bytes, size_t(total), &wf)) return 1;
    const int64_t a = int64_t(total) - kPcmHeaderBytes - wf.cbSize;
    const int bps = BytesPerSample(*this), W = m_WaveWidth;
    if (a <= 0 || bps <= 0 || W <= 0 || m_Channels <= 0) return 1;
    const int64_t F = a / bps / m_Channels;
    // Bytes, not samples, per column and channel: 35280 bytes of stereo over 1000 columns give
    // 17.64, which selects smoothing level 1. Values above L get level 0 and are not smoothed.
    const double g = double(a) / W / m_Channels;
    const double L = m_SampleRate >= 23001 ? 60 : (m_SampleRate > 7999 ? 24 : 12);
    m_SmoothingLevel = g > 0.3 && g <= L      ? 1
                       : g > 0.1 && g <= 0.3  ? 2
                       : g > 0.02 && g <= 0.1 ? 3
                       : g > 0 && g <= 0.02   ? 4
                                              : 0;
    // The extra column takes a sample whose computed column equals W. The table is reallocated
    // only when its shape changes.
    if (m_PeakTable.Channels() != m_Channels || m_PeakTable.Columns() != W + 1)
        m_PeakTable.Reset(m_Channels, W + 1);
    else
        m_PeakTable.Clear();
    const BYTE* pcm = bytes + kPcmHeaderBytes + wf.cbSize;
    // For 8-bit audio every second frame is read.
    const int64_t step = m_SampleSize == 8 ? 2 : 1;
    const int bpf = BytesPerFrame(*this);
    for (int64_t f = 0; f < F; f += step) {
        // Example: with 8000 frames over 1000 columns, frame 4000 lands in column 500.
        const int column = std::min(int(double(W) / double(F) * double(f)), W);
        for (int c = 0; c < m_Channels && c < kMaxChannels; ++c) {
            const BYTE* at = pcm + f * bpf + c * bps;
            const int32_t w = m_SampleSize == 8    ? PeakSample<8>(at)
                              : m_SampleSize == 16 ? PeakSample<16>(at)
                              : m_SampleSize == 24 ? PeakSample<24>(at)
                                                   : PeakSample<32>(at);
            // One sample serves as both minimum and maximum; merging widens the column's range.
            m_PeakTable.MergeRange(c, column, w, w);
        }
        m_PeakTable.MarkFilled(column);
    }
    if (m_SmoothingLevel != 0) SmoothPeaks();
    return 1;
}

// Lets the recorder's sink raise the editor's gain event.
HRESULT CAudioEditor3::FireGainChange(LONG value) { return Fire_GainChange(value); }
