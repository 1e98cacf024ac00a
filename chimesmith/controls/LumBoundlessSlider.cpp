/*
 * Advances a position by a fixed number of pixels per timer tick and draws from it either one
 * thumb with a twin that re-enters on the left, or a train of smaller thumbs. The tick stores the
 * spans that paintEvent and CaptionColour read, so thumb and caption brightness move together. The
 * setters here store a value and request a repaint. With automatic length on, the train's thumb
 * size follows the height, so style changes and resizes pass through ResizeThumb. Each frame is
 * built in an image and then drawn to the widget.
 */
#include "chimesmith/controls/LumBoundlessSlider.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>

#include "chimesmith/controls/LumSkinData.h"

namespace {
constexpr int kCorner = 5;
}

TLumBoundlessSlider::TLumBoundlessSlider(QWidget* parent) : QWidget(parent)
{
    const QPalette pal = palette();
    m_colorBorder = pal.color(QPalette::Dark);
    m_colorBack = pal.color(QPalette::Base);
    m_colorThumb = pal.color(QPalette::Dark);
    m_colorThumbEnd = pal.color(QPalette::Base);
    // paintEvent covers the whole widget with its picture, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_Timer.setInterval(kTimerInterval);
    connect(&m_Timer, &QTimer::timeout, this, &TLumBoundlessSlider::Timer1Timer);
}

void TLumBoundlessSlider::Repaint() { update(); }

void TLumBoundlessSlider::SetCaption(const QString& caption)
{
    m_caption = caption;
    Repaint();
}
void TLumBoundlessSlider::SetColorBorder(const QColor& c)
{
    m_colorBorder = c;
    Repaint();
}
void TLumBoundlessSlider::SetColorBack(const QColor& c)
{
    m_colorBack = c;
    Repaint();
}
void TLumBoundlessSlider::SetColorThumb(const QColor& c)
{
    m_colorThumb = c;
    Repaint();
}
void TLumBoundlessSlider::SetColorThumbEnd(const QColor& c)
{
    m_colorThumbEnd = c;
    Repaint();
}
void TLumBoundlessSlider::SetThumbCount(int count)
{
    m_thumbCount = count;
    Repaint();
}

// There is no check for an unchanged value, so SetRun(true) after Clear restarts the timer even
// though Run still reads true.
void TLumBoundlessSlider::SetRun(bool run)
{
    m_run = run;
    if (run)
        m_Timer.start();
    else
        m_Timer.stop();
    Repaint();
}

void TLumBoundlessSlider::SetSliderStyle(TLumBlsSliderStyle style)
{
    m_sliderStyle = style;
    ResizeThumb();
    Repaint();
}

void TLumBoundlessSlider::SetAutoThumbLength(bool on)
{
    m_autoThumbLength = on;
    ResizeThumb();
    Repaint();
}

// The limit uses the width at the time of the call; a later resize does not apply it again. In
// bsThumbs with automatic length on, ResizeThumb replaces the value at once.
void TLumBoundlessSlider::SetThumbLength(int length)
{
    // A length of 0 or less would make the gradient's and the caption's shares divide by zero.
    m_thumbLength = std::max(1, std::min(length, width() - 2));
    m_wrapRect = {m_position - m_thumbLength, m_position};
    ResizeThumb();
    Repaint();
}

void TLumBoundlessSlider::SetBorderStyle(TLumBorderStyle style)
{
    m_borderStyle = style;
    if (style == sFlatRoundRect) {
        // The mask is cut for the current size, which is why resizeEvent calls this method again
        // for the round style.
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, width() + 1, height() + 1), kCorner / 2.0, kCorner / 2.0);
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    } else {
        clearMask();
    }
    Repaint();
}

void TLumBoundlessSlider::SetSkinData(TLumSkinData* skin)
{
    m_skin = skin;
    Repaint();
}

// Takes half the inner height, at least 1: a height of 24 gives (24 - 4) / 2 = 10. The result
// overwrites m_thumbLength, so it stays in force after a switch back to bsGradient.
void TLumBoundlessSlider::ResizeThumb()
{
    if (m_autoThumbLength && m_sliderStyle == bsThumbs) m_thumbLength = std::max(1, (height() - 4) / 2);
}

int TLumBoundlessSlider::Gap() const { return std::max((height() - 4) / 10, 1); }

// The stored spans keep their last values; m_started is what hides them and turns the caption
// black until the next tick. The bsThumbs train ignores m_started and is drawn at position 0.
void TLumBoundlessSlider::Clear()
{
    m_Timer.stop();
    m_started = false;
    m_position = 0;
    Repaint();
}

void TLumBoundlessSlider::Timer1Timer()
{
    m_started = true;
    m_position += m_interval;
    m_thumbRect = {m_position - m_thumbLength, m_position};
    // Once the leading edge passes the right border, the same overhang appears on the left. At
    // width 200, length 30 and position 210 the thumb spans 180..210 and its twin -20..10.
    if (m_position > width())
        m_wrapRect = {m_position - width() - m_thumbLength, m_position - width()};
    else
        m_wrapRect = {-m_thumbLength, 0};
    if (m_sliderStyle == bsGradient) {
        // By now the twin is fully inside on the left, so the position jumps to where the twin
        // stands and the main thumb takes over there without a visible leap.
        if (m_position > width() + m_thumbLength) m_position = m_thumbLength;
    } else if (m_position > width()) {
        // Puts the train back to the left. With height 24 the length is 10 and the gap 2, so three
        // thumbs restart at 2 - 12 * 3 = -34; paintEvent draws them at -32, -20 and -8, the last
        // one just reaching into view.
        m_position = 2 - (m_thumbLength + Gap()) * m_thumbCount;
    }
    Repaint();
}

void TLumBoundlessSlider::resizeEvent(QResizeEvent*)
{
    ResizeThumb();
    if (m_borderStyle == sFlatRoundRect) SetBorderStyle(m_borderStyle);
    Repaint();
}

// Brightness follows how far the thumb has passed the caption's left edge x: black as it arrives,
// white at its middle, black again as it leaves. With length 30, x 80 and a span starting at 64, r
// is (64 + 30 + 1 - 80) / 30 = 0.5, which gives level 255.
QColor TLumBoundlessSlider::CaptionColour() const
{
    if (!m_started) return Qt::black;
    const int x = (width() - fontMetrics().horizontalAdvance(m_caption)) / 2;
    double r = 0.0;
    for (const TLumThumbSpan& span : {m_thumbRect, m_wrapRect})
        if (span.Left < x && span.Left + m_thumbLength + 1 > x) {
            r = double(span.Left + m_thumbLength + 1 - x) / m_thumbLength;
            break;
        }
    if (r == 0.0) return Qt::black;
    const int level = std::clamp(static_cast<int>(r < 0.5 ? r * 2 * 255 : (1 - r) * 2 * 255), 0, 255);
    return QColor(level, level, level);
}

void TLumBoundlessSlider::paintEvent(QPaintEvent*)
{
    const bool skinned = m_skin && !m_skin->Empty();
    const QColor back = skinned ? m_skin->Window() : m_colorBack;
    const QColor thumb = skinned ? m_skin->BtnShadow() : m_colorThumb;
    const QColor end = skinned ? m_skin->Window() : m_colorThumbEnd;
    m_picture = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    m_picture.fill(back);
    {
        // The inner block ends this painter before m_picture is itself drawn onto the widget.
        QPainter p(&m_picture);
        if (m_sliderStyle == bsThumbs) {
            for (int i = 0; i < m_thumbCount; ++i)
                DrawGradient(p, thumb, end, (m_thumbLength + Gap()) * i + m_position + 2, 2, m_thumbLength,
                             height() - 4);
        } else {
            if (m_started) {
                // The span is inset by a pixel on both sides, so a thumb of length 1 or 2 has no
                // width left and DrawGradient returns at once.
                DrawGradient(p, thumb, end, m_thumbRect.Left + 1, 1, m_thumbLength - 2, height() - 1);
                DrawGradient(p, thumb, end, m_wrapRect.Left + 1, 1, m_thumbLength - 2, height() - 1);
            }
            if (!m_caption.isEmpty()) {
                const QFontMetrics fm = fontMetrics();
                p.setPen(CaptionColour());
                p.setFont(font());
                p.drawText((width() - fm.horizontalAdvance(m_caption)) / 2, (height() - fm.height()) / 2 + fm.ascent(),
                           m_caption);
            }
        }
        DrawBorder(p, 0, 0, width(), height());
    }
    QPainter(this).drawImage(0, 0, m_picture);
}

// In bsGradient the colour runs sideways from `thumb` at the centre to `end` at both edges; in
// bsThumbs it runs from top to bottom. The meaning of `extent` changes with the style, so callers
// must pass the matching value.
void TLumBoundlessSlider::DrawGradient(QPainter& p, const QColor& thumb, const QColor& end, int left, int top, int w,
                                       int extent)
{
    if (w <= 0) return;
    auto mix = [&](double t) {
        return QColor(static_cast<int>(thumb.red() + (end.red() - thumb.red()) * t),
                      static_cast<int>(thumb.green() + (end.green() - thumb.green()) * t),
                      static_cast<int>(thumb.blue() + (end.blue() - thumb.blue()) * t));
    };
    if (m_sliderStyle == bsGradient) {
        // `extent` is the bottom row (exclusive).
        const int half = w / 2;
        const int centre = left + half;
        for (int j = 0; j < half; ++j) {
            const QColor c = mix(double(j) / half);
            p.fillRect(centre - j, top, 1, extent - top, c);
            p.fillRect(centre + j, top, 1, extent - top, c);
        }
    } else {
        // `extent` is the number of rows.
        for (int j = 0; j < extent; ++j) p.fillRect(left, top + j, w, 1, mix(double(j) / extent));
    }
}

// `right` and `bottom` are exclusive, and a one-pixel outline reaches one pixel beyond its
// rectangle's size, hence the - 1 terms.
void TLumBoundlessSlider::DrawBorder(QPainter& p, int left, int top, int right, int bottom)
{
    const QPalette pal = palette();
    switch (m_borderStyle) {
    case sRect3D:
        p.setPen(pal.color(QPalette::Light));
        p.drawLine(left, bottom - 1, right - 1, bottom - 1);
        p.drawLine(right - 1, top, right - 1, bottom - 1);
        p.setPen(pal.color(QPalette::Dark));
        p.drawLine(left, top, right - 2, top);
        p.drawLine(left, top, left, bottom - 2);
        break;
    case sFlatRect:
        p.setBrush(Qt::NoBrush);
        p.setPen(m_colorBorder);
        p.drawRect(left, top, right - left - 1, bottom - top - 1);
        break;
    case sFlatRoundRect:
        p.setBrush(Qt::NoBrush);
        p.setPen(m_colorBorder);
        p.drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), kCorner / 2.0, kCorner / 2.0);
        break;
    }
}
