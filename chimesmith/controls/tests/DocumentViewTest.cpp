/*
 * Checks the view that scrolls a formatted text through a small window. SetFileName alone loads
 * nothing; LoadDocument or Execute does, and the tests then call TimerTick by hand instead of
 * waiting. The scroll offset is the document row at the top of the view: it runs from minus the
 * view's height, with the text just below the window, to the document's height, with the text just
 * above it. Each tick adds speed / 40 pixels.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>
#include <functional>

#include "GuiTest.h"
#include "chimesmith/controls/LumDocumentView.h"

namespace {

// Truncates, so a test can use one name again. The file is flushed and closed when f goes out of
// scope.
QString WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QString::fromStdString(testsupport::TempDir()) + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

const QByteArray kDocument =
    "{\\rtf1{\\fonttbl{\\f0 Arial;}}one two three four five six seven eight nine ten\\par second paragraph\\par}";

class DocumentViewTest : public guitest::GuiFixture {
protected:
    void SetUp() override
    {
        view.resize(100, 50);
        view.setFont(guitest::Font(12));
        view.SetFileName(WriteFile("doc.rtf", kDocument));
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i) view.TimerTick();
    }
    TLumDocumentView view;
};

}  // namespace

TEST_F(DocumentViewTest, TicksMoveTheOffsetAndWrapAtBothEnds)
{
    struct Case {
        int speed;
        std::function<int(int doc)> ticks;
        std::function<double(int doc)> offset;
    };
    // All cases start at -50. At speed 20 three ticks add 1.5 and give -48.5. At speed -40 the
    // first tick would pass the lower end and lands on d instead; two more give d - 2. After d +
    // 50 ticks at speed 40 the offset is d, which still belongs to the range; one more wraps to
    // -50. These steps are exact in a double, so the offsets are compared with EXPECT_EQ.
    const Case cases[] = {
        {40, [](int) { return 1; }, [](int) { return -49.0; }},
        {40, [](int) { return 10; }, [](int) { return -40.0; }},
        {20, [](int) { return 3; }, [](int) { return -48.5; }},
        {10, [](int) { return 2; }, [](int) { return -49.5; }},
        {0, [](int) { return 5; }, [](int d) { return double(d); }},  // standing at the lower end counts as leaving it
        {-40, [](int) { return 1; }, [](int d) { return double(d); }},
        {-40, [](int) { return 3; }, [](int d) { return d - 2.0; }},
        {40, [](int d) { return d + 50; }, [](int d) { return double(d); }},
        {40, [](int d) { return d + 51; }, [](int) { return -50.0; }},
    };
    for (const Case& c : cases) {
        view.Stop();
        view.LoadDocument();
        ASSERT_TRUE(view.HasDocument());
        const int d = view.DocumentHeight();
        EXPECT_EQ(view.ScrollOffset(), -50.0);
        view.SetScrollSpeed(c.speed);
        Ticks(c.ticks(d));
        EXPECT_EQ(view.ScrollOffset(), c.offset(d)) << "speed " << c.speed << " ticks " << c.ticks(d);
    }
}

TEST_F(DocumentViewTest, AFrameIsComposedOnlyWhenTheWholeOffsetChanges)
{
    view.LoadDocument();
    view.SetScrollSpeed(16);  // 0.4 pixels a tick: 16 pixels in 40 ticks
    const int before = view.FrameCount();
    Ticks(40);
    EXPECT_NEAR(view.ScrollOffset(), -34.0, 1e-9);
    // 0.4 has no exact binary form, so the sum may reach a whole pixel a tick early or late; hence
    // the tolerance of one frame.
    EXPECT_NEAR(view.FrameCount() - before, 16, 1);
}

TEST_F(DocumentViewTest, SpeedStepsStopAtZeroSwallowOneStepAndStayWithinMaxStep)
{
    view.SetScrollSpeed(16);
    std::vector<int> speeds;
    // Sixteen steps lead from 16 down to 0, the 17th is swallowed at zero, and the 18th reverses
    // the direction.
    for (int i = 0; i < 18; ++i) {
        view.UpdateScrollSpeed(-1);
        speeds.push_back(view.ScrollSpeed());
    }
    EXPECT_EQ(speeds, (std::vector<int>{15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, -1}));
    struct Case {
        int start;
        double delta;
        int speed;
    };
    // Results are held within 30 either way, stop at 0 instead of crossing it (-5 + 10 gives 0),
    // and lose their fraction: 3.5 becomes 3 and 4.5 becomes 4.
    const Case cases[] = {{29, 1, 30}, {30, 5, 30}, {-29, -1, -30}, {-5, 10, 0}, {3, 0.5, 3}, {3, 1.5, 4}};
    for (const Case& c : cases) {
        view.SetScrollSpeed(c.start);
        view.UpdateScrollSpeed(1);  // leaves any zero stop behind
        view.SetScrollSpeed(c.start);
        view.UpdateScrollSpeed(c.delta);
        EXPECT_EQ(view.ScrollSpeed(), c.speed) << c.start << " + " << c.delta;
    }
    view.SetMaxStep(0);
    view.SetMaxStep(-3);
    EXPECT_EQ(view.MaxStep(), 30);
}

TEST_F(DocumentViewTest, ExecutePauseAndTheWheel)
{
    view.SetScrollSpeed(16);
    QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&view, &up);
    EXPECT_EQ(view.ScrollSpeed(), 16);  // stopped: the wheel does nothing
    view.Execute();
    EXPECT_TRUE(view.Running());
    QCoreApplication::sendEvent(&view, &up);
    EXPECT_EQ(view.ScrollSpeed(), 17);
    view.UpdateScrollSpeedOnMouseWheel(-120);
    EXPECT_EQ(view.ScrollSpeed(), 16);
    // Moves the offset from -50 to about -48, so that a reload by the second Execute would show.
    Ticks(5);
    const double offset = view.ScrollOffset();
    view.Execute();  // already running: no reload
    EXPECT_EQ(view.ScrollOffset(), offset);
    view.Pause();
    EXPECT_FALSE(view.Running());
    view.Pause();
    EXPECT_TRUE(view.Running());
    view.Stop();
    EXPECT_FALSE(view.Running());
}

TEST_F(DocumentViewTest, MissingOrRejectedDocuments)
{
    view.SetFileName(QStringLiteral("/nonexistent/doc.rtf"));
    // Execute starts the view even when no document could be loaded; the first tick finds nothing
    // to show and stops it.
    view.Execute();
    EXPECT_TRUE(view.Running());
    view.TimerTick();
    EXPECT_FALSE(view.Running());  // nothing to show

    view.SetFileName(WriteFile("good.rtf", kDocument));
    view.LoadDocument();
    ASSERT_TRUE(view.HasDocument());
    view.SetFileName(QStringLiteral("/nonexistent/doc.rtf"));
    view.LoadDocument();
    EXPECT_TRUE(view.HasDocument());  // a missing file leaves the previous document

    // Unlike a missing file, a file that opens but can't be parsed takes the previous document
    // away.
    for (const QByteArray& bad : {QByteArray("{\\rtf1 x}}"), QByteArray("{\\rtf1 open"), QByteArray("abc")}) {
        view.SetFileName(WriteFile("bad.rtf", bad));
        view.LoadDocument();
        EXPECT_FALSE(view.HasDocument()) << bad.constData();
    }
}

TEST_F(DocumentViewTest, ResizingWhileRunningKeepsTheRelativePosition)
{
    // Qt holds back the resize event of a hidden widget until it is shown, so the view must be
    // visible for the resize below to act at once.
    view.show();
    view.SetScrollSpeed(40);
    view.Execute();
    const int d = view.DocumentHeight();
    // At one pixel a tick, 50 ticks bring the first row to the top and d / 2 more reach the middle
    // of the document.
    Ticks(50 + d / 2);
    const double fraction = view.ScrollOffset() / d;
    view.resize(60, 50);
    EXPECT_GT(view.DocumentHeight(), d);  // re-wrapped into more lines
    EXPECT_DOUBLE_EQ(view.ScrollOffset() / view.DocumentHeight(), fraction);
}

TEST_F(DocumentViewTest, DraggingMovesTheTextAndSetsTheDirection)
{
    view.SetScrollSpeed(16);
    view.Execute();
    const double start = view.ScrollOffset();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    EXPECT_FALSE(view.Running());
    QMouseEvent move(QEvent::MouseMove, QPointF(10, 30), QPointF(10, 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    // The start is -50: a press at y = 10 and a move to y = 30 give -40 - 30 = -70. The text
    // follows the mouse 20 pixels down, and a drag may go past the -50 at which ticks wrap.
    EXPECT_EQ(view.ScrollOffset(), int(10 + start) - 30);
    EXPECT_EQ(view.ScrollSpeed(), -16);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 30), QPointF(10, 30), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &release);
    EXPECT_TRUE(view.Running());
}

TEST_F(DocumentViewTest, FramesShowTheTextOverTheBackground)
{
    // Smaller than the view, so the blue pixel checked at (99, 49) shows that the background
    // reaches beyond the picture's own size.
    QImage back(10, 10, QImage::Format_ARGB32_Premultiplied);
    back.fill(QColor(0, 0, 255));
    view.SetPictureBack(back);
    view.LoadDocument();
    view.SetScrollSpeed(40);
    Ticks(50);  // offset 0: the document's first row at the top
    const QImage frame = view.Frame();
    ASSERT_EQ(frame.size(), QSize(100, 50));
    EXPECT_EQ(frame.pixelColor(99, 49), QColor(0, 0, 255));
    // The background has a blue value of 255, so a value below 128 marks a pixel of the text.
    int dark = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 40; ++x) dark += frame.pixelColor(x, y).blue() < 128;
    EXPECT_GT(dark, 10);  // text drawn in the first line
}
