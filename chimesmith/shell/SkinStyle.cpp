/*
 * Draws the skin's element sections on ordinary Qt widgets through a proxy over the Fusion style.
 * ReadLooks turns the sections into a table of looks, which the constructor takes over. LookOf
 * then connects a widget to its look by the "skinElement" property: polish puts colours into the
 * palette, and the draw and metric overrides handle what a palette can't express, such as borders,
 * round corners and hover states. A drawing helper that lacks the colours it needs returns false
 * and the call goes on to Fusion, so a section may set as few values as it likes.
 */
#include "chimesmith/shell/SkinStyle.h"

#include <QFrame>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <initializer_list>

#include "chimesmith/shell/SkinData.h"

namespace chimesmith {

namespace {

// The Qt class each element type dresses.
QString WidgetClassOf(const QString& type)
{
    static const QHash<QString, QString> classes = {
        {"button", "QPushButton"},   {"toolbutton", "QToolButton"},     {"panel", "QFrame"},
        {"checkbox", "QCheckBox"},   {"radiobutton", "QRadioButton"},   {"bevel", "QFrame"},
        {"label", "QLabel"},         {"gauge", "QProgressBar"},         {"edit", "QLineEdit"},
        {"combobox", "QComboBox"},   {"listview", "QAbstractItemView"}, {"slider", "QSlider"},
        {"statusbar", "QStatusBar"}, {"groupbox", "QGroupBox"},
    };
    // An unknown type gives an empty string, by which ReadLooks recognises sections that aren't
    // elements.
    return classes.value(type);
}

// Stricter than isValid: a fully transparent colour is valid, meaning the skin did set it, but
// there is nothing to paint.
bool Visible(const QColor& c) { return c.isValid() && c.alpha() > 0; }

bool IsButton(const TSkinLook& look)
{
    return look.type == QLatin1String("button") || look.type == QLatin1String("toolbutton");
}

bool IsField(const TSkinLook& look)
{
    return look.type == QLatin1String("edit") || look.type == QLatin1String("combobox") ||
           look.type == QLatin1String("listview");
}

// The palette roles an element's background and text colours go to.
QPalette::ColorRole BackgroundRole(const TSkinLook& look)
{
    return IsButton(look) ? QPalette::Button : IsField(look) ? QPalette::Base : QPalette::Window;
}

QPalette::ColorRole TextRole(const TSkinLook& look)
{
    return IsButton(look) ? QPalette::ButtonText : IsField(look) ? QPalette::Text : QPalette::WindowText;
}

void SetColour(QPalette& palette, QPalette::ColorRole role, const QColor& colour)
{
    if (!Visible(colour)) return;
    // The disabled group is left alone, so an element without disabled colours keeps the inherited
    // ones there.
    palette.setColor(QPalette::Active, role, colour);
    palette.setColor(QPalette::Inactive, role, colour);
}

void SetDisabledColour(QPalette& palette, QPalette::ColorRole role, const QColor& colour)
{
    if (Visible(colour)) palette.setColor(QPalette::Disabled, role, colour);
}

// Only the roles the element sets: the rest keep following the parent.
QPalette PaletteOf(const TSkinLook& look)
{
    QPalette palette;
    // Each setColor below marks its role as set again; roles left unmarked are inherited.
    palette.setResolveMask(0);
    SetColour(palette, BackgroundRole(look), look.background);
    SetColour(palette, TextRole(look), look.color);
    SetDisabledColour(palette, BackgroundRole(look), look.disabledBackground);
    SetDisabledColour(palette, TextRole(look), look.disabledColor);
    if (look.type == QLatin1String("combobox")) {  // a closed combo box is drawn as a button
        SetColour(palette, QPalette::Button, look.background);
        SetColour(palette, QPalette::ButtonText, look.color);
    }
    SetColour(palette, QPalette::Highlight, look.selectionBackground);
    SetColour(palette, QPalette::HighlightedText, look.selectionColor);
    return palette;
}

QColor FirstValid(std::initializer_list<QColor> colours)
{
    // Tests isValid, not Visible, so a transparent hover colour wins over the plain background and
    // the fill disappears.
    for (const QColor& c : colours)
        if (c.isValid()) return c;
    return {};
}

// A box with a 1 px border inside `rect`; an invisible fill or border is left out.
void DrawBox(QPainter* painter, const QRect& rect, const QColor& fill, const QColor& border, int radius)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, radius > 0);
    painter->setPen(Visible(border) ? QPen(border, 1) : QPen(Qt::NoPen));
    painter->setBrush(Visible(fill) ? QBrush(fill) : QBrush(Qt::NoBrush));
    // A 1 px pen is centred on its path. Moving the path in by half a pixel, so that a 100 x 20
    // rectangle at the origin runs from 0.5 to 99.5 and 19.5, puts the line on the outermost
    // pixels instead of half outside.
    const QRectF box = Visible(border) ? QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect);
    if (radius > 0)
        painter->drawRoundedRect(box, radius, radius);
    else
        painter->drawRect(box);
    painter->restore();
}

}  // namespace

QHash<QString, TSkinLook> TSkinStyle::ReadLooks(const TSkinData& skin)
{
    QHash<QString, TSkinLook> looks;
    if (!skin.IsLoaded()) return looks;
    for (const QString& section : skin.Sections()) {
        TSkinLook look;
        look.type = skin.Value(section, QStringLiteral("Type")).toLower();
        look.widgetClass = WidgetClassOf(look.type);
        if (look.widgetClass.isEmpty()) continue;
        // An absent key gives an invalid colour, which the drawing code reads as "not set".
        auto colour = [&](const char* key) { return QColor(skin.Value(section, QString::fromLatin1(key))); };
        look.background = colour("Background");
        look.color = colour("Color");
        look.border = colour("Border");
        look.radius = skin.Value(section, QStringLiteral("Radius")).toInt();
        look.hoverBackground = colour("HoverBackground");
        look.hoverBorder = colour("HoverBorder");
        look.pressedBackground = colour("PressedBackground");
        look.checkedBackground = colour("CheckedBackground");
        look.disabledColor = colour("DisabledColor");
        look.disabledBackground = colour("DisabledBackground");
        look.focusBorder = colour("FocusBorder");
        look.chunk = colour("Chunk");
        look.selectionBackground = colour("SelectionBackground");
        look.selectionColor = colour("SelectionColor");
        // Lower case here and in LookOf makes element names ignore case.
        looks.insert(section.toLower(), look);
    }
    return looks;
}

// The proxy takes ownership of the Fusion style.
TSkinStyle::TSkinStyle(QHash<QString, TSkinLook> looks)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_looks(std::move(looks))
{
}

// Gives null for a widget without the property, with an unknown element name, or of a class the
// element's type doesn't fit; such widgets look like plain Fusion. The result points into m_looks,
// so that table must not change while it is in use.
const TSkinLook* TSkinStyle::LookOf(const QWidget* widget) const
{
    if (!widget) return nullptr;
    const QVariant element = widget->property("skinElement");
    if (!element.isValid()) return nullptr;
    const auto found = m_looks.constFind(element.toString().toLower());
    // inherits also accepts subclasses, so a "listview" element fits a QListView or a QTreeView.
    if (found == m_looks.constEnd() || !widget->inherits(qPrintable(found->widgetClass))) return nullptr;
    return &*found;
}

void TSkinStyle::polish(QWidget* widget)
{
    // The base goes first, so that what it sets on the widget can't replace the element's
    // settings.
    QProxyStyle::polish(widget);
    const TSkinLook* look = LookOf(widget);
    if (!look) return;
    widget->setPalette(PaletteOf(*look));
    // An ordinary widget doesn't paint its Window colour unless told to; buttons and fields paint
    // their own background.
    if (BackgroundRole(*look) == QPalette::Window && Visible(look->background)) widget->setAutoFillBackground(true);
    // Makes Qt repaint when the mouse enters or leaves, which the hover colours depend on.
    if (IsButton(*look) || IsField(*look)) widget->setAttribute(Qt::WA_Hover);
    // A frame without a shape paints no border at all. As a StyledPanel it asks the style for
    // PE_Frame, which leads to DrawFrame.
    auto* frame = qobject_cast<QFrame*>(widget);
    if (frame && look->type == QLatin1String("panel") && Visible(look->border) &&
        frame->frameShape() == QFrame::NoFrame)
        frame->setFrameShape(QFrame::StyledPanel);
}

void TSkinStyle::unpolish(QWidget* widget)
{
    if (const TSkinLook* look = LookOf(widget)) {
        // A palette with no roles set follows the parent again.
        widget->setPalette(QPalette());
        if (BackgroundRole(*look) == QPalette::Window) widget->setAutoFillBackground(false);
    }
    QProxyStyle::unpolish(widget);
}

void TSkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    if (const TSkinLook* look = LookOf(widget)) {
        switch (element) {
        case PE_PanelButtonCommand:
        case PE_PanelButtonBevel:
        case PE_PanelButtonTool:
            if (IsButton(*look) && DrawButtonPanel(*look, option, painter)) return;
            break;
        case PE_FrameFocusRect:
            if (IsButton(*look) && look->focusBorder.isValid()) return;  // the border shows the focus
            break;
        case PE_Frame:
        case PE_FrameLineEdit:
        case PE_FrameGroupBox:
            // Border alone: the inside of these frames is left as it was painted before.
            if (DrawFrame(*look, option, painter, false)) return;
            break;
        case PE_PanelLineEdit:
            // The line edit's panel is its background, so it is filled as well as framed.
            if (DrawFrame(*look, option, painter, true)) return;
            break;
        default: break;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TSkinStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    const TSkinLook* look = LookOf(widget);
    if (look && (element == CE_ProgressBarGroove || element == CE_ProgressBarContents) &&
        DrawGauge(element, *look, option, painter))
        return;
    QProxyStyle::drawControl(element, option, painter, widget);
}

int TSkinStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_DefaultFrameWidth) {
        const TSkinLook* look = LookOf(widget);
        // Matches the 1 px border that DrawBox paints, so contents are laid out right up to it.
        if (look && Visible(look->border)) return 1;
    }
    return QProxyStyle::pixelMetric(metric, option, widget);
}

// Fill by state: pressed, checked, under the mouse, plain; border by hover and focus.
bool TSkinStyle::DrawButtonPanel(const TSkinLook& look, const QStyleOption* option, QPainter* painter) const
{
    const QStyle::State state = option->state;
    QColor fill = look.background, border = look.border;
    // The order settles overlapping states: a pressed button is normally under the mouse too, so
    // pressed is tested before hover, and a checked button held down shows the pressed fill. Each
    // list falls back to a related colour, for example from pressed to hover to plain.
    if (!(state & State_Enabled)) {
        fill = FirstValid({look.disabledBackground, look.background});
    } else if (state & State_Sunken) {
        fill = FirstValid({look.pressedBackground, look.hoverBackground, look.background});
    } else if (state & State_On) {
        fill = FirstValid({look.checkedBackground, look.pressedBackground, look.background});
    } else if (state & State_MouseOver) {
        fill = FirstValid({look.hoverBackground, look.background});
    }
    // Hover is tested first, so a focused button under the mouse gets the hover border.
    if ((state & State_Enabled) && (state & State_MouseOver))
        border = FirstValid({look.hoverBorder, look.border});
    else if ((state & State_Enabled) && (state & State_HasFocus))
        border = FirstValid({look.focusBorder, look.border});
    // Neither colour set: Fusion draws the panel. A transparent colour counts as set, so a flat
    // button can paint nothing and still keep Fusion's panel away.
    if (!fill.isValid() && !border.isValid()) return false;
    DrawBox(painter, option->rect, fill, border, look.radius);
    return true;
}

bool TSkinStyle::DrawFrame(const TSkinLook& look, const QStyleOption* option, QPainter* painter, bool filled) const
{
    // With filled false a border is required; with filled true the background is, and the border
    // may be missing.
    if (!look.border.isValid() && !filled) return false;
    const bool enabled = option->state & State_Enabled;
    const QColor fill = !filled   ? QColor()
                        : enabled ? look.background
                                  : FirstValid({look.disabledBackground, look.background});
    if (filled && !fill.isValid()) return false;
    const QColor border =
        enabled && (option->state & State_HasFocus) ? FirstValid({look.focusBorder, look.border}) : look.border;
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    // A line edit with its frame switched off reports line width 0; it keeps the fill and loses
    // the border.
    DrawBox(painter, option->rect, fill, frame && frame->lineWidth <= 0 && filled ? QColor() : border, look.radius);
    return true;
}

bool TSkinStyle::DrawGauge(ControlElement element, const TSkinLook& look, const QStyleOption* option,
                           QPainter* painter) const
{
    if (element == CE_ProgressBarGroove) {
        if (!look.background.isValid() && !look.border.isValid()) return false;
        DrawBox(painter, option->rect, look.background, look.border, look.radius);
        return true;
    }
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
    // The range test also keeps the division below from dividing by zero.
    if (!bar || !look.chunk.isValid() || bar->maximum <= bar->minimum) return false;  // busy: the base style's
    // A reset QProgressBar stands one below its minimum: in 0 to 100 that is -1, which the clamp
    // turns from -0.01 into 0.
    const double fraction =
        std::clamp(double(bar->progress - bar->minimum) / double(bar->maximum - bar->minimum), 0.0, 1.0);
    // Leaves the outer pixel to the groove's border.
    const QRect inner = bar->rect.adjusted(1, 1, -1, -1);
    QRect filled = inner;
    if (bar->state & State_Horizontal) {
        // At 25 % of an inner width of 200 the chunk is 50 wide, starting at the left; an inverted
        // bar moves it to the right end.
        filled.setWidth(qRound(inner.width() * fraction));
        if (bar->invertedAppearance) filled.moveRight(inner.right());
    } else {
        // Grows upwards from the bottom. QRect's bottom is its last row, hence the 1: with rows 1
        // to 100 at 30 %, the top becomes 100 + 1 - 30 = 71, and rows 71 to 100 are the 30 filled
        // ones.
        filled.setTop(inner.bottom() + 1 - qRound(inner.height() * fraction));
    }
    // True though nothing is painted; false would let Fusion draw its own contents.
    if (filled.isEmpty()) return true;
    // One pixel further in, a radius smaller by one runs parallel to the groove's corner; max
    // keeps square corners at 0.
    DrawBox(painter, filled, look.chunk, QColor(), std::max(0, look.radius - 1));
    return true;
}

}  // namespace chimesmith
