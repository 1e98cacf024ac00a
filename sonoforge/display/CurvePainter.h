// Draws the curve display into an ARGB32 surface: background, scale strips, border, labels and
// captions, grid, the curve in its type and the point squares. Text needs a GUI application (its
// font database); without one the labels are left out. UI thread only.
#pragma once

#include "sonoforge/display/CurveLayout.h"
#include "sonoforge/display/MyList.h"

#include <cstdint>
#include <memory>
#include <string>

class QFont;
class QImage;
class QPainter;

// What the display shows besides its points and ranges; colours are opaque ARGB (0xFFRRGGBB).
struct CurveStyle {
    uint32_t backColor = 0xFFF5F5DC;
    uint32_t borderColor = 0xFF000000;
    uint32_t gridColor = 0xFFA52A2A;
    uint32_t scaleColor = 0xFFDEB887;
    uint32_t textColor = 0xFF000000;
    uint32_t color = 0xFF0000FF;
    uint32_t pointColor = 0xFF000000;
    bool gridXVisible = true;
    bool gridYVisible = true;
    int32_t borderStyle = 0;
    int32_t splineType = 0;
    int32_t splineSteepnes = 32;
    int32_t lineArraySize = 1024;
    std::string xCaption = "X";
    std::string yCaption = "Y";
};

class CurvePainter {
public:
    static constexpr int kPointSquare = 6;

    CurvePainter();
    ~CurvePainter();
    CurvePainter(const CurvePainter&) = delete;
    CurvePainter& operator=(const CurvePainter&) = delete;

    // The scale font is made again at the next paint.
    void DiscardFont();
    void Paint(QImage& surface, const CurveLayout& layout, const CurveStyle& style, const MyList& points);

private:
    void DrawBackground(QPainter& p, const CurveLayout& l, const CurveStyle& s);
    void DrawBorder(QPainter& p, const CurveLayout& l, const CurveStyle& s);
    void DrawLabels(QPainter& p, const CurveLayout& l, const CurveStyle& s);
    void DrawGrid(QPainter& p, const CurveLayout& l, const CurveStyle& s);
    void DrawCurve(QPainter& p, const CurveLayout& l, const CurveStyle& s, const MyList& points);
    void DrawPoints(QPainter& p, const CurveLayout& l, const CurveStyle& s, const MyList& points);

    std::unique_ptr<QFont> m_font;
};
