// Copy into the internal clipboard file, cut, delete, and raw PCM to and from the host.
#include "wavepane/document/AudioEditor3.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace wavepane;

namespace {

// The selection [S, E) of the current zoom level, limited to the data; false when it is empty.
bool SelectionOf(const CUndoRecord* r, uint64_t& S, uint64_t& E)
{
    // On this early return S and E are not written, so a caller may use them only after true or
    // must set them beforehand.
    if (!r || !r->m_Selected) return false;
    const int z = r->m_ZoomLevel;
    // Each zoom level has its own selection offsets, in bytes of sample data. With 1000 data
    // bytes, 800 to 1200 becomes 800 to 1000, while 1000 to 1200 becomes empty and gives false.
    S = std::min(r->m_SelStart[z], r->m_DataBytes);
    E = std::min(r->m_SelEnd[z], r->m_DataBytes);
    return E > S;
}

}  // namespace

// 0 when the whole selection was copied, 2 on a failure, -1 when the host cancelled.
int CAudioEditor3::CopySelection()
{
    // The callers have already found a selection, so the result of SelectionOf is not tested again
    // and the record is used directly.
    uint64_t S = 0, E = 0;
    CUndoRecord* r = CurrentRecord();
    SelectionOf(r, S, E);
    const uint64_t length = E - S;
    const int bytesPerSecond = m_SampleSize / 8 * m_Channels * m_SampleRate;
    // 16-bit stereo at 48000 Hz is 192000 bytes a second, so 500 ms gives blocks of 96000. A
    // selection of 50000 bytes is shorter than that and gets a buffer of one second instead, which
    // holds it in one read.
    int64_t block = MulDiv(m_BlockMilliseconds, bytesPerSecond, 1000);
    if (block <= 0 || uint64_t(block) >= length) block = bytesPerSecond;
    m_ProgressScale = 100;
    m_Status = kStatusCopying;
    int code = 0;
    uint64_t copied = 0;
    CAudioTempFile source, clip;
    const std::string clipName = BstrToUtf8(m_ClipboardFile);
    if (!source.Open(r->m_FileName, CAudioTempFile::kRead) ||
        !clip.Create(clipName.c_str(), m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask) || !source.Seek(S)) {
        code = kErrMemory;
    } else {
        std::vector<BYTE> buffer;
        // Caught here so that running out of memory becomes an error code and the status reset,
        // the closing of the files and the end event below still happen.
        try {
            buffer.resize(size_t(block) + 1024);
        } catch (const std::bad_alloc&) {
            code = kErrMemory;
        }
        while (code == 0 && copied < length) {
            const uint64_t n = std::min<uint64_t>(uint64_t(block), length - copied);
            const int got = source.Read(buffer.data(), n);
            if (got <= 0) {
                code = kErrMemory;  // the document file holds less than its record says
                break;
            }
            if (!clip.Write(buffer.data(), uint64_t(got))) {
                code = kErrMemory;
                break;
            }
            copied += uint64_t(got);
            Fire_BlockOperation(LONG(std::trunc(100.0 * std::min(1.0, double(copied) / double(length)))));
            // The host cancels by having the status cleared during the progress event. After the
            // last block nothing is left to cancel, so the result is 0 and Cut still deletes.
            if (m_Status == 0) {
                code = copied < length ? -1 : 0;
                break;
            }
        }
    }
    // The status is cleared and both files are closed before the end event, so its handler finds
    // the clipboard file complete and closed.
    m_Status = 0;
    source.Close();
    clip.Close();
    Fire_EndOperation();
    return code;
}

STDMETHODIMP CAudioEditor3::Copy()
{
    uint64_t S, E;
    if (Busy() || !SelectionOf(CurrentRecord(), S, E)) return S_OK;
    return ComBoundary([&] {
        const int code = CopySelection();
        // A cancelled copy is -1 and counts as success for the host; just positive codes are
        // reported.
        return code > 0 ? ReportEditorError(code) : S_OK;
    });
}

STDMETHODIMP CAudioEditor3::Cut()
{
    uint64_t S, E;
    if (Busy() || !SelectionOf(CurrentRecord(), S, E)) return S_OK;
    return ComBoundary([&] {
        // The selection goes only once it is wholly in the clipboard.
        const int code = CopySelection();
        if (code > 0) return ReportEditorError(code);
        if (code < 0) return S_OK;
        // DeleteSelect tests Busy() and the selection again, which happens after CopySelection has
        // set the status back to 0.
        return DeleteSelect();
    });
}

STDMETHODIMP CAudioEditor3::DeleteSelect()
{
    uint64_t S, E;
    if (Busy() || !SelectionOf(CurrentRecord(), S, E)) return S_OK;
    return ComBoundary([&] {
        m_ProgressScale = 70;
        CAudioTempFile target, source;
        // BeginEdit can return false without an error having occurred. LastEditFailed tells the
        // cases apart, and the other one ends quietly with S_OK; CommitEdit is handled the same
        // way.
        if (!BeginEdit(target, source, 8)) return LastEditFailed() ? ReportEditorError(kErrMemory) : S_OK;
        // The source is placed behind the selection before the commit, and nothing here writes the
        // selected bytes to the target. For a selection from 200 to 500 it stands at 500.
        if (!source.Seek(E)) {
            // A failure between BeginEdit and CommitEdit must go through EditFailed, which gets
            // both files.
            EditFailed(target, source);
            return ReportEditorError(kErrMemory);
        }
        if (!CommitEdit(target, source, 8)) return LastEditFailed() ? ReportEditorError(kErrMemory) : S_OK;
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3::GetAudioArray(LONG nSamples, SAFEARRAY** Buffer)
{
    if (!Buffer) return E_POINTER;
    // While playing or recording: the frames the device played or recorded last.
    if (m_Status == kStatusPlaying || m_Status == kStatusRecording) {
        const HRESULT hr = m_Status == kStatusPlaying
                               ? (Output() ? Output()->GetRecentArray(nSamples, Buffer) : E_POINTER)
                               : (Input() ? Input()->GetRecentArray(nSamples, Buffer) : E_POINTER);
        // Success codes other than S_OK are folded into S_OK; failures pass through unchanged.
        return FAILED(hr) ? hr : S_OK;
    }
    if ((m_Status != kStatusIdle && m_Status != kStatusPaused) || !HasDocument()) return S_OK;
    // Tested before the cast to an unsigned type below, where -1 would become a huge frame count.
    if (nSamples < 0) return ReportEditorError(kErrInvalidArgument);
    return ComBoundary([&]() -> HRESULT {
        CUndoRecord* r = CurrentRecord();
        CAudioTempFile file;
        if (!file.Open(r->m_FileName, CAudioTempFile::kRead)) return ReportEditorError(kErrMemory);
        const uint64_t h = uint64_t(file.m_HeaderSize);
        const uint64_t S = std::min(r->m_SelStart[r->m_ZoomLevel], file.m_DataSize);
        if (!file.Seek(S)) return ReportEditorError(kErrMemory);
        m_Status = kStatusCopying;
        // 64-bit sizes; never more than the data after the selection start.
        const uint64_t wanted = uint64_t(nSamples) * uint64_t(std::max(m_BlockAlign, 0));
        // 1000 frames of 4 bytes ask for 4000 bytes; if 3000 remain after the selection start,
        // 3000 are returned.
        const uint64_t bytes = std::min(wanted, file.m_DataSize - S);
        // The array's element count is 32 bits wide, so a larger sum would be cut off by the cast
        // below.
        if (h + bytes > 0xFFFFFFFFull) {
            m_Status = 0;
            return ReportEditorError(kErrMemory);
        }
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, ULONG(h + bytes));
        if (!array) {
            m_Status = 0;
            return ReportEditorError(kErrMemory);
        }
        BYTE* data = static_cast<BYTE*>(array->pvData);
        // The host gets the file's header followed by the samples, so the sample data starts at
        // offset h.
        std::copy(file.m_Header, file.m_Header + h, data);
        uint64_t read = 0;
        while (read < bytes) {
            // A read may return less than asked, so the loop goes on until all bytes are there or
            // the file ends.
            const int got = file.Read(data + h + read, bytes - read);
            if (got < 0) {
                SafeArrayDestroy(array);
                m_Status = 0;
                return ReportEditorError(kErrMemory);
            }
            if (got == 0) break;
            read += uint64_t(got);
        }
        // If the file ended early, the array is shortened so that no unfilled bytes reach the
        // host.
        if (read < bytes) {
            SAFEARRAYBOUND b{ULONG(h + read), 0};
            SafeArrayRedim(array, &b);
        }
        file.Close();
        *Buffer = array;
        m_Status = 0;
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3::PutAudioArray(SAFEARRAY** Array)
{
    if (Busy() || !HasDocument()) return S_OK;
    SAFEARRAY* a = Array ? *Array : nullptr;
    VARTYPE vt = VT_EMPTY;
    // Accepts nothing but a one-dimensional array of bytes.
    if (!a || SafeArrayGetDim(a) != 1 || FAILED(SafeArrayGetVartype(a, &vt)) || vt != VT_UI1)
        return ReportEditorError(kErrInvalidArgument);
    const uint64_t n = a->rgsabound[0].cElements;
    // Whole frames only: with 4-byte frames 4000 bytes pass and 4002 are refused. The zero test
    // comes first because the remainder would divide by it.
    if (m_BlockAlign <= 0 || n % uint64_t(m_BlockAlign) != 0) return ReportEditorError(kErrInvalidArgument);
    if (n == 0) return S_OK;
    return ComBoundary([&]() -> HRESULT {
        m_ProgressScale = 70;
        uint64_t S = 0, E = 0;
        // With a selection the new samples replace it, since the source is later moved to E.
        // Without one the source stays where BeginEdit left it, and the samples are inserted.
        const bool selected = SelectionOf(CurrentRecord(), S, E);
        CAudioTempFile target, source;
        if (!BeginEdit(target, source, 4)) return LastEditFailed() ? ReportEditorError(kErrMemory) : S_OK;
        m_Status = kStatusCopying;
        void* data = nullptr;
        const bool written = SUCCEEDED(SafeArrayAccessData(a, &data)) && target.Write(data, n);
        // The pointer is still null if the array could not be locked, so the unlock matches a lock
        // that succeeded.
        if (data) SafeArrayUnaccessData(a);
        m_Status = 0;
        if (!written || (selected && !source.Seek(E))) {
            EditFailed(target, source);
            return ReportEditorError(kErrMemory);
        }
        if (!CommitEdit(target, source, 4)) return LastEditFailed() ? ReportEditorError(kErrMemory) : S_OK;
        return S_OK;
    });
}
