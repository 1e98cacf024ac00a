// The scales' steps and label texts.
#include "ViewFixture.h"

#include "wavepane/view/ViewDrawing.h"

#include <cmath>

using namespace viewtest;
using wavepane::view::DecibelLabel;
using wavepane::view::NiceStep;

namespace {

TEST(ViewScales, NiceStepsAndTheirMinorDivisions)
{
    const struct {
        double raw;
        bool clock;
        double step;
        int minor;
    } kCases[] = {
        {73500, false, 100000, 5},  // log 4.87: mantissa 1 is nearest
        {6553, false, 5000, 5},  // log 3.82: mantissa 5 (error 0.12) beats 1 (0.18)
        {1.5, false, 2, 2},  // mantissa 2 (error 0.12)
        {1, false, 1, 5},          {1, true, 1, 2},  // clock time: mantissa 1 divides by 2
        {0.03, false, 0.02, 2},    {0, false, 0, 1},  // a zero step (silent or empty view) gives no ticks
        {-3, false, 0, 1},
    };
    for (const auto& c : kCases) {
        int minor = -1;
        EXPECT_DOUBLE_EQ(NiceStep(c.raw, &minor, c.clock), c.step) << c.raw;
        EXPECT_EQ(minor, c.minor) << c.raw;
    }
}

TEST(ViewScales, DecibelLabelsAreWholeDecibelsRoundedUp)
{
    const double G = 32767;
    for (double v : {1.0, 100.0, 5000.0, 16384.0, 30000.0, 32767.0})
        EXPECT_EQ(DecibelLabel(v, G), int(std::ceil(20 * std::log10(v / G)))) << v;
    EXPECT_EQ(DecibelLabel(16384, G), -6);
    EXPECT_EQ(DecibelLabel(5000, G), -16);
    EXPECT_EQ(DecibelLabel(32767, G), 0);
}

TEST_F(ViewTest, TimeLabelsArePlainSecondsUpToThreeSecondsAndClockTimeBeyond)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    CAudioEditor3TestAccess ed = v.ed;
    EXPECT_EQ(ed->FormatTimeLabel(0.25, 2), "0.25") << "no document";
    ASSERT_EQ(v.e->New(44100, 1, 16, 0), S_OK);
    CUndoRecord* r = ed->CurrentRecord();
    ASSERT_NE(r, nullptr);
    const uint64_t second = 44100 * 2;
    const struct {
        uint64_t bytes;
        double x;
        int decimals;
        const char* text;
    } kCases[] = {
        {second * 2, 0.25, 2, "0.25"},
        {second * 5 / 2, 1.5, 1, "1.5"},
        {second * 3, 65.4, 0, "65"},  // exactly 3 s: still plain seconds
        {second * 3, 2.123456789, 7, "2.1234568"},
        {second * 3 + 2, 65.4, 0, "1:05"},
        {second * 3 + 2, 65.4, 2, "1:05.40"},
        {second * 3 + 2, 119.9996, 3, "2:00.000"},
        {second * 3 + 2, 59.96, 1, "1:00.0"},
        {second * 3 + 2, 0.05, 2, "0:00.05"},
        {second * 14400, 3725.5, 1, "1:02:05.5"},
        {second * 14400, 3725.125, 3, "1:02:05.125"},
        {second * 14400, 3599.99, 1, "1:00:00.0"},
        {second * 14400, 7199.4, 0, "1:59:59"},
        {second * 14400, 7199.5, 0, "2:00:00"},  // the rounded fraction carries into the hours
        {second * 14400, 3600.0000001, 7, "1:00:00.0000001"},
    };
    for (const auto& c : kCases) {
        r->m_DataBytes = c.bytes;
        EXPECT_EQ(ed->FormatTimeLabel(c.x, c.decimals), c.text) << c.x << " with " << c.decimals;
    }
}

TEST_F(ViewTest, ClockTimeStepsAreWholeMinutesAndHours)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    ASSERT_EQ(v.e->New(8000, 1, 8, 0), S_OK);
    CAudioEditor3TestAccess ed = v.ed;
    CUndoRecord* r = ed->CurrentRecord();
    // A 600-pixel area with the default character width 8, clock time, views of an 8 kHz 8-bit
    // mono document: 10 minutes gives labels of 5 characters, n = 600 / 8 / 7 = 10, a raw step
    // of 60 s and so one minute.
    ed->ScaleXObject()->m_Type = 2;
    ed.SetWaveWidth(600);
    const struct {
        uint64_t seconds;
        double step;
        int minor;
    } kCases[] = {
        {600, 60, 2},
        {18000, 3000, 5},  // "5:00:00": n = 8, raw 2250 s = 37 whole minutes, rounded to 50
        {20, 2, 2},  // "0:20.0": n = 9, raw 2.2 s
    };
    for (const auto& c : kCases) {
        r->m_DataBytes = c.seconds * 8000;
        r->m_ViewStart[0] = 0;
        r->m_ViewEnd[0] = r->m_DataBytes;
        ed->UpdateTimeScale();
        EXPECT_DOUBLE_EQ(ed->TimeStep(), c.step) << c.seconds;
        EXPECT_EQ(ed->TimeMinor(), c.minor) << c.seconds;
    }
}

}  // namespace
