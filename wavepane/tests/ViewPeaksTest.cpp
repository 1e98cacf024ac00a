// Peak tables, the overview and the zoom members of the control.
#include "ViewFixture.h"

#include "wavepane/view/OverviewBuilder.h"

using namespace viewtest;

namespace {

// Checks how samples become a minimum and maximum per pixel column, when a long document gets an
// overview table, and how zooming and pixel conversion treat the visible range. Most tests open a
// generated document in a view and read the peak table or the current undo record, which keeps a
// start and an end for each zoom level. Those positions are in bytes, so the tests convert with
// the frame size: 2 for 16-bit mono, 4 for 16-bit stereo. One test drives the overview builder
// directly, without a control.
constexpr int kRate = 44100;

TEST_F(ViewTest, PeakColumnsAverageSamplesOfOneSignAndTakeTheOtherSign)
{
    // 1086 frames over 543 columns: frames 1 and 2 fall into column 1, frames 3 and 4 into column 2.
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    const int32_t kSamples[] = {0, 1000, 3000, -500, 200};
    ASSERT_TRUE(Open(v, kRate, 1, 16, 1086, [&](int64_t f, int) { return f < 5 ? kSamples[f] : 0; }));
    CAudioEditor3TestAccess ed = v.ed;
    ASSERT_EQ(ed->WaveWidth(), 543);
    const auto& t = ed->PeakTable();
    ASSERT_EQ(t.Columns(), 544) << "columns 0 .. W";
    // Only the maximum moves when 3000 follows 1000, to (1000 + 3000) / 2 = 2000; the minimum
    // stays at the first value. In column 2 the sign changes, so 200 is taken whole and not
    // averaged with -500.
    EXPECT_EQ(t.Max(0, 1), 2000) << "1000 then 3000: the average";
    EXPECT_EQ(t.Min(0, 1), 1000);
    EXPECT_EQ(t.Max(0, 2), 200) << "-500 then 200: the new sign";
    EXPECT_EQ(t.Min(0, 2), -500);
    EXPECT_TRUE(t.Filled(0));
    EXPECT_TRUE(t.Filled(543));
}

TEST_F(ViewTest, SamplesOfEverySizeAreWidenedAsThePeakTablesHoldThem)
{
    const struct {
        int bits;
        // Only 24-bit samples change scale: they are multiplied by 256 to fill 32 bits, so 1
        // becomes 256 and -1 becomes -256. The signal is constant, so averaging cannot alter it
        // and any column would do.
        int32_t sample, stored;
    } kCases[] = {{8, -100, -100}, {16, -20000, -20000}, {24, 1, 256}, {24, -1, -256}, {32, -2000000000, -2000000000}};
    for (const auto& c : kCases) {
        View v = MakeView(600, 300);
        ASSERT_TRUE(v.w);
        ASSERT_TRUE(Open(v, kRate, 1, c.bits, 44100, [&](int64_t, int) { return c.sample; })) << c.bits;
        EXPECT_EQ(v.ed->PeakTable().Max(0, 100), c.stored) << c.bits;
    }
}

TEST_F(ViewTest, AViewOfOneFrameLeavesEveryColumnEmpty)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    ASSERT_TRUE(Open(v, kRate, 1, 16, 1, [](int64_t, int) { return 7; }));
    const auto& t = v.ed->PeakTable();
    // The one frame fills column 0; a view of start == end leaves all empty.
    CUndoRecord* r = v.ed->CurrentRecord();
    ASSERT_EQ(v.ed->BuildPeakTable(0, 0), 1);
    // Makes the view empty after a build that filled column 0, so the next build must also clear
    // what the previous one left behind.
    r->m_ViewEnd[r->m_ZoomLevel] = r->m_ViewStart[r->m_ZoomLevel];
    ASSERT_EQ(v.ed->BuildPeakTable(0, 0), 1);
    for (int c = 0; c < t.Columns(); ++c) {
        ASSERT_FALSE(t.Filled(c)) << c;
        ASSERT_EQ(t.Curve(0, c), 0) << c;
    }
}

TEST_F(ViewTest, TheOverviewStartsAboveThreeMillionFrames)
{
    const struct {
        int64_t frames;
        // The limit is exclusive: exactly 3,000,000 frames still go without an overview.
        bool overview;
    } kCases[] = {{3000000, false}, {3000001, true}};
    for (const auto& c : kCases) {
        View v = MakeView(600, 300);
        ASSERT_TRUE(v.w);
        // 199 and 5 share no factor, so 199 successive reads at a step of 5 meet every value from
        // -100 to 98. A column covers thousands of frames here, enough to reach both extremes.
        ASSERT_TRUE(Open(v, 8000, 1, 8, c.frames, [](int64_t f, int) { return int32_t(f % 199) - 100; }));
        CAudioEditor3TestAccess ed = v.ed;
        EXPECT_EQ(ed.OverviewActive(), c.overview) << c.frames;
        if (!c.overview) continue;
        EXPECT_EQ(ed.OverviewCount(), 2u * uint64_t(ed->WaveWidth())) << "factor 2";
        // The whole view is drawn from it: every column spans -100 .. 98 (every 5th frame is read).
        for (int x = 0; x < ed->WaveWidth(); x += 37) {
            EXPECT_EQ(ed->PeakTable().Max(0, x), 98) << x;
            EXPECT_EQ(ed->PeakTable().Min(0, x), -100) << x;
        }
    }
}

TEST(ViewOverview, TablesGrowWithTheDataNotWithTheClaimedLength)
{
    std::vector<int32_t> mins[18], maxs[18];
    std::vector<uint8_t> filled;
    wavepane::COverviewBuilder b(mins, maxs, filled);
    // A claim of 2^36 frames over 1920 columns: 44 million entries if sized from the claim.
    const uint64_t capacity = 22907ull * 1920;
    // The fourth argument is table entries per byte: capacity divided by 4 bytes per frame times
    // 2^36 frames, or about one entry per 6250 bytes.
    b.Start(2, 16, capacity, double(capacity) / (4.0 * double(1ull << 36)), 1);
    std::vector<uint8_t> block(4 * 100000, 0);
    // Sets only the low byte of the first channel's 16-bit sample, which counts 0 to 255 and
    // wraps; the second channel stays silent. The first entry covers about 1560 frames, hence its
    // maximum of 255.
    for (size_t i = 0; i < block.size(); i += 4) block[i] = uint8_t(i / 4);
    b.Add(block.data(), block.size(), 0);
    EXPECT_LE(filled.size(), 1024u);
    // The last frame starts at byte 399996, which falls into entry 64, so 65 entries are in use.
    EXPECT_EQ(b.Count(), uint64_t(double(4 * 99999) * double(capacity) / (4.0 * double(1ull << 36))) + 1);
    EXPECT_EQ(mins[0].size(), filled.size());
    EXPECT_EQ(maxs[0][0], 255);
    EXPECT_EQ(mins[1][0], 0);
}

TEST_F(ViewTest, ZoomShowsFrameRangesOnNewLevelsAndRefusesWhatItCannot)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    const int64_t N = 44100;
    ASSERT_TRUE(Open(v, kRate, 1, 16, N, [](int64_t, int) { return 0; }));
    CAudioEditor3TestAccess ed = v.ed;
    CUndoRecord* r = ed->CurrentRecord();
    // Reads the range of whichever level is current at the time of the call, in frames of 2 bytes.
    auto view = [&] {
        return std::pair<int64_t, int64_t>(r->m_ViewStart[r->m_ZoomLevel] / 2, r->m_ViewEnd[r->m_ZoomLevel] / 2);
    };
    // Refused requests also answer S_OK, so the zoom level is what tells whether anything
    // happened.
    EXPECT_EQ(v.e->Zoom(10, 11), S_OK);
    EXPECT_EQ(r->m_ZoomLevel, 0) << "a span below 2 frames";
    // Limits given in reverse are swapped: 500, 100 shows frames 100 to 500.
    EXPECT_EQ(v.e->Zoom(500, 100), S_OK);
    EXPECT_EQ(r->m_ZoomLevel, 1);
    EXPECT_EQ(view(), (std::pair<int64_t, int64_t>(100, 500)));
    EXPECT_EQ(v.e->Zoom(N + 100, N + 1100), S_OK);
    EXPECT_EQ(view(), (std::pair<int64_t, int64_t>(N - 1000, N))) << "moved back to end at the document's end";
    EXPECT_EQ(v.e->Zoom(N + 100, 3 * N), S_OK);
    EXPECT_EQ(view(), (std::pair<int64_t, int64_t>(0, N))) << "longer than the document: never before 0";
    // ZoomIn shows a third around the centre; ZoomOut three times the view, one level lower.
    ASSERT_EQ(v.e->ZoomFull(), S_OK);
    EXPECT_EQ(r->m_ZoomLevel, 0);
    EXPECT_EQ(v.e->ZoomOut(), S_OK);
    EXPECT_EQ(r->m_ZoomLevel, 0) << "the whole document is in view";
    ASSERT_EQ(v.e->ZoomIn(), S_OK);
    EXPECT_EQ(r->m_ZoomLevel, 1);
    // A third of 44100 is 14700 frames, placed around the centre at 22050.
    EXPECT_EQ(view(), (std::pair<int64_t, int64_t>(14700, 29400)));
    ASSERT_EQ(v.e->ZoomOut(), S_OK);
    EXPECT_EQ(r->m_ZoomLevel, 0);
    EXPECT_EQ(view(), (std::pair<int64_t, int64_t>(0, N)));
    // At level 0 a view shorter than the document grows three times and stays at level 0.
    r->m_ViewStart[0] = 2 * 20000;
    r->m_ViewEnd[0] = 2 * 21000;
    ASSERT_EQ(v.e->ZoomOut(), S_OK);
    EXPECT_EQ(r->m_ZoomLevel, 0);
    // The 1000 frames around 20500 become 3000 around the same centre, so 19000 to 22000.
    EXPECT_EQ(view(), (std::pair<int64_t, int64_t>(19000, 22000)));
    // The last level refuses.
    r->m_ZoomLevel = 99;
    r->m_ViewStart[99] = 0;
    r->m_ViewEnd[99] = 2 * N;
    EXPECT_EQ(v.e->Zoom(100, 500), S_OK);
    EXPECT_EQ(v.e->ZoomIn(), S_OK);
    EXPECT_EQ(r->m_ZoomLevel, 99);
    EXPECT_EQ(view(), (std::pair<int64_t, int64_t>(0, N)));
}

TEST_F(ViewTest, ZoomVerticalKeepsItsRange)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    const struct {
        LONG given, stored;
    } kCases[] = {{0, 10}, {5, 10}, {10, 10}, {200, 200}, {1000, 1000}, {5000, 1000}, {-7, 10}};
    for (const auto& c : kCases) {
        EXPECT_EQ(v.e->ZoomVertical(c.given), S_OK);
        EXPECT_EQ(v.ed->VerticalZoom(), c.stored) << c.given;
    }
    // 200 percent: the scale's edge is twice full scale.
    ASSERT_TRUE(Open(v, kRate, 1, 16, 4410, [](int64_t, int) { return 0; }));
    // 16-bit full scale is 32767, and 200 percent doubles it to 65534.
    ASSERT_EQ(v.e->ZoomVertical(200), S_OK);
    EXPECT_EQ(v.ed->AmpRange(), 65534);
}

TEST_F(ViewTest, PixelsAndPositionsRoundTrip)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    const int64_t N = 10 * kRate;
    ASSERT_TRUE(Open(v, kRate, 2, 16, N, [](int64_t, int) { return 0; }));
    CAudioEditor3TestAccess ed = v.ed;
    CUndoRecord* r = ed->CurrentRecord();
    r->m_ViewStart[0] = 4 * 1000;
    r->m_ViewEnd[0] = 4 * 400000;
    // Even at 1920 pixels, the 399000 visible frames give over 200 frames per pixel, so each pixel
    // has a frame of its own and the round trip can be exact.
    for (int W : {1, 543, 1920}) {
        ed.SetWaveWidth(W);
        EXPECT_EQ(ed->PixelToPosition(0), 4000) << W;
        EXPECT_EQ(ed->PixelToPosition(W), 1600000) << W;
        EXPECT_EQ(ed->PositionToPixel(0), 0) << "left of the view";
        EXPECT_EQ(ed->PositionToPixel(uint64_t(N) * 4), W) << "right of the view";
        for (int x = 0; x <= W; ++x) {
            const int64_t pos = ed->PixelToPosition(x);
            ASSERT_EQ(pos % 4, 0) << "whole frames";
            ASSERT_EQ(ed->PositionToPixel(uint64_t(pos)), x) << W;
        }
    }
    ed.SetWaveWidth(543);
    // Pixels outside the area are extrapolated, not held to the edges as positions are by
    // PositionToPixel. One pixel is about 735 frames here, and the result must still fall on a
    // whole frame.
    EXPECT_EQ(ed->PixelToPosition(-2) % 4, 0);
    EXPECT_LT(ed->PixelToPosition(-2), 4000);
    EXPECT_GT(ed->PixelToPosition(545), 1600000);
}

}  // namespace
