/*
 * Edits the marker array, count and current number of one document state through references, so
 * changes land directly in the caller's record. Setters act on the marker that Current finds and
 * do nothing without one. Limits are worked out in bytes and stored as whole frames. The two
 * static functions convert marker regions between a file's rate and range and the document's.
 */
#include "wavepane/document/MarkerList.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "wavepane/document/MarkerText.h"

namespace {

int32_t ToInt32(double v)
{
    // NaN compares unequal to itself and would pass through the clamp; casting it to an integer is
    // undefined.
    if (!(v == v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

// The pointer is valid only until the array next grows, shrinks or is sorted into another order.
CMarkerRecord* CMarkerList::Current()
{
    if (m_Num < 1 || m_Num > static_cast<int32_t>(m_Markers.size())) return nullptr;
    return &m_Markers[static_cast<size_t>(m_Num - 1)];
}

void CMarkerList::AddFromText(int64_t position, int64_t length, BSTR label, BSTR note, BSTR text,
                              uint32_t defaultColour)
{
    CMarkerRecord m;
    m.Position = position;
    m.Length = length;
    m.m_Label = CComBSTR(label);
    m.m_Note = CComBSTR(note);
    m.m_Text = CComBSTR(text);
    CMarkerText::Parse(BstrToUtf8(text), defaultColour, m.m_Color, m.m_PlayList);
    m_Markers.push_back(std::move(m));
    // Taken from the array size, so count and array agree after an append.
    m_Count = static_cast<int32_t>(m_Markers.size());
    if (m_Num < 1) m_Num = 1;
}

void CMarkerList::Insert(int32_t position, int32_t length, BSTR label, BSTR note, uint64_t dataBytes,
                         int64_t frameBytes, uint32_t defaultColour)
{
    if (frameBytes <= 0) return;
    const int64_t size = static_cast<int64_t>(dataBytes);
    const int64_t start = std::min<int64_t>(std::max<int64_t>(position, 0) * frameBytes, size);
    int64_t len = static_cast<int64_t>(length) * frameBytes;
    // With 1000 bytes and 4-byte frames, position 200 and length 100 give start 800 and len 200,
    // stored as 50 frames.
    if (start + len > size) len = size - start;
    AddFromText(start / frameBytes, len / frameBytes, label, note, nullptr, defaultColour);
}

void CMarkerList::DeleteCurrent()
{
    if (m_Num < 1 || m_Num > static_cast<int32_t>(m_Markers.size())) return;
    m_Markers.erase(m_Markers.begin() + (m_Num - 1));
    m_Count = static_cast<int32_t>(m_Markers.size());
    // Deleting number 3 of 3 makes 2 current, deleting the sole marker gives 0, and otherwise the
    // following marker takes over the number.
    m_Num = std::min(m_Num, m_Count);
}

void CMarkerList::SortByPosition(int32_t count)
{
    count = std::clamp<int32_t>(count, 0, static_cast<int32_t>(m_Markers.size()));
    std::stable_sort(m_Markers.begin(), m_Markers.begin() + count,
                     [](const CMarkerRecord& a, const CMarkerRecord& b) { return a.Position < b.Position; });
}

void CMarkerList::SetPosition(int32_t value, uint64_t dataBytes, int64_t frameBytes)
{
    CMarkerRecord* m = Current();
    if (!m || frameBytes <= 0) return;
    const int64_t bytes =
        std::clamp<int64_t>(static_cast<int64_t>(value) * frameBytes, 0, static_cast<int64_t>(dataBytes));
    m->Position = bytes / frameBytes;
}

void CMarkerList::SetLength(int32_t value, uint64_t dataBytes, int64_t frameBytes)
{
    CMarkerRecord* m = Current();
    if (!m || frameBytes <= 0) return;
    const int64_t size = static_cast<int64_t>(dataBytes);
    // The limit is measured from the stored position, so set the position before the length.
    const int64_t start = m->Position * frameBytes;
    int64_t len = value < 0 ? 0 : static_cast<int64_t>(value) * frameBytes;
    if (start + len > size) len = size - start;
    m->Length = len / frameBytes;
}

void CMarkerList::SetPlayList(int32_t value)
{
    if (CMarkerRecord* m = Current()) m->m_PlayList = std::max(value, 0);
}

void CMarkerList::SetInnerPoint(int64_t offset)
{
    if (CMarkerRecord* m = Current()) m->m_InnerPoint = std::max<int64_t>(offset, 0);
}

void CMarkerList::Move(int64_t position, int64_t length)
{
    CMarkerRecord* m = Current();
    if (!m) return;
    // Must run before Position is overwritten. From position 100 with inner point 20, a move to
    // 110 leaves 10; a move to 150 leaves 0, which counts as unset.
    if (m->m_InnerPoint > 0) m->m_InnerPoint = std::max<int64_t>(m->m_InnerPoint + m->Position - position, 0);
    m->Position = position;
    m->Length = length;
}

void CMarkerList::SetNum(int32_t value)
{
    if (!Current()) return;
    // The inner max keeps the upper bound at least 1, as std::clamp requires.
    m_Num = std::clamp(value, 1, std::max(m_Count, 1));
}

void CMarkerList::FitToDocument(int64_t& position, int64_t& length, double ratio, int64_t totalFrames)
{
    // At ratio 1 the integers skip the trip through double, which would lose precision above 2^53.
    if (ratio != 1.0) {
        position = static_cast<int64_t>(std::clamp(std::trunc(position * ratio + 0.5), -9.0e18, 9.0e18));
        length = static_cast<int64_t>(std::clamp(std::trunc(length * ratio + 0.5), -9.0e18, 9.0e18));
    }
    totalFrames = std::max<int64_t>(totalFrames, 0);
    position = std::clamp<int64_t>(position, 0, totalFrames);
    // Uses the position already limited, so the region ends within the document.
    length = std::clamp<int64_t>(length, 0, totalFrames - position);
}

CMarkerList::SaveFit CMarkerList::FitToRange(int64_t position, int64_t length, int64_t from, int64_t to, double ratio,
                                             int32_t& outPosition, int32_t& outLength)
{
    int64_t end = position + length;
    // Touching an edge is not a skip: a marker at exactly `to` is written with length 0. On Skip
    // the outputs stay untouched.
    if (position > to || end < from) return SaveFit::Skip;
    if (position < from) position = from;
    if (end > to) end = to;
    const int64_t len = std::max<int64_t>(end - position, 0);
    // Region 80 to 130 saved from 100 at ratio 2 gives position 0 and length 60.
    outPosition = ToInt32(std::trunc(ratio * static_cast<double>(position - from) + 0.5));
    outLength = ToInt32(std::trunc(static_cast<double>(len) * ratio + 0.5));
    return SaveFit::Write;
}
