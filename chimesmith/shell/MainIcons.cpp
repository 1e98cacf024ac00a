/*
 * Paints the small toolbar pictures with vector calls instead of loading image files. MainIcon
 * makes a transparent pixmap and hands an antialiased painter to Draw, which picks a branch by
 * name; the zoom names and undo/redo go on to Magnifier and Arrow. Coordinates are pixels of the
 * 22 x 22 pixmap, so a new picture has to fit that square. Nothing is kept between calls, and a
 * name without a branch gives a blank icon rather than an error.
 */
#include "chimesmith/shell/MainIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace chimesmith {

namespace {

const QColor kInk(0x2d, 0x4a, 0x66);
const QColor kAccent(0x3f, 0x6b, 0x8f);
const QColor kRed(0xc8, 0x3a, 0x3a);

// The signs are found by content, the words by whole value. "+" draws both bars because a plus
// includes the horizontal stroke, "-" draws that stroke alone, and "sel" and "full" contain
// neither character and so get no bar.
void Magnifier(QPainter& p, const QString& inside)
{
    p.setPen(QPen(kInk, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 3, 12, 12));
    p.drawLine(QPointF(13.5, 13.5), QPointF(19, 19));
    p.setPen(QPen(kAccent, 1.8));
    if (inside.contains('-') || inside.contains('+')) p.drawLine(QPointF(6, 9), QPointF(12, 9));
    if (inside.contains('+')) p.drawLine(QPointF(9, 6), QPointF(9, 12));
    if (inside == "sel") p.drawRect(QRectF(6, 6.5, 6, 5));
    if (inside == "full") {
        p.drawLine(QPointF(5.5, 9), QPointF(12.5, 9));
        p.drawLine(QPointF(5.5, 7), QPointF(5.5, 11));
        p.drawLine(QPointF(12.5, 7), QPointF(12.5, 11));
    }
}

// The two branches mirror each other about x = 11: each pair of x values adds up to 22, such as 17
// and 5 or 6 and 16. A change to one side needs the same change on the other.
void Arrow(QPainter& p, bool left)
{
    QPainterPath path;
    p.setPen(QPen(kInk, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (left) {
        path.moveTo(17, 16);
        path.cubicTo(17, 8, 12, 7, 6, 8);
        p.drawPath(path);
        p.drawPolyline(QPolygonF({QPointF(9, 4), QPointF(5, 8), QPointF(9, 12)}));
    } else {
        path.moveTo(5, 16);
        path.cubicTo(5, 8, 10, 7, 16, 8);
        p.drawPath(path);
        p.drawPolyline(QPolygonF({QPointF(13, 4), QPointF(17, 8), QPointF(13, 12)}));
    }
}

void Draw(QPainter& p, const QString& name)
{
    // Default pen for the branches that set none. The painter is fresh for each icon, so branches
    // may change pen and brush without restoring them.
    p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (name == "computer") {
        p.setBrush(QColor(0xdd, 0xe8, 0xf2));
        p.drawRoundedRect(QRectF(3, 4, 16, 11), 1.5, 1.5);
        p.drawLine(QPointF(11, 15), QPointF(11, 18));
        p.drawLine(QPointF(7, 18.5), QPointF(15, 18.5));
    } else if (name == "music" || name == "ringtones") {
        p.setBrush(QColor(0xf0, 0xd2, 0x7a));
        p.drawRoundedRect(QRectF(2.5, 6, 17, 12), 1.5, 1.5);
        p.drawLine(QPointF(2.5, 6), QPointF(8, 6));
        p.setBrush(kInk);
        if (name == "music") {
            p.drawEllipse(QRectF(8, 13, 3, 2.5));
            p.drawLine(QPointF(11, 14), QPointF(11, 9));
            p.drawLine(QPointF(11, 9), QPointF(14, 8.5));
        } else {
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock:
            // this runs from 30 to 150 degrees, even on both sides of the top.
            p.drawArc(QRectF(7, 9, 8, 8), 30 * 16, 120 * 16);
            p.drawArc(QRectF(9, 11, 4, 4), 30 * 16, 120 * 16);
        }
    } else if (name == "levelup") {
        p.setBrush(QColor(0xf0, 0xd2, 0x7a));
        p.drawRoundedRect(QRectF(2.5, 8, 17, 11), 1.5, 1.5);
        p.setPen(QPen(kAccent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(11, 17), QPointF(11, 4));
        p.drawPolyline(QPolygonF({QPointF(7, 8), QPointF(11, 4), QPointF(15, 8)}));
    } else if (name == "views") {
        p.setBrush(QColor(0xdd, 0xe8, 0xf2));
        for (int row = 0; row < 3; ++row) {
            p.drawRect(QRectF(3, 4 + row * 5.5, 3.5, 3.5));
            p.drawLine(QPointF(9, 5.8 + row * 5.5), QPointF(19, 5.8 + row * 5.5));
        }
    } else if (name == "help" || name == "about") {
        p.setBrush(kAccent);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(2.5, 2.5, 17, 17));
        p.setPen(Qt::white);
        QFont f(QStringLiteral("DejaVu Sans"));
        // A pixel size, not a point size, keeps the letter inside the 17-pixel disc whatever the
        // screen's resolution.
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(2.5, 2.5, 17, 17), Qt::AlignCenter, name == "help" ? "?" : "i");
    } else if (name.startsWith("zoom")) {
        // A name starting with "zoom" that matches none of the three compared here is drawn as
        // "full".
        Magnifier(p, name == "zoomin" ? "+" : name == "zoomout" ? "-" : name == "zoomsel" ? "sel" : "full");
    } else if (name == "trim") {
        p.setPen(QPen(kInk, 1.4));
        // x is even, so x % 4 is 2 or 0 and the half height alternates between 3 and 1: x = 2 runs
        // from 8 to 14, x = 4 from 10 to 12.
        for (int x = 2; x < 21; x += 2) p.drawLine(QPointF(x, 11 - (x % 4 + 1)), QPointF(x, 11 + (x % 4 + 1)));
        p.setPen(QPen(kRed, 2));
        p.drawLine(QPointF(6, 3), QPointF(6, 19));
        p.drawLine(QPointF(16, 3), QPointF(16, 19));
    } else if (name == "delete") {
        p.setPen(QPen(kRed, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(17, 17));
        p.drawLine(QPointF(17, 5), QPointF(5, 17));
    } else if (name == "undo" || name == "redo") {
        Arrow(p, name == "undo");
    } else if (name == "play" || name == "loop") {
        p.setBrush(QColor(0x3f, 0x8f, 0x6b));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(6, 4), QPointF(18, 11), QPointF(6, 18)}));
        if (name == "loop") {
            p.setPen(QPen(kInk, 1.6));
            p.setBrush(Qt::NoBrush);
            p.drawArc(QRectF(1, 1, 20, 20), 200 * 16, 140 * 16);
        }
    } else if (name == "pause") {
        p.setBrush(kInk);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(6, 4, 3.5, 14));
        p.drawRect(QRectF(12.5, 4, 3.5, 14));
    } else if (name == "stop") {
        p.setBrush(kInk);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(5, 5, 12, 12), 1.5, 1.5);
    } else if (name == "record") {
        p.setBrush(kRed);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(4, 4, 14, 14));
    } else if (name == "recordstop") {
        p.setBrush(kRed);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(2, 2, 18, 18));
        // Painted after the disc, since it has to cover the disc's middle.
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7.5, 7.5, 7, 7));
    }
}

}  // namespace

QIcon MainIcon(const QString& name)
{
    QPixmap pixmap(22, 22);
    // A new QPixmap has undefined content, so it is cleared before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    Draw(p, name);
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

}  // namespace chimesmith
