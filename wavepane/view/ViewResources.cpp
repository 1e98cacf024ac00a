#include "wavepane/view/ViewResources.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>

namespace wavepane {

CViewFont::CViewFont(const char* family, double points, bool bold, bool italic, bool underline)
{
    m_charWidth = int(std::trunc(points > 0 ? points : 8.0));
    // Fonts need a GUI application; without one nothing is measured and no text is drawn.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    m_font = std::make_unique<QFont>(QString::fromUtf8(family));
    m_font->setPointSizeF(points > 0 ? points : 8.0);
    m_font->setBold(bold);
    m_font->setItalic(italic);
    m_font->setUnderline(underline);
    // An unknown family falls back to the generic sans-serif face.
    m_font->setStyleHint(QFont::SansSerif);
    const double spacing = QFontMetricsF(*m_font).lineSpacing();
    m_height = spacing > 0 ? int(std::lround(spacing)) : 15;
    m_charWidth = int(std::trunc(m_font->pointSizeF()));
}

CViewFont::~CViewFont() = default;

}  // namespace wavepane
