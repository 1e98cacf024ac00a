/*
 * Turns a document's markers into consecutive and overlapping byte ranges: Build walks the cache
 * entries in order, and Add clamps each range to the document before storing it.
 */
#include "wavepane/document/SplitPlan.h"

#include <algorithm>

void CSplitPlan::Add(int64_t from, int64_t to, int64_t documentBytes)
{
    from = std::clamp<int64_t>(from, 0, documentBytes);
    to = std::clamp<int64_t>(to, from, documentBytes);
    m_Pieces.push_back({from, to});
}

void CSplitPlan::Build(const CMarkerCache& cache, int64_t documentBytes)
{
    m_Pieces.clear();
    if (cache.Count() <= 0) return;
    documentBytes = std::max<int64_t>(documentBytes, 0);
    int64_t previousEnd = 0;
    for (const CMarkerCacheEntry& e : cache.Entries()) {
        // Regions 10-30 and 20-25 in 100 bytes give 0-10, 10-30, 30-30, 20-25, 30-100.
        Add(previousEnd, std::max(previousEnd, e.start), documentBytes);
        previousEnd = std::max(previousEnd, e.start);
        if (e.length != 0) {
            Add(e.start, e.End(), documentBytes);
            previousEnd = std::max(previousEnd, e.End());
        }
    }
    Add(previousEnd, std::max(previousEnd, documentBytes), documentBytes);
}
