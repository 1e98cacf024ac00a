/*
 * Draws a horizontal level meter whose peak mark lags behind the value. Value and peak change in
 * SetValue alone; SetMin and SetMax go through it to clamp the value again, and paintEvent only
 * reads the stored state. No timer runs, so an expired peak drops at the next SetValue.
 */
#include "chimesmith/formats/TLumAmpBarS.h"

#include <QPainter>
#include <algorithm>

TLumAmpBarS::TLumAmpBarS(QWidget* parent) : QWidget(parent) { m_peakAge.start(); }

void TLumAmpBarS::SetValue(int value)
{
    // The inner max keeps the clamp's bounds in order while Min is above Max.
    m_value = std::clamp(value, m_min, std::max(m_min, m_max));
    if (m_value >= m_peak || m_peakAge.elapsed() > kHoldMs) {
        m_peak = m_value;
        m_peakAge.restart();
    }
    update();
}

void TLumAmpBarS::SetMin(int min)
{
    m_min = min;
    SetValue(m_value);
}

void TLumAmpBarS::SetMax(int max)
{
    m_max = max;
    SetValue(m_value);
}

void TLumAmpBarS::SetStyle(int style)
{
    m_style = style;
    update();
}

void TLumAmpBarS::SetBorderStyle(int style)
{
    m_borderStyle = style;
    update();
}

void TLumAmpBarS::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const double span = std::max(1, m_max - m_min);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    const int w = int(inner.width() * (m_value - m_min) / span);
    const QColor level(40, 170, 60);
    if (m_style == 1) {
        for (int x = 0; x < w; x += 4) p.fillRect(inner.left() + x, inner.top(), 3, inner.height(), level);
    } else {
        p.fillRect(inner.left(), inner.top(), w, inner.height(), level);
    }
    const int peakX = inner.left() + int(inner.width() * (m_peak - m_min) / span);
    // At full level peakX is one past the inner right edge, so the 2-pixel mark is pulled back
    // inside.
    p.fillRect(std::min(peakX, inner.right() - 1), inner.top(), 2, inner.height(), QColor(200, 40, 40));
    if (m_borderStyle == 1) {
        p.setPen(palette().color(QPalette::Dark));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
