/*
 * Draws a text once into an image and then shifts the window through which that image is seen.
 * Execute loads the document and starts the timer; TimerTick advances m_offset, the document row
 * at the view's top edge, and Show composes m_frame from the background and the visible rows for
 * paintEvent to copy out. Dragging and resizing change the same m_offset, while the wheel changes
 * m_scrollSpeed. The active timer is the mark of a running view: dragging needs it stopped, the
 * wheel needs it running.
 */
#include "chimesmith/controls/LumDocumentView.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

#include "chimesmith/controls/RtfCanvas.h"
#include "chimesmith/controls/RtfParser.h"

TLumDocumentView::TLumDocumentView(QWidget* parent) : QWidget(parent)
{
    QFont f(QStringLiteral("Sans Serif"));
    f.setPointSize(7);
    setFont(f);
    // Qt no longer erases the widget before painting, so paintEvent has to fill it itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setInterval(kTimerInterval);
    connect(&m_timer, &QTimer::timeout, this, &TLumDocumentView::TimerTick);
}

void TLumDocumentView::SetPictureBack(const QImage& picture)
{
    m_pictureBack = picture;
    PaintBackground();
    update();
}

void TLumDocumentView::SetMaxStep(int maxStep)
{
    if (maxStep >= 1) m_maxStep = maxStep;
}

void TLumDocumentView::Execute()
{
    if (isVisible() && m_focusOnExecute) setFocus();
    // Loading again while running would throw the text back to its start position.
    if (m_timer.isActive()) return;
    LoadDocument();
    m_timer.start();
    setCursor(Qt::OpenHandCursor);
}

void TLumDocumentView::Pause()
{
    if (m_timer.isActive())
        m_timer.stop();
    else
        m_timer.start();
}

void TLumDocumentView::Stop() { m_timer.stop(); }

void TLumDocumentView::PaintBackground()
{
    // An image with a zero side would be null and could not be painted on.
    m_background = QImage(qMax(1, width()), qMax(1, height()), QImage::Format_ARGB32_Premultiplied);
    m_background.fill(palette().color(QPalette::Window));
    if (m_pictureBack.isNull()) return;
    QPainter p(&m_background);
    p.drawImage(m_background.rect(), m_pictureBack);
}

void TLumDocumentView::RenderDocument()
{
    const int w = qMax(1, width());
    RFTParser reader;
    // The first pass measures, the second draws on an image of the measured height.
    QImage measure(w, 1, QImage::Format_ARGB32_Premultiplied);
    int h = 0;
    {
        QPainter p(&measure);
        // Both passes need the same font and width, or the words would wrap differently and the
        // measured height would not fit.
        p.setFont(font());
        QPainterRtfCanvas canvas(&p, w);
        h = reader.Render(m_fileName.toStdString(), canvas);
    }
    m_document = QImage();
    // The return value alone is ambiguous: 8 may be a height or ecCantOpen. LastError tells them
    // apart, and h <= 0 catches kNoLine.
    if (reader.LastError() != RFTParser::ecOK || h <= 0) return;
    QImage doc(w, h, QImage::Format_ARGB32_Premultiplied);
    doc.fill(Qt::transparent);
    {
        QPainter p(&doc);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        QPainterRtfCanvas canvas(&p, w);
        h = reader.Render(m_fileName.toStdString(), canvas);
    }
    if (reader.LastError() != RFTParser::ecOK || h <= 0) return;
    m_document = doc.height() == h ? doc : doc.copy(0, 0, w, h);
}

void TLumDocumentView::LoadDocument()
{
    // A missing file leaves the former document and offset in place.
    if (!QFileInfo(m_fileName).isFile()) return;
    PaintBackground();
    RenderDocument();
    // Starts the text just below the bottom edge: in a view 200 pixels high, row -200 is at the
    // top and row 0 at y 200.
    m_offset = -height();
}

void TLumDocumentView::TimerTick()
{
    if (m_document.isNull()) {
        m_timer.stop();
        return;
    }
    const auto before = static_cast<int64_t>(m_offset);
    // At speed 5 a tick adds 5 * 25 * 0.001 = 0.125 pixel, so the fraction must be kept in
    // m_offset; a new frame is composed when the whole part changes.
    const double step = std::abs(m_scrollSpeed) * kTimerInterval * 0.001;
    m_offset += m_scrollSpeed >= 0 ? step : -step;
    if (m_offset > m_document.height())
        m_offset = -height();
    else if (m_offset <= -height())
        m_offset = m_document.height();
    if (static_cast<int64_t>(m_offset) != before) Show();
}

void TLumDocumentView::Show()
{
    if (m_background.size() != size()) PaintBackground();
    // The copy shares its pixels until the painter opens on m_frame and detaches it, so
    // m_background stays free of text.
    m_frame = m_background;
    if (!m_document.isNull()) {
        QPainter p(&m_frame);
        const int top = static_cast<int>(m_offset);
        p.drawImage(QPoint(0, 0), m_document, QRect(0, top, width(), height()));
    }
    ++m_frameCount;
    update();
}

void TLumDocumentView::UpdateScrollSpeed(double delta)
{
    const double s = m_scrollSpeed;
    const double a = s + delta;
    // Reaching or crossing zero stops the text, and m_zeroStop makes the next step count for
    // nothing. From speed 1, three steps of -1 give 0, 0 and -1.
    if ((s < 0 && a >= 0) || (s > 0 && a <= 0)) {
        m_scrollSpeed = 0;
        m_zeroStop = true;
    } else if (a >= m_maxStep || a <= -m_maxStep) {
        m_scrollSpeed = s > 0 ? m_maxStep : -m_maxStep;
    } else if (m_zeroStop) {
        m_zeroStop = false;
    } else {
        m_scrollSpeed = static_cast<int>(std::trunc(a));
        m_zeroStop = false;
    }
}

void TLumDocumentView::UpdateScrollSpeedOnMouseWheel(int wheelDelta)
{
    if (wheelDelta != 0 && m_timer.isActive()) UpdateScrollSpeed(wheelDelta > 0 ? 1 : -1);
}

void TLumDocumentView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_frame.isNull()) {
        if (m_background.size() != size()) PaintBackground();
        p.drawImage(0, 0, m_background);
    } else {
        p.drawImage(0, 0, m_frame);
    }
}

void TLumDocumentView::resizeEvent(QResizeEvent*)
{
    PaintBackground();
    if (!m_timer.isActive()) return;
    // Taken before LoadDocument resets the offset, so the reading place survives new wrapping: row
    // 200 of 1000 becomes row 300 of 1500.
    const double fraction = m_document.isNull() || m_document.height() == 0 ? 0.0 : m_offset / m_document.height();
    LoadDocument();
    if (fraction != 0.0 && !m_document.isNull()) m_offset = fraction * m_document.height();
}

void TLumDocumentView::mousePressEvent(QMouseEvent* event)
{
    if (isVisible() && m_focusOnClick) setFocus();
    if (event->button() != Qt::LeftButton) return;
    m_dragging = true;
    setCursor(Qt::ClosedHandCursor);
    // The document row under the pointer. Pressing at y 50 with offset 100 gives 150; moving to y
    // 30 then gives offset 120, which keeps that row under the pointer.
    m_dragAnchor = static_cast<int>(event->position().y() + m_offset);
    // Pause toggles, so a press stops a running view and the matching release starts it again.
    Pause();
}

void TLumDocumentView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || m_timer.isActive()) return;
    const auto before = static_cast<int64_t>(m_offset);
    m_offset = m_dragAnchor - event->position().y();
    const int speed = std::abs(m_scrollSpeed);
    // The text goes on in the direction of the last drag movement, at its former speed.
    m_scrollSpeed = static_cast<int64_t>(m_offset) < before ? -speed : speed;
    Show();
}

void TLumDocumentView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) return;
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    Pause();
}

void TLumDocumentView::wheelEvent(QWheelEvent* event)
{
    UpdateScrollSpeedOnMouseWheel(event->angleDelta().y());
    event->accept();
}
