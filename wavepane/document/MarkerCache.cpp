/*
 * Builds a byte-based copy of the markers sorted by start and answers position queries on it.
 * Rebuild has to run again after the markers change, because the entries are copies. HitTest also
 * depends on the visible range that the drawing stores.
 */
#include "wavepane/document/MarkerCache.h"

#include <algorithm>

namespace {

int64_t Distance(int64_t a, int64_t b) { return a > b ? a - b : b - a; }

}  // namespace

void CMarkerCache::Rebuild(const CMarkerArray& markers, int32_t count, int64_t frameBytes)
{
    count = std::clamp<int32_t>(count, 0, static_cast<int32_t>(markers.size()));
    m_CacheCount = count;
    m_Cache.assign(static_cast<size_t>(count), CMarkerCacheEntry{});
    for (int32_t i = 0; i < count; ++i) {
        const CMarkerRecord& m = markers[static_cast<size_t>(i)];
        CMarkerCacheEntry& e = m_Cache[static_cast<size_t>(i)];
        // Numbered before the sort, so an entry still leads back to its marker in the array.
        e.number = i + 1;
        e.start = m.Position * frameBytes;
        e.length = m.Length * frameBytes;
        e.inner = m.m_InnerPoint * frameBytes;
        e.colour = m.m_Color;
        e.playList = m.m_PlayList;
        // A null label has length 0 and gives an empty string.
        const UINT n = std::min<UINT>(SysStringLen(m.m_Label), 30);
        std::copy(m.m_Label.m_str, m.m_Label.m_str + n, e.label);
        e.label[n] = 0;
    }
    std::stable_sort(m_Cache.begin(), m_Cache.end(),
                     [](const CMarkerCacheEntry& a, const CMarkerCacheEntry& b) { return a.start < b.start; });
}

void CMarkerCache::HitTest(int64_t position, int32_t& index, int32_t& number) const
{
    index = -1;
    number = 0;
    if (m_FirstVisible < 0 || m_LastVisible < 0) return;
    // The visible range may stem from a longer cache, so it is limited to the present entries.
    const int32_t last = std::min(m_LastVisible, m_CacheCount - 1);
    int64_t best = 0;
    for (int32_t i = 0; i <= last; ++i) {
        const CMarkerCacheEntry& e = m_Cache[static_cast<size_t>(i)];
        // With start 100, length 50 and inner 10, position 140 is measured against 100, 150 and
        // 110, giving 10.
        const int64_t d =
            std::min({Distance(position, e.start), Distance(position, e.End()), Distance(position, e.start + e.inner)});
        if (index < 0 || d < best) {
            best = d;
            index = i;
            number = e.number;
        }
    }
}

bool CMarkerCache::FindPlayListRegion(int32_t list, int64_t& start, int64_t& length, int64_t limit,
                                      int32_t direction) const
{
    if (direction != 1 && direction != 2) return false;
    const int64_t S = start;
    const int64_t L = length;
    for (const CMarkerCacheEntry& e : m_Cache) {
        const int64_t ms = e.start;
        const int64_t me = e.End();
        // Tested before the play list filter, so a marker of another list can end the search too.
        if (direction == 1 ? ms > limit : me < limit) return false;
        if ((e.playList != list && e.playList != 0) || e.length <= 0) continue;
        int64_t s, l;
        if (direction == 1) {
            if (me < S) continue;
            // For region 1000 to 1400, S = 1200, L = 500 and a distant limit, s is 1200 and l is
            // 200.
            s = std::max(S, ms);
            l = std::min(L, me - s);
            l = std::min(l, limit - s);
        } else {
            if (ms > S) continue;
            s = std::min(S, me);
            l = std::min(L, s - ms);
            l = std::min(l, s - limit);
        }
        l = std::max<int64_t>(l, 0);
        // An empty part is accepted only when the caller asked for length 0; otherwise a region
        // that merely touches the window is passed over.
        if (l != 0 || L == 0) {
            start = s;
            length = l;
            return true;
        }
    }
    return false;
}
