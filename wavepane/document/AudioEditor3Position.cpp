/*
 * Presents the byte positions in the current undo record as frames and takes frames back. Getters
 * read the record, for selection and view at its current zoom level; the position setters limit
 * the new value with ToBytes, change the record in place and then have the owner react. With no
 * current record, getters give 0 and position setters do nothing, both with S_OK. The marker
 * methods work on the same record and its selection.
 */
#include "wavepane/document/AudioEditor3Position.h"

#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/AudioEditor3Markers.h"

#include <algorithm>

extern const char kRgs_AudioEditor3Position[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Position, CAudioEditor3Position)

HRESULT CAudioEditor3Position::UpdateRegistry(bool bRegister)
{
    return RunRegistryScript(kRgs_AudioEditor3Position, bRegister);
}

int64_t CAudioEditor3Position::FrameBytes() const
{
    return m_pOwner ? int64_t(m_pOwner->SampleSize() / 8) * m_pOwner->Channels() : 0;
}

int64_t CAudioEditor3Position::ToFrames(uint64_t bytes) const
{
    const int64_t sampleBytes = m_pOwner ? m_pOwner->SampleSize() / 8 : 0;
    // A null owner gives sampleBytes 0, so this returns before Channels is called on it.
    if (sampleBytes <= 0 || m_pOwner->Channels() <= 0) return 0;
    return int64_t(bytes) / sampleBytes / m_pOwner->Channels();
}

uint64_t CAudioEditor3Position::ToBytes(LONGLONG frames, const CUndoRecord& r) const
{
    const int64_t f = FrameBytes();
    if (frames <= 0 || f <= 0) return 0;
    // Comparing by division keeps the product below from overflowing. With 1002 data bytes and
    // 4-byte frames the limit is 250: frame 250 gives 1000, and frame 251 gives 1002, the exact
    // end of the data.
    if (uint64_t(frames) > r.m_DataBytes / uint64_t(f)) return r.m_DataBytes;
    return std::min(uint64_t(frames) * uint64_t(f), r.m_DataBytes);
}

// Takes milliseconds, despite the name, and widens to 64 bits before multiplying. 1500 ms at 44100
// Hz gives 66150 frames; fractions are cut off.
STDMETHODIMP CAudioEditor3Position::SecToSamples(LONG Millisec, LONGLONG* Samples)
{
    if (!Samples) return E_POINTER;
    *Samples = m_pOwner ? int64_t(Millisec) * m_pOwner->SampleRate() / 1000 : 0;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Position::SamplesToSec(LONGLONG Samples, LONG* Millisec)
{
    if (!Millisec) return E_POINTER;
    const int64_t rate = m_pOwner ? m_pOwner->SampleRate() : 0;
    // Samples x 1000 in 64 bits: limited so the product cannot overflow.
    const int64_t s = std::clamp<int64_t>(Samples, INT64_MIN / 1000, INT64_MAX / 1000);
    *Millisec = rate > 0 ? LONG(uint32_t(uint64_t(s * 1000 / rate))) : 0;
    return S_OK;
}

HRESULT CAudioEditor3Position::GetFrames(LONGLONG* pVal, uint64_t CUndoRecord::*field) const
{
    if (!pVal) return E_POINTER;
    const CUndoRecord* r = m_UndoList.m_pCurrent;
    *pVal = r ? ToFrames((r->*field)) : 0;
    return S_OK;
}

namespace {

// The zoom level at the time of the call picks the array entry, so a reference has to be taken
// again after the level changes.
uint64_t& At(CUndoRecord& r, uint64_t (CUndoRecord::*arr)[CUndoRecord::kZoomLevels]) { return (r.*arr)[r.m_ZoomLevel]; }

// Moves the start of a range to u; at or past the end, the old end becomes the start and u the end.
void MoveStart(uint64_t& start, uint64_t& end, uint64_t u)
{
    // For 100..200, u = 300 gives 200..300, and u = 200 gives an empty range at 200.
    if (u >= end) {
        start = end;
        end = u;
    } else {
        start = u;
    }
}

// Moves the end of a range to u; at or before the start, the old start becomes the end and u the start.
void MoveEnd(uint64_t& start, uint64_t& end, uint64_t u)
{
    // For 100..200, u = 50 gives 50..100.
    if (u <= start) {
        end = start;
        start = u;
    } else {
        end = u;
    }
}

}  // namespace

HRESULT CAudioEditor3Position::GetZoomedFrames(LONGLONG* pVal,
                                               uint64_t (CUndoRecord::*arr)[CUndoRecord::kZoomLevels]) const
{
    if (!pVal) return E_POINTER;
    CUndoRecord* r = m_UndoList.m_pCurrent;
    *pVal = r ? ToFrames(At(*r, arr)) : 0;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Position::get_StartSelect(LONGLONG* pVal)
{
    return GetZoomedFrames(pVal, &CUndoRecord::m_SelStart);
}

STDMETHODIMP CAudioEditor3Position::get_EndSelect(LONGLONG* pVal)
{
    return GetZoomedFrames(pVal, &CUndoRecord::m_SelEnd);
}

STDMETHODIMP CAudioEditor3Position::get_StartView(LONGLONG* pVal)
{
    return GetZoomedFrames(pVal, &CUndoRecord::m_ViewStart);
}

STDMETHODIMP CAudioEditor3Position::get_EndView(LONGLONG* pVal)
{
    return GetZoomedFrames(pVal, &CUndoRecord::m_ViewEnd);
}

STDMETHODIMP CAudioEditor3Position::get_TotalSamples(LONGLONG* pVal)
{
    return GetFrames(pVal, &CUndoRecord::m_DataBytes);
}

// While the owner's status is nonzero this is m_CurrentPos; otherwise, or with no owner, the
// selection start serves as the cursor.
STDMETHODIMP CAudioEditor3Position::get_Current(LONGLONG* pVal)
{
    if (!pVal) return E_POINTER;
    CUndoRecord* r = m_UndoList.m_pCurrent;
    if (!r) {
        *pVal = 0;
        return S_OK;
    }
    *pVal = ToFrames(m_pOwner && m_pOwner->Status() != 0 ? r->m_CurrentPos : At(*r, &CUndoRecord::m_SelStart));
    return S_OK;
}

STDMETHODIMP CAudioEditor3Position::get_Selected(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    const CUndoRecord* r = m_UndoList.m_pCurrent;
    *pVal = r ? r->m_Selected : 0;
    return S_OK;
}

void CAudioEditor3Position::ApplyPositionChange(int flag)
{
    if (m_pOwner) m_pOwner->ApplyPositionChange(flag);
}

STDMETHODIMP CAudioEditor3Position::put_Selected(VARIANT_BOOL newVal)
{
    if (CUndoRecord* r = m_UndoList.m_pCurrent) r->m_Selected = newVal;
    ApplyPositionChange(0);
    return S_OK;
}

STDMETHODIMP CAudioEditor3Position::put_StartSelect(LONGLONG newVal)
{
    CUndoRecord* r = m_UndoList.m_pCurrent;
    if (!r) return S_OK;
    const uint64_t u = ToBytes(newVal, *r);
    uint64_t& S = At(*r, &CUndoRecord::m_SelStart);
    uint64_t& E = At(*r, &CUndoRecord::m_SelEnd);
    // Unlike MoveStart, this does not swap the ends: for 100..200, a start of 300 gives an empty
    // range at 300. While m_Selected is 0 both ends move together, so a client has to set Selected
    // before it can build a range.
    if (!r->m_Selected || u >= E)
        S = E = u;
    else
        S = u;
    ApplyPositionChange(0);
    return S_OK;
}

STDMETHODIMP CAudioEditor3Position::put_EndSelect(LONGLONG newVal)
{
    CUndoRecord* r = m_UndoList.m_pCurrent;
    if (!r) return S_OK;
    const uint64_t u = ToBytes(newVal, *r);
    uint64_t& S = At(*r, &CUndoRecord::m_SelStart);
    uint64_t& E = At(*r, &CUndoRecord::m_SelEnd);
    if (!r->m_Selected)
        S = E = u;
    else
        MoveEnd(S, E, u);
    ApplyPositionChange(0);
    return S_OK;
}

// Leaves the level 0 values as they were and goes on with a copy at level 1. The selection is
// copied too, because it is read at the new level. Above level 0 nothing changes.
void CAudioEditor3Position::OpenZoomLevel(CUndoRecord& r)
{
    if (r.m_ZoomLevel != 0) return;
    r.m_ZoomLevel = 1;
    r.m_ViewStart[1] = r.m_ViewStart[0];
    r.m_ViewEnd[1] = r.m_ViewEnd[0];
    r.m_SelStart[1] = r.m_SelStart[0];
    r.m_SelEnd[1] = r.m_SelEnd[0];
}

STDMETHODIMP CAudioEditor3Position::put_StartView(LONGLONG newVal)
{
    CUndoRecord* r = m_UndoList.m_pCurrent;
    if (!r) return S_OK;
    const uint64_t u = ToBytes(newVal, *r);
    // An unchanged value must not open a zoom level or trigger an update.
    if (u == At(*r, &CUndoRecord::m_ViewStart)) return S_OK;
    OpenZoomLevel(*r);
    // Taken after OpenZoomLevel: earlier references would still point at level 0 and overwrite the
    // view kept there.
    uint64_t& VS = At(*r, &CUndoRecord::m_ViewStart);
    uint64_t& VE = At(*r, &CUndoRecord::m_ViewEnd);
    MoveStart(VS, VE, u);
    ApplyPositionChange(1);
    return S_OK;
}

STDMETHODIMP CAudioEditor3Position::put_EndView(LONGLONG newVal)
{
    CUndoRecord* r = m_UndoList.m_pCurrent;
    if (!r) return S_OK;
    const uint64_t u = ToBytes(newVal, *r);
    if (u == At(*r, &CUndoRecord::m_ViewEnd)) return S_OK;
    OpenZoomLevel(*r);
    uint64_t& VS = At(*r, &CUndoRecord::m_ViewStart);
    uint64_t& VE = At(*r, &CUndoRecord::m_ViewEnd);
    MoveEnd(VS, VE, u);
    ApplyPositionChange(1);
    return S_OK;
}

STDMETHODIMP CAudioEditor3Position::put_Current(LONGLONG newVal)
{
    CUndoRecord* r = m_UndoList.m_pCurrent;
    if (!r) return S_OK;
    const uint64_t u = ToBytes(newVal, *r);
    uint64_t& S = At(*r, &CUndoRecord::m_SelStart);
    uint64_t& E = At(*r, &CUndoRecord::m_SelEnd);
    if (!r->m_Selected)
        S = E = u;
    else
        MoveStart(S, E, u);
    if (!m_pOwner) return S_OK;
    // The record is already changed when the event fires, and the status is read only afterwards,
    // so a change of status made by a handler counts.
    m_pOwner->Fire_ChangePosition();
    if (m_pOwner->Status() != 0)
        m_pOwner->Stop();
    else
        m_pOwner->Redraw();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Position::GoToMarker(LONG Num)
{
    SelectMarkerRegion(Num);
    return S_OK;
}

void CAudioEditor3Position::SelectMarkerRegion(LONG num)
{
    CUndoRecord* r = m_UndoList.m_pCurrent;
    const int64_t f = FrameBytes();
    // The empty test has to precede the clamp, whose upper limit would otherwise lie below its
    // lower one. With f at 0, ToBytes would give 0 and the selection would jump to the beginning.
    if (!r || r->m_Markers.empty() || f <= 0) return;
    num = std::clamp<LONG>(num, 1, LONG(r->m_Markers.size()));
    const CMarkerRecord& m = r->m_Markers[size_t(num - 1)];
    const uint64_t start = ToBytes(m.Position, *r);
    // A negative length counts as zero. With 4-byte frames, position 1000 and length 500 select
    // 4000..6000 if the data reaches that far; length 0 gives a cursor at 4000 with m_Selected
    // off.
    const uint64_t end = std::max(start, ToBytes(m.Position + std::max<int64_t>(m.Length, 0), *r));
    At(*r, &CUndoRecord::m_SelStart) = start;
    At(*r, &CUndoRecord::m_SelEnd) = end;
    r->m_Selected = end > start ? 1 : 0;
    if (!m_pOwner) return;
    m_pOwner->UpdateDisplayRange();
    m_pOwner->InvalidateView();
}

void CAudioEditor3Position::CurrentMarkerNumber(LONG* number) const
{
    *number = 0;
    const CUndoRecord* r = m_UndoList.m_pCurrent;
    if (!r || !m_pOwner || !m_pOwner->MarkersObject()) return;
    const uint64_t pos = m_pOwner->Status() != 0 ? r->m_CurrentPos : r->m_SelStart[r->m_ZoomLevel];
    const CMarkerCache& cache = m_pOwner->MarkersObject()->m_Cache;
    if (cache.m_FirstVisible < 0 || cache.m_LastVisible < 0) return;
    for (int32_t i = cache.m_FirstVisible; i <= cache.m_LastVisible && i < cache.Count(); ++i) {
        // Relies on the cache being in ascending order of start, in bytes. With starts 0, 4000 and
        // 9000 and a position of 5000, the loop stops at the third entry and the second one's
        // number stands.
        if (cache[i].start > int64_t(pos)) break;
        *number = cache[i].number;
    }
}
