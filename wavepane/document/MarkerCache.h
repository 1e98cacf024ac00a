// The markers of the current document state sorted by start, in bytes: what drawing, hit testing,
// playback, saving and splitting walk.
#pragma once

#include <cstdint>
#include <vector>

#include "wavepane/document/MarkerCacheEntry.h"
#include "wavepane/document/MarkerRecord.h"

class CMarkerCache {
public:
    // Fills one entry per marker (the first `count` of the array) and sorts them by start; ties
    // keep the array order.
    void Rebuild(const CMarkerArray& markers, int32_t count, int64_t frameBytes);
    void Clear()
    {
        m_Cache.clear();
        m_CacheCount = 0;
    }

    int32_t Count() const { return m_CacheCount; }
    const CMarkerCacheEntry& operator[](int32_t i) const { return m_Cache[static_cast<size_t>(i)]; }
    const std::vector<CMarkerCacheEntry>& Entries() const { return m_Cache; }

    // The entry nearest to position (bytes) among entries 0 .. m_LastVisible by its start, end or
    // inner point; an earlier entry wins a tie. index -1 and number 0 when nothing is on screen.
    void HitTest(int64_t position, int32_t& index, int32_t& number) const;

    // The next part of a region of play list `list` (or of list 0) within the window (start,
    // length) up to limit. Direction 1 walks forward from start; direction 2 backward, the window
    // ending at start. The part found never leaves its marker's region.
    bool FindPlayListRegion(int32_t list, int64_t& start, int64_t& length, int64_t limit, int32_t direction) const;

    // Written by the marker drawing: cache indexes of the first and last marker on screen, -1 none.
    int32_t m_FirstVisible = -1;
    int32_t m_LastVisible = -1;

private:
    std::vector<CMarkerCacheEntry> m_Cache;
    int32_t m_CacheCount = 0;
};
