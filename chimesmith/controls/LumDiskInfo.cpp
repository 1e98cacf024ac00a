/*
 * Measures a volume on a pool thread and paints its used, free and remaining shares as layers of
 * one bar with a legend below. The timer and the path setter both enter fillDiskInfo, which resets
 * the display, numbers the request and queues the query; the answer returns to the UI thread in
 * ApplyMeasurement, which drops it if a newer request exists. Painting reads only the stored
 * shares and texts. The skin element is looked up when the skin or its name changes, and without a
 * usable one each drawing step falls back to plain colours.
 */
#include "chimesmith/controls/LumDiskInfo.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPainter>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

#include "chimesmith/controls/DiskSpace.h"
#include "chimesmith/controls/LumSkinData.h"
#include "chimesmith/controls/SkinElements.h"

namespace {

const QColor kSkyBlue(166, 202, 240);
const QColor kMoneyGreen(192, 220, 192);
const QColor kMaroon(128, 0, 0);
constexpr double kPlainBarShare = 0.55;
constexpr int kMargin = 10;
constexpr int kPlainMark = 10;
constexpr int kLegendHeight = 150;
// Shown while no measurement is in; a measured zero has two decimals from SizeText, so the two
// differ.
const char* const kNoSize = "0.0 MB";

}  // namespace

TLumDiskInfo::TLumDiskInfo(QWidget* parent) : QWidget(parent)
{
    m_usedText = m_remainingText = m_freeText = QString::fromLatin1(kNoSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setInterval(kPollInterval);
    // The path is read at each tick, so polling follows the last path given to fillDiskInfo.
    connect(&m_timer, &QTimer::timeout, this, [this] { fillDiskInfo(m_diskLitter); });
    m_timer.start();
    fillDiskInfo(QStringLiteral("/"));
}

// Units are powers of 1024, and the change to GB needs more than 1024 MB: exactly 1024 MB still
// reads as MB. Without OmitGroupSeparator, values from 1000 upwards could get a thousands
// separator.
QString TLumDiskInfo::SizeText(double bytes)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    double v = bytes / 1024 / 1024;
    if (v > 1024) return locale.toString(v / 1024, 'f', 2) + QStringLiteral(" GB");
    return locale.toString(v, 'f', 2) + QStringLiteral(" MB");
}

void TLumDiskInfo::SetEnableRemaining(bool on)
{
    m_enableRemaining = on;
    update();
}
void TLumDiskInfo::SetCaptionUsed(const QString& c)
{
    m_captionUsed = c;
    update();
}
void TLumDiskInfo::SetCaptionFree(const QString& c)
{
    m_captionFree = c;
    update();
}
void TLumDiskInfo::SetCaptionRemaining(const QString& c)
{
    m_captionRemaining = c;
    update();
}

void TLumDiskInfo::SetSkinData(TLumSkinData* skin)
{
    // Without this, the previous skin's Changed signal would go on refreshing this control.
    if (m_skin) disconnect(m_skin, nullptr, this, nullptr);
    m_skin = skin;
    if (skin)
        connect(skin, &TLumSkinData::Changed, this, [this] {
            GetSkinData();
            update();
        });
    GetSkinData();
    update();
}

void TLumDiskInfo::SetSkinDataName(const QString& name)
{
    m_skinDataName = name;
    GetSkinData();
    update();
}

// m_element is a raw pointer taken from the skin's list, so it is cleared first and fetched again
// on each change. An element of another type casts to null, and the control then draws plain.
void TLumDiskInfo::GetSkinData()
{
    m_element = nullptr;
    if (!m_skin) return;
    const TSkinControlList& list = m_skin->Controls();
    m_element = dynamic_cast<const TLumDiskInfoSkinData*>(list.At(list.GetIndex(m_skinDataName.toStdString())));
}

// m_skin is tested first because the guarded pointer turns null when the skin is destroyed, while
// m_element would keep its old address.
bool TLumDiskInfo::Skinned() const { return m_skin && m_element && !m_element->SkinRect().IsEmpty(); }

void TLumDiskInfo::fillDiskInfo(const QString& path)
{
    if (path.isEmpty()) return;
    m_diskLitter = path;
    m_usedShare = 1.0;
    m_usedText = m_freeText = QString::fromLatin1(kNoSize);
    // Requests can finish out of order; the number lets ApplyMeasurement accept only the latest.
    const quint64 sequence = ++m_sequence;
    // The widget may be destroyed while the query runs. The worker only carries this pointer
    // along; it is tested on the UI thread, and the call is posted to the application object, not
    // to the widget.
    QPointer<TLumDiskInfo> self(this);
    const std::string where = path.toStdString();
    QThreadPool::globalInstance()->start([self, sequence, where] {
        const std::optional<TDiskSpace> space = QueryDiskSpace(where);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, sequence, space] {
                if (self)
                    self->ApplyMeasurement(sequence, space.has_value(), space ? space->totalBytes : 0,
                                           space ? space->freeBytesAvailable : 0);
            },
            Qt::QueuedConnection);
    });
    update();
}

// A failed query leaves the values fillDiskInfo set, a full bar and "0.0 MB", but still emits
// Measured; an outdated answer emits nothing.
void TLumDiskInfo::ApplyMeasurement(quint64 sequence, bool ok, uint64_t total, uint64_t freeAvailable)
{
    if (sequence != m_sequence) return;  // a newer measurement is on its way
    if (ok) {
        m_totalBytes = double(total);
        // Capping free at the total keeps the used size from going negative. With total 1000 and
        // free 250, used is 750 and its share 0.75.
        m_freeBytes = double(std::min(freeAvailable, total));
        m_freeText = SizeText(m_freeBytes);
        m_usedBytes = m_totalBytes - m_freeBytes;
        m_usedText = SizeText(m_usedBytes);
        m_usedShare = m_usedBytes / std::max(1.0, m_totalBytes);
    }
    update();
    Q_EMIT Measured();
}

// The share is taken of the total known now and is not recomputed by later measurements, so call
// this after Measured. Before the first successful one the divisor is 1, and a byte or more fills
// the whole share once drawn.
void TLumDiskInfo::setRemainingSpace(double bytes)
{
    m_remainingBytes = bytes;
    m_remainingText = SizeText(bytes);
    m_remainingShare = bytes / std::max(1.0, m_totalBytes);
    update();
}

// Changes only the bar, not the texts, and lasts until the next poll resets the share.
void TLumDiskInfo::setDbgUsedSpace(double share)
{
    m_usedShare = share;
    update();
}

void TLumDiskInfo::setDbgRemainingSpace(double share)
{
    m_remainingShare = share;
    update();
}

void TLumDiskInfo::paintEvent(QPaintEvent*)
{
    m_picture = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    DrawControl(m_picture);
    QPainter(this).drawImage(0, 0, m_picture);
}

// Needs Skinned() to be true, since it dereferences the element and the skin. A missing rectangle
// gives a null image, which DrawPiece skips and whose width counts as 0.
QImage TLumDiskInfo::Piece(const char* key) const
{
    const TSkinRect r = m_element->Rect(key);
    if (r.IsEmpty()) return QImage();
    return m_skin->Picture(m_element->PictureIndex()).copy(r.Left, r.Top, r.Width(), r.Height());
}

void TLumDiskInfo::DrawControl(QImage& bitmap)
{
    bitmap.fill(m_skin && !m_skin->Empty() ? m_skin->BtnFace() : palette().color(QPalette::Button));
    QPainter p(&bitmap);
    // The order matters: used space fills the whole width, free space covers it from the used
    // share rightwards, and the remaining part is laid over the start of the free part.
    DrawUsedSpace(p);
    DrawFreeSpace(p);
    if (m_enableRemaining) DrawRemainingSpace(p);
    DrawLegendSpace(p);
}

namespace {

// Draws columns [from, from + width) of `piece` at x, stretched to `stretchTo` when given.
void DrawPiece(QPainter& p, const QImage& piece, int x, int from = 0, int width = -1, int stretchTo = -1)
{
    if (piece.isNull()) return;
    // A negative width means all columns from `from` to the piece's end. Only the width is ever
    // stretched; the height stays that of the piece.
    if (width < 0) width = piece.width() - from;
    if (width <= 0) return;
    const QRect source(from, 0, width, piece.height());
    const QRect target(x, 0, stretchTo >= 0 ? stretchTo : width, piece.height());
    if (target.width() > 0) p.drawImage(target, piece, source);
}

}  // namespace

void TLumDiskInfo::DrawUsedSpace(QPainter& p)
{
    const int w = width();
    if (!Skinned()) {
        p.fillRect(0, 0, w, int(height() * kPlainBarShare), kSkyBlue);
        return;
    }
    const QImage right = Piece("UsedRRect");
    // The middle piece goes under both end pieces, so it must be drawn before them.
    DrawPiece(p, Piece("UsedMRect"), 0, 0, -1, w);
    DrawPiece(p, Piece("UsedLRect"), 0);
    DrawPiece(p, right, w - right.width());
}

void TLumDiskInfo::DrawFreeSpace(QPainter& p)
{
    const int w = width();
    const double q = w * m_usedShare;
    if (!Skinned()) {
        p.fillRect(int(q), 0, w - int(q), int(height() * kPlainBarShare), kMoneyGreen);
        return;
    }
    const QImage left = Piece("FreeLRect"), right = Piece("FreeRRect");
    const int lw = left.width(), rw = right.width();
    if (q < w - rw) DrawPiece(p, Piece("FreeMRect"), int(q), 0, -1, int(w - q));
    // The end pieces belong to the bar's ends, not to the free part. If free space starts inside
    // the left end, only that piece's columns from q onwards are drawn, at their usual place.
    if (q < lw) DrawPiece(p, left, int(q), int(q), int(lw - q));
    if (q > w - rw)
        DrawPiece(p, right, int(q), rw - int(w - q), int(w - q));
    else
        DrawPiece(p, right, w - rw);
}

void TLumDiskInfo::DrawRemainingSpace(QPainter& p)
{
    const int w = width();
    // The remaining part lies within the free part: its share is kept in 0..1.
    const double remaining = std::clamp(m_remainingShare, 0.0, 1.0);
    const int x0 = int(w * m_usedShare);
    // The share is of the whole volume, not of the free part: width 200, used 0.5 and remaining
    // 0.25 give 100 to 150.
    const int x1 = int(w * remaining + x0);
    if (!Skinned()) {
        p.fillRect(x0, 0, x1 - x0, int(height() * kPlainBarShare), kMaroon);
        return;
    }
    const QImage left = Piece("RemainingLRect"), right = Piece("RemainingRRect");
    const int lw = left.width(), rw = right.width();
    if (x1 > x0) DrawPiece(p, Piece("RemainingMRect"), x0, 0, -1, x1 - x0);
    if (x0 < lw && x1 != x0) DrawPiece(p, left, x0, x0, std::min(x1, lw) - x0);
    if (x1 > w - rw && x1 != x0) {
        // Again only the columns under the part are drawn. With w 200, rw 10 and x1 196, a start
        // at 100 takes columns 0 to 5 at 190, while a start at 193 takes columns 3 to 5 at 193.
        const bool startsBefore = x0 < w - rw;
        const int pw = startsBefore ? rw + x1 - w : x1 - x0;
        const int from = startsBefore ? 0 : rw + x0 - w;
        if (pw > 0) DrawPiece(p, right, x1 - pw, from, pw);
    }
}

void TLumDiskInfo::DrawLegendSpace(QPainter& p)
{
    const int columns = m_enableRemaining ? 3 : 2;
    // At width 300 the marks start at 10 and 160, or at 10, 110 and 210 with the remaining part
    // shown.
    const int column = width() / columns;
    struct Legend {
        QString caption, value;
        const char* piece;
        QColor colour;
        int x;
    };
    std::vector<Legend> legends = {{m_captionUsed, m_usedText, "LegendUsedRect", kSkyBlue, kMargin}};
    if (m_enableRemaining)
        legends.push_back({m_captionRemaining, m_remainingText, "LegendRemainingRect", kMaroon, column + kMargin});
    legends.push_back({m_captionFree, m_freeText, "LegendFreeRect", kMoneyGreen,
                       (m_enableRemaining ? column * 2 : column) + kMargin});

    const bool skinned = Skinned();
    if (skinned) {
        QFont f(QString::fromStdString(m_element->Text("fontname")));
        // Qt rejects a pixel size of 0 or less, hence the minimum of 1.
        f.setPixelSize(std::max(1, m_element->Integer("fontheight")));
        const int32_t style = m_element->Integer("fontstyle");
        f.setBold(style & fsBold);
        f.setItalic(style & fsItalic);
        f.setUnderline(style & fsUnderline);
        f.setStrikeOut(style & fsStrikeOut);
        p.setFont(f);
        p.setPen(TLumSkinData::FromColorRef(m_element->Integer("fontcolor")));
    } else {
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
    }
    // Taken after the font is set, so the widths match the text drawn below.
    const QFontMetrics fm = p.fontMetrics();
    // The legend starts below the bar, whose height comes from the element when skinned and from
    // the control's own height otherwise.
    const int y = skinned ? m_element->SkinRect().Height() + kMargin : int(height() * kPlainBarShare + kMargin);
    for (const Legend& l : legends) {
        // Caption and value share one rectangle, so the wider of the two sets its width.
        const int textWidth = std::max(fm.horizontalAdvance(l.caption), fm.horizontalAdvance(l.value));
        int markWidth = kPlainMark;
        if (skinned) {
            const QImage mark = Piece(l.piece);
            if (!mark.isNull()) p.drawImage(l.x, y, mark);
            markWidth = mark.width();
        } else {
            p.fillRect(l.x, y, kPlainMark, kPlainMark, l.colour);
        }
        const int textX = l.x + markWidth + kMargin;
        p.drawText(QRect(textX, y, textWidth, kLegendHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                   l.caption + "\n" + l.value);
    }
}
