// What the RTF reader draws on: text measured and drawn in the canvas's font, top-left anchored,
// and the width of the area that text may fill. QPainterRtfCanvas draws into a QPainter.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>

class QPainter;

class RtfCanvas {
public:
    virtual ~RtfCanvas() = default;
    virtual int TextWidth(const QString& text) = 0;
    virtual int TextHeight(const QString& text) = 0;
    // Draws `text` with its top-left corner at (x, y).
    virtual void TextOut(int x, int y, const QString& text) = 0;
    virtual int ClipWidth() = 0;
};

class QPainterRtfCanvas : public RtfCanvas {
public:
    // Draws with the painter's font and pen; `clipWidth` is the drawing area's width in pixels.
    QPainterRtfCanvas(QPainter* painter, int clipWidth);
    int TextWidth(const QString& text) override;
    int TextHeight(const QString& text) override;
    void TextOut(int x, int y, const QString& text) override;
    int ClipWidth() override { return m_clipWidth; }

private:
    QPainter* m_painter;  // may be null: measuring only
    QFontMetrics m_metrics;
    int m_clipWidth;
};
