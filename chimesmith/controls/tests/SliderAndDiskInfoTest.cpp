/*
 * Drives the two widgets without real time or a real disk. The slider tests call the timer handler
 * directly, so a number of calls gives an exact thumb position; the disk tests replace the space
 * probe and wait for the Measured signal before they look at shares, texts or pixels. Pixel checks
 * call grab() first, which paints the widget, and then read Picture(). The plain TESTs call
 * guitest::App() before they create a widget, because Qt needs its application object first.
 */
#include <gtest/gtest.h>

#include "GuiTest.h"
#include "chimesmith/controls/DiskSpace.h"
#include "chimesmith/controls/LumBoundlessSlider.h"
#include "chimesmith/controls/LumDiskInfo.h"
#include "chimesmith/controls/LumSkinData.h"

namespace {

class SliderTest : public guitest::GuiFixture {
protected:
    // The expected positions below rest on this size: width 200 for the wrap, height 24 for the
    // small thumbs.
    void SetUp() override { slider.resize(200, 24); }
    TLumBoundlessSlider slider;
};

// A probe that answers fixed figures for every path but "/missing".
class ProbeScope {
public:
    ProbeScope(uint64_t total, uint64_t freeBytes)
    {
        // Installing a probe returns the one before it, which the destructor puts back, so one
        // test's figures do not reach the next. The tests declare the scope before the bar, so the
        // bar is destroyed while the probe is still in place.
        m_previous = SetDiskSpaceProbe([total, freeBytes](const std::string& path) -> std::optional<TDiskSpace> {
            if (path == "/missing") return std::nullopt;
            // Both free figures are the same, so the results do not depend on which of them the
            // bar uses.
            return TDiskSpace{total, freeBytes, freeBytes};
        });
    }
    ~ProbeScope() { SetDiskSpaceProbe(m_previous); }

private:
    TDiskSpaceProbe m_previous;
};

// Starts a measurement and waits for its end; false means that the signal did not come in time.
// The connection is made before the call, so a signal sent during the call is not missed, and is
// cut before returning, because the lambda refers to a local variable.
bool Measure(TLumDiskInfo& bar, const QString& path)
{
    bool measured = false;
    auto c = QObject::connect(&bar, &TLumDiskInfo::Measured, [&] { measured = true; });
    bar.fillDiskInfo(path);
    const bool ok = guitest::WaitFor([&] { return measured; });
    QObject::disconnect(c);
    return ok;
}

}  // namespace

TEST_F(SliderTest, TheThumbWrapsAroundTheRightEdge)
{
    // Each call moves the thumb by 2 pixels and the position is its right edge, so 115 calls give
    // 230 and the 30-pixel thumb spans 200 to 230.
    for (int i = 0; i < 115; ++i) slider.Timer1Timer();
    EXPECT_EQ(slider.Position(), 230);
    slider.Timer1Timer();
    // At 232 the thumb has left the 200-pixel bar and its copy stands at the left end. The
    // position drops to 30 at once, while the spans still show the step just made; the next call
    // brings the thumb itself to 2..32.
    EXPECT_EQ(slider.ThumbRect(), (TLumThumbSpan{202, 232}));
    EXPECT_EQ(slider.WrapRect(), (TLumThumbSpan{2, 32}));
    EXPECT_EQ(slider.Position(), 30);
    slider.Timer1Timer();
    EXPECT_EQ(slider.Position(), 32);
    EXPECT_EQ(slider.ThumbRect(), (TLumThumbSpan{2, 32}));
}

TEST_F(SliderTest, ThumbLengthsAndTrains)
{
    slider.SetThumbLength(500);
    // Lengths are held between 1 and the width less 2.
    EXPECT_EQ(slider.ThumbLength(), 198);
    slider.SetThumbLength(0);
    EXPECT_EQ(slider.ThumbLength(), 1);
    slider.SetThumbLength(-7);
    EXPECT_EQ(slider.ThumbLength(), 1);
    slider.SetSliderStyle(TLumBoundlessSlider::bsThumbs);
    EXPECT_EQ(slider.ThumbLength(), 10);  // (24 - 4) / 2
    for (int i = 0; i < 101; ++i) slider.Timer1Timer();
    // 101 calls would reach 202, past the bar, so the position goes back to 2 - 36 = -34.
    EXPECT_EQ(slider.Position(), 2 - (10 + 2) * 3);  // the train starts again left of the bar
}

TEST_F(SliderTest, GradientAndRoundFrame)
{
    slider.SetColorThumb(Qt::black);
    slider.SetColorThumbEnd(Qt::white);
    slider.SetColorBack(QColor(0, 0, 255));
    for (int i = 0; i < 50; ++i) slider.Timer1Timer();  // thumb 70..100
    slider.grab();
    const QImage p = slider.Picture();
    EXPECT_EQ(p.pixelColor(85, 12), QColor(Qt::black));  // the thumb's centre column
    const QColor edge = p.pixelColor(72, 12);
    // Column 72 is 13 of 15 pixels from the centre, so an even fade from black to white gives
    // about 221; the bound leaves room for rounding.
    EXPECT_GT(edge.red(), 200);  // fading towards the end colour
    EXPECT_EQ(p.pixelColor(150, 12), QColor(0, 0, 255));
    slider.SetBorderStyle(TLumBoundlessSlider::sFlatRoundRect);
    EXPECT_FALSE(slider.mask().isEmpty());
    slider.SetBorderStyle(TLumBoundlessSlider::sRect3D);
    // The mask has to go with the round frame, or the corners would stay cut off.
    EXPECT_TRUE(slider.mask().isEmpty());
}

TEST(DiskInfo, SizesSharesAndTexts)
{
    guitest::App();
    ProbeScope probe(3000000000ull, 1000000000ull);
    TLumDiskInfo bar;
    ASSERT_TRUE(Measure(bar, QStringLiteral("/data")));
    // 2000000000 / 1024^3 is 1.86, and 1000000000 / 1024^2 is 953.67: sizes are in binary units
    // although the labels say GB and MB.
    EXPECT_EQ(bar.UsedText(), QStringLiteral("1.86 GB"));
    EXPECT_EQ(bar.FreeText(), QStringLiteral("953.67 MB"));
    EXPECT_DOUBLE_EQ(bar.UsedShare(), 2.0 / 3.0);
    bar.setRemainingSpace(1.5e9);
    EXPECT_EQ(bar.RemainingText(), QStringLiteral("1.40 GB"));
    EXPECT_DOUBLE_EQ(bar.RemainingShare(), 0.5);

    ASSERT_TRUE(Measure(bar, QStringLiteral("/missing")));
    // A path that cannot be measured shows as completely used, with both sizes zero.
    EXPECT_EQ(bar.UsedShare(), 1.0);
    EXPECT_EQ(bar.UsedText(), QStringLiteral("0.0 MB"));
    EXPECT_EQ(bar.FreeText(), QStringLiteral("0.0 MB"));
    // Exactly 1024 MB is still written in MB; the change to GB comes only above it.
    EXPECT_EQ(TLumDiskInfo::SizeText(1024.0 * 1024 * 1024), QStringLiteral("1024.00 MB"));
}

TEST(DiskInfo, PlainBarsAndLegends)
{
    guitest::App();
    ProbeScope probe(3000000000ull, 1000000000ull);
    TLumDiskInfo bar;
    bar.resize(300, 100);
    ASSERT_TRUE(Measure(bar, QStringLiteral("/data")));
    bar.SetEnableRemaining(true);
    bar.setRemainingSpace(0.3e9);  // a tenth of the total: 200 .. 230
    bar.grab();
    QImage p = bar.Picture();
    // Two thirds of 300 pixels are used, so the used part ends at 200 and the free part begins at
    // 230, behind the remaining part.
    EXPECT_EQ(p.pixelColor(10, 10), QColor(166, 202, 240));  // used
    EXPECT_EQ(p.pixelColor(215, 10), QColor(128, 0, 0));  // remaining
    EXPECT_EQ(p.pixelColor(290, 10), QColor(192, 220, 192));  // free
    EXPECT_EQ(p.pixelColor(10, 54), QColor(166, 202, 240));  // bars are 55 of the 100 rows
    EXPECT_NE(p.pixelColor(10, 56), QColor(166, 202, 240));
    // Legend marks: 10-pixel squares at y 65, in three columns of 100.
    EXPECT_EQ(p.pixelColor(15, 70), QColor(166, 202, 240));
    EXPECT_EQ(p.pixelColor(115, 70), QColor(128, 0, 0));
    EXPECT_EQ(p.pixelColor(215, 70), QColor(192, 220, 192));
    bar.SetEnableRemaining(false);
    bar.grab();
    p = bar.Picture();
    // With the remaining part off, column 215 belongs to the free part again, which now starts at
    // 200.
    EXPECT_EQ(p.pixelColor(215, 10), QColor(192, 220, 192));
    EXPECT_EQ(p.pixelColor(165, 70), QColor(192, 220, 192));  // two columns of 150
}

TEST(DiskInfo, SkinnedBarsComeFromTheElementsPieces)
{
    guitest::App();
    ProbeScope probe(1000, 500);
    QImage picture(60, 40, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    auto paint = [&](int x, QColor c) {
        for (int y = 0; y < 20; ++y)
            for (int i = 0; i < 10; ++i) picture.setPixelColor(x + i, y, c);
    };
    paint(0, Qt::red);  // used: left, middle, right
    paint(10, Qt::green);
    paint(20, Qt::blue);
    paint(30, Qt::yellow);  // free: left, middle, right
    paint(40, Qt::cyan);
    paint(50, Qt::magenta);
    // The bar is given a pointer to the skin, so the skin is declared first and outlives it.
    TLumSkinData skin;
    // The colour 8421504 is 0x808080, the grey 128,128,128 expected at the end. The six rectangles
    // name the 10 by 20 blocks painted above.
    skin.LoadSkin(
        "[SKINCOLORS]\ncBtnFace=8421504\n[SKINCONTROLS]\ncount=1\n0=LumDiscInfo:diskinfo\n"
        "[LumDiscInfo]\npictureindex=0\nskinrect=0,0,60,20\n"
        "UsedLRect=0,0,10,20\nUsedMRect=10,0,20,20\nUsedRRect=20,0,30,20\n"
        "FreeLRect=30,0,40,20\nFreeMRect=40,0,50,20\nFreeRRect=50,0,60,20\n",
        {picture});
    TLumDiskInfo bar;
    bar.resize(200, 60);
    bar.SetSkinData(&skin);
    ASSERT_TRUE(bar.Skinned());
    ASSERT_TRUE(Measure(bar, QStringLiteral("/data")));  // half used: q = 100
    bar.grab();
    const QImage p = bar.Picture();
    EXPECT_EQ(p.pixelColor(5, 5), QColor(Qt::red));
    // The middle piece is only 10 pixels wide but has to fill the space between the end pieces, so
    // column 50 is green and column 150 cyan.
    EXPECT_EQ(p.pixelColor(50, 5), QColor(Qt::green));
    EXPECT_EQ(p.pixelColor(150, 5), QColor(Qt::cyan));
    EXPECT_EQ(p.pixelColor(195, 5), QColor(Qt::magenta));
    EXPECT_EQ(p.pixelColor(5, 40), QColor(128, 128, 128));  // the skin's button face
}

TEST(Screenshots, SliderAndDiskInfo)
{
    guitest::App();
    ProbeScope probe(3000000000ull, 1000000000ull);
    TLumBoundlessSlider slider;
    slider.resize(200, 24);
    slider.SetCaption(QStringLiteral("Working"));
    // 60 calls put the thumb at 90 to 120, the same in every run.
    for (int i = 0; i < 60; ++i) slider.Timer1Timer();
    EXPECT_TRUE(guitest::Screenshot(slider, QStringLiteral("boundless-slider")));
    TLumDiskInfo bar;
    bar.resize(300, 100);
    ASSERT_TRUE(Measure(bar, QStringLiteral("/data")));
    bar.SetEnableRemaining(true);
    bar.setRemainingSpace(0.3e9);
    EXPECT_TRUE(guitest::Screenshot(bar, QStringLiteral("disk-info")));
}
