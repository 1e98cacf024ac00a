/*
 * Shows a vertical column of picture buttons with captions, animates the one under the mouse and
 * reports presses. Three image lists supply the normal, selected and down pictures. Mouse events
 * set button states and the hot and down indexes; Layout turns these into the rectangles that hit
 * testing and painting read. Layout is also the animation timer's tick, so a call for any other
 * reason moves a running animation on by one step too. A change inside a list only marks the bar,
 * and the next paint rebuilds the buttons.
 */
#include "chimesmith/controls/LumAnimateButtons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "chimesmith/controls/LumSkinData.h"

TLumAnimateButtons::TLumAnimateButtons(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    m_hintTimer.setInterval(kHintDelay);
    m_hintTimer.setSingleShot(false);
    connect(&m_hintTimer, &QTimer::timeout, this, &TLumAnimateButtons::HintTimerTick);
}

TLumAnimateButtons::~TLumAnimateButtons() = default;

void TLumAnimateButtons::SetAnimationType(TLumTypeAnimation type)
{
    if (type == m_animationType) return;
    m_animationType = type;
    Layout();
}

void TLumAnimateButtons::SetList(QPointer<TLumImageList>& slot, TLumImageList* list)
{
    if (slot == list) return;
    if (slot) disconnect(slot, nullptr, this, nullptr);
    slot = list;
    if (list) {
        connect(list, &TLumImageList::Changed, this, &TLumAnimateButtons::ListChanged);
        // The slot is a QPointer and clears itself when the list dies; this signal brings on the
        // rebuild that then finds it null and removes the buttons.
        connect(list, &QObject::destroyed, this, &TLumAnimateButtons::ListChanged);
    }
    RebuildButtons();
}

void TLumAnimateButtons::SetSmallImage(TLumImageList* list) { SetList(m_small, list); }
void TLumAnimateButtons::SetSelectImage(TLumImageList* list) { SetList(m_select, list); }
void TLumAnimateButtons::SetDownImage(TLumImageList* list) { SetList(m_down, list); }

void TLumAnimateButtons::ListChanged()
{
    // Deferred to the next paint, so a burst of list changes costs one rebuild.
    m_rebuild = true;
    update();
}

void TLumAnimateButtons::SetAnimationTime(int ms)
{
    m_animationTime = ms;
    if (m_animationTimer) m_animationTimer->setInterval(m_animationTime / m_animationStep);
}

void TLumAnimateButtons::SetAnimationStep(int steps)
{
    // At least 1, because the count is a divisor here and in the timer interval. With 4 steps in
    // 200 ms the timer ticks every 50 ms and each tick adds 0.25 to the phase.
    m_animationStep = std::max(1, steps);
    if (m_animationTimer) m_animationTimer->setInterval(m_animationTime / m_animationStep);
    m_step = 1.0 / m_animationStep;
}

void TLumAnimateButtons::SetBtnInterval(int pixels)
{
    if (pixels == m_btnInterval) return;
    m_btnInterval = pixels;
    Layout();
}

void TLumAnimateButtons::SetTextOffset(int pixels)
{
    m_textOffset = pixels;
    update();
}

void TLumAnimateButtons::SetSkinData(TLumSkinData* skin)
{
    m_skin = skin;
    update();
}

TLumAnimateButton* TLumAnimateButtons::GetButton(int index) const
{
    return index >= 0 && index < ButtonsCount() ? m_buttons[size_t(index)].get() : nullptr;
}

void TLumAnimateButtons::RebuildButtons()
{
    m_rebuild = false;
    // Buttons exist only once all three lists are set, and the shortest list decides: counts of 5,
    // 4 and 6 give 4 buttons.
    const bool all = m_small && m_select && m_down;
    SetButtonCount(all ? std::min({m_small->Count(), m_select->Count(), m_down->Count()}) : 0);
}

void TLumAnimateButtons::SetButtonCount(int count)
{
    // Buttons are added and removed only at the end, so a button's index always equals its
    // position and the remaining ones keep their captions, hints and flags.
    while (ButtonsCount() < count)
        m_buttons.push_back(std::make_unique<TLumAnimateButton>(
            ButtonsCount(), [this](TLumAnimateButton* b, TLumAnimateButton::ChangeKind k) { ButtonChanged(b, k); }));
    while (ButtonsCount() > count) {
        m_buttons.pop_back();
        // A removed button must not stay hot or down, or a button added later at that index would
        // be taken for it.
        if (m_hotIndex >= count) m_hotIndex = -1;
        if (m_downIndex >= count) m_downIndex = -1;
    }
    for (auto& b : m_buttons) {
        b->m_picture = m_small ? m_small->Picture(b->Index()) : QImage();
        b->m_selectPicture = m_select ? m_select->Picture(b->Index()) : QImage();
    }
    Layout();
}

int TLumAnimateButtons::TextHeight() const { return fontMetrics().height(); }

// The slot height comes from the small pictures alone, so neighbours stay in place while a button
// grows.
double TLumAnimateButtons::Pitch() const { return (m_small ? m_small->Height() : 0) + m_btnInterval; }

void TLumAnimateButtons::Layout()
{
    const double h = m_small ? m_small->Height() : 0;
    const double w = m_small ? m_small->Width() : 0;
    const double selH = m_select ? m_select->Height() : h;
    const double selW = m_select ? m_select->Width() : w;
    bool animated = false;
    double centre = Pitch() / 2;
    for (auto& b : m_buttons) {
        if (b->IsAnimating()) {
            b->Advance(m_step);
            animated = true;
            if (m_animationType == abStretch) {
                // Linear between the two sizes: from 32 to 48 pixels, phase 0.25 gives 36.
                b->m_height = h + (selH - h) * b->m_phase;
                b->m_width = w + (selW - w) * b->m_phase;
            } else {
                b->m_height = h;
                b->m_width = w;
            }
        }
        // Tested again rather than with an else: Advance may just have ended the animation, and
        // the button then gets its final size in this same pass.
        if (!b->IsAnimating()) {
            // b->m_down is the button's flag, while m_down is the list of down pictures.
            if (b->m_down && m_down) {
                b->m_height = m_down->Height();
                b->m_width = m_down->Width();
            } else if (!b->m_selected) {
                b->m_height = h;
                b->m_width = w;
            } else {
                b->m_height = selH;
                b->m_width = selW;
            }
        }
        const int top = static_cast<int>(centre - b->m_height / 2);
        const int left = static_cast<int>((width() - b->m_width) / 2);
        // QRect built from two points includes both corners, hence the -1.
        b->m_rect = QRect(QPoint(left, top), QPoint(left + int(b->m_width) - 1, top + int(b->m_height) - 1));
        centre += Pitch();
    }
    // The tick that ends the last animation still counts as animated, so the timer stops one tick
    // later.
    if (!animated && m_animationTimer) m_animationTimer->stop();
    update();
}

int TLumAnimateButtons::HitTest(int x, int y) const
{
    const int t = TextHeight();
    for (const auto& b : m_buttons) {
        if (b->m_rect.contains(x, y)) return b->Index();
        // The caption strip also counts as a hit, over the full width of the bar. It starts at the
        // picture's vertical centre plus the text offset, as in DrawButtons.
        const int boxTop = static_cast<int>(b->m_rect.top() + b->m_height / 2 + m_textOffset);
        if (x >= 0 && x < width() && y >= boxTop && y < boxTop + t) return b->Index();
    }
    return -1;
}

void TLumAnimateButtons::mouseMoveEvent(QMouseEvent* event)
{
    const int i = HitTest(int(event->position().x()), int(event->position().y()));
    // Moves within the same button end here, so they restart neither the animation nor the hint
    // delay.
    if (i == m_hotIndex) return;
    if (!m_animationTimer) {
        m_animationTimer = new QTimer(this);
        m_animationTimer->setInterval(m_animationTime / m_animationStep);
        connect(m_animationTimer, &QTimer::timeout, this, &TLumAnimateButtons::Layout);
    }
    QToolTip::hideText();
    m_hintTimer.stop();
    if (m_hotIndex < 0) {
        // Coming from no button, the tooltip is still the bar's own; it is kept to be put back
        // later.
        m_savedHint = toolTip();
    } else if (TLumAnimateButton* old = GetButton(m_hotIndex)) {
        // The phase is not reset, so a button left at 0.5 shrinks from there without a jump. A
        // down button keeps its state and loses only the selection.
        if (m_hotIndex != m_downIndex) old->m_state = TLumAnimateButton::Shrinking;
        old->m_selected = false;
    }
    TLumAnimateButton* hot = GetButton(i);
    if (hot && hot->m_enabled) {
        if (i != m_downIndex) hot->m_state = TLumAnimateButton::Growing;
        // Written directly, because SetSelected would call ButtonChanged, which sets m_hotIndex
        // and runs Layout in the middle of the switch.
        hot->m_selected = true;
        setToolTip(hot->m_hint);
        m_hintTimer.start();
    } else {
        setToolTip(m_savedHint);
    }
    m_hotIndex = i;
    m_animationTimer->start();
}

void TLumAnimateButtons::HintTimerTick()
{
    // The timer repeats, so it is stopped here to show the hint once per visit to a button.
    m_hintTimer.stop();
    QToolTip::showText(QCursor::pos(), toolTip(), this);
}

void TLumAnimateButtons::leaveEvent(QEvent*)
{
    if (TLumAnimateButton* hot = GetButton(m_hotIndex)) {
        hot->SetSelected(false);
        hot->m_state = TLumAnimateButton::Idle;
        // Must follow SetSelected, whose handler ButtonChanged sets m_hotIndex back to this
        // button.
        m_hotIndex = -1;
        setToolTip(m_savedHint);
    }
    m_hintTimer.stop();
    update();
}

void TLumAnimateButtons::mousePressEvent(QMouseEvent* event)
{
    const int i = HitTest(int(event->position().x()), int(event->position().y()));
    if (i < 0 || i == m_downIndex) return;
    TLumAnimateButton* b = GetButton(i);
    if (b->m_enabled) {
        // The old button goes up first: its SetDown resets m_downIndex to -1, and the new button's
        // SetDown then stores its own index.
        if (TLumAnimateButton* previous = GetButton(m_downIndex)) previous->SetDown(false);
        b->SetDown(true);
    }
    Layout();
    // Emitted last, so that slots see the new down button and an up-to-date layout.
    Q_EMIT OnClick(i);
}

void TLumAnimateButtons::ButtonChanged(TLumAnimateButton* button, TLumAnimateButton::ChangeKind kind)
{
    if (kind == TLumAnimateButton::SelectionChanged) {
        if (TLumAnimateButton* hot = GetButton(m_hotIndex); hot && hot != button) hot->m_selected = false;
        m_hotIndex = button->Index();
    } else {
        // The flag is cleared directly, since SetDown would call this handler again.
        if (TLumAnimateButton* down = GetButton(m_downIndex); down && down != button) down->m_down = false;
        // Releasing a button clears the index only if it was the one recorded; the release of
        // another leaves it alone.
        m_downIndex = button->m_down ? button->Index() : (m_downIndex == button->Index() ? -1 : m_downIndex);
    }
    Layout();
}

void TLumAnimateButtons::resizeEvent(QResizeEvent*) { Layout(); }

void TLumAnimateButtons::paintEvent(QPaintEvent*)
{
    QImage bitmap(size(), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(m_skin && !m_skin->Empty() ? m_skin->BtnFace() : palette().color(QPalette::Button));
    {
        // The inner scope ends this painter before the finished bitmap is copied to the widget in
        // one step.
        QPainter p(&bitmap);
        p.setFont(font());
        DrawButtons(p);
    }
    QPainter(this).drawImage(0, 0, bitmap);
}

namespace {

QImage Greyed(const QImage& picture)
{
    QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        // The 32-bit format makes each pixel one QRgb, and scanLine detaches the copy, so the
        // button's own picture keeps its colours.
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return grey;
}

}  // namespace

void TLumAnimateButtons::DrawButtons(QPainter& p)
{
    if (m_rebuild) {
        // This paint shows only the background; the update() at the end of Layout asks for another
        // one with the new buttons.
        RebuildButtons();
        return;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Resting pictures go first, then the down one, then animated and selected ones, so that an
    // enlarged picture covers its neighbours.
    for (const auto& b : m_buttons) {
        if (b->IsAnimating() || b->m_down || b->m_selected) continue;
        p.drawImage(b->m_rect.topLeft(), b->m_enabled ? b->m_picture : Greyed(b->m_picture));
    }
    for (const auto& b : m_buttons)
        if (b->m_down && m_down) p.drawImage(b->m_rect.topLeft(), m_down->Picture(b->Index()));
    for (const auto& b : m_buttons) {
        if (b->m_down) continue;
        if (b->IsAnimating()) {
            if (m_animationType == abStretch)
                p.drawImage(QRectF(b->m_rect), b->m_selectPicture);
            else
                DrawCrossFade(p, *b);
        } else if (b->m_selected) {
            p.drawImage(b->m_rect.topLeft(), b->m_selectPicture);
        }
    }
    // Captions once, over the pictures.
    const bool skinned = m_skin && !m_skin->Empty();
    const int t = TextHeight();
    double centre = Pitch() / 2;
    for (const auto& b : m_buttons) {
        const QColor colour = b->m_enabled ? (skinned ? m_skin->BtnText() : QColor(Qt::black))
                                           : (skinned ? m_skin->BtnShadow() : QColor(kDisabledText));
        // Placed from the slot's centre and not from m_rect, so the text stays still while the
        // picture changes size.
        DrawCaption(p, QRectF(0, int(centre + m_textOffset), width(), t), b->m_caption, colour);
        centre += Pitch();
    }
}

void TLumAnimateButtons::DrawCaption(QPainter& p, const QRectF& box, const QString& caption, const QColor& colour)
{
    p.setPen(colour);
    // TextDontClip lets a caption larger than its box run past the edges instead of being cut.
    p.drawText(box, Qt::AlignCenter | Qt::TextDontClip, caption);
}

void TLumAnimateButtons::DrawCrossFade(QPainter& p, const TLumAnimateButton& b)
{
    const QPointF centre = QRectF(b.m_rect).center();
    auto draw = [&](const QImage& picture, const TLumImageList* list, double opacity) {
        if (!list) return;
        const QPointF at(std::trunc((width() - list->Width()) / 2.0), std::trunc(centre.y() - list->Height() / 2.0));
        p.setOpacity(opacity);
        p.drawImage(at, picture);
    };
    // At phase 0.5 the selected picture is drawn at 0.75 and the normal one over it at 0.5; at
    // phase 1 only the selected one is left, fully opaque.
    draw(b.m_selectPicture, m_select, b.m_phase * 0.5 + 0.5);
    draw(b.m_picture, m_small, 1.0 - b.m_phase);
    // The painter is shared, so the opacity is restored for the pictures and captions drawn next.
    p.setOpacity(1.0);
}
