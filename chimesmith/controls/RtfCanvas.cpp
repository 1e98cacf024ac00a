/*
 * Measures and draws text through a QPainter, with metrics taken at construction, so the painter's
 * font must be set before.
 */
#include "chimesmith/controls/RtfCanvas.h"

#include <QPainter>

QPainterRtfCanvas::QPainterRtfCanvas(QPainter* painter, int clipWidth)
    : m_painter(painter), m_metrics(painter->font(), painter->device()), m_clipWidth(clipWidth)
{
}

int QPainterRtfCanvas::TextWidth(const QString& text) { return m_metrics.horizontalAdvance(text); }

int QPainterRtfCanvas::TextHeight(const QString& text) { return m_metrics.height(); }

void QPainterRtfCanvas::TextOut(int x, int y, const QString& text)
{
    // drawText expects the baseline; adding the ascent makes y the top edge.
    m_painter->drawText(x, y + m_metrics.ascent(), text);
}
