// The edit protocol, the undo history members and the document's first record.
#include "wavepane/document/AudioEditor3.h"

#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/document/AudioEditor3Position.h"
#include "wavepane/document/EndOperationGuard.h"
#include "wavepane/document/PcmFormat.h"
#include "wavepane/document/TempFileNames.h"

#include <cmath>
#include <cstdio>
#include <vector>

using namespace wavepane;

bool CAudioEditor3::MakeTempFileName(char* out, size_t size)
{
    // The qualification is needed: inside the member, the bare name would find the member itself
    // and not the namespace function.
    return wavepane::MakeTempFileName(BstrToUtf8(m_TempDirectory), out, size);
}

void CAudioEditor3::CleanupStaleTempFiles()
{
    if (HasDocument()) return;
    // Leftover files may only go when no other editor is running, because they could be the
    // history of its open document. Without the mutex object that question has no answer, so
    // nothing is deleted.
    if (!m_hEditorMutex || m_hEditorMutex->AnotherEditorAlive()) return;
    DeleteStaleTempFiles(WithSeparator(BstrToUtf8(m_TempDirectory)));
}

// ---- The edit protocol ------------------------------------------------------------------------

namespace {

// Turns a position into a whole number from 0 to scale, rounding down: 50 of 200 at scale 100
// gives 25. A position past the end is capped, and an empty source counts as finished, which also
// avoids a division by zero.
int64_t Percent(uint64_t position, uint64_t size, int scale)
{
    const double part = size ? std::min(1.0, double(position) / double(size)) : 1.0;
    return int64_t(part * scale);
}

}  // namespace

// Common exit for an edit that failed or was cancelled. Both files are closed before the deletion,
// since Windows normally refuses to delete an open file, and m_Status is already 0 when the event
// handler runs.
void CAudioEditor3::EditFailed(CAudioTempFile& target, CAudioTempFile& source)
{
    source.Close();
    target.Close();
    DeleteOwnFile(target.m_FileName);
    m_Status = 0;
    Fire_EndOperation();
}

// Copies from the source's current position until the target holds limit bytes in total or the
// source ends; UINT64_MAX means no limit. Returns 1 when done and 0 otherwise, with
// m_LastEditFailed set for a read or write error and left alone for a cancellation.
int CAudioEditor3::CopyBlocks(CAudioTempFile& target, CAudioTempFile& source, uint64_t limit, int code)
{
    // Blocks of m_BlockMilliseconds, one second when that would reach the limit.
    const int avg = int(source.AvgBytesPerSec());
    // For example, 500 ms at 176400 bytes per second gives blocks of 88200 bytes.
    int64_t block = MulDiv(m_BlockMilliseconds, avg, 1000);
    // UINT64_MAX turns into -1 in this cast, so a copy without a limit uses blocks of one second
    // as well.
    if (block >= int64_t(limit)) block = avg;
    // A zero byte rate would otherwise give empty blocks and end the copy before it had moved
    // anything.
    if (block <= 0) block = 65536;
    std::vector<BYTE> buffer(size_t(block) + 1024);
    for (;;) {
        uint64_t n = uint64_t(block);
        // The last block is cut to fit. With a limit of 200000 and blocks of 88200, an empty
        // target receives 88200, 88200 and 23600 bytes. A limit of 0 ends at once as a success.
        if (limit != UINT64_MAX && target.m_DataSize + n > limit) n = limit - target.m_DataSize;
        if (n == 0) return 1;
        const int got = source.Read(buffer.data(), n);
        if (got < 0) {
            m_LastEditFailed = true;
            return 0;
        }
        if (got == 0) return 1;
        if (!target.Write(buffer.data(), uint64_t(got))) {
            m_LastEditFailed = true;
            return 0;
        }
        // Progress is measured over the whole source, so the copy of the tail carries on from its
        // place in the file and does not start again at 0.
        Fire_BlockOperation(LONG(Percent(source.m_Position, source.m_DataSize, m_ProgressScale)));
        // The handler of the event just fired can cancel by bringing m_Status to 0. Any other
        // value it leaves there is replaced with the code of the running operation.
        if (m_Status == 0) return 0;
        m_Status = code;
    }
}

// First half of an edit: creates the new file and copies everything before the selection into it.
// On success both files stay open, so that the caller can append new material, move the source
// past the replaced range and then call CommitEdit. On failure the cleanup and the end event are
// already done.
int CAudioEditor3::BeginEdit(CAudioTempFile& target, CAudioTempFile& source, int code)
{
    m_LastEditFailed = false;
    m_Status = code;
    CUndoRecord* cur = CurrentRecord();
    char name[CAudioTempFile::kMaxPath];
    // No file is open at this point, so the status and the event are handled directly and
    // EditFailed is not needed.
    if (!cur || !MakeTempFileName(name, sizeof(name))) {
        m_LastEditFailed = true;
        m_Status = 0;
        Fire_EndOperation();
        return 0;
    }
    target.m_FileName[0] = 0;
    // The source is opened first, so an unreadable source does not leave a new target file behind.
    if (!source.Open(cur->m_FileName, CAudioTempFile::kRead) ||
        !target.Create(name, m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask)) {
        // EditFailed deletes by the target's name, so the name is put in place even if Create
        // stopped before recording it.
        std::snprintf(target.m_FileName, sizeof(target.m_FileName), "%s", name);
        m_LastEditFailed = true;
        EditFailed(target, source);
        return 0;
    }
    // Selection bounds are byte offsets, stored separately for each zoom level; the current
    // level's start is where the untouched head ends.
    const uint64_t S = cur->m_SelStart[cur->m_ZoomLevel];
    if (!CopyBlocks(target, source, S, code)) {
        if (!m_LastEditFailed && m_Status != 0) m_LastEditFailed = true;
        EditFailed(target, source);
        return 0;
    }
    m_Status = 0;
    return 1;
}

// Second half of an edit. The target must hold the head plus the new material, and the source must
// stand just after the replaced range. The rest of the source is appended, the result becomes a
// new history record, and selection, view and markers are carried over to it.
int CAudioEditor3::CommitEdit(CAudioTempFile& target, CAudioTempFile& source, int code)
{
    m_LastEditFailed = false;
    m_Status = code;
    CUndoRecord* prev = CurrentRecord();
    if (!prev) {
        m_LastEditFailed = true;
        EditFailed(target, source);
        return 0;
    }
    const int z = prev->m_ZoomLevel;
    const uint64_t S = prev->m_SelStart[z], E = prev->m_SelEnd[z];
    // L is the number of bytes removed and W the number put in their place. With a selection from
    // 1000 to 3000 and a target of 1500 bytes, L is 2000 and W is 500. W has to be taken before
    // the tail is copied, because the tail makes the target grow; the min calls keep both from
    // wrapping below zero.
    const uint64_t L = E - std::min(E, S);
    const uint64_t W = target.m_DataSize - std::min(target.m_DataSize, S);
    const uint64_t oldViewStart = prev->m_ViewStart[z], oldViewEnd = prev->m_ViewEnd[z];
    const bool hadSelection = prev->m_Selected != 0;

    if (!CopyBlocks(target, source, UINT64_MAX, code)) {
        EditFailed(target, source);
        return 0;
    }
    CUndoRecord record;
    record.SetFileName(target.m_FileName);
    record.m_DataBytes = target.m_DataSize;
    source.Close();
    target.Close();
    record.SetFormat(m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask);
    // Records sharing a nonzero batch id are undone and redone together by StepHistory; 0 marks a
    // step of its own.
    record.m_BatchId = m_BatchMode ? m_BatchId : 0;
    m_Status = 0;
    History()->Push(record);

    CUndoRecord* cur = CurrentRecord();
    m_DataBytes = cur->m_DataBytes;
    m_TotalSamples = m_BlockAlign ? m_DataBytes / uint64_t(m_BlockAlign) : 0;
    cur->m_ViewStart[0] = 0;
    cur->m_ViewEnd[0] = m_DataBytes;
    if (z > 0) {
        // The end of the zoomed view moves by W - L: with the numbers above, a view from 500 to
        // 4000 becomes 500 to 2500. If nothing of the view remains, no zoomed level is set up.
        const int64_t R = int64_t(oldViewEnd) - int64_t(L) + int64_t(W);
        if (int64_t(oldViewStart) < R) {
            // Any deeper zoom is flattened to level 1, and level 0 gets the zoomed range as its
            // selection.
            cur->m_ZoomLevel = 1;
            cur->m_ViewStart[1] = oldViewStart;
            cur->m_ViewEnd[1] = uint64_t(R);
            cur->m_SelStart[0] = oldViewStart;
            cur->m_SelEnd[0] = uint64_t(R);
        }
    }
    // Read again because the block above may have changed the level.
    const int z2 = cur->m_ZoomLevel;
    cur->m_SelStart[z2] = S;
    // This comes to S + W, the end of the new material: 3000 - 2000 + 500 = 1500.
    const int64_t end = int64_t(E) - int64_t(L) + int64_t(W);
    cur->m_SelEnd[z2] = end < 0 ? 0 : uint64_t(end);
    // The new material stays selected only if there was a selection before. After a deletion or an
    // insertion at a cursor, the range collapses to a cursor at S.
    cur->m_Selected = (hadSelection && W > 0) ? 1 : 0;
    if (!cur->m_Selected) cur->m_SelEnd[z2] = cur->m_SelStart[z2];
    m_SelectionZoomLevel = z2;
    // Must be set before AdjustMarkersAfterEdit, which takes the length of the new material from
    // it.
    m_LastEditNewBytes = W;
    AdjustMarkersAfterEdit();
    // Inside a batch the overview, view and marker cache are left stale on purpose; EndOperations
    // rebuilds them once for all the edits.
    if (m_BatchMode) {
        ++m_BatchCount;
    } else {
        m_BatchCount = 1;
        RebuildOverview();
        SetViewRange(cur->m_ViewStart[z2], cur->m_ViewEnd[z2]);
        Redraw();
        RebuildMarkerCache();
    }
    Fire_EndOperation();
    return 1;
}

// Gives the new record its own copy of the previous record's markers and moves them through the
// edit, so that undo finds the old positions unchanged in the old record.
void CAudioEditor3::AdjustMarkersAfterEdit()
{
    CUndoRecord* cur = CurrentRecord();
    CUndoRecord* prev = cur ? cur->m_pPrev : nullptr;
    if (!prev) return;
    cur->m_Markers = prev->m_Markers;
    cur->m_MarkerCount = prev->m_MarkerCount;
    cur->m_MarkerNum = prev->m_MarkerNum;
    // Format entries are rate, channels, bits and mask. Markers count frames while selections
    // count bytes, so each record divides by its own frame size: 16 bits and 2 channels make 4
    // bytes.
    const int64_t prevFrame = int64_t(prev->m_Format[2] / 8) * prev->m_Format[1];
    const int64_t curFrame = int64_t(cur->m_Format[2] / 8) * cur->m_Format[1];
    if (prevFrame <= 0 || curFrame <= 0) return;
    const int pz = prev->m_ZoomLevel, cz = cur->m_ZoomLevel;
    const int64_t a = int64_t(prev->m_SelStart[pz]) / prevFrame;
    const int64_t b = std::max(a, int64_t(prev->m_SelEnd[pz]) / prevFrame);
    // The new material's length: also right for an insertion at a cursor, where the new record
    // has no selection.
    (void)cz;
    const int64_t W = int64_t(m_LastEditNewBytes) / curFrame;
    const int64_t L = b - a;
    const bool rateChanged = cur->m_Format[0] != prev->m_Format[0] && prev->m_Format[0] > 0;
    // After a rate change the factor is the ratio of the rates, otherwise new length over old
    // length. An insertion has no old length and gets 0, a factor no marker then uses.
    const double r =
        rateChanged ? double(cur->m_Format[0]) / double(prev->m_Format[0]) : (L > 0 ? double(W) / double(L) : 0.0);
    auto round = [](double v) { return int64_t(std::trunc(v + 0.5)); };
    // Both ends of a marker move through the edit: before the range they stay, after it they
    // shift by W - L, inside it they scale onto the new material (to its start when it is empty).
    auto mapStart = [&](int64_t x) {
        if (x < a) return x;
        if (x >= b) return x + W - L;
        return a + (W == 0 ? 0 : round(double(x - a) * r));
    };
    // Start and end differ at the edge of the range, which matters for an insertion. With a and b
    // at 100 and W at 50, a marker from 100 to 120 moves to 150 to 170, while one from 80 to 100
    // stays and does not grow.
    auto mapEnd = [&](int64_t x) {
        if (x <= a) return x;
        if (x >= b) return x + W - L;
        return a + (W == 0 ? 0 : round(double(x - a) * r));
    };
    for (size_t i = 0; i < cur->m_Markers.size(); ++i) {
        CMarkerRecord& m = cur->m_Markers[i];
        int64_t P, N;
        // A rate change stretches the whole time line, so the edited range plays no part: from
        // 44100 to 22050 Hz, position 1000 becomes 500.
        if (rateChanged) {
            P = round(double(m.Position) * r);
            N = round(double(m.Length) * r);
        } else {
            P = mapStart(m.Position);
            N = mapEnd(m.Position + m.Length) - P;
        }
        bool changed = false;
        if (P >= 0 && P != m.Position) {
            m.Position = P;
            changed = true;
        }
        // A marker of zero length at an insertion point gets a moved start but an unmoved end, so
        // N is negative; the test then keeps its length at 0.
        if (N >= 0 && N != m.Length) {
            m.Length = N;
            changed = true;
        }
        // Hosts see markers numbered from 1, and only those that changed are reported.
        if (changed) Fire_ChangeMarker(LONG(i + 1));
    }
}

// ---- Undo and redo ----------------------------------------------------------------------------

void CAudioEditor3::TakeRecordFormat(const CUndoRecord& r)
{
    m_SampleRate = r.m_Format[0];
    m_ChannelsMask = r.m_Format[3];
    // Compared before it is assigned, so the scales are recomputed only for a real change of
    // sample size; the channel count below works the same way.
    if (r.m_Format[2] != m_SampleSize) {
        m_SampleSize = r.m_Format[2];
        UpdateScales();
    }
    if (r.m_Format[1] != m_Channels) {
        m_Channels = r.m_Format[1];
        UpdateChannelCounts();
        UpdateScales();
    }
    // Derived from the two values above, so it has to follow them, and the sample total needs it
    // in turn.
    m_BlockAlign = m_SampleSize / 8 * m_Channels;
    m_DataBytes = r.m_DataBytes;
    m_TotalSamples = m_BlockAlign ? m_DataBytes / uint64_t(m_BlockAlign) : 0;
}

int CAudioEditor3::StepHistory(bool back)
{
    CUndoList* list = History();
    CUndoRecord* from = list->m_pCurrent;
    // One step, or the whole batch the record belongs to.
    if (back) {
        const int batch = from->m_BatchId;
        if (!list->StepBack()) return 0;
        // Stepping back ends on the record before the batch. With batch ids 0, 7, 7, 0, an undo
        // from the third record lands on the first.
        while (batch != 0 && list->m_pCurrent->m_BatchId == batch && list->StepBack()) {}
    } else {
        if (!list->StepForward()) return 0;
        const int batch = list->m_pCurrent->m_BatchId;
        // Stepping forward looks one record ahead and stops on the last of the batch: in the same
        // list, a redo from the first record lands on the third.
        while (batch != 0 && list->m_pCurrent->m_pNext && list->m_pCurrent->m_pNext->m_BatchId == batch)
            list->StepForward();
    }
    return 1;
}

HRESULT CAudioEditor3::ShowHistoryStep(bool back)
{
    // With an operation running or no document, undo and redo do nothing and still report success.
    if (Busy() || !HasDocument()) return S_OK;
    return ComBoundary([&] {
        m_ProgressScale = 100;
        if (!StepHistory(back)) return S_OK;
        CUndoRecord* r = CurrentRecord();
        const int z = r->m_ZoomLevel;
        // Recomputed from the stored range, so an empty range shows as a cursor.
        r->m_Selected = r->m_SelStart[z] != r->m_SelEnd[z] ? 1 : 0;
        TakeRecordFormat(*r);
        // Moving through the history ends an open batch; edits made afterwards are separate steps
        // until BeginOperations is called again.
        m_BatchMode = VARIANT_FALSE;
        m_BatchId = 0;
        RebuildOverview();
        if (SetViewRange(r->m_ViewStart[z], r->m_ViewEnd[z])) {
            RebuildMarkerCache();
            Redraw();
        }
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3::Undo() { return ShowHistoryStep(true); }

STDMETHODIMP CAudioEditor3::Redo() { return ShowHistoryStep(false); }

STDMETHODIMP CAudioEditor3::BeginOperations()
{
    m_BatchCount = 0;
    m_BatchMode = VARIANT_TRUE;
    // A fresh number for each batch keeps two neighbouring batches from being undone as one.
    m_BatchId = ++m_LastBatchId;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::EndOperations()
{
    m_BatchMode = VARIANT_FALSE;
    m_BatchId = 0;
    // Does once the work that CommitEdit skipped for each edit in the batch.
    RebuildOverview();
    if (CUndoRecord* r = CurrentRecord()) SetViewRange(r->m_ViewStart[r->m_ZoomLevel], r->m_ViewEnd[r->m_ZoomLevel]);
    Redraw();
    RebuildMarkerCache();
    return S_OK;
}

// ---- New, adoption and close ------------------------------------------------------------------

CComBSTR CAudioEditor3::FormatText(int channels, int rate, int bits)
{
    char text[96];
    std::snprintf(text, sizeof(text), "PCM %d Channels; %d Hz; %d bit", channels, rate, bits);
    return CComBSTR(text);
}

void CAudioEditor3::PushFirstRecord(CUndoRecord& record, const SPcmFormat& f)
{
    // The opened values are set along with the current ones, which later edits and history steps
    // can change.
    m_SampleRate = m_OpenedSampleRate = f.rate;
    m_Channels = m_OpenedChannels = f.channels;
    m_SampleSize = m_OpenedSampleSize = f.bits;
    m_ChannelsMask = m_OpenedChannelsMask = f.mask;
    m_BlockAlign = f.FrameBytes();
    m_DataBytes = record.m_DataBytes;
    m_TotalSamples = m_BlockAlign ? m_DataBytes / uint64_t(m_BlockAlign) : 0;
    record.SetFormat(f.rate, f.channels, f.bits, f.mask);
    History()->Push(record);
    m_SelectionZoomLevel = CurrentRecord()->m_ZoomLevel;
}

// A new empty document in that format (New and the streams), its one record pushed; `status` is
// the state it runs in. S_OK, or error 9 when the effect objects cannot be made (the document stays).
HRESULT CAudioEditor3::StartEmptyDocument(CUndoRecord& record, LONG SampleRate, LONG nChannels, LONG SampleSize,
                                          LONG ChannelsMask, int status)
{
    record.m_DataBytes = 0;
    PushFirstRecord(record, {SampleRate, nChannels, SampleSize, ChannelsMask});
    CurrentRecord()->m_StreamPos = 0;
    UpdateChannelCounts();
    RebuildMarkerCache();
    m_FormatString = FormatText(m_Channels, m_SampleRate, m_SampleSize);
    if (CreateEffectObjects() != 0) return ReportEditorError(kErrNotInstalled);
    BuildSpeakerList();
    UpdateOperationChannelMask();
    if (SetViewRange(0, CurrentRecord()->m_DataBytes)) {
        UpdateScales();
        // Set last, and only if the view was accepted, so an earlier error return does not leave
        // the control in that state.
        m_Status = status;
    }
    return S_OK;
}

STDMETHODIMP CAudioEditor3::New(LONG SampleRate, LONG Channels, LONG SampleSize, LONG ChannelsMask)
{
    if (Busy()) return ReportEditorError(kErrBusy);
    // Created after the busy test, so a refused call does not involve the guard.
    CEndOperationGuard<CAudioEditor3> end(this);
    // Checked before the old document is closed, so invalid arguments leave that document open.
    if (!ValidFormat(SampleRate, Channels, SampleSize)) return ReportEditorError(kErrInvalidArgument);
    return ComBoundary([&]() -> HRESULT {
        if (HasDocument()) CloseDocument();
        CUndoRecord record;
        if (!MakeTempFileName(record.m_FileName, sizeof(record.m_FileName))) return ReportEditorError(kErrMemory);
        CAudioTempFile file;
        if (!file.Create(record.m_FileName, SampleRate, Channels, SampleSize, ChannelsMask)) {
            // Create may fail after the file has appeared on disk, so the name is deleted before
            // the error is reported.
            DeleteOwnFile(record.m_FileName);
            return ReportEditorError(kErrMemory);
        }
        // Only the name is kept in the record; BeginEdit opens the file again when it is needed.
        file.Close();
        return StartEmptyDocument(record, SampleRate, Channels, SampleSize, ChannelsMask, 0);
    });
}

STDMETHODIMP CAudioEditor3::OpenFileFromTmp(BSTR FileName, LONG SampleRate, LONG SampleSize, LONG ChannelsCount,
                                            LONG ChannelsMask)
{
    if (Busy()) return ReportEditorError(kErrBusy);
    CEndOperationGuard<CAudioEditor3> end(this);
    if (!ValidFormat(SampleRate, ChannelsCount, SampleSize)) return ReportEditorError(kErrInvalidArgument);
    return ComBoundary([&]() -> HRESULT {
        if (HasDocument()) CloseDocument();
        const std::string name = BstrToUtf8(FileName);
        CAudioTempFile file;
        // The previous document is already closed here, so a file that cannot be opened leaves the
        // control without a document.
        if (!file.Open(name.c_str(), CAudioTempFile::kRead)) return ReportEditorError(kErrMemory);
        CUndoRecord record;
        record.SetFileName(name.c_str());
        record.m_MadeHere = 0;  // the host's file: never deleted by the control
        record.m_DataBytes = file.m_DataSize;
        file.Close();
        PushFirstRecord(record, {SampleRate, ChannelsCount, SampleSize, ChannelsMask});
        UpdateChannelCounts();
        RebuildMarkerCache();
        m_FormatString = FormatText(m_Channels, m_SampleRate, m_SampleSize);
        if (CreateEffectObjects() != 0) return ReportEditorError(kErrNotInstalled);
        BuildSpeakerList();
        UpdateOperationChannelMask();
        // Unlike the empty document made by New, this one may already hold audio, so an overview
        // is built before it is shown.
        RebuildOverview();
        if (SetViewRange(0, m_DataBytes)) InvalidateView();
        return S_OK;
    });
}

void CAudioEditor3::CloseDocument()
{
    // Runs even without a document, so playback or another operation is stopped and m_Status
    // cleared before the early return.
    Stop();
    m_Status = 0;
    if (!HasDocument()) return;
    m_OverviewActive = false;
    m_BatchCount = 0;
    m_BatchMode = VARIANT_FALSE;
    m_BatchId = 0;
    History()->FreeAll();
    if (m_pAudioFile) m_pAudioFile->Close();
    if (m_pAudioFileReader) m_pAudioFileReader->Close();
    m_TotalSamples = 0;
    m_FormatTag = 0;
    m_BlockAlign = 0;
    m_FormatString.Empty();
    m_DataBytes = 0;
    // Back to the defaults of 44100 Hz, 2 channels and 16 bits, with the opened values reset to
    // match.
    m_SampleRate = m_OpenedSampleRate = 44100;
    m_Channels = m_OpenedChannels = 2;
    m_SampleSize = m_OpenedSampleSize = 16;
    m_ChannelsMask = m_OpenedChannelsMask = 3;
    // These come last because they have to work from the emptied history and the default channel
    // count.
    RebuildMarkerCache();
    UpdateChannelCounts();
}

STDMETHODIMP CAudioEditor3::Close()
{
    // The busy test belongs to the public methods; CloseDocument has none, so a new caller must
    // make it first, as New and OpenFileFromTmp do.
    if (Busy()) return ReportEditorError(kErrBusy);
    return ComBoundary([&] {
        CloseDocument();
        return S_OK;
    });
}
