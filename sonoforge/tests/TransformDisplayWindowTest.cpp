// The curve display in a window: what it draws for the default ranges, mouse editing with its
// events, tooltip and cursor, use without a GUI application, and a long run of random input.
#include "TransformDisplayFixture.h"
#include "platform/testsupport/testsupport.h"

#include "platform/ui/WindowWidget.h"

#include <QApplication>
#include <QFont>
#include <QMouseEvent>

#include <cmath>
#include <random>

using namespace displaytest;
using platform::ui::WindowVirtual;

namespace {

// The process's GUI application on the offscreen platform.
QApplication* GuiApplication()
{
    // Qt allows one application object per process, so an earlier one is reused. The cast fails
    // for a plain QCoreApplication; the next line then answers null and the caller's assertion
    // reports it.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    if (QCoreApplication::instance()) return nullptr;
    // Qt reads both variables while the application is constructed, so they are set first. Values
    // already in the environment win.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_FONT_DPI")) qputenv("QT_FONT_DPI", "96");
    // QApplication refers to argc and argv for as long as it lives, so they are static rather than
    // locals.
    static int argc = 1;
    static char name[] = "sonoforge_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    // The labels' face when "SmallFont" is missing is the generic sans-serif one: fixed here.
    QFont::insertSubstitution(QStringLiteral("sans-serif"), QStringLiteral("DejaVu Sans"));
    return app;
}

// The x strip lies below the plot and the y strip to its right: 200 - 20 = 180 and 300 - 40 = 260.
// The pixel coordinates written out in the tests rest on these sizes.
constexpr int kWidth = 300, kHeight = 200;  // plot 260 x 180, strips 20 and 40

// Gives a test a display control in a virtual window, painted once before the test body runs.
// Tests send it window messages through Mouse and read the drawing back through Pixel.
class DisplayWindow : public DisplayTest {
protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp, and GoogleTest then skips the test body, so the
        // tests use window without a null check.
        ASSERT_TRUE(GuiApplication());
        DisplayTest::SetUp();
        ASSERT_EQ(Window()->CreateVirtualWindow(kWidth, kHeight), S_OK);
        window = static_cast<WindowVirtual*>(Window()->ControlWindow());
        ASSERT_TRUE(window);
        window->PaintPending();
    }
    QRgb Pixel(int x, int y) { return window->Pixel(x, y); }
    void Mouse(UINT message, int x, int y, WPARAM keys = 0) { window->Mouse(message, x, y, keys); }

    WindowVirtual* window = nullptr;
};

// Qt colours, 0xAARRGGBB and fully opaque. put_PointColor takes a Windows COLORREF with red in the
// low byte, so 0x0000FF put there is read back as kRed.
constexpr QRgb kBack = 0xFFF5F5DC, kStrip = 0xFFDEB887, kGrid = 0xFFA52A2A, kCurve = 0xFF0000FF, kBlack = 0xFF000000,
               kRed = 0xFFFF0000;

TEST_F(DisplayWindow, DrawsTheLayoutOfTheDefaultRanges)
{
    const CurveLayout& l = impl->Layout();
    EXPECT_EQ(l.PlotWidth(), 260);
    EXPECT_EQ(l.PlotHeight(), 180);
    EXPECT_EQ(l.XDivisions(), 6);
    EXPECT_EQ(l.YDivisions(), 10);
    ctl->put_BorderStyle(1);
    ctl->put_PointColor(0x0000FF);  // red
    ASSERT_EQ(SetPoints({0, 11025, 22050}, {0, 10, 0}), S_OK);  // the inner point at pixel (130, 45)
    ctl->put_SplineType(0);

    struct Probe {
        int x, y;
        QRgb colour;
        const char* what;
    };
    // Grid positions are cut down to whole pixels: 260 / 6 = 43.3 gives column 43, 5 * 260 / 6 =
    // 216.7 gives 216, and 180 / 10 puts the rows at 18 to 162. The inner point's square reaches
    // from (127, 42) to (132, 47) around (130, 45).
    const Probe probes[] = {
        {100, 100, kBack, "background"},
        {3, 183, kStrip, "x strip"},
        {150, 181, kStrip, "x strip's first row"},
        {150, 180, kBack, "row above the x strip"},
        {263, 40, kStrip, "y strip"},
        {261, 120, kStrip, "y strip's first column"},
        {1, 150, kBlack, "border left"},
        {299, 150, kBlack, "border right"},
        {150, 1, kBlack, "border top"},
        {20, 199, kBlack, "border bottom"},
        {0, 150, kBack, "outside the border"},
        {43, 140, kGrid, "first vertical grid line"},
        {216, 140, kGrid, "last vertical grid line"},
        {20, 18, kGrid, "first horizontal grid line"},
        {20, 162, kGrid, "last horizontal grid line"},
        {129, 44, kRed, "inner point square"},
        {127, 42, kRed, "inner point square's corner"},
        {132, 47, kRed, "inner point square's far corner"},
        {258, 88, kRed, "last point square"},
    };
    for (const Probe& p : probes) EXPECT_EQ(Pixel(p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;
    // The segments through the points: (0, 90) to (130, 45) to (260, 90), pen 1.5.
    for (const int x : {20, 65, 100, 160, 195, 240}) {
        // At x = 65 and x = 195 this gives 67.5, so row 67 or 68 must have the curve's colour. The
        // chosen columns avoid the vertical grid lines.
        const double y = x <= 130 ? 90 - 45.0 * x / 130 : 45 + 45.0 * (x - 130) / 130;
        EXPECT_TRUE(Pixel(x, int(y)) == kCurve || Pixel(x, int(y) + 1) == kCurve) << "curve at " << x << "," << y;
        // Three rows off the line the curve's colour must be gone, which bounds its thickness.
        EXPECT_NE(Pixel(x, int(y) + 3), kCurve);
        EXPECT_NE(Pixel(x, int(y) - 3), kCurve);
    }

    // Labels: "20" at the y strip's top, "X" in the x strip; text pixels are dark.
    auto darkIn = [&](int x0, int y0, int x1, int y1) {
        // The box excludes its right and bottom edges. The grid's red part is 165 and the curve's
        // blue part 255, so neither counts as text, but the black border would.
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += qRed(Pixel(x, y)) < 90 && qGreen(Pixel(x, y)) < 90 && qBlue(Pixel(x, y)) < 90;
        return n;
    };
    // Both boxes stay clear of the border at columns 1 and 299 and rows 1 and 199.
    EXPECT_GT(darkIn(266, 2, 296, 14), 0) << "label 20";
    EXPECT_GT(darkIn(5, 183, 16, 198), 0) << "caption X";
    // Grid lines cross this box at column 173 and rows 108 and 126, yet nothing in it may count as
    // dark.
    EXPECT_EQ(darkIn(150, 100, 200, 130), 0);

    // Border styles 2 and 3 shade the sides; 0 draws none.
    ctl->put_BorderStyle(2);
    // Styles 2 and 3 mirror each other: the right side's 0x14 and the left side's 0x10 change
    // places.
    EXPECT_EQ(Pixel(299, 150), 0xFF140000u);
    EXPECT_EQ(Pixel(1, 150), 0xFF100000u);
    ctl->put_BorderStyle(3);
    EXPECT_EQ(Pixel(299, 150), 0xFF100000u);
    EXPECT_EQ(Pixel(1, 150), 0xFF140000u);
    ctl->put_BorderStyle(0);
    EXPECT_EQ(Pixel(1, 150), kBack);

    // Without the grid and the strips the plot takes the whole control.
    ctl->put_GridXVisible(VARIANT_FALSE);
    ctl->put_GridYVisible(VARIANT_FALSE);
    EXPECT_EQ(Pixel(43, 140), kBack);
    EXPECT_EQ(Pixel(20, 18), kBack);
    ctl->put_ScaleXVisible(VARIANT_FALSE);
    ctl->put_ScaleYVisible(VARIANT_FALSE);
    EXPECT_EQ(Pixel(3, 183), kBack);
    EXPECT_EQ(Pixel(263, 40), kBack);
    EXPECT_EQ(impl->Layout().PlotWidth(), 300);
}

TEST_F(DisplayWindow, DrawsEveryCurveTypeThroughThePoints)
{
    // The points at 5000 and 11025 fall near columns 59 and 130, so column 100, examined below,
    // lies between them.
    ASSERT_EQ(SetPoints({0, 5000, 11025, 16000, 22050}, {0, 10, -10, 15, 0}), S_OK);
    const CurveLayout& l = impl->Layout();
    // Curve pixels in one column between two points: present for every type.
    for (LONG type : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(type);
        ctl->put_SplineType(type);
        int found = 0;
        for (int y = 0; y < l.PlotHeight(); ++y) found += Pixel(100, y) == kCurve;
        EXPECT_GT(found, 0);
    }
    // Two points at one x (the insertion rule allows it): the spline still draws its curve.
    ASSERT_EQ(SetPoints({0, 22050, 30000, 11025}, {0, 5, -5, 8}), S_OK);
    for (LONG type : {3, 4, 5}) {
        SCOPED_TRACE(type);
        ctl->put_SplineType(type);
        int found = 0;
        for (int y = 0; y < l.PlotHeight(); ++y) found += Pixel(60, y) == kCurve;
        EXPECT_GT(found, 0);
    }
    // Steepness 1: no smoothed curve; the points are still drawn.
    ctl->put_SplineType(1);
    ctl->put_SplineSteepnes(1);
    int found = 0;
    for (int y = 0; y < l.PlotHeight(); ++y) found += Pixel(60, y) == kCurve;
    EXPECT_EQ(found, 0);
    // The value 8 lies at row (20 - 8) / 40 * 180 = 54. That row and column 130 are also grid
    // lines, so black here shows the square painted over the grid.
    EXPECT_EQ(Pixel(130, l.YToPixel(8)), kBlack);
}

// Follows one point through adding, dragging, release, hovering and double-click, so a change to
// an early step shifts the later checks. Take hands over the events since the previous call, so an
// expected list holds the latest step alone.
TEST_F(DisplayWindow, MouseAddsDragsAndReportsPoints)
{
    ASSERT_EQ(events.DispEventAdvise(ctl), S_OK);
    const CurveLayout& l = impl->Layout();
    // A press on empty plot adds a point under the mouse and drags it.
    Mouse(WM_LBUTTONDOWN, 130, 45, MK_LBUTTON);
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"MouseDown(130,45)"}));
    // The list starts with its two end points; the added one sits between them at index 1.
    ASSERT_EQ(impl->Points().Count(), 3u);
    EXPECT_DOUBLE_EQ(impl->Points()[1].x, l.PixelToX(130));
    EXPECT_DOUBLE_EQ(impl->Points()[1].y, l.PixelToY(45));
    EXPECT_TRUE(window->HasCapture());
    EXPECT_EQ(window->CursorId(), CAudioTransformDisplay3::kPointCursor);

    Mouse(WM_MOUSEMOVE, 150, 60, MK_LBUTTON);
    EXPECT_EQ(events.Take(true), (std::vector<std::string>{"ResetPoint(-1)", "MouseMove(150,60)"}));
    EXPECT_DOUBLE_EQ(impl->Points()[1].x, l.PixelToX(150));
    // The release comes at a new position and moves the point there itself, hence another
    // ResetPoint(-1) ahead of MouseUp.
    Mouse(WM_LBUTTONUP, 160, 70);
    EXPECT_EQ(events.Take(true), (std::vector<std::string>{"ResetPoint(-1)", "MouseUp(160,70)", "MouseClick(160,70)"}));
    EXPECT_FALSE(window->HasCapture());
    // Pixels become values over the last pixel index, 259 and 179, not the plot size: (160, 70)
    // gives x = 13621.6 and y = 4.36.
    const double x = 160 * 22050.0 / 259, y = 20 - 40.0 * 70 / 179;
    EXPECT_DOUBLE_EQ(impl->Points()[1].x, x);
    EXPECT_DOUBLE_EQ(impl->Points()[1].y, y);
    EXPECT_EQ(Pixel(160, 70), kBlack) << "the point's square";

    // Hovering over the point shows its value; elsewhere the tip and the cursor go.
    Mouse(WM_MOUSEMOVE, 50, 150);
    EXPECT_EQ(window->CursorId(), IDC_ARROW);
    Mouse(WM_MOUSEMOVE, 161, 71);
    // The tip shows the point's own value with the fractions cut off, (13621,4), although the
    // mouse is a pixel away, where column 161 would give 13706.
    EXPECT_EQ(window->ToolTip(), "(" + std::to_string(int(x)) + "," + std::to_string(int(y)) + ")");
    EXPECT_EQ(window->CursorId(), CAudioTransformDisplay3::kPointCursor);
    Mouse(WM_MOUSEMOVE, 50, 150);
    EXPECT_EQ(window->ToolTip(), "");
    EXPECT_EQ(window->CursorId(), IDC_ARROW);
    EXPECT_EQ(events.Take(true),
              (std::vector<std::string>{"MouseMove(50,150)", "MouseMove(161,71)", "MouseMove(50,150)"}));

    // A double-click on the point (after its press and release, as the window delivers them).
    Mouse(WM_LBUTTONDOWN, 160, 70, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 160, 70);
    events.Take();
    Mouse(WM_LBUTTONDBLCLK, 160, 70, MK_LBUTTON);
    // A double-click on a point reports its index, while a drag reports -1. On empty plot it names
    // no point and adds none, as the count below confirms.
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"MouseDblClick", "ResetPoint(1)"}));
    Mouse(WM_LBUTTONDBLCLK, 60, 150, MK_LBUTTON);
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"MouseDblClick"}));
    ASSERT_EQ(impl->Points().Count(), 3u);

    // No MouseMove beyond the plot.
    Mouse(WM_MOUSEMOVE, 270, 50);
    Mouse(WM_MOUSEMOVE, 50, 190);
    EXPECT_TRUE(events.Take(true).empty());
}

TEST_F(DisplayWindow, DraggingOutOfTheControlRemovesInnerPointsOnly)
{
    ASSERT_EQ(events.DispEventAdvise(ctl), S_OK);
    ASSERT_EQ(SetPoints({0, 11025, 22050}, {0, 10, 0}), S_OK);  // inner point at (130, 45)
    Mouse(WM_LBUTTONDOWN, 130, 45, MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, 130, kHeight + 5, MK_LBUTTON);  // within 10 pixels: kept
    EXPECT_EQ(impl->Points().Count(), 3u);
    Mouse(WM_MOUSEMOVE, 130, kHeight + 11, MK_LBUTTON);
    EXPECT_EQ(impl->Points().Count(), 2u);
    Mouse(WM_LBUTTONUP, 130, kHeight + 11);
    // One ResetPoint(-1) comes from the move that kept the point and one from the move that
    // removed it. The release has no point left to move, yet MouseUp and MouseClick still arrive,
    // with coordinates outside the control.
    EXPECT_EQ(events.Take(), (std::vector<std::string>{"MouseDown(130,45)", "ResetPoint(-1)", "ResetPoint(-1)",
                                                       "MouseUp(130,211)", "MouseClick(130,211)"}));
    // The end points move in y only and stay whatever the mouse does.
    for (const POINT press : {POINT{260, 90}, POINT{0, 90}}) {
        Mouse(WM_LBUTTONDOWN, press.x, press.y, MK_LBUTTON);
        // Both end points have the value 0 here and so lie at row 90. They are pulled outwards and
        // up, far beyond the distance that removed the inner point: y stops at 20, the top of the
        // range, and x does not change.
        Mouse(WM_MOUSEMOVE, press.x ? 500 : -300, -300, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, press.x ? 500 : -300, -300);
    }
    EXPECT_EQ(Points(), (PointList{{0, 20}, {22050, 20}}));
    EXPECT_TRUE(ListInvariantsHold(impl->Points()));
}

TEST(DisplayInAWidget, AHostPlacesTheControlInAQtWidgetAndTheMouseEditsIt)
{
    ASSERT_TRUE(GuiApplication());
    CComPtr<IAudioTransformDisplay3> display;
    CComObject<CAudioTransformDisplay3>* p = nullptr;
    // ATL's CreateInstance returns an object with a reference count of zero; the assignment to
    // display takes the first reference. p stays a plain pointer, valid while display holds the
    // object.
    ASSERT_EQ(CComObject<CAudioTransformDisplay3>::CreateInstance(&p), S_OK);
    display = static_cast<IAudioTransformDisplay3*>(p);
    QWidget form;
    form.resize(400, 300);
    CComQIPtr<IWindowControl> control(display);
    ASSERT_TRUE(control);
    // A RECT holds right and bottom edges, so the offset is added to them; the QRect checked below
    // holds width and height.
    const RECT at = {10, 20, 10 + kWidth, 20 + kHeight};
    ASSERT_EQ(control->CreateControlWindow(&form, &at), S_OK);
    auto* widget = dynamic_cast<platform::ui::WindowWidget*>(control->ControlWindow());
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->parentWidget(), &form);
    EXPECT_EQ(widget->geometry(), QRect(10, 20, kWidth, kHeight));
    const QImage shown = widget->grab().toImage();
    EXPECT_EQ(shown.pixel(100, 100), kBack);
    EXPECT_EQ(shown.pixel(263, 40), kStrip);

    // The first position is relative to the widget, the second adds its offset in the form: (130 +
    // 10, 45 + 20). The button state is that after the event: left held for the press, none for
    // the release.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(130, 45), QPointF(140, 65), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(130, 45), QPointF(140, 65), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
    EXPECT_EQ(p->Points().Count(), 3u);
    EXPECT_EQ(widget->grab().toImage().pixel(130, 45), kBlack) << "the new point's square";
    // The widget is a child of form, which would delete it on leaving the scope, so the control
    // gives up its window first.
    EXPECT_EQ(control->DestroyControlWindow(), S_OK);
    EXPECT_EQ(control->ControlWindow(), nullptr);
}

// Everything the effects library offers, in a process without a GUI application; the child
// process exits with the number of the first check that failed.
int UseWithoutGuiApplication()
{
    if (QCoreApplication::instance()) return 1;
    if (testsupport::RegisterServer("libsonoforge.so") != S_OK) return 2;
    CComPtr<IAudioAmplify3> amp;
    if (amp.CoCreateInstance(CLSID_AudioAmplify3) != S_OK) return 3;
    amp->put_pcAmplify(200);
    // With smoothing off, 200 percent is exactly a doubling, so the samples can be compared for
    // equality.
    amp->put_SmoothEnabled(0);
    const double in[] = {100, -200, 300};
    SAFEARRAY* a = EffectArray::Build(8000, 16, in, 3);
    SAFEARRAY* out = nullptr;
    if (amp->Init() != S_OK || amp->Process(&a, &out) != S_OK) return 4;
    const std::vector<double> y = EffectArray::ToVector(out);
    SafeArrayDestroy(a);
    SafeArrayDestroy(out);
    if (y != std::vector<double>{200, -400, 600}) return 5;

    CComPtr<IAudioTransformDisplay3> display;
    if (display.CoCreateInstance(CLSID_AudioTransformDisplay3) != S_OK) return 6;
    display->put_SplineType(2);
    SAFEARRAY* line = nullptr;
    if (display->GetLineArray(&line) != S_OK || SafeArrayElementCount(line) != 1024) return 7;
    SafeArrayDestroy(line);
    // Neither the effect nor the display may create an application object on its own; the last
    // line asks again after a window was used.
    if (QCoreApplication::instance()) return 8;
    // A window without a screen: drawn without its labels, edited with the mouse.
    CComQIPtr<IWindowControl> control(display);
    if (!control || control->CreateVirtualWindow(kWidth, kHeight) != S_OK) return 9;
    auto* w = static_cast<WindowVirtual*>(control->ControlWindow());
    w->PaintPending();
    if (w->Pixel(100, 100) != kBack) return 10;
    w->Mouse(WM_LBUTTONDOWN, 130, 45, MK_LBUTTON);
    w->Mouse(WM_MOUSEMOVE, 140, 50, MK_LBUTTON);
    w->Mouse(WM_LBUTTONUP, 140, 50);
    SAFEARRAY* xs = nullptr;
    SAFEARRAY* ys = nullptr;
    // Two end points and the one added by the press; the move and the release only shift it.
    if (display->GetPointArray(&xs, &ys) != S_OK || SafeArrayElementCount(xs) != 3) return 11;
    SafeArrayDestroy(xs);
    SafeArrayDestroy(ys);
    control->DestroyControlWindow();
    return QCoreApplication::instance() ? 12 : 0;
}

TEST(DisplayWithoutGui, EffectsAndTheDisplayWorkWithoutAGuiApplication)
{
    // A plain fork would inherit the QApplication of earlier tests, and the first check would
    // return 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: nothing of earlier tests
    // _Exit passes the check's number on as the exit status without running static destructors or
    // exit handlers.
    EXPECT_EXIT(std::_Exit(UseWithoutGuiApplication()), ::testing::ExitedWithCode(0), "");
}

TEST_F(DisplayWindow, RandomMouseAndPropertiesKeepTheListSound)
{
    // The fixed seed repeats the same sequence of steps, so a failing step number can be reached
    // again.
    std::mt19937 rng(20);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const UINT messages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
    for (int step = 0; step < 10000; ++step) {
        switch (pick(0, 9)) {
        // Minimum and maximum are drawn independently, so a minimum above the maximum occurs too.
        case 0: ctl->put_ScaleXMin(real(-1000, 30000)); break;
        case 1: ctl->put_ScaleXMax(real(-1000, 30000)); break;
        case 2: ctl->put_ScaleYMin(real(-50, 50)); break;
        case 3: ctl->put_ScaleYMax(real(-50, 50)); break;
        case 4: {
            ctl->put_SplineType(pick(-1, 6));
            ctl->put_SplineSteepnes(pick(-5, 120));
            ctl->put_LineArraySize(pick(-10, 3000));
            ctl->put_ScaleXLogarithmic(pick(0, 1) ? VARIANT_TRUE : VARIANT_FALSE);
            ctl->put_ScaleYLogarithmic(pick(0, 1) ? VARIANT_TRUE : VARIANT_FALSE);
            ctl->put_ScaleXVisible(pick(0, 3) ? VARIANT_TRUE : VARIANT_FALSE);
            ctl->put_ScaleYVisible(pick(0, 3) ? VARIANT_TRUE : VARIANT_FALSE);
            break;
        }
        case 5: {
            // The two lengths are drawn separately, so the arrays may differ in length or be
            // empty.
            std::vector<float> x(size_t(pick(0, 6))), y(size_t(pick(0, 6)));
            for (float& v : x) v = float(real(-5000, 30000));
            for (float& v : y) v = float(real(-60, 60));
            SetPoints(x, y);
            break;
        }
        case 6: ctl->SetPoint(pick(-1, 6), real(-5000, 30000), real(-60, 60)); break;
        case 7: LineArray(); break;
        default: {
            const UINT m = messages[pick(0, 3)];
            // Up to 40 pixels outside is far enough for a drag to remove its point. The messages
            // come in no sensible order, such as a release without a press.
            Mouse(m, pick(-40, kWidth + 40), pick(-40, kHeight + 40), m == WM_LBUTTONUP ? 0 : MK_LBUTTON);
            break;
        }
        }
        const MyList& l = impl->Points();
        ASSERT_TRUE(ListInvariantsHold(l)) << "step " << step;
        double v = 0;
        ctl->get_ScaleXMin(&v);
        // The list and the control report the limits separately, and the two have to agree after
        // every step.
        ASSERT_EQ(l.XMin(), v);
        ctl->get_ScaleYMax(&v);
        ASSERT_EQ(l.YMax(), v);
    }
}

}  // namespace
