// The rules that change the markers of one document state: the array, its count and the current
// marker (1-based, 0 for none) as an undo record keeps them. Positions are frames; the document's
// length and frame size are given in bytes.
#pragma once

#include <cstdint>

#include "wavepane/document/MarkerRecord.h"

class CMarkerList {
public:
    CMarkerList(CMarkerArray& markers, int32_t& count, int32_t& num) : m_Markers(markers), m_Count(count), m_Num(num) {}

    // The current marker, or null when there is none.
    CMarkerRecord* Current();

    // Appends a marker with the colour and play list of `text`; the first marker becomes current.
    void AddFromText(int64_t position, int64_t length, BSTR label, BSTR note, BSTR text, uint32_t defaultColour);
    // Appends a marker limited to the document, with the default colour and play list 0.
    void Insert(int32_t position, int32_t length, BSTR label, BSTR note, uint64_t dataBytes, int64_t frameBytes,
                uint32_t defaultColour);
    // Removes the current marker; the current number is limited to the new count.
    void DeleteCurrent();
    // Stable sort of the first `count` markers by position; the current number keeps its index.
    void SortByPosition(int32_t count);

    // Setters of the current marker; they do nothing without one.
    void SetPosition(int32_t value, uint64_t dataBytes, int64_t frameBytes);
    void SetLength(int32_t value, uint64_t dataBytes, int64_t frameBytes);
    void SetPlayList(int32_t value);
    void SetInnerPoint(int64_t offset);
    // New place of a dragged marker; a set inner point keeps its place in the document.
    void Move(int64_t position, int64_t length);

    // Num: ignored without a current marker; limited to 1 .. count.
    void SetNum(int32_t value);

    // A marker read from a file, scaled by ratio (document rate / file rate) and limited to a
    // document of totalFrames frames.
    static void FitToDocument(int64_t& position, int64_t& length, double ratio, int64_t totalFrames);

    enum class SaveFit { Skip, Write };
    // A marker saved with the range [from, to) of frames: its part inside the range, moved by
    // -from and scaled by ratio (output rate / document rate).
    static SaveFit FitToRange(int64_t position, int64_t length, int64_t from, int64_t to, double ratio,
                              int32_t& outPosition, int32_t& outLength);

private:
    CMarkerArray& m_Markers;
    int32_t& m_Count;
    int32_t& m_Num;
};
