// The Markers sub-object: the markers of the current document state, the sorted marker cache and
// the pieces of the last split.
#pragma once

#include "wavepane/document/MarkerCache.h"
#include "wavepane/document/SubObject.h"

#include <vector>

class CAudioEditor3Position;
class CMarkerList;
class CUndoRecord;

class CAudioEditor3Markers : public CSubObject<CAudioEditor3Markers, IAudioEditor3Markers, &CLSID_AudioEditor3Markers,
                                               IAudioEditor3MarkersPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(Insert)(LONG Position, LONG Length, BSTR Label, BSTR Note) override;
    STDMETHOD(Delete)() override;
    STDMETHOD(SortByPosition)() override;
    STDMETHOD(get_Count)(LONG* pVal) override;
    STDMETHOD(get_Num)(LONG* pVal) override;
    STDMETHOD(put_Num)(LONG newVal) override;
    STDMETHOD(get_Length)(LONG* pVal) override;
    STDMETHOD(put_Length)(LONG newVal) override;
    STDMETHOD(get_Position)(LONG* pVal) override;
    STDMETHOD(put_Position)(LONG newVal) override;
    STDMETHOD(get_Label)(BSTR* pVal) override;
    STDMETHOD(put_Label)(BSTR newVal) override;
    STDMETHOD(get_Note)(BSTR* pVal) override;
    STDMETHOD(put_Note)(BSTR newVal) override;
    STDMETHOD(get_Color)(OLE_COLOR* pVal) override;
    STDMETHOD(put_Color)(OLE_COLOR newVal) override;
    STDMETHOD(get_PlayList)(LONG* pVal) override;
    STDMETHOD(put_PlayList)(LONG newVal) override;
    STDMETHOD(SplitFile)() override;
    STDMETHOD(get_SplitFilesCount)(LONG* pVal) override;
    STDMETHOD(get_SplitFilesName)(LONG index, BSTR* pVal) override;

    // For the editor: the current marker's inner point (the put rebuilds the cache) and drag.
    void SetMarkerInnerPoint(int64_t offset);
    void MoveMarker(int64_t position, int32_t length);
    int HitTestMarker(int64_t position, int32_t& index, int32_t& number) const;

    // The Position sub-object, whose history holds the markers.
    CAudioEditor3Position* m_pPositionObj = nullptr;
    CMarkerCache m_Cache;
    std::vector<CComBSTR> m_SplitFiles;

private:
    CUndoRecord* Record() const;
    CMarkerRecord* CurrentMarker() const;
    int64_t FrameBytes() const;
    void Changed();
};
