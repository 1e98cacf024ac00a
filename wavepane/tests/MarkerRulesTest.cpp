/*
 * Checks the marker rules one level below the editor object, on plain records and sizes in place
 * of a document. Text fields are built and parsed first, list edits then run on a small array, and
 * the static fitting functions cut markers to a saved range or a document. Last, the cache is
 * rebuilt from records and queried. Markers count in frames and are numbered from 1, whereas the
 * cache holds byte offsets and is indexed from 0.
 */
#include <gtest/gtest.h>

#include "wavepane/document/MarkerCache.h"
#include "wavepane/document/MarkerList.h"
#include "wavepane/document/MarkerText.h"

namespace {

constexpr uint32_t kDefaultColour = 0x7D7DFF;

struct TextCase {
    const char* text;
    uint32_t colour;
    int32_t playList;
};

TEST(MarkerText, BuildsPaddedFields)
{
    // Each number is left-aligned in a field of 8 characters: 6 + 8 for the colour, a space and 5
    // + 8 for the play list give 28.
    EXPECT_EQ(CMarkerText::Build(255, 2), "Color:255      Play:2       ");
    EXPECT_EQ(CMarkerText::Build(255, 2).size(), 28u);
    // A number wider than its field lengthens the text and is not cut. The colour is written as a
    // signed 32-bit number.
    EXPECT_EQ(CMarkerText::Build(123456789, 0), "Color:123456789 Play:0       ");
    EXPECT_EQ(CMarkerText::Build(0x80000000u, 12345678), "Color:-2147483648 Play:12345678");
}

TEST(MarkerText, ParsesColourAndPlayList)
{
    // A missing field gives the default colour or play list 0. Parsing finds a field behind other
    // text, skips blanks and a plus sign, and stops at the first character that is no digit.
    const TextCase cases[] = {
        {"Color:16711680 Play:3", 16711680, 3},
        {"Play:7", kDefaultColour, 7},
        {"", kDefaultColour, 0},
        {"Color:255      Play:2       ", 255, 2},
        {"Color:123456789 Play:1", 123456789, 1},  // more than 8 digits
        {"Color:-2147483648 Play:4", 0x80000000u, 4},  // 11 characters with the sign
        {"Color:  +42", 42, 0},
        {"xx Color:12abc", 12, 0},
    };
    for (const TextCase& c : cases) {
        // No case expects these start values, so an output that Parse leaves untouched is noticed.
        uint32_t colour = 1;
        int32_t list = -1;
        CMarkerText::Parse(c.text, kDefaultColour, colour, list);
        EXPECT_EQ(colour, c.colour) << c.text;
        EXPECT_EQ(list, c.playList) << c.text;
    }
}

TEST(MarkerText, RoundTripsEveryColour)
{
    // Colours from 0x80000000 up pass through a negative number, 0xFFFFFFFF as -1, and must come
    // back as the same unsigned value.
    for (uint32_t colour : {0u, 1u, 255u, 0x7D7DFFu, 0xFFFFFFu, 99999999u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        uint32_t c = 0;
        int32_t l = 0;
        CMarkerText::Parse(CMarkerText::Build(colour, 9), kDefaultColour, c, l);
        EXPECT_EQ(c, colour);
        EXPECT_EQ(l, 9);
    }
}

class MarkerListTest : public ::testing::Test {
protected:
    CMarkerArray markers;
    int32_t count = 0;
    int32_t num = 0;
    // The list works on the fixture's own array, count and current number, so tests read its
    // results there.
    CMarkerList list{markers, count, num};
    static constexpr uint64_t kBytes = 4000;  // 1000 frames of 16-bit stereo
    static constexpr int64_t kFrame = 4;
};

TEST_F(MarkerListTest, InsertClampsToTheDocument)
{
    // With 1000 frames, a start of 999 leaves room for 1 and 2000 is pulled back to the end. A
    // start of -5 moves to 0 without shortening the marker.
    struct Case {
        int32_t position, length;
        int64_t wantPosition, wantLength;
    } cases[] = {
        {-5, 10, 0, 10},      {999, 50, 999, 1},    {2000, 10, 1000, 0},
        {100, 200, 100, 200}, {100, -20, 100, -20},  // a negative length is kept
    };
    for (const Case& c : cases) {
        list.Insert(c.position, c.length, nullptr, nullptr, kBytes, kFrame, kDefaultColour);
        const CMarkerRecord& m = markers.back();
        EXPECT_EQ(m.Position, c.wantPosition) << c.position;
        EXPECT_EQ(m.Length, c.wantLength) << c.position;
        EXPECT_EQ(m.m_Color, kDefaultColour);
        EXPECT_EQ(m.m_PlayList, 0);
    }
    EXPECT_EQ(count, 5);
    EXPECT_EQ(num, 1);  // the first insert made marker 1 current; later ones keep it
}

TEST_F(MarkerListTest, InsertIntoAnEmptyDocument)
{
    list.Insert(10, 10, nullptr, nullptr, 0, kFrame, kDefaultColour);
    EXPECT_EQ(markers[0].Position, 0);
    EXPECT_EQ(markers[0].Length, 0);
}

TEST_F(MarkerListTest, DeleteLimitsTheCurrentNumber)
{
    for (int i = 0; i < 3; ++i) list.Insert(i * 10, 0, nullptr, nullptr, kBytes, kFrame, kDefaultColour);
    list.SetNum(3);
    // Number 3 would now lie past the end, so the current number drops to the new count.
    list.DeleteCurrent();
    EXPECT_EQ(count, 2);
    EXPECT_EQ(num, 2);
    list.DeleteCurrent();
    list.DeleteCurrent();
    EXPECT_EQ(count, 0);
    EXPECT_EQ(num, 0);
    list.DeleteCurrent();
    EXPECT_EQ(count, 0);
}

TEST_F(MarkerListTest, SortIsStableAndKeepsTheIndex)
{
    const int32_t positions[] = {300, 100, 300, 50};
    for (int32_t p : positions) list.Insert(p, 0, nullptr, nullptr, kBytes, kFrame, kDefaultColour);
    // The play lists tag the two markers at 300, to show that the first inserted stays first.
    markers[0].m_PlayList = 1;
    markers[2].m_PlayList = 2;
    list.SetNum(2);
    list.SortByPosition(count);
    EXPECT_EQ(markers[0].Position, 50);
    EXPECT_EQ(markers[1].Position, 100);
    EXPECT_EQ(markers[2].m_PlayList, 1);
    EXPECT_EQ(markers[3].m_PlayList, 2);
    EXPECT_EQ(num, 2);
}

TEST_F(MarkerListTest, SettersClamp)
{
    list.Insert(100, 10, nullptr, nullptr, kBytes, kFrame, kDefaultColour);
    list.SetPosition(5000, kBytes, kFrame);
    EXPECT_EQ(markers[0].Position, 1000);
    EXPECT_EQ(markers[0].Length, 10);  // may now reach past the end
    list.SetPosition(-3, kBytes, kFrame);
    EXPECT_EQ(markers[0].Position, 0);
    list.SetPosition(900, kBytes, kFrame);
    // Only 1000 - 900 = 100 frames remain. Unlike Insert, SetLength turns a negative length into
    // 0.
    list.SetLength(500, kBytes, kFrame);
    EXPECT_EQ(markers[0].Length, 100);
    list.SetLength(-7, kBytes, kFrame);
    EXPECT_EQ(markers[0].Length, 0);
    list.SetPlayList(-2);
    EXPECT_EQ(markers[0].m_PlayList, 0);
    // The inner point counts from the marker's start, and Move keeps its place in the document:
    // 900 + 20 = 920 is 10 after 910. A start of 950 lies beyond it, so it is held at 0.
    list.SetInnerPoint(20);
    list.Move(910, 30);
    EXPECT_EQ(markers[0].m_InnerPoint, 10);
    list.Move(950, 30);
    EXPECT_EQ(markers[0].m_InnerPoint, 0);
}

TEST(MarkerSaveRange, CutsMarkersToTheSavedRange)
{
    struct Case {
        int64_t position, length;
        bool written;
        int32_t outPosition, outLength;
    } cases[] = {
        {500, 800, true, 0, 300},  // starts before the range: only its part inside
        {1500, 1000, true, 500, 500},  // ends after the range
        {1200, 100, true, 200, 100},  {100, 200, false, 0, 0},  // ends before the range
        {2500, 10, false, 0, 0},  // starts after the range
        {500, 2000, true, 0, 1000},
    };
    for (const Case& c : cases) {
        int32_t p = -1, l = -1;
        // Results count from the start of the range: 500..1300 cut to 1000..2000 gives 0 and 300.
        const auto fit = CMarkerList::FitToRange(c.position, c.length, 1000, 2000, 1.0, p, l);
        EXPECT_EQ(fit == CMarkerList::SaveFit::Write, c.written) << c.position;
        if (c.written) {
            EXPECT_EQ(p, c.outPosition) << c.position;
            EXPECT_EQ(l, c.outLength) << c.position;
        }
    }
    int32_t p = 0, l = 0;
    // The ratio applies to the distance from the range start: (1500 - 1000) * 0.5 = 250.
    CMarkerList::FitToRange(1500, 300, 1000, 2000, 0.5, p, l);
    EXPECT_EQ(p, 250);
    EXPECT_EQ(l, 150);
}

TEST(MarkerFromFile, FitsTheDocument)
{
    struct Case {
        int64_t position, length;
        double ratio;
        int64_t wantPosition, wantLength;
    } cases[] = {
        {100, 50, 1.0, 100, 50}, {990, 50, 1.0, 990, 10},   {5000, 50, 1.0, 1000, 0},
        {-4, 10, 1.0, 0, 10},    {400, 200, 0.5, 200, 100}, {10, -5, 1.0, 10, 0},
    };
    for (const Case& c : cases) {
        int64_t p = c.position, l = c.length;
        // Position and length are changed in place, scaled by the ratio and limited to 1000
        // frames.
        CMarkerList::FitToDocument(p, l, c.ratio, 1000);
        EXPECT_EQ(p, c.wantPosition) << c.position;
        EXPECT_EQ(l, c.wantLength) << c.position;
    }
}

class MarkerCacheTest : public ::testing::Test {
protected:
    void Add(int64_t position, int64_t length, int32_t playList)
    {
        CMarkerRecord m;
        m.Position = position;
        m.Length = length;
        m.m_PlayList = playList;
        markers.push_back(m);
    }
    CMarkerArray markers;
    CMarkerCache cache;
};

TEST_F(MarkerCacheTest, SortsByStartAndKeepsTies)
{
    Add(300, 0, 0);
    Add(100, 5, 1);
    Add(300, 7, 2);
    markers[0].m_Label = CComBSTR("a label that is much longer than thirty characters");
    // The factor 4 turns frames into bytes, so 100 and 5 become 400 and 20. An entry's number is
    // the marker's place in the unsorted array. Labels are cut to 30 characters.
    cache.Rebuild(markers, 3, 4);
    ASSERT_EQ(cache.Count(), 3);
    EXPECT_EQ(cache[0].number, 2);
    EXPECT_EQ(cache[0].start, 400);
    EXPECT_EQ(cache[0].length, 20);
    EXPECT_EQ(cache[1].number, 1);
    EXPECT_EQ(cache[2].number, 3);
    EXPECT_EQ(std::u16string(cache[1].label), u"a label that is much longer th");
}

TEST_F(MarkerCacheTest, HitTestPicksTheNearestAndTheEarlierOnATie)
{
    Add(100, 0, 0);
    Add(200, 0, 0);
    cache.Rebuild(markers, 2, 1);
    int32_t index = 0, number = 0;
    cache.HitTest(150, index, number);
    EXPECT_EQ(index, -1);  // nothing on screen yet
    cache.m_FirstVisible = 0;
    cache.m_LastVisible = 1;
    // 150 is 50 away from both markers; 170 is 70 from the first and 30 from the second.
    cache.HitTest(150, index, number);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(number, 1);
    cache.HitTest(170, index, number);
    EXPECT_EQ(number, 2);
}

TEST_F(MarkerCacheTest, PlayListRegionsStayInsideTheirMarker)
{
    Add(1000, 500, 2);  // bytes 1000..1500 with frame 1
    Add(2000, 400, 0);
    Add(3000, 400, 3);
    cache.Rebuild(markers, 3, 1);
    // A marker takes part if its play list is the wanted one or 0. Forward from 1200 with list 2,
    // 1500 - 1200 = 300 bytes of the first region remain.
    struct Case {
        int32_t list;
        int64_t start, length, limit;
        int32_t direction;
        bool found;
        int64_t wantStart, wantLength;
    } cases[] = {
        {3, 0, 1000, 10000, 1, true, 2000, 400},  // list 2 ignored, list 0 taken; cut at its end
        {2, 0, 1000, 10000, 1, true, 1000, 500},    {2, 1200, 1000, 10000, 1, true, 1200, 300},
        {2, 1500, 1000, 10000, 1, true, 2000, 400},  // the first region is done
        {3, 2100, 100, 10000, 1, true, 2100, 100},  {3, 0, 1000, 2200, 1, true, 2000, 200},  // cut at the limit
        {1, 2500, 100, 10000, 1, false, 2500, 100}, {3, 0, 100, 10000, 7, false, 0, 100},
        {3, 4000, 1000, 0, 2, true, 2400, 400},  // backward: the window ends at 2400
        {3, 2300, 100, 0, 2, true, 2300, 100},
    };
    for (const Case& c : cases) {
        // The wanted window goes in and comes out cut to the region found. It stays unchanged when
        // there is none, as for list 1 or direction 7.
        int64_t s = c.start, l = c.length;
        EXPECT_EQ(cache.FindPlayListRegion(c.list, s, l, c.limit, c.direction), c.found) << c.start;
        EXPECT_EQ(s, c.wantStart) << c.start;
        EXPECT_EQ(l, c.wantLength) << c.start;
    }
}

}  // namespace
