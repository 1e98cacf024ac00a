/*
 * Checks a bar of picture buttons, one below the other, that grow under the mouse and stay down
 * after a press. The fixture gives the bar three picture lists of different lengths, from which it
 * makes its buttons, and sends mouse events straight to it. The animation is stepped by calling
 * Layout by hand, one call per tick, so nothing waits for the timer. The tests then read the
 * rectangle, phase and state of a button, or the signal of the bar.
 */
#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>

#include "GuiTest.h"
#include "chimesmith/controls/LumAnimateButtons.h"

namespace {

// Counts the captions drawn per paint.
class CountingButtons : public TLumAnimateButtons {
public:
    // Adds up over all paints until a test sets it back to 0.
    int captions = 0;

protected:
    void DrawCaption(QPainter& p, const QRectF& box, const QString& caption, const QColor& colour) override
    {
        ++captions;
        TLumAnimateButtons::DrawCaption(p, box, caption, colour);
    }
};

std::unique_ptr<TLumImageList> List(int count, QSize size, QColor colour)
{
    auto list = std::make_unique<TLumImageList>(size);
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    for (int i = 0; i < count; ++i) list->Add(picture);
    return list;
}

class AnimateButtonsTest : public guitest::GuiFixture {
protected:
    void SetUp() override
    {
        bar.resize(100, 300);
        bar.setFont(guitest::Font(12));
        // The lengths 5, 4 and 6 differ, so that the shortest list, with 4 pictures, decides the
        // number of buttons.
        small = List(5, {32, 32}, Qt::blue);
        select = List(4, {48, 48}, Qt::green);
        down = List(6, {40, 40}, Qt::red);
        bar.SetSmallImage(small.get());
        bar.SetSelectImage(select.get());
        bar.SetDownImage(down.get());
        // The captions come last, because the bar has no buttons while one of the three lists is
        // not set.
        for (int i = 0; i < bar.ButtonsCount(); ++i) bar.GetButton(i)->m_caption = QStringLiteral("Button %1").arg(i);
    }
    void Move(int x, int y)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), QPointF(x, y), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&bar, &e);
    }
    void Press(int x, int y)
    {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), QPointF(x, y), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&bar, &e);
    }
    // Reads the current rectangle, so it still hits the button after a layout has moved or resized
    // it.
    QPoint Centre(int i) { return bar.GetButton(i)->m_rect.center(); }

    CountingButtons bar;
    // Declared after the bar and so destroyed before it: the bar has to cope with lists that go
    // first.
    std::unique_ptr<TLumImageList> small, select, down;
};

}  // namespace

TEST_F(AnimateButtonsTest, OneButtonPerPictureOfTheShortestList)
{
    EXPECT_EQ(bar.ButtonsCount(), 4);
    // Rows of pitch 32 + 20 with centre lines at 26, 78, ...
    EXPECT_EQ(bar.GetButton(0)->m_rect, QRect(34, 10, 32, 32));
    EXPECT_EQ(bar.GetButton(1)->m_rect, QRect(34, 62, 32, 32));
    EXPECT_EQ(bar.GetButton(4), nullptr);
    bar.SetDownImage(nullptr);
    EXPECT_EQ(bar.ButtonsCount(), 0);
}

TEST_F(AnimateButtonsTest, AGrowTakesAnimationStepTicks)
{
    EXPECT_EQ(bar.AnimationTimer(), nullptr);
    Move(Centre(0).x(), Centre(0).y());
    ASSERT_NE(bar.AnimationTimer(), nullptr);
    // The interval is 500 ms divided by the animation step: 500 / 20 = 25 here, and 500 for the
    // step of 1 in a later test.
    EXPECT_EQ(bar.AnimationTimer()->interval(), 25);
    EXPECT_EQ(bar.HotIndex(), 0);
    TLumAnimateButton* b = bar.GetButton(0);
    // 19 of the 20 ticks bring the phase to 0.95, which is still growing; the next one completes
    // it.
    for (int i = 0; i < 19; ++i) bar.Layout();
    EXPECT_EQ(b->m_state, TLumAnimateButton::Growing);
    bar.Layout();
    EXPECT_EQ(b->m_state, TLumAnimateButton::Selected);
    EXPECT_DOUBLE_EQ(b->m_phase, 1.0);

    // Leaving for another button shrinks it; coming back grows it from where it was.
    Move(Centre(1).x(), Centre(1).y());
    // Five ticks down from 1.0 give 0.75, and one tick up from there gives 0.8. A grow that
    // started afresh would stand at 0.05 instead.
    for (int i = 0; i < 5; ++i) bar.Layout();
    EXPECT_EQ(b->m_state, TLumAnimateButton::Shrinking);
    EXPECT_NEAR(b->m_phase, 0.75, 1e-9);
    Move(Centre(0).x(), Centre(0).y());
    bar.Layout();
    EXPECT_EQ(b->m_state, TLumAnimateButton::Growing);
    EXPECT_NEAR(b->m_phase, 0.8, 1e-9);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&bar, &leave);
    EXPECT_EQ(bar.HotIndex(), -1);
    EXPECT_EQ(b->m_state, TLumAnimateButton::Idle);
}

TEST_F(AnimateButtonsTest, StretchGrowsThePictureFromSmallToSelectSize)
{
    bar.SetAnimationType(TLumAnimateButtons::abStretch);
    Move(Centre(2).x(), Centre(2).y());
    for (int i = 0; i < 10; ++i) bar.Layout();
    EXPECT_DOUBLE_EQ(bar.GetButton(2)->m_width, 40.0);  // halfway from 32 to 48
    EXPECT_EQ(bar.GetButton(2)->m_rect.width(), 40);
}

TEST_F(AnimateButtonsTest, ClicksMoveTheDownStateAndReportTheButton)
{
    QSignalSpy clicks(&bar, &TLumAnimateButtons::OnClick);
    Press(Centre(1).x(), Centre(1).y());
    ASSERT_EQ(clicks.count(), 1);
    // takeFirst also removes the signal from the spy, so the next count starts from 0 again.
    EXPECT_EQ(clicks.takeFirst().at(0).toInt(), 1);
    EXPECT_EQ(bar.DownIndex(), 1);
    EXPECT_EQ(bar.GetButton(1)->m_rect.size(), QSize(40, 40));  // the down picture's size
    Press(Centre(1).x(), Centre(1).y());
    EXPECT_EQ(clicks.count(), 0);  // the down button does nothing
    // The caption box below the picture counts as the button.
    const QRect r = bar.GetButton(2)->m_rect;
    // x = 2 lies left of the centred picture, so this press can only hit the caption box.
    Press(2, r.top() + r.height() / 2 + 2);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.takeFirst().at(0).toInt(), 2);
    EXPECT_EQ(bar.DownIndex(), 2);
    EXPECT_FALSE(bar.GetButton(1)->m_down);
    // The last pixel row of the bar lies below the fourth button, so the press hits none.
    Press(2, 299);
    EXPECT_EQ(clicks.count(), 0);
}

TEST_F(AnimateButtonsTest, EachCaptionIsDrawnOncePerPaint)
{
    bar.grab();  // the first paint after a list change rebuilds only
    bar.captions = 0;
    bar.grab();
    EXPECT_EQ(bar.captions, 4);
}

TEST_F(AnimateButtonsTest, StepZeroCountsAsOneAndADestroyedListLeavesNoButtons)
{
    bar.SetAnimationStep(0);
    EXPECT_EQ(bar.AnimationStep(), 1);
    Move(Centre(0).x(), Centre(0).y());
    EXPECT_EQ(bar.AnimationTimer()->interval(), 500);
    // With a step of 1 a single tick takes the phase from 0 to 1.
    bar.Layout();
    EXPECT_EQ(bar.GetButton(0)->m_state, TLumAnimateButton::Selected);
    // Destroys a list that the bar still uses. The next paint must find it gone and, with one of
    // the three lists lacking, leave no buttons.
    select.reset();
    bar.grab();
    EXPECT_EQ(bar.SelectImage(), nullptr);
    EXPECT_EQ(bar.ButtonsCount(), 0);
}

TEST(Screenshots, AnimateButtons)
{
    guitest::App();
    TLumAnimateButtons bar;
    bar.resize(120, 240);
    auto small = List(3, {32, 32}, QColor(80, 120, 200));
    auto select = List(3, {48, 48}, QColor(90, 180, 90));
    auto down = List(3, {40, 40}, QColor(200, 80, 80));
    bar.SetSmallImage(small.get());
    bar.SetSelectImage(select.get());
    bar.SetDownImage(down.get());
    const char* captions[] = {"Open", "Save", "Record"};
    for (int i = 0; i < 3; ++i) bar.GetButton(i)->m_caption = QString::fromLatin1(captions[i]);
    bar.grab();
    // (60, 26) is the middle of the 120 pixel wide bar, on the centre line of the first row, so
    // the picture shows "Open" as the down button.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 26), QPointF(60, 26), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&bar, &press);
    EXPECT_TRUE(guitest::Screenshot(bar, QStringLiteral("animate-buttons")));
}
