// Splitting the document at its markers into temporary files, one per piece.
#include "wavepane/document/AudioEditor3.h"

#include "wavepane/document/AudioEditor3Markers.h"
#include "wavepane/document/SplitPlan.h"
#include "wavepane/document/TempFileNames.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace wavepane;

// Copies the bytes from from up to to into a new temporary file. The buffer must hold block bytes,
// and to must not be less than from, as the length is unsigned. Cancelling returns 0 just like
// success, so the caller has to look at m_Status to tell them apart.
int CAudioEditor3::ExportRangeToTemp(CAudioTempFile& source, CAudioTempFile& target, uint64_t from, uint64_t to,
                                     BYTE* buffer, uint64_t block)
{
    char name[CAudioTempFile::kMaxPath];
    if (!source.Seek(from) || !MakeTempFileName(name, sizeof(name))) return kErrFileAccess;
    if (!target.Create(name, m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask)) {
        DeleteOwnFile(name);
        return kErrFileAccess;
    }
    int code = 0;
    bool cancelled = false;
    const uint64_t length = to - from;
    uint64_t written = 0;
    while (written < length) {
        const uint64_t n = std::min(block, length - written);
        const int got = source.Read(buffer, n);
        if (got < 0) code = kErrMemory;
        if (got <= 0) break;
        if (!target.Write(buffer, uint64_t(got))) {
            code = kErrMemory;
            break;
        }
        written += uint64_t(got);
        // Progress is measured against the whole source, so it climbs across the pieces: a piece
        // ending at byte 300 of 1200 reports 25.
        const double part =
            source.m_DataSize ? std::min(1.0, double(source.m_Position) / double(source.m_DataSize)) : 1.0;
        Fire_BlockOperation(LONG(std::trunc(100 * part)));
        // The event above gives the host its chance to cancel, so the status is read right after
        // it.
        if (m_Status == 0) {
            cancelled = true;
            break;
        }
    }
    target.Close();
    if (cancelled || code != 0) {
        DeleteOwnFile(name);
        return code;
    }
    CComBSTR piece(name);
    // Recorded before the event, so that OwnsFile already knows the piece when the host's handler
    // runs.
    m_MarkersObj->m_SplitFiles.push_back(piece);
    Fire_SplitFileCreated(piece);
    return 0;
}

HRESULT CAudioEditor3::SplitAtMarkers()
{
    CUndoRecord* r = CurrentRecord();
    if (!r || !m_MarkersObj || m_MarkersObj->m_Cache.Count() <= 0) return S_OK;
    m_Status = kStatusSplit;
    int code = 0;
    CAudioTempFile source;
    std::vector<BYTE> buffer;
    uint64_t block = 0;
    if (!source.Open(r->m_FileName, CAudioTempFile::kRead)) {
        code = kErrFileAccess;
    } else {
        // 500 ms at 176400 bytes per second gives 88200 bytes. MulDiv returns -1 on overflow, and
        // that, like 0, falls back to 65536.
        const int64_t b = MulDiv(m_BlockMilliseconds, int(source.AvgBytesPerSec()), 1000);
        block = b > 0 ? uint64_t(b) : 65536;
        try {
            buffer.resize(size_t(block) + 1024);
        } catch (const std::bad_alloc&) {
            code = kErrMemory;
        }
    }
    if (code == 0) {
        CSplitPlan plan;
        plan.Build(m_MarkersObj->m_Cache, int64_t(source.m_DataSize));
        for (const CSplitPlan::Piece& piece : plan.Pieces()) {
            // Stops after a cancelled piece. Pieces finished before it stay in the list.
            if (m_Status == 0) break;
            CAudioTempFile target;
            code = ExportRangeToTemp(source, target, uint64_t(piece.from), uint64_t(piece.to), buffer.data(), block);
            if (code != 0) break;
        }
    }
    source.Close();
    // Cleared before the event, so a handler no longer finds the split in progress.
    m_Status = 0;
    Fire_EndOperation();
    return ReportEditorError(code);
}
