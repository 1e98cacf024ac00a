// Streams: a host hands audio in block by block (read stream) or writes the document's temporary
// file itself (host-written file), or takes the selection out block by block (write stream); the
// compression component turns the host's data into PCM and back.
#include "wavepane/document/AudioEditor3.h"

#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/document/AudioEditor3Recorder.h"
#include "wavepane/document/TempFileNames.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace wavepane;

namespace {

constexpr LONG kModePcm = 20;
// Largest write-stream block: whatever the block length asked for, an array stays well inside
// what a byte safe array and the host can take.
constexpr uint64_t kMaxStreamBlockBytes = uint64_t(1) << 28;
// A load of 81 or more makes ReadStream switch to the cheaper follow display.
constexpr int kHighLoad = 81;
constexpr int kRecordDisplayFollow = 3;

// User plus kernel time of the process, in 100-nanosecond units.
uint64_t ProcessTimes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // 2 seconds and 5 microseconds become 20000050 units.
    auto ticks = [](const timeval& t) { return uint64_t(t.tv_sec) * 10000000u + uint64_t(t.tv_usec) * 10u; };
    return ticks(u.ru_utime) + ticks(u.ru_stime);
}

// Returns null when there is no component or it lacks the interface; the QueryInterface result is
// dropped, so callers test the pointer.
CComPtr<IAudioCompress> Codec(IUnknown* unknown)
{
    CComPtr<IAudioCompress> codec;
    if (unknown) unknown->QueryInterface(IID_IAudioCompress, reinterpret_cast<void**>(&codec));
    return codec;
}

// Appends the bytes of `tail` to the array `*array` (made when null).
HRESULT AppendBytes(SAFEARRAY** array, SAFEARRAY* tail)
{
    // A null or empty tail is a success and creates no array, so *array can still be null
    // afterwards.
    const ULONG add = tail ? ULONG(SafeArrayElementCount(tail)) : 0;
    if (add == 0) return S_OK;
    if (!*array) {
        *array = SafeArrayCreateVector(VT_UI1, 0, 0);
        if (!*array) return E_OUTOFMEMORY;
    }
    const ULONG had = ULONG(SafeArrayElementCount(*array));
    // Resizing keeps the bytes already there: 1000 held and 24 added give 1024, with the tail
    // copied to offset 1000.
    SAFEARRAYBOUND b{had + add, 0};
    if (FAILED(SafeArrayRedim(*array, &b))) return E_OUTOFMEMORY;
    std::memcpy(static_cast<BYTE*>((*array)->pvData) + had, tail->pvData, add);
    return S_OK;
}

}  // namespace

// ---- Documents of a stream --------------------------------------------------------------------

STDMETHODIMP CAudioEditor3::GetReadStreamName(LONG SampleRate, LONG nChannels, LONG SampleSize, LONG ChannelsMask,
                                              BSTR* TmpFileName)
{
    // Starts the host-written variant: the host gets a file name, writes the file itself and then
    // calls CloseStream, which takes it over through AdoptHostFile. A busy control returns S_OK
    // with a null name, so the host must check the name too.
    if (!TmpFileName) return E_POINTER;
    *TmpFileName = nullptr;
    if (Busy()) return S_OK;
    if (!ValidFormat(SampleRate, nChannels, SampleSize)) return ReportEditorError(kErrInvalidArgument);
    return ComBoundary([&]() -> HRESULT {
        if (HasDocument()) CloseDocument();
        CUndoRecord record;
        if (!MakeTempFileName(record.m_FileName, sizeof(record.m_FileName))) return ReportEditorError(kErrMemory);
        *TmpFileName = CComBSTR(record.m_FileName).Detach();
        return StartEmptyDocument(record, SampleRate, nChannels, SampleSize, ChannelsMask, kStatusHostFile);
    });
}

STDMETHODIMP CAudioEditor3::OpenReadStream(LONG SampleRate, LONG nChannels, LONG SampleSize, LONG ChannelsMask)
{
    if (Busy()) return S_OK;
    if (!ValidFormat(SampleRate, nChannels, SampleSize)) return ReportEditorError(kErrInvalidArgument);
    return ComBoundary([&]() -> HRESULT {
        if (HasDocument()) CloseDocument();
        HRESULT hr = EnsureAudioCompress();
        if (FAILED(hr)) return hr;
        CComPtr<IAudioCompress> codec = Codec(m_pAudioCompress);
        if (!codec) return ReportEditorError(kErrNotInstalled);
        // Starting point for the first load measurement in ReadStream.
        m_StreamProcessTime = ProcessTimes();
        m_RecordDisplay = m_RecordType;
        CUndoRecord record;
        if (!MakeTempFileName(record.m_FileName, sizeof(record.m_FileName))) return ReportEditorError(kErrMemory);
        CAudioTempFile file;
        if (!file.Create(record.m_FileName, SampleRate, nChannels, SampleSize, ChannelsMask)) {
            // From here on each failure has to delete the new file, since no document owns it
            // before StartEmptyDocument.
            DeleteOwnFile(record.m_FileName);
            return ReportEditorError(kErrMemory);
        }
        // The file is not held open during the stream; AppendStreamBlock opens it again for each
        // block.
        file.Close();
        hr = codec->SetPCMFormat(SampleRate, nChannels, SampleSize, ChannelsMask);
        if (SUCCEEDED(hr)) hr = codec->OpenStream(kModePcm);
        if (FAILED(hr)) {
            DeleteOwnFile(record.m_FileName);
            return hr;
        }
        return StartEmptyDocument(record, SampleRate, nChannels, SampleSize, ChannelsMask, kStatusReadStream);
    });
}

// Appends a block of PCM behind its header to the document of a read stream: S_OK or an error.
HRESULT CAudioEditor3::AppendStreamBlock(SAFEARRAY* block)
{
    // A block is an 18-byte format header, cbSize extra bytes and then PCM. With cbSize 0, an
    // array of 4114 bytes carries 4096 bytes of audio, or 1024 frames of 4 bytes. A null array, a
    // short one or one with a header alone adds nothing and is no error.
    const ULONGLONG length = block ? SafeArrayElementCount(block) : 0;
    if (length < 18) return S_OK;
    const BYTE* data = static_cast<const BYTE*>(block->pvData);
    WAVEFORMATEX wf{};
    if (!ReadWaveFormatEx(data, size_t(length), &wf)) return ReportEditorError(kErrFileFormat);
    const uint64_t header = 18u + wf.cbSize;
    if (length <= header) return S_OK;
    const uint64_t n = length - header;
    // Only whole frames of the document's own format can join it.
    if (wf.nChannels != m_Channels || int(wf.nSamplesPerSec) != m_SampleRate || wf.wBitsPerSample != m_SampleSize ||
        m_BlockAlign <= 0 || n % uint64_t(m_BlockAlign) != 0)
        return ReportEditorError(kErrFileFormat);
    CUndoRecord* r = CurrentRecord();
    CAudioTempFile file;
    // Writing goes on at the record's stream position, which moves only after the write has
    // succeeded, so a failed block does not advance it.
    if (!file.Open(r->m_FileName, CAudioTempFile::kReadWrite) || !file.Seek(r->m_StreamPos) ||
        !file.Write(data + header, n))
        return ReportEditorError(kErrMemory);
    r->m_DataBytes = file.m_DataSize;
    r->m_StreamPos += n;
    file.Close();
    // The control keeps its own copies of the size and the sample count, which must follow the
    // record after each block.
    m_DataBytes = r->m_DataBytes;
    m_TotalSamples = m_DataBytes / uint64_t(m_BlockAlign);
    return S_OK;
}

STDMETHODIMP CAudioEditor3::ReadStream(SAFEARRAY** Array)
{
    // Calls outside a read stream are ignored with S_OK, so the result alone does not show that a
    // block was taken.
    if (m_Status != kStatusReadStream || !HasDocument()) return S_OK;
    if (!Array || !*Array) return ReportEditorError(kErrInvalidArgument);
    return ComBoundary([&]() -> HRESULT {
        // The view follows the blocks only while the process keeps up.
        const uint64_t now = ProcessTimes();
        const uint32_t t = uint32_t(now - m_StreamProcessTime);
        const LONG buffer = m_RecorderObj && m_RecorderObj->m_DeviceObj ? m_RecorderObj->m_DeviceObj->m_BufferSize : 0;
        // Processor time used since the last block, set against the device's buffer size. With t =
        // 900000 and a buffer of 100, the load is 90 and the display switches to follow mode. An
        // unknown buffer size counts as no load.
        const uint32_t load = buffer > 0 ? t / uint32_t(buffer) / 100u : 0;
        m_RecordDisplay = load < kHighLoad ? m_RecordType : kRecordDisplayFollow;
        m_StreamProcessTime = now;

        CComPtr<IAudioCompress> codec = Codec(m_pAudioCompress);
        if (!codec) return ReportEditorError(kErrNotInstalled);
        SAFEARRAY* block = nullptr;
        HRESULT hr = codec->Convert(Array, &block);
        if (SUCCEEDED(hr)) hr = AppendStreamBlock(block);
        // Freed on failure too, because Convert may have delivered a block that could not be
        // appended.
        if (block) SafeArrayDestroy(block);
        if (FAILED(hr)) return hr;
        if (m_Status != 0) FollowStreamEnd();
        return S_OK;
    });
}

// Shows the last second of the document. For 16-bit stereo at 44100 Hz a second is 176400 bytes,
// so with 500000 bytes the view runs from 323600 to 500000. A shorter document is shown from 0.
void CAudioEditor3::FollowStreamEnd()
{
    CUndoRecord* r = CurrentRecord();
    const uint64_t second = uint64_t(m_SampleSize / 8) * uint64_t(m_Channels) * uint64_t(m_SampleRate);
    const uint64_t E = r->m_DataBytes;
    const uint64_t S = E > second ? E - second : 0;
    if (m_RecordDisplay == kRecordDisplayFollow) {
        // Follow mode stores the range directly and refreshes only the time scale, leaving out the
        // SetViewRange call of the other branch.
        r->m_ViewEnd[r->m_ZoomLevel] = E;
        r->m_ViewStart[r->m_ZoomLevel] = S;
        if (S < E) UpdateTimeScale();
    } else {
        SetViewRange(S, E);
        UpdateScales();
    }
}

// ---- Write stream -----------------------------------------------------------------------------

STDMETHODIMP CAudioEditor3::OpenWriteStream(LONG Mode, LONG msBlockSize)
{
    if (Busy()) return S_OK;
    CUndoRecord* r = CurrentRecord();
    if (!r || r->m_DataBytes == 0) return S_OK;
    return ComBoundary([&]() -> HRESULT {
        HRESULT hr = EnsureAudioCompress();
        if (FAILED(hr)) return hr;
        CComPtr<IAudioCompress> codec = Codec(m_pAudioCompress);
        if (!codec) return ReportEditorError(kErrNotInstalled);
        // A mode the component refuses would give the host nothing it could read.
        hr = codec->OpenStream(Mode);
        if (FAILED(hr)) return hr;
        const uint64_t frame = uint64_t(m_SampleSize / 8) * uint64_t(m_Channels);
        // 250 ms at 44100 Hz gives 11025 frames, which is 44100 bytes in 16-bit stereo. A length
        // below 1 selects one second.
        uint64_t frames = msBlockSize < 1 ? uint64_t(m_SampleRate)
                                          : uint64_t(std::trunc(double(m_SampleRate) * double(msBlockSize) / 1000.0));
        // Clamping in frames rather than bytes keeps a block whole and at least one frame long,
        // and the product fits the 32-bit member.
        frames = std::clamp<uint64_t>(frames, 1, kMaxStreamBlockBytes / std::max<uint64_t>(frame, 1));
        m_StreamBlockBytes = uint32_t(frames * frame);
        const int z = r->m_ZoomLevel;
        const uint64_t SS = r->m_SelStart[z], VS = r->m_ViewStart[z], VE = r->m_ViewEnd[z];
        if (SS > VE) return S_OK;
        if (SS < VS) {
            // Moves the view back to the selection start without changing its width: a start of
            // 100 with a view of 500 to 900 gives 100 to 500.
            SetViewRange(SS, SS + VE - VS);
            RedrawCursorAndSelection();
        }
        r->m_StreamPos = r->m_CurrentPos = SS;
        m_PlayCursorX = m_AnchorX + 1;
        // Set last, so that a failure above leaves no write stream behind.
        m_Status = kStatusWriteStream;
        return S_OK;
    });
}

// The 18-byte header of a write-stream block: the document's format narrowed to `channels`.
void CAudioEditor3::WriteStreamHeader(int channels, BYTE* header) const
{
    WAVEFORMATEX wf{};
    wf.wFormatTag = WAVE_FORMAT_PCM;
    wf.nChannels = WORD(channels);
    wf.nSamplesPerSec = DWORD(m_SampleRate);
    // Size and rate are worked out again for the channels sent. One 16-bit channel at 44100 Hz has
    // a block align of 2 and 88200 bytes per second.
    wf.nBlockAlign = WORD(channels * (m_SampleSize / 8));
    wf.nAvgBytesPerSec = DWORD(wf.nBlockAlign) * wf.nSamplesPerSec;
    wf.wBitsPerSample = WORD(m_SampleSize);
    wf.cbSize = 0;
    WriteWaveFormatEx(wf, header);
}

// Reads the next part of the selection, keeps the chosen channels, sends it through the codec and
// returns the result in *Array. A null array together with the end event tells the host that
// nothing is left.
STDMETHODIMP CAudioEditor3::WriteStream(SAFEARRAY** Array)
{
    if (!Array) return E_POINTER;
    if (m_Status != kStatusWriteStream || !HasDocument()) return S_OK;
    CUndoRecord* r = CurrentRecord();
    if (!r->m_Selected) return S_OK;
    return ComBoundary([&]() -> HRESULT {
        const int z = r->m_ZoomLevel;
        const uint64_t SS = r->m_SelStart[z], SE = std::min(r->m_SelEnd[z], r->m_DataBytes);
        // Bytes still to send, at most one block. The comparison keeps the unsigned difference
        // from wrapping once the position has reached the selection end.
        const uint64_t b = std::min<uint64_t>(m_StreamBlockBytes, SE > r->m_StreamPos ? SE - r->m_StreamPos : 0);
        // Shared ending for an exhausted selection, no chosen channel and an empty read. The
        // host's old array is freed so that it cannot be mistaken for new data.
        auto done = [&] {
            if (*Array) SafeArrayDestroy(*Array);
            *Array = nullptr;
            Fire_EndOperation();
            return S_OK;
        };
        if (b == 0) return done();
        CAudioTempFile file;
        if (!file.Open(r->m_FileName, CAudioTempFile::kRead) || !file.Seek(r->m_StreamPos))
            return ReportEditorError(kErrMemory);

        // Only the operation channels go out, in channel order.
        const int bytes = m_SampleSize / 8;
        std::vector<int> picked;
        // Without a channels object the whole set is picked.
        for (int c = 0; c < m_Channels; ++c)
            if (!m_ChannelsObj || m_ChannelsObj->m_OperationFlags[c]) picked.push_back(c);
        if (picked.empty()) return done();
        const bool all = int(picked.size()) == m_Channels;
        std::vector<BYTE> work;
        // The extra buffer is needed only when channels are dropped; otherwise the file is read
        // straight into the array behind the header.
        if (!all) work.resize(size_t(b));
        // With b = 44100 in stereo and one channel picked, the array has 18 + 44100 / 2 * 1 =
        // 22068 bytes.
        SAFEARRAY* block = SafeArrayCreateVector(VT_UI1, 0, ULONG(18 + (all ? b : b / m_Channels * picked.size())));
        if (!block) return ReportEditorError(kErrMemory);
        // Frees the array on the error returns, on the early endings and when an exception leaves
        // the lambda.
        struct Destroy {
            SAFEARRAY* a;
            ~Destroy() { SafeArrayDestroy(a); }
        } destroy{block};
        BYTE* out = static_cast<BYTE*>(block->pvData);
        WriteStreamHeader(int(picked.size()), out);
        const int got = file.Read(all ? out + 18 : work.data(), b);
        file.Close();
        if (got < 0) return ReportEditorError(kErrMemory);
        if (got == 0) return done();
        uint64_t size = uint64_t(got);
        if (!all) {
            // Only complete frames are split into channels. In each, the picked samples are copied
            // one after another, which keeps the output interleaved.
            const uint64_t frames = uint64_t(got) / uint64_t(m_BlockAlign);
            BYTE* to = out + 18;
            for (uint64_t f = 0; f < frames; ++f)
                for (int c : picked) {
                    std::memcpy(to, work.data() + f * uint64_t(m_BlockAlign) + uint64_t(c * bytes), size_t(bytes));
                    to += bytes;
                }
            size = frames * picked.size() * uint64_t(bytes);
        }
        // A short read must shorten the array too, as its bounds tell the codec how much audio
        // there is.
        if (18 + size < SafeArrayElementCount(block)) {
            SAFEARRAYBOUND nb{ULONG(18 + size), 0};
            SafeArrayRedim(block, &nb);
        }
        // Positions count bytes of the document, not bytes sent, so they advance by the full read
        // even when channels are left out.
        r->m_StreamPos += uint64_t(got);
        r->m_CurrentPos += uint64_t(got);
        // The host may pass back the array of the previous call; it is freed here before Convert
        // stores the next one.
        if (*Array) SafeArrayDestroy(*Array);
        *Array = nullptr;
        CComPtr<IAudioCompress> codec = Codec(m_pAudioCompress);
        if (!codec) return ReportEditorError(kErrNotInstalled);
        HRESULT hr = codec->Convert(&block, Array);
        // The last block also carries what the codec held back.
        if (SUCCEEDED(hr) && r->m_StreamPos >= SE) {
            // Finish runs after the final Convert, and its bytes are appended to the same array.
            // If Finish itself fails, the converted block is still returned.
            SAFEARRAY* tail = nullptr;
            if (SUCCEEDED(codec->Finish(&tail))) hr = AppendBytes(Array, tail);
            if (tail) SafeArrayDestroy(tail);
        }
        if (FAILED(hr)) return hr;
        m_PlayCursorX = PositionToPixel(r->m_CurrentPos);
        RedrawCursorAndSelection();
        // After 44100 of 176400 selected bytes the event reports 25.
        const double part = SE > SS ? double(r->m_StreamPos - SS) / double(SE - SS) : 1.0;
        Fire_BlockOperation(LONG(std::clamp(std::trunc(part * 100.0), 0.0, 100.0)));
        return S_OK;
    });
}

// ---- Closing ----------------------------------------------------------------------------------

STDMETHODIMP CAudioEditor3::CloseStream()
{
    // Ends whichever stream is active. A read stream takes in the codec's remainder and rebuilds
    // its view, a write stream just has its cursor and selection redrawn, and a host file is taken
    // over.
    return ComBoundary([&]() -> HRESULT {
        CUndoRecord* r = CurrentRecord();
        if (m_Status == kStatusReadStream && r) {
            // What the codec still holds joins the document.
            if (CComPtr<IAudioCompress> codec = Codec(m_pAudioCompress)) {
                SAFEARRAY* tail = nullptr;
                // The remainder arrives in the same header-plus-PCM layout as a normal block, so
                // it passes the same format checks.
                if (SUCCEEDED(codec->Finish(&tail))) AppendStreamBlock(tail);
                if (tail) SafeArrayDestroy(tail);
            }
            r->m_Selected = 0;
            BuildOverviewPeaks();
            if (!SetViewRange(0, r->m_DataBytes)) return S_OK;
            InvalidateView();
        }
        if (m_Status == kStatusWriteStream) RedrawCursorAndSelection();
        // For a host file the status is left to AdoptHostFile, which clears it once the file is
        // accepted and the view is set. After a refused file, CloseStream can therefore be called
        // again.
        if (m_Status != kStatusHostFile) {
            m_Status = 0;
            return S_OK;
        }
        AdoptHostFile();
        return S_OK;
    });
}

void CAudioEditor3::AdoptHostFile()
{
    CUndoRecord* r = CurrentRecord();
    if (!r) return;
    r->m_Selected = 0;
    CAudioTempFile file;
    if (!file.Open(r->m_FileName, CAudioTempFile::kRead)) return;
    // The file must hold the format the host announced; only whole frames are taken.
    const bool same =
        file.Channels() == m_Channels && int(file.SampleRate()) == m_SampleRate && file.BitsPerSample() == m_SampleSize;
    // A partial frame at the end is left out: 10003 bytes with 4-byte frames count as 10000.
    const uint64_t size = m_BlockAlign > 0 ? file.m_DataSize - file.m_DataSize % uint64_t(m_BlockAlign) : 0;
    file.Close();
    // Leaves before the sizes are touched, so a file in another format does not alter the
    // document's length. The file was closed above because BuildOverviewPeaks follows on the
    // success path.
    if (!same) return;
    r->m_DataBytes = size;
    r->m_StreamPos = 0;
    m_DataBytes = size;
    m_TotalSamples = m_DataBytes / uint64_t(m_BlockAlign);
    BuildOverviewPeaks();
    if (SetViewRange(0, m_DataBytes)) {
        InvalidateView();
        m_Status = 0;
    }
}
