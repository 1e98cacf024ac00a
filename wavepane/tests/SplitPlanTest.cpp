/*
 * Checks how a document is cut into pieces at its markers. Markers go into a cache, the plan is
 * built from that cache and the document's size, and the pieces are compared as byte ranges.
 */
#include <gtest/gtest.h>

#include "wavepane/document/SplitPlan.h"

namespace {

std::vector<int64_t> Sizes(std::initializer_list<std::pair<int64_t, int64_t>> regions, int64_t frame,
                           int64_t documentBytes)
{
    CMarkerArray markers;
    for (auto [p, l] : regions) {
        CMarkerRecord m;
        m.Position = p;
        m.Length = l;
        markers.push_back(m);
    }
    CMarkerCache cache;
    // The frame size turns marker positions into bytes.
    cache.Rebuild(markers, static_cast<int32_t>(markers.size()), frame);
    CSplitPlan plan;
    plan.Build(cache, documentBytes);
    std::vector<int64_t> sizes;
    for (const auto& piece : plan.Pieces()) sizes.push_back(piece.Bytes());
    return sizes;
}

TEST(SplitPlan, PiecesFollowTheMarkers)
{
    struct Case {
        const char* what;
        std::initializer_list<std::pair<int64_t, int64_t>> regions;
        int64_t frame, bytes;
        std::vector<int64_t> sizes;
    };
    // In the first case the region covers bytes 16000 to 32000 and the cue sits at 64000, giving
    // 16000 before, 16000 inside, 32000 between and 16000 after. A region adds a gap and itself, a
    // cue only a gap. Empty gaps are kept.
    const Case cases[] = {
        {"cue and region", {{32000, 0}, {8000, 8000}}, 2, 80000, {16000, 16000, 32000, 16000}},
        {"point at 0", {{0, 0}}, 2, 1000, {0, 1000}},
        {"one region", {{8000, 8000}}, 2, 80000, {16000, 16000, 48000}},
        {"adjacent regions", {{0, 100}, {100, 100}}, 1, 300, {0, 100, 0, 100, 100}},
        {"overlapping regions", {{0, 200}, {100, 200}}, 1, 1000, {0, 200, 0, 200, 700}},
        {"region past the end", {{900, 500}}, 1, 1000, {900, 100, 0}},
        {"no markers", {}, 1, 1000, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Sizes(c.regions, c.frame, c.bytes), c.sizes) << c.what;
}

TEST(SplitPlan, OverlapNeverReachesTheEnd)
{
    CMarkerArray markers(2);
    markers[0].Position = 0;
    markers[0].Length = 500;
    markers[1].Position = 100;
    markers[1].Length = 0;
    CMarkerCache cache;
    cache.Rebuild(markers, 2, 1);
    CSplitPlan plan;
    plan.Build(cache, 1000);
    // Gap and region from the first marker, the cue's gap, then the tail.
    ASSERT_EQ(plan.Pieces().size(), 4u);
    EXPECT_EQ(plan.Pieces()[2].from, 500);  // the gap before the cue is empty, not 500..1000
    EXPECT_EQ(plan.Pieces()[2].to, 500);
    EXPECT_EQ(plan.Pieces()[3].from, 500);
    EXPECT_EQ(plan.Pieces()[3].to, 1000);
}

}  // namespace
