// One marker of a document state: a region in sample frames with its label, note, colour and play list.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/com.h"

class CMarkerRecord {
public:
    CMarkerRecord() = default;
    // Copies duplicate the three strings; the picture is copied with the rest.
    CMarkerRecord(const CMarkerRecord&) = default;
    CMarkerRecord& operator=(const CMarkerRecord&) = default;
    CMarkerRecord(CMarkerRecord&&) noexcept = default;
    CMarkerRecord& operator=(CMarkerRecord&&) noexcept = default;

    int64_t End() const { return Position + Length; }

    int64_t Position = 0;  // first frame of the region
    int64_t Length = 0;  // frames; 0 is a point marker
    CComBSTR m_Note;
    CComBSTR m_Label;
    CComBSTR m_Text;  // the "Color:" / "Play:" text as read from a file
    uint32_t m_Picture[100] = {};  // 10 x 10, red in the lowest byte
    uint32_t m_Color = 0;  // OLE_COLOR
    int64_t m_InnerPoint = 0;  // frames from Position
    int32_t m_PlayList = 0;  // 0 belongs to every play list
};

// The markers of one document state, in the order they were added.
using CMarkerArray = std::vector<CMarkerRecord>;

// Destroys every record of the array and releases its storage.
inline void FreeMarkerArray(CMarkerArray& markers) { CMarkerArray().swap(markers); }
