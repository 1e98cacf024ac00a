// A control that rolls an RTF document slowly over a background picture, like film credits: the
// document is rendered once into an image as wide as the view, and a 25 ms timer moves a window
// over it, wrapping at both ends. The text can be dragged, and the wheel changes its speed
// (pixels per second; positive moves the text up). UI thread.
#pragma once

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

class TLumDocumentView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTimerInterval = 25;  // ms
    static constexpr int kDefaultMaxStep = 30;
    static constexpr int kDefaultScrollSpeed = 5;

    explicit TLumDocumentView(QWidget* parent = nullptr);

    void SetPictureBack(const QImage& picture);
    QImage PictureBack() const { return m_pictureBack; }
    void SetFileName(const QString& fileName) { m_fileName = fileName; }
    QString FileName() const { return m_fileName; }
    // Values below 1 are ignored.
    void SetMaxStep(int maxStep);
    int MaxStep() const { return m_maxStep; }
    void SetScrollSpeed(int speed) { m_scrollSpeed = speed; }
    int ScrollSpeed() const { return m_scrollSpeed; }
    void SetControlScrollSpeedOnClick(bool on) { m_focusOnClick = on; }
    bool ControlScrollSpeedOnClick() const { return m_focusOnClick; }
    void SetControlScrollSpeedOnExecute(bool on) { m_focusOnExecute = on; }
    bool ControlScrollSpeedOnExecute() const { return m_focusOnExecute; }

    // Loads the document and starts scrolling, unless it already scrolls.
    void Execute();
    // Stops scrolling if it ran, resumes it if it was stopped.
    void Pause();
    void Stop();
    bool Running() const { return m_timer.isActive(); }
    // Renders FileName (nothing when the file is missing). A document the reader rejects leaves
    // the view without a document.
    void LoadDocument();
    // Composes the current frame and paints it.
    void Show();
    void UpdateScrollSpeed(double delta);
    void UpdateScrollSpeedOnMouseWheel(int wheelDelta);

    // The timer's tick: moves the offset by |ScrollSpeed| / 40 pixels and wraps.
    void TimerTick();

    bool HasDocument() const { return !m_document.isNull(); }
    int DocumentHeight() const { return m_document.isNull() ? 0 : m_document.height(); }
    // The document row shown at the top edge (-height of the view .. the document's height).
    double ScrollOffset() const { return m_offset; }
    // Frames composed so far, and the last one.
    int FrameCount() const { return m_frameCount; }
    QImage Frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void RenderDocument();
    void PaintBackground();

    QImage m_pictureBack;
    QString m_fileName = QStringLiteral("License Agreement.rtf");
    int m_maxStep = kDefaultMaxStep;
    int m_scrollSpeed = kDefaultScrollSpeed;
    bool m_focusOnClick = false;
    bool m_focusOnExecute = false;

    QTimer m_timer;
    QImage m_document;  // the rendered text on a transparent ground
    QImage m_background;  // the picture stretched to the view's size
    QImage m_frame;
    double m_offset = 0.0;
    bool m_dragging = false;
    int m_dragAnchor = 0;
    bool m_zeroStop = false;
    int m_frameCount = 0;
};
