// The view's drawing resources: the colours of its shared pens (ARGB) and its fonts.
#pragma once

#include <cstdint>
#include <memory>

class QFont;

namespace wavepane {

// The shared 1-pixel pens by role, as 0xAARRGGBB colours.
struct CViewPens {
    uint32_t grid = 0xFF000000;  // dashed 3/3
    uint32_t scales = 0xFF000000;
    uint32_t analog = 0xFF000000;
    uint32_t digital = 0xFF000000;
    uint32_t centerLine = 0xFF000000;
    uint32_t font = 0xFF000000;
    uint32_t shadow = 0xFF000000;  // the system's button-shadow colour
    uint32_t window = 0xFF000000;  // the system's window colour
    uint32_t black = 0xFF000000;
    uint32_t envelope = 0xFF000000;
    uint32_t unselected = 0xFF000000;
};

// A scale font: the face and its measured line height and nominal character width in pixels.
class CViewFont {
public:
    // `points` at the application's logical DPI; height = the rounded line spacing (15 when it
    // cannot be measured), width = trunc(points).
    CViewFont(const char* family, double points, bool bold = false, bool italic = false, bool underline = false);
    ~CViewFont();
    CViewFont(const CViewFont&) = delete;
    CViewFont& operator=(const CViewFont&) = delete;

    // Null without a GUI application.
    const QFont* Font() const { return m_font.get(); }
    int Height() const { return m_height; }
    int CharWidth() const { return m_charWidth; }

private:
    std::unique_ptr<QFont> m_font;
    int m_height = 15;
    int m_charWidth = 8;
};

// A mouse message as the view reads it: the point in layout coordinates, the keys and buttons.
struct CViewMouse {
    int x = 0, y = 0;
    bool shift = false, ctrl = false, left = false;
    int shiftArg = 0;  // the mouse events' Shift argument: 1 Shift, 2 Ctrl, 4 Alt
};

}  // namespace wavepane
