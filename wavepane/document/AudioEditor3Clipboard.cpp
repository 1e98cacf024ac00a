// The system clipboard: the selection as a wave file offered under "audio/wav" and "audio/x-wav",
// and such a file (or a local audio file named by a URI list) pasted in place of the selection.
#include "wavepane/document/AudioEditor3.h"

#include "platform/com/ByteOrder.h"
#include "platform/ui/Clipboard.h"
#include "wavepane/document/ClipboardWorkFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace wavepane;
using platform::ui::Clipboard;

namespace {

// Wave data beyond this is refused in either direction.
constexpr size_t kMaxClipboardBytes = size_t(2) << 30;
const std::vector<std::string> kWaveTypes = {"audio/wav", "audio/x-wav"};

// A RIFF WAVE file whose chunks lie within its bytes, with a format chunk before its data chunk.
bool WellFormedWave(const std::vector<uint8_t>& b)
{
    // The length is tested first, so both comparisons stay within the buffer.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    bool format = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        // Held in 64 bits so that a size near 4 GB cannot wrap the sum in the bounds test below.
        const uint64_t size = GetLE32(b.data() + at + 4);
        if (at + 8 + size > b.size()) return false;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0) {
            if (size < 16) return false;
            format = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            // The walk stops at the first data chunk, and the answer depends on whether a format
            // chunk came before it.
            return format;
        }
        // RIFF chunks start on even offsets, so an odd size is followed by a pad byte: size 5
        // moves on by 14.
        at += 8 + size + (size & 1);
    }
    return false;
}

}  // namespace

size_t CAudioEditor3::ComponentBlockHeader(const CAudioTempFile& source, BYTE* header) const
{
    // The long header is for two or more channels with a speaker mask other than 0 and 3, where 3
    // is plain front left and right. Six channels with mask 0x3F give 40 bytes, stereo with mask 3
    // gives 18. The caller's buffer must hold 40 bytes, as the choice is made here.
    const bool extended = m_Channels >= 2 && m_ChannelsMask > 0 && m_ChannelsMask != 3;
    WAVEFORMATEXTENSIBLE wf{};
    wf.Format.wFormatTag = extended ? WAVE_FORMAT_EXTENSIBLE : source.FormatTag();
    wf.Format.nChannels = source.Channels();
    wf.Format.nSamplesPerSec = source.SampleRate();
    wf.Format.nAvgBytesPerSec = source.AvgBytesPerSec();
    wf.Format.nBlockAlign = source.BlockAlign();
    wf.Format.wBitsPerSample = source.BitsPerSample();
    wf.Format.cbSize = extended ? 22 : 0;
    // The 18-byte form has no room for a subformat, so an extensible tag from the source is
    // replaced by plain PCM.
    if (!extended && wf.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE) wf.Format.wFormatTag = WAVE_FORMAT_PCM;
    if (!extended) {
        WriteWaveFormatEx(wf.Format, header);
        return 18;
    }
    wf.Samples.wValidBitsPerSample = source.BitsPerSample();
    wf.dwChannelMask = DWORD(m_ChannelsMask);
    wf.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    WriteWaveFormatExtensible(wf, header);
    return 40;
}

// ---- Copy to the clipboard --------------------------------------------------------------------

// 0 when the selection is on the clipboard or the copy was cancelled, else 2.
int CAudioEditor3::CopySelectionToClipboard()
{
    // Streams the selection from the record's file through m_pAudioFile into a work file, then
    // puts the bytes of that file on the clipboard. The record is used without a test, so the
    // caller must have checked that there is one.
    CUndoRecord* r = CurrentRecord();
    const int z = r->m_ZoomLevel;
    const uint64_t S = std::min(r->m_SelStart[z], r->m_DataBytes);
    // E is kept at or above S so the unsigned length cannot wrap. With 1000 data bytes, a
    // selection from 1200 to 1500 becomes 1000 to 1000 and has length 0.
    const uint64_t E = std::max(S, std::min(r->m_SelEnd[z], r->m_DataBytes));
    const uint64_t length = E - S;
    const int bytesPerSecond = m_SampleSize / 8 * m_Channels * m_SampleRate;
    // Bytes per progress step: 16-bit stereo at 44100 Hz is 176400 bytes a second, so 200 ms gives
    // 35280. MulDiv returns -1 on overflow, which the next test turns into a block of one second,
    // as it does when the selection is no longer than one block.
    int64_t block = MulDiv(m_BlockMilliseconds, bytesPerSecond, 1000);
    if (block <= 0 || uint64_t(block) >= length) block = bytesPerSecond;
    m_ProgressScale = 100;
    if (!Clipboard::Available() || FAILED(EnsureAudioFile())) return kErrMemory;
    CClipboardWorkFile work;
    if (!work.Reserve("TernWinClipBoard.wav")) return kErrMemory;
    m_Status = kStatusClipboard;

    int code = 0;
    CAudioTempFile source;
    SAFEARRAY* array = nullptr;
    bool opened = false;
    if (!source.Open(r->m_FileName, CAudioTempFile::kRead) || !source.Seek(S)) code = kErrMemory;
    if (code == 0) {
        m_pAudioFile->SetFormatPCM(m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask);
        opened = m_pAudioFile->OpenWrite(CComBSTR(work.Path()), 20) == S_OK;
        if (!opened) code = kErrMemory;
    }
    BYTE header[40];
    const size_t h = ComponentBlockHeader(source, header);
    if (code == 0) {
        // Each array handed to the writer is the format header followed by sample bytes. The
        // header is copied in once and stays in front while the samples behind it are replaced.
        array = SafeArrayCreateVector(VT_UI1, 0, ULONG(h + uint64_t(block)));
        if (!array)
            code = kErrMemory;
        else
            std::memcpy(array->pvData, header, h);
    }
    uint64_t copied = 0;
    // The status doubles as the cancel signal: once it is 0, for example after a progress event,
    // no further block is read.
    while (code == 0 && m_Status != 0) {
        const uint64_t n = std::min<uint64_t>(uint64_t(block), length - copied);
        if (h + n > array->rgsabound[0].cElements) {
            SAFEARRAYBOUND b{ULONG(h + n), 0};
            if (FAILED(SafeArrayRedim(array, &b))) code = kErrMemory;
        }
        const int got = n > 0 && code == 0 ? source.Read(static_cast<BYTE*>(array->pvData) + h, n) : 0;
        if (got < 0) code = kErrMemory;
        if (got <= 0) break;
        // The array carries its own length, so a short block must shrink it or old samples would
        // follow the new ones. For 100000 bytes in blocks of 35280, the third block holds 29440.
        if (h + size_t(got) < array->rgsabound[0].cElements) {
            SAFEARRAYBOUND b{ULONG(h + size_t(got)), 0};
            SafeArrayRedim(array, &b);
        }
        if (FAILED(m_pAudioFile->WriteArray(&array))) code = kErrMemory;
        copied += uint64_t(got);
        Fire_BlockOperation(
            LONG(std::trunc(100.0 * std::min(1.0, double(copied) / double(std::max<uint64_t>(length, 1))))));
    }
    // Clearing the status during the last progress event is too late to cancel: everything is
    // copied by then and still goes to the clipboard.
    const bool cancelled = m_Status == 0 && copied < length;
    if (array) SafeArrayDestroy(array);
    source.Close();
    // The writer is closed before the work file is read back, so the clipboard gets the finished
    // file.
    if (opened && FAILED(m_pAudioFile->Close())) code = kErrMemory;
    Fire_EndOperation();
    // A cancelled copy leaves the clipboard as it was.
    if (code == 0 && !cancelled) {
        std::vector<uint8_t> bytes;
        if (!work.ReadAll(kMaxClipboardBytes, bytes) || !Clipboard::Put(kWaveTypes, bytes)) code = kErrMemory;
    }
    m_Status = 0;
    return code;
}

STDMETHODIMP CAudioEditor3::CopyToClipboard()
{
    CUndoRecord* r = CurrentRecord();
    if (!r || Busy() || !r->m_Selected) return S_OK;
    return ComBoundary([&] { return ReportEditorError(CopySelectionToClipboard()); });
}

// ---- Paste from the clipboard -----------------------------------------------------------------

STDMETHODIMP CAudioEditor3::PasteFromClipboard()
{
    if (!HasDocument() || Busy()) return S_OK;
    return ComBoundary([&]() -> HRESULT {
        std::vector<uint8_t> bytes;
        bool tooLarge = false;
        if (!Clipboard::Get(kWaveTypes, kMaxClipboardBytes, bytes, nullptr, &tooLarge)) {
            // Get also fails when there is simply no wave data. The flag separates the two, and
            // just the second case goes on to look for a file.
            if (tooLarge) {
                ShowError("The audio on the clipboard is larger than 2 GB.");
                return ReportEditorError(kErrFileFormat);
            }
            // A file named on the clipboard is pasted as it is.
            const std::vector<std::string> files = Clipboard::LocalFiles();
            // With several files on the clipboard the first one is pasted; with none the call does
            // nothing and succeeds.
            if (files.empty()) return S_OK;
            return PasteDecodedFile(CComBSTR(files.front()));
        }
        if (!WellFormedWave(bytes)) return ReportEditorError(kErrFileFormat);
        // The paste takes a path, so the bytes go through a work file first. The object stays in
        // scope until PasteDecodedFile has returned.
        CClipboardWorkFile work;
        if (!work.Create("TernClipBoardWindow") || !work.Write(bytes)) return S_OK;
        return PasteDecodedFile(CComBSTR(work.Path()));
    });
}
