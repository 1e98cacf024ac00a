/*
 * Implements the COM object through which callers read and edit the markers of the document's
 * current undo record. The markers stay in that record: a call fetches it afresh, wraps it in a
 * short-lived CMarkerList and mostly works on the current marker, which put_Num selects. An edit
 * is normally followed by Changed, which has the document rebuild the sorted cache used for hit
 * tests and splitting. Without a record or a current marker, setters do nothing and return S_OK,
 * while marker getters give 0 or an empty string.
 */
#include "wavepane/document/AudioEditor3Markers.h"

#include "wavepane/document/AudioEditor3.h"
#include "wavepane/document/MarkerList.h"

extern const char kRgs_AudioEditor3Markers[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Markers, CAudioEditor3Markers)

HRESULT CAudioEditor3Markers::UpdateRegistry(bool bRegister)
{
    return RunRegistryScript(kRgs_AudioEditor3Markers, bRegister);
}

namespace {

// Nothing is copied back after a list call, so edits made through this temporary have to land in
// the record's own array, count and number.
CMarkerList ListOf(CUndoRecord* r) { return CMarkerList(r->m_Markers, r->m_MarkerCount, r->m_MarkerNum); }

}  // namespace

// Asked for on each call and never stored, because an edit or undo step can make another record
// the current one.
CUndoRecord* CAudioEditor3Markers::Record() const { return m_pOwner ? m_pOwner->CurrentRecord() : nullptr; }

// The pointer leads into the record's marker array, so it must not be kept across an insert,
// delete or sort.
CMarkerRecord* CAudioEditor3Markers::CurrentMarker() const
{
    CUndoRecord* r = Record();
    return r ? ListOf(r).Current() : nullptr;
}

int64_t CAudioEditor3Markers::FrameBytes() const
{
    // Bytes per frame: 24-bit stereo gives 24 / 8 * 2 = 6. Without an owner the result is 0.
    return m_pOwner ? int64_t(m_pOwner->SampleSize() / 8) * m_pOwner->Channels() : 0;
}

void CAudioEditor3Markers::Changed()
{
    if (m_pOwner) m_pOwner->RebuildMarkerCache();
}

STDMETHODIMP CAudioEditor3Markers::Insert(LONG Position, LONG Length, BSTR Label, BSTR Note)
{
    CUndoRecord* r = Record();
    if (!r) return S_OK;
    return ComBoundary([&] {
        // m_pOwner needs no test here: Record returns a record only when there is an owner.
        ListOf(r).Insert(Position, Length, Label, Note, r->m_DataBytes, FrameBytes(),
                         uint32_t(m_pOwner->History()->m_DefaultMarkerColor));
        Changed();
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3Markers::Delete()
{
    CUndoRecord* r = Record();
    if (!r) return S_OK;
    ListOf(r).DeleteCurrent();
    Changed();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::SortByPosition()
{
    CUndoRecord* r = Record();
    if (!r) return S_OK;
    // Changed has to follow the sort, because cache entries refer to markers by their number in
    // the array and sorting gives the numbers new meanings.
    ListOf(r).SortByPosition(m_Cache.Count());
    Changed();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    // A marker number below 1 means there is no current marker, and the count is then reported as
    // 0 too.
    CUndoRecord* r = Record();
    *pVal = (r && r->m_MarkerNum >= 1) ? r->m_MarkerCount : 0;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::get_Num(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    CUndoRecord* r = Record();
    *pVal = (r && r->m_MarkerNum >= 1) ? r->m_MarkerNum : 0;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::put_Num(LONG newVal)
{
    // Selecting a marker alters none of them, so the cache needs no rebuild.
    if (CUndoRecord* r = Record()) ListOf(r).SetNum(newVal);
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::get_Length(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    const CMarkerRecord* m = CurrentMarker();
    *pVal = m ? LONG(uint32_t(uint64_t(m->Length))) : 0;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::put_Length(LONG newVal)
{
    CUndoRecord* r = Record();
    if (!r || !CurrentMarker()) return S_OK;
    ListOf(r).SetLength(newVal, r->m_DataBytes, FrameBytes());
    Changed();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::get_Position(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    // Only the low 32 bits are returned: a position of 4294967301 comes back as 5.
    const CMarkerRecord* m = CurrentMarker();
    *pVal = m ? LONG(uint32_t(uint64_t(m->Position))) : 0;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::put_Position(LONG newVal)
{
    CUndoRecord* r = Record();
    if (!r || !CurrentMarker()) return S_OK;
    ListOf(r).SetPosition(newVal, r->m_DataBytes, FrameBytes());
    Changed();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::get_Label(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    // Without a current marker the caller gets an allocated empty string, not null, and frees it
    // like any other result.
    const CMarkerRecord* m = CurrentMarker();
    *pVal = m ? m->m_Label.Copy() : SysAllocString(u"");
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::put_Label(BSTR newVal)
{
    CMarkerRecord* m = CurrentMarker();
    if (!m) return S_OK;
    // CComBSTR copies the text, so the caller keeps ownership of newVal.
    m->m_Label = CComBSTR(newVal);
    Changed();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::get_Note(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    const CMarkerRecord* m = CurrentMarker();
    *pVal = m ? m->m_Note.Copy() : SysAllocString(u"");
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::put_Note(BSTR newVal)
{
    CMarkerRecord* m = CurrentMarker();
    if (!m) return S_OK;
    m->m_Note = CComBSTR(newVal);
    Changed();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::get_Color(OLE_COLOR* pVal)
{
    if (!pVal) return E_POINTER;
    const CMarkerRecord* m = CurrentMarker();
    *pVal = m ? m->m_Color : 0;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::put_Color(OLE_COLOR newVal)
{
    CMarkerRecord* m = CurrentMarker();
    if (!m) return S_OK;
    m->m_Color = newVal;
    // The colour is stored in any case; cache and view are refreshed only for a MarkerType above
    // 0.
    if (m_pOwner && m_pOwner->MarkerType() > 0) Changed();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::get_PlayList(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    const CMarkerRecord* m = CurrentMarker();
    *pVal = m ? m->m_PlayList : 0;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::put_PlayList(LONG newVal)
{
    CUndoRecord* r = Record();
    if (!r || !CurrentMarker()) return S_OK;
    ListOf(r).SetPlayList(newVal);
    Changed();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::SplitFile()
{
    if (!Record() || m_Cache.Count() <= 0 || !m_pOwner) return S_OK;
    return ComBoundary([&] {
        // Drops the names of the previous split. With an empty cache the method has already
        // returned, and the earlier names stay available.
        m_SplitFiles.clear();
        return m_pOwner->SplitAtMarkers();
    });
}

STDMETHODIMP CAudioEditor3Markers::get_SplitFilesCount(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = LONG(m_SplitFiles.size());
    return S_OK;
}

STDMETHODIMP CAudioEditor3Markers::get_SplitFilesName(LONG index, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // The index starts at 0, unlike marker numbers: 3 pieces allow 0 to 2. The sign is tested
    // before the cast, which would turn -1 into a huge value.
    if (index < 0 || size_t(index) >= m_SplitFiles.size()) return ReportEditorError(wavepane::kErrInvalidArgument);
    *pVal = m_SplitFiles[size_t(index)].Copy();
    return S_OK;
}

void CAudioEditor3Markers::SetMarkerInnerPoint(int64_t offset)
{
    CUndoRecord* r = Record();
    if (!r || !CurrentMarker()) return;
    ListOf(r).SetInnerPoint(offset);
    Changed();
}

void CAudioEditor3Markers::MoveMarker(int64_t position, int32_t length)
{
    CUndoRecord* r = Record();
    if (!r || !CurrentMarker()) return;
    ListOf(r).Move(position, length);
    Changed();
}

int CAudioEditor3Markers::HitTestMarker(int64_t position, int32_t& index, int32_t& number) const
{
    // Searches the cache and not the record, so a marker edit is found here only once the cache
    // has been rebuilt.
    m_Cache.HitTest(position, index, number);
    return index;
}
