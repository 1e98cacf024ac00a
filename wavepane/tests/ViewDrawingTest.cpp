// The waveform view in a virtual window: its geometry and scales' steps, the pixels of the
// waveform, boundaries, centre line and selection, and the Qt adapter painting the same.
#include "ViewFixture.h"

#include "platform/ui/WindowWidget.h"

#include <QElapsedTimer>

#include <cmath>
#include <QWidget>
#include <QWindow>

using namespace viewtest;

namespace {

constexpr int kRate = 44100;
// Counted in frames: 10 x 44100 = 441000.
constexpr int64_t kTenSeconds = 10 * kRate;

SampleFunction Constant(int32_t v)
{
    return [v](int64_t, int) { return v; };
}

// Without the scales the waveform area of a 600 pixel wide view spans columns 2 to 597, so the
// pixel test can use fixed coordinates.
void HideScales(CAudioEditor3TestAccess ed)
{
    CComPtr<IAudioEditor3Scale> sx, sy;
    ed->get_ScaleX(&sx);
    ed->get_ScaleY(&sy);
    sx->put_Visible(VARIANT_FALSE);
    sy->put_Visible(VARIANT_FALSE);
}

TEST_F(ViewTest, DefaultScalesOnA600By300ViewOfTenSeconds)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    ASSERT_TRUE(Open(v, kRate, 1, 16, kTenSeconds, Constant(0)));
    v.w->PaintPending();
    CAudioEditor3TestAccess ed = v.ed;
    EXPECT_EQ(ed->WaveLeft(), 2);
    EXPECT_EQ(ed->WaveTop(), 13);
    // With the scales hidden the same view is 595 wide, so the amplitude scale costs 52 columns
    // here.
    EXPECT_EQ(ed->WaveWidth(), 543);
    // The time scale is two line heights of the 8-point font plus 2 high.
    const int line = ed->TimeFont()->Height();
    EXPECT_EQ(ed->ScaleXHeight(), 2 * line + 2);
    EXPECT_EQ(ed->WaveHeight(), 300 - 13 - (2 * line + 2) - 5);
    EXPECT_EQ(ed->TimeStep(), 100000.0);
    EXPECT_EQ(ed->TimeMinor(), 5);
    EXPECT_EQ(ed->AmpStep()[0], 5000);
    EXPECT_EQ(ed->AmpMinor()[0], 5);
    EXPECT_EQ(ed->AmpRange(), 32767);
}

TEST_F(ViewTest, WaveformBoundariesCentreLineAndSelectionPixels)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    HideScales(v.ed);
    ASSERT_TRUE(Open(v, kRate, 1, 16, kTenSeconds, Constant(16384)));
    v.w->PaintPending();
    CAudioEditor3TestAccess ed = v.ed;
    EXPECT_EQ(ed->WaveLeft(), 2);
    EXPECT_EQ(ed->WaveRight(), 597);
    // The boundaries at rows 30 and 278 put the centre at 154 and full scale 124 rows away. A
    // sample of 16384 is half of that, 62 rows up, which gives row 92; the line is two rows thick,
    // so 91 and 92 are lit and 90 and 93 stay black.
    for (int x = 3; x <= 596; ++x) {
        ASSERT_EQ(v.w->Pixel(x, 91), 0xFF1CF0ABu) << x;
        ASSERT_EQ(v.w->Pixel(x, 92), 0xFF1CF0ABu) << x;
        ASSERT_EQ(v.w->Pixel(x, 90), 0xFF000000u) << x;
        ASSERT_EQ(v.w->Pixel(x, 93), 0xFF000000u) << x;
    }
    EXPECT_EQ(v.w->Pixel(300, 154), 0xFFA42626u) << "centre line";
    EXPECT_EQ(v.w->Pixel(300, 30), 0xFF6F879Fu) << "upper boundary";
    EXPECT_EQ(v.w->Pixel(300, 278), 0xFF6F879Fu) << "lower boundary";
    EXPECT_EQ(v.w->Pixel(200, 120), 0xFF000000u);

    CComPtr<IAudioEditor3Position> pos;
    v.e->get_Position(&pos);
    pos->put_Selected(VARIANT_TRUE);
    // Setting the end first keeps the start from passing the end in between, as long as the old
    // start is not beyond 220500. Over 595 columns the frames 110250 and 220500 fall at about x =
    // 150 and x = 299, so 200 lies inside and 140 and 310 outside. No PaintPending follows: the
    // change must reach the surface without it.
    pos->put_EndSelect(220500);
    pos->put_StartSelect(110250);
    EXPECT_EQ(v.w->Pixel(200, 120), 0xFF646464u) << "white at alpha 0x64 over black";
    EXPECT_EQ(v.w->Pixel(140, 120), 0xFF000000u) << "left of the selection";
    EXPECT_EQ(v.w->Pixel(310, 120), 0xFF000000u) << "right of the selection";
}

}  // namespace

namespace {

// Handles events in slices of up to 50 ms for about 5 seconds at most. The window handle is null
// until the native window exists, hence the double test, and the state is read again at the end so
// that a timeout returns false.
bool PumpUntilExposed(QWidget* topLevel)
{
    QElapsedTimer waited;
    waited.start();
    while (!(topLevel->windowHandle() && topLevel->windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return topLevel->windowHandle() && topLevel->windowHandle()->isExposed();
}

// Pixels that differ between what the widget shows and a virtual window's surface.
int DifferentPixels(QWidget* widget, const QImage& expected)
{
    const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A size mismatch gives -1, which can't be mistaken for the 0 of equal pictures.
    if (shown.size() != expected.size()) return -1;
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) n += shown.pixel(x, y) != expected.pixel(x, y);
    return n;
}

TEST_F(ViewTest, TheQtAdapterShowsWhatAVirtualWindowOfTheSameSizeShows)
{
    // The second channel runs at twice the frequency of the first, so swapped channels would show
    // up as different pixels.
    auto sine = [](int64_t f, int c) { return int32_t(12000 * std::sin(double(f) * 0.002 * (c + 1))); };
    auto parent = std::make_unique<QWidget>();
    parent->resize(800, 400);
    parent->show();
    ASSERT_TRUE(PumpUntilExposed(parent.get()));
    View hosted;
    hosted.e = NewEditor();
    hosted.ed = Impl(hosted.e);
    CComPtr<IWindowControl> control;
    hosted.e->QueryInterface(IID_IWindowControl, reinterpret_cast<void**>(&control));
    // Left, top, right and bottom: 610 - 10 by 320 - 20 is the 600 x 300 of the reference view.
    // The offset inside the parent must not reach the layout, which starts at 0, 0.
    const RECT at = {10, 20, 610, 320};
    ASSERT_EQ(control->CreateControlWindow(parent.get(), &at), S_OK);
    auto* widget = dynamic_cast<platform::ui::WindowWidget*>(control->ControlWindow());
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(Open(hosted, kRate, 2, 16, kTenSeconds, sine));
    QCoreApplication::processEvents();

    View reference = MakeView(600, 300);
    ASSERT_TRUE(Open(reference, kRate, 2, 16, kTenSeconds, sine));
    reference.w->PaintPending();
    EXPECT_EQ(DifferentPixels(widget, reference.w->Surface()), 0);

    // A resize rebuilds the geometry and every layer.
    widget->resize(700, 250);
    QCoreApplication::processEvents();
    widget->repaint();
    EXPECT_EQ(hosted.ed->LayoutRect(), (RECT{0, 0, 700, 250}));
    reference.w->SetSize(700, 250);
    reference.w->PaintPending();
    EXPECT_EQ(hosted.ed->WaveWidth(), reference.ed->WaveWidth());
    EXPECT_EQ(DifferentPixels(widget, reference.w->Surface()), 0);

    // A selection repaints the widget without a new paint request from Qt.
    CComPtr<IAudioEditor3Position> a, b;
    hosted.e->get_Position(&a);
    reference.e->get_Position(&b);
    // Both controls get the same calls in the same order, so a difference in pixels can only come
    // from the way they are shown.
    for (IAudioEditor3Position* p : {a.p, b.p}) {
        p->put_Selected(VARIANT_TRUE);
        p->put_EndSelect(300000);
        p->put_StartSelect(100000);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(DifferentPixels(widget, reference.w->Surface()), 0);
    // The hosted control's references go while the parent widget is still alive. The parent is
    // declared before them, so it is also destroyed after them when an ASSERT returns early.
    control.Release();
    hosted.e.Release();
}

}  // namespace
