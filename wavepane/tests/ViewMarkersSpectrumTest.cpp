// Markers in the view (strip ticks, backgrounds, handles, lines, labels, the limit of markers on
// screen, the tooltip) and the spectrum view (its resolution, levels against a DFT, the ramp).
#include "ViewFixture.h"

#include "platform/ui/Drawing.h"

#include <cmath>
#include <complex>

using namespace viewtest;

namespace {

constexpr int kRate = 44100;

// Hiding both scales leaves 595 columns for the waveform area, the number on which the strip
// positions computed below depend.
void HideScales(IAudioEditor3* e)
{
    CComPtr<IAudioEditor3Scale> sx, sy;
    e->get_ScaleX(&sx);
    e->get_ScaleY(&sy);
    sx->put_Visible(VARIANT_FALSE);
    sy->put_Visible(VARIANT_FALSE);
}

// Both corners are included. It lets a test accept text and dashes whose exact pixels depend on
// the font or on where a dash begins.
bool AnyPixel(WindowVirtual* w, int x0, int y0, int x1, int y1, const std::function<bool(QRgb)>& test)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (test(w->Pixel(x, y))) return true;
    return false;
}

TEST_F(ViewTest, MarkersDrawTheirTicksBackgroundsHandlesLinesAndLabels)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    HideScales(v.e);
    ASSERT_TRUE(Open(v, kRate, 1, 16, 10 * kRate, [](int64_t, int) { return 0; }));
    CComPtr<IAudioEditor3Markers> markers;
    v.e->get_Markers(&markers);
    CComPtr<IAudioEditor3Visualization> vis;
    v.e->get_Visualization(&vis);
    vis->put_MarkerLabelEnabled(VARIANT_TRUE);
    ASSERT_EQ(markers->Insert(44100, 0, CComBSTR("cue"), CComBSTR("")), S_OK);
    ASSERT_EQ(markers->Insert(2 * 44100, 2 * 44100, CComBSTR("range"), CComBSTR("")), S_OK);
    ASSERT_EQ(markers->Insert(7 * 44100, 44100, CComBSTR("red"), CComBSTR("")), S_OK);
    // Num selects the marker, counted from 1, that the following property calls work on; the
    // colour has its red in the low byte.
    markers->put_Num(3);
    markers->put_Color(0x0000FF);
    v.w->PaintPending();
    CAudioEditor3TestAccess ed = v.ed;
    const int L = ed->WaveLeft(), T0 = ed->WaveTop(), E = ed->EdgeBand();
    // The view's positions are in bytes, and a mono 16-bit frame has 2 of them, hence the
    // doubling.
    auto column = [&](int64_t frame) { return L + ed->PositionToPixel(uint64_t(frame) * 2); };
    const QRgb kCue = 0xFFFF7D7D, kRange = 0xFF24BCFF, kBackground = 0xFF414141;
    // Strip ticks of the whole document at k x start.
    const double k = 595.0 / 882000;
    EXPECT_EQ(v.w->Pixel(L + int(k * 88200), 6), kCue);
    EXPECT_EQ(v.w->Pixel(L + int(k * 176400), 6), kRange);
    EXPECT_EQ(v.w->Pixel(L + int(k * 352800), 6), kRange);
    // The range's shaded background, its handles and its dashed line.
    const int xs = column(2 * 44100), xe = column(4 * 44100);
    // Row 250 is well below the centre line, where the silent waveform is drawn, so only the
    // shading can colour it.
    EXPECT_EQ(v.w->Pixel((xs + xe) / 2, 250), kBackground);
    EXPECT_EQ(v.w->Pixel(xs + 1, T0 + 1), kRange) << "start handle";
    EXPECT_EQ(v.w->Pixel(xe - 1, T0 + 1), kRange) << "end handle";
    EXPECT_TRUE(AnyPixel(v.w, xs, 100, xs, 103, [&](QRgb c) { return c == kRange; })) << "dashed line";
    EXPECT_TRUE(AnyPixel(v.w, xs, 104, xs, 107, [&](QRgb c) { return c != kRange; })) << "its gaps";
    // The cue marker's isosceles handle and its label in FontMarker (white) beside it.
    const int xc = column(44100);
    EXPECT_EQ(v.w->Pixel(xc, T0 + 1), kCue);
    // The search starts one EdgeBand to the right of the handle, and the threshold of 200 also
    // accepts antialiased edges of the white letters.
    EXPECT_TRUE(AnyPixel(v.w, xc + E, T0, xc + E + 40, T0 + 12,
                         [](QRgb c) { return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) > 200; }));
    // With MarkerType 1 every marker has its own colour: the third is red.
    vis->put_MarkerType(1);
    v.w->PaintPending();
    EXPECT_EQ(v.w->Pixel(column(7 * 44100) + 1, T0 + 1), 0xFFFF0000u);
}

TEST_F(ViewTest, SixtyMarkersInViewDrawOnlyTheirStripTicks)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    HideScales(v.e);
    ASSERT_TRUE(Open(v, kRate, 1, 16, 10 * kRate, [](int64_t, int) { return 0; }));
    CComPtr<IAudioEditor3Markers> markers;
    v.e->get_Markers(&markers);
    // The last marker is at frame 1000 + 59 x 7000 = 414000, inside the 441000 of the document, so
    // all 60 are in view. Neighbours are about 9.4 columns apart, which keeps their ticks
    // separate.
    for (int i = 0; i < 60; ++i) markers->Insert(LONG(1000 + i * 7000), 0, CComBSTR("m"), CComBSTR(""));
    v.w->PaintPending();
    CAudioEditor3TestAccess ed = v.ed;
    const int T0 = ed->WaveTop();
    int ticks = 0, handles = 0;
    for (int i = 0; i < 60; ++i) {
        const int x = ed->WaveLeft() + int(595.0 / 882000 * (2.0 * (1000 + i * 7000)));
        ticks += v.w->Pixel(x, 6) == 0xFFFF7D7Du;
        // At full view the strip and the waveform area have the same horizontal scale, so what
        // tells ticks from handles is the row: 6 in the strip, T0 + 1 in the top band.
        const int xv = ed->WaveLeft() + ed->PositionToPixel(uint64_t(2 * (1000 + i * 7000)));
        handles += v.w->Pixel(xv, T0 + 1) == 0xFFFF7D7Du;
    }
    EXPECT_EQ(ticks, 60);
    EXPECT_EQ(handles, 0);
}

TEST_F(ViewTest, HoveringAMarkerShowsItsLabelAsPlainText)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    HideScales(v.e);
    ASSERT_TRUE(Open(v, kRate, 1, 16, 10 * kRate, [](int64_t, int) { return 0; }));
    CComPtr<IAudioEditor3Markers> markers;
    v.e->get_Markers(&markers);
    ASSERT_EQ(markers->Insert(3 * 44100, 0, CComBSTR("<b>x</b> & y"), CComBSTR("")), S_OK);
    v.w->PaintPending();
    const int x = v.ed->WaveLeft() + v.ed->PositionToPixel(2 * 3 * 44100);
    // WaveTop + 2 is in the top band where the handles are. The same move is sent again once
    // tooltips are enabled, so the tooltip must be decided anew even though the pointer hasn't
    // moved.
    v.w->Mouse(WM_MOUSEMOVE, x, v.ed->WaveTop() + 2, 0);
    EXPECT_EQ(v.w->ToolTip(), "") << "MarkerToolTipEnabled is off";
    CComPtr<IAudioEditor3Visualization> vis;
    v.e->get_Visualization(&vis);
    vis->put_MarkerToolTipEnabled(VARIANT_TRUE);
    v.w->Mouse(WM_MOUSEMOVE, x, v.ed->WaveTop() + 2, 0);
    // Qt shows tooltip text that looks like markup as rich text; the escaped form makes the label
    // appear exactly as it was typed.
    EXPECT_EQ(v.w->ToolTip(), "&lt;b&gt;x&lt;/b&gt; &amp; y");
    v.w->Mouse(WM_MOUSEMOVE, x + 100, v.ed->WaveTop() + 2, 0);
    EXPECT_EQ(v.w->ToolTip(), "") << "away from the marker";
}

TEST(ViewSpectrum, HlsColoursAreBlueGreenRedFromTheTopByte)
{
    EXPECT_EQ(CAudioEditor3::HlsToColor(0, 70, 140), 0x0000FFu) << "hue 0 at full saturation is red, in the low byte";
    EXPECT_EQ(CAudioEditor3::HlsToColor(0, 140, 0), 0xFFFFFFu);
    EXPECT_EQ(CAudioEditor3::HlsToColor(0, 0, 0), 0x000000u);
    // Hue, lightness and saturation run to 140, so a third of the circle is 46.67. The whole hues
    // 46 and 93 are slightly off pure green and blue, and the mask therefore checks the main
    // channel alone.
    EXPECT_EQ(CAudioEditor3::HlsToColor(46, 70, 140) & 0x00FF00u, 0x00FF00u) << "hue 46 is green";
    EXPECT_EQ(CAudioEditor3::HlsToColor(93, 70, 140) & 0xFF0000u, 0xFF0000u) << "hue 93 is blue";
    EXPECT_EQ(platform::ui::OleColorToArgb(CAudioEditor3::HlsToColor(0, 70, 140)), 0xFFFF0000u);
}

TEST_F(ViewTest, SpectralResolutionChoosesPowersOfFour)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    const struct {
        LONG r;
        int N;
    } kCases[] = {{0, 4}, {-1, 16}, {2, 64}, {3, 256}, {5, 4096}, {7, 4096}, {-5, 16}, {4, 1024}};
    for (const auto& c : kCases) {
        ASSERT_EQ(v.e->put_SpectralResolution(c.r), S_OK);
        EXPECT_EQ(v.ed.FftSize(), c.N) << c.r;
        // The window is sin²(pi j / N), and a quarter of the way in that is sin²(pi / 4) = 0.5.
        EXPECT_FLOAT_EQ(v.ed.SpectrumWindow()[c.N / 4], 0.5f) << c.r;
        // The entry just past the window must be zero even when a longer window was there before,
        // as when 16 follows 4096. At the largest size that entry is not read.
        if (c.N < CAudioEditor3::kMaxFftSize) {
            EXPECT_EQ(v.ed.SpectrumWindow()[c.N], 0.0f) << c.r;
        }
    }
}

TEST_F(ViewTest, SpectrumLevelsMatchAWindowedDftAndColourTheBand)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    HideScales(v.e);
    ASSERT_EQ(v.e->put_SpectralResolution(2), S_OK);
    // Resolution 2 gives 64 points, so a bin is 8000 / 64 = 125 Hz wide and the 1000 Hz tone sits
    // exactly on bin 8.
    const int rate = 8000, N = 64;
    auto sine = [](int64_t f, int) {
        return int32_t(std::lround(16384 * std::sin(2 * M_PI * 1000.0 * double(f) / 8000.0)));
    };
    ASSERT_TRUE(Open(v, rate, 1, 16, 8000, sine));
    CComPtr<IAudioEditor3Visualization> vis;
    v.e->get_Visualization(&vis);
    ASSERT_EQ(vis->put_ViewType(1), S_OK);
    v.w->PaintPending();
    CAudioEditor3TestAccess ed = v.ed;
    const int W = ed->WaveWidth();
    ASSERT_EQ(ed.SpectrumColumnCount(), W);
    const int x = 200;
    // The column's first frame, and the reference: P(k) = 4 |F(k)|^2 / N of the windowed frames.
    const int64_t len = 16000 + 2;
    // A column's window begins half a window before its own position, in bytes. For x = 200 and W
    // = 595 that is -64 + 5378 = 5314, or frame 2657. The clamp only matters for the first
    // columns, whose windows would begin before the document.
    int64_t pos = -2 * (N / 2) + int64_t(x) * len / W;
    pos = std::max<int64_t>(pos, 0) / 2;
    for (int k : {7, 8, 9}) {
        std::complex<double> F = 0;
        for (int j = 0; j < N; ++j) {
            const double w = std::pow(std::sin(M_PI * j / N), 2);
            F += double(sine(pos + j, 0)) * w * std::polar(1.0, -2 * M_PI * k * j / N);
        }
        // For bin 8 the sum is 8192 x 32 = 2^18, so P is 2^32 and the level 96.3, cut to 96. The
        // window gives bins 7 and 9 half that amplitude, a quarter of the power, hence 90.
        const int expected = int(std::trunc(10 * std::log10(4 * std::norm(F) / N)));
        // Levels are stored column after column with N / 2 + 1 = 33 values each, so bin 8 of
        // column 200 is entry 6608 of the first channel.
        EXPECT_EQ(ed.SpectrumColumns()[0][size_t(x) * (N / 2 + 1) + size_t(k)], expected) << k;
    }
    EXPECT_EQ(ed.SpectrumColumns()[0][size_t(x) * (N / 2 + 1) + 7], 90);
    EXPECT_EQ(ed.SpectrumColumns()[0][size_t(x) * (N / 2 + 1) + 8], 96);
    EXPECT_EQ(ed.SpectrumColumns()[0][size_t(x) * (N / 2 + 1) + 9], 90);

    // The band shows the bright picture: bin 8's row takes ramp colour trunc(L - 20 + 0.5).
    const int bandTop = ed->WaveTop() + ed->EdgeBand();
    const int height = ed->WaveBottom() - ed->EdgeBand() - bandTop;
    const double bc = height * 2.0 / N;
    // Frequencies rise from the bottom of the band, with bc rows to a bin; bin 8 of 32 is a
    // quarter of the way up.
    const int row = height - int(std::trunc(8 * bc));
    const int level = ed.SpectrumColumns()[0][size_t(x) * (N / 2 + 1) + 8];
    // Level 96 gives index 76, then hue 135 - 76 = 59 and lightness 114 + 10 = 124.
    const int index = std::clamp(int(std::trunc(level - 20 + 0.5)), 0, 99);
    const uint16_t hue = uint16_t(int(std::trunc(35 + 100 - index * (135 - 35) / 100.0)));
    const QRgb expected =
        platform::ui::OleColorToArgb(CAudioEditor3::HlsToColor(hue, uint16_t(std::trunc(1.5 * index + 10)), 140));
    EXPECT_EQ(v.w->Pixel(ed->WaveLeft() + x, bandTop + row), expected);
    EXPECT_EQ(ed->SpectrumBitmap()->width(), W) << "the pictures are as wide as the view";
}

}  // namespace
