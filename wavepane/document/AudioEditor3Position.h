// The Position sub-object: selection, view and cursor of the current document state in frames.
// It owns the undo history, whose current record is the document.
#pragma once

#include "wavepane/document/SubObject.h"
#include "wavepane/document/UndoList.h"

class CAudioEditor3Position : public CSubObject<CAudioEditor3Position, IAudioEditor3Position,
                                                &CLSID_AudioEditor3Position, IAudioEditor3PositionPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(SecToSamples)(LONG Millisec, LONGLONG* Samples) override;
    STDMETHOD(SamplesToSec)(LONGLONG Samples, LONG* Millisec) override;
    STDMETHOD(GoToMarker)(LONG Num) override;
    STDMETHOD(get_StartSelect)(LONGLONG* pVal) override;
    STDMETHOD(put_StartSelect)(LONGLONG newVal) override;
    STDMETHOD(get_EndSelect)(LONGLONG* pVal) override;
    STDMETHOD(put_EndSelect)(LONGLONG newVal) override;
    STDMETHOD(get_StartView)(LONGLONG* pVal) override;
    STDMETHOD(put_StartView)(LONGLONG newVal) override;
    STDMETHOD(get_EndView)(LONGLONG* pVal) override;
    STDMETHOD(put_EndView)(LONGLONG newVal) override;
    STDMETHOD(get_Selected)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_Selected)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_TotalSamples)(LONGLONG* pVal) override;
    STDMETHOD(get_Current)(LONGLONG* pVal) override;
    STDMETHOD(put_Current)(LONGLONG newVal) override;

    // The 1-based number of the last marker (in cache order, among those on screen) that starts
    // at or before the cursor; 0 when there is none.
    void CurrentMarkerNumber(LONG* number) const;
    // Selects the region of marker num (limited to 1 .. count and to the document).
    void SelectMarkerRegion(LONG num);

    CUndoList m_UndoList;

private:
    int64_t FrameBytes() const;
    int64_t ToFrames(uint64_t bytes) const;
    // Frames to bytes, limited to 0 .. the document's data.
    uint64_t ToBytes(LONGLONG frames, const CUndoRecord& r) const;
    HRESULT GetFrames(LONGLONG* pVal, uint64_t CUndoRecord::*field) const;
    // The same for a per-zoom-level field, at the record's zoom level.
    HRESULT GetZoomedFrames(LONGLONG* pVal, uint64_t (CUndoRecord::*arr)[CUndoRecord::kZoomLevels]) const;
    void ApplyPositionChange(int flag);
    void OpenZoomLevel(CUndoRecord& r);
};
