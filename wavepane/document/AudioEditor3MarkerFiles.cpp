// The markers of the document and the audio files: the sorted marker cache, reading the markers
// stored with an opened file and writing them into a saved one.
#include "wavepane/document/AudioEditor3.h"

#include "wavepane/document/AudioEditor3FileInfo.h"
#include "wavepane/document/AudioEditor3Markers.h"
#include "wavepane/document/MarkerList.h"
#include "wavepane/document/MarkerText.h"

#include <algorithm>

void CAudioEditor3::RebuildMarkerCache()
{
    CUndoRecord* r = CurrentRecord();
    // In batch mode the cache is left as it is, so its count and entries still describe the
    // markers from before the batch.
    if (!r || m_BatchMode || !m_MarkersObj) return;
    // Taken before the rebuild so that deleting the last marker still redraws: the new count is 0,
    // but had is true.
    const bool had = m_MarkersObj->m_Cache.Count() > 0;
    m_MarkersObj->m_Cache.Rebuild(r->m_Markers, r->m_MarkerCount, int64_t(m_SampleSize / 8) * m_Channels);
    if (m_MarkersObj->m_Cache.Count() > 0 || had) Redraw();
}

void CAudioEditor3::ReadMarkersFromFile(BSTR FileName, double ratio)
{
    CUndoRecord* r = CurrentRecord();
    IAudioInformation* info = m_FileInfoObj ? m_FileInfoObj->m_pInformation.p : nullptr;
    if (!r || !info) return;
    LONG result = 0;
    info->put_Mp3TagInfoVersion(1);
    info->ReadFromFile(FileName, &result);
    info->put_Mp3TagInfoVersion(2);
    info->ReadFromFile(FileName, &result);
    LONG count = 0;
    info->get_MarkerCount(&count);
    CMarkerList list(r->m_Markers, r->m_MarkerCount, r->m_MarkerNum);
    const CComBSTR textName(CMarkerText::kValueName);
    // Markers of the component are numbered from 1, and put_MarkerNum selects the one the getters
    // below read, so it comes first in each round.
    for (LONG i = 1; i <= count; ++i) {
        LONG position = 0, length = 0;
        CComBSTR label, note;
        CComVariant text;
        info->put_MarkerNum(i);
        info->get_MarkerPosition(&position);
        info->get_MarkerLength(&length);
        info->get_MarkerLabel(&label);
        info->get_MarkerNote(&note);
        info->GetMarkerParam(textName, &text);
        // Markers of the file are moved into the document (and rescaled when it was converted).
        int64_t p = position, l = length;
        // ratio is the document's rate divided by the file's, for example 22050 / 44100 = 0.5.
        // Both values are adjusted in place before the marker is added.
        CMarkerList::FitToDocument(p, l, ratio, int64_t(m_TotalSamples));
        list.AddFromText(p, l, label, note, text.vt == VT_BSTR ? text.bstrVal : nullptr,
                         uint32_t(History()->m_DefaultMarkerColor));
    }
    RebuildMarkerCache();
}

void CAudioEditor3::WriteMarkersToFile(BSTR FileName, VARIANT_BOOL SelectedOnly, LONG MarkersSaveList, double ratio)
{
    CUndoRecord* r = CurrentRecord();
    IAudioInformation* info = m_FileInfoObj ? m_FileInfoObj->m_pInformation.p : nullptr;
    if (!r || !info || !m_FileInfoObj->m_SaveExtraInfoEnabled) return;
    const int64_t frame = int64_t(m_SampleSize / 8) * m_Channels;
    // The frame size divides the byte counts below, so 0 must not get past this point.
    if (frame <= 0) return;
    int64_t from = 0, to = int64_t(r->m_DataBytes) / frame;
    if (SelectedOnly) {
        const int z = r->m_ZoomLevel;
        // Selection bounds are bytes stored per zoom level. They are limited to the data length,
        // then turned into frames: byte 400 at 4 bytes per frame is frame 100.
        from = int64_t(std::min(r->m_SelStart[z], r->m_DataBytes)) / frame;
        to = int64_t(std::min(r->m_SelEnd[z], r->m_DataBytes)) / frame;
    }
    LONG count = 0;
    info->get_MarkerCount(&count);
    // Empties the component so that its old markers are not written with the new ones. guard ends
    // the loop even if the count never drops: a count of 3 allows at most 4 removals.
    for (LONG guard = count; count != 0 && guard >= 0; --guard) {
        info->RemoveMarker();
        info->get_MarkerCount(&count);
    }
    // With 1 or more no markers are added, yet both writes below still run with the emptied list.
    if (MarkersSaveList < 1) {
        // In position order: the cache is sorted, the array need not be.
        CMarkerCache cache;
        // Built fresh from the record, since the shared cache is not refreshed in batch mode.
        cache.Rebuild(r->m_Markers, r->m_MarkerCount, frame);
        const CComBSTR textName(CMarkerText::kValueName);
        for (const CMarkerCacheEntry& e : cache.Entries()) {
            // Entry numbers start at 1, so number 1 is m_Markers[0]; a number outside the array is
            // skipped.
            if (e.number < 1 || e.number > int32_t(r->m_Markers.size())) continue;
            const CMarkerRecord& m = r->m_Markers[size_t(e.number - 1)];
            int32_t p = 0, l = 0;
            if (CMarkerList::FitToRange(m.Position, m.Length, from, to, ratio, p, l) != CMarkerList::SaveFit::Write)
                continue;
            info->AddMarker(p, l);
            info->put_MarkerLabel(m.m_Label);
            info->put_MarkerNote(m.m_Note);
            info->SetMarkerParam(textName, CComVariant(CMarkerText::Build(m.m_Color, m.m_PlayList).c_str()));
        }
    }
    LONG result = 0;
    info->put_Mp3TagInfoVersion(1);
    info->WriteToFile(FileName, &result);
    info->put_Mp3TagInfoVersion(2);
    info->WriteToFile(FileName, &result);
}
