// TSkinStyle: the widget style that dresses the program with its skin. It is the Fusion style with
// the element sections of the skin drawn over it: a widget whose "skinElement" property names a
// section of a type that fits its class takes that section's colours (as its palette) and its
// frame, border, radius and state fills (drawn here). Styling through a proxy style keeps every
// widget's polish cheap, where an application-wide style sheet matched each widget against all
// rules. UI thread only, as every style.
#pragma once

#include <QColor>
#include <QHash>
#include <QProxyStyle>
#include <QString>

namespace chimesmith {

class TSkinData;

// One element section of the skin. Colours that the section leaves out are invalid.
struct TSkinLook {
    QString widgetClass;  // the Qt class the element's "Type" dresses
    QString type;  // the "Type" value, lower case
    QColor background, color, border;
    int radius = 0;  // px
    QColor hoverBackground, hoverBorder, pressedBackground, checkedBackground;
    QColor disabledColor, disabledBackground, focusBorder;
    QColor chunk;  // a gauge's filled part
    QColor selectionBackground, selectionColor;
};

class TSkinStyle : public QProxyStyle {
public:
    // The looks of the skin's element sections by lower-case section name (empty for no skin).
    static QHash<QString, TSkinLook> ReadLooks(const TSkinData& skin);

    explicit TSkinStyle(QHash<QString, TSkinLook> looks);

    // The look that dresses the widget, or null.
    const TSkinLook* LookOf(const QWidget* widget) const;

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    bool DrawButtonPanel(const TSkinLook& look, const QStyleOption* option, QPainter* painter) const;
    bool DrawFrame(const TSkinLook& look, const QStyleOption* option, QPainter* painter, bool filled) const;
    bool DrawGauge(ControlElement element, const TSkinLook& look, const QStyleOption* option, QPainter* painter) const;

    QHash<QString, TSkinLook> m_looks;
};

}  // namespace chimesmith
