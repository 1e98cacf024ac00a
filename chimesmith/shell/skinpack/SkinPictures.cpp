/*
 * Paints the message pictures in code, chosen by exact, case-sensitive file name. DrawSkinPicture
 * turns the name into a colour, a shape and a glyph, and MessagePicture paints these on a
 * transparent canvas.
 */
#include "chimesmith/shell/skinpack/SkinPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace chimesmith::skinpack {

namespace {

QImage Canvas(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    return image;
}

// A 48 x 48 message picture: a coloured shape with a white glyph.
QImage MessagePicture(const QColor& colour, bool triangle, const QString& glyph)
{
    QImage image = Canvas(48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 48);
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour);
    p.setBrush(fill);
    p.setPen(QPen(colour.darker(130), 1.5));
    if (triangle) {
        QPainterPath path;
        path.moveTo(24, 4);
        path.lineTo(45, 43);
        path.lineTo(3, 43);
        path.closeSubpath();
        p.drawPath(path);
    } else {
        // The circle runs from 3 to 45, which leaves room for the outline, half of whose 1.5 width
        // lies outside it.
        p.drawEllipse(QRectF(3, 3, 42, 42));
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(triangle ? 26 : 28);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    // For the triangle the text box starts at 10 instead of 2, which moves the glyph's centre from
    // 22 down to 30, where the shape is wider.
    p.drawText(QRectF(0, triangle ? 10 : 2, 48, 40), Qt::AlignCenter, glyph);
    return image;
}

}  // namespace

QImage DrawSkinPicture(const QString& name)
{
    if (name == QLatin1String("msg_warning.png")) return MessagePicture(QColor(0xe0, 0x9a, 0x1c), true, "!");
    if (name == QLatin1String("msg_error.png"))
        return MessagePicture(QColor(0xc8, 0x3a, 0x3a), false, QString(QChar(0x00D7)));
    if (name == QLatin1String("msg_information.png")) return MessagePicture(QColor(0x3f, 0x6b, 0x8f), false, "i");
    if (name == QLatin1String("msg_confirmation.png")) return MessagePicture(QColor(0x3f, 0x8f, 0x6b), false, "?");
    return {};
}

}  // namespace chimesmith::skinpack
