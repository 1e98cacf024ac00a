// A bar that shows activity of unknown length: while it runs, a timer moves a gradient thumb (or a
// train of thumbs) from left to right and lets it re-enter on the left; an optional caption in the
// middle lights up as the thumb passes. UI thread.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

class TLumSkinData;

// A thumb's horizontal extent in pixels, right exclusive.
struct TLumThumbSpan {
    int Left = 0;
    int Right = 0;
    bool operator==(const TLumThumbSpan&) const = default;
};

class TLumBoundlessSlider : public QWidget {
    Q_OBJECT
public:
    enum TLumBorderStyle { sRect3D = 0, sFlatRect = 1, sFlatRoundRect = 2 };
    enum TLumBlsSliderStyle { bsGradient = 0, bsThumbs = 1 };
    static constexpr int kTimerInterval = 30;  // ms
    static constexpr int kDefaultThumbLength = 30;

    explicit TLumBoundlessSlider(QWidget* parent = nullptr);

    QTimer m_Timer;

    void SetCaption(const QString& caption);
    QString Caption() const { return m_caption; }
    void SetBorderStyle(TLumBorderStyle style);
    TLumBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetSliderStyle(TLumBlsSliderStyle style);
    TLumBlsSliderStyle SliderStyle() const { return m_sliderStyle; }
    void SetAutoThumbLength(bool on);
    bool AutoThumbLength() const { return m_autoThumbLength; }
    // Limited to Width - 2 and to at least 1.
    void SetThumbLength(int length);
    int ThumbLength() const { return m_thumbLength; }
    void SetThumbCount(int count);
    int ThumbCount() const { return m_thumbCount; }
    void SetInterval(int pixels) { m_interval = pixels; }
    int Interval() const { return m_interval; }
    void SetColorBorder(const QColor& c);
    void SetColorBack(const QColor& c);
    void SetColorThumb(const QColor& c);
    void SetColorThumbEnd(const QColor& c);
    QColor ColorBorder() const { return m_colorBorder; }
    QColor ColorBack() const { return m_colorBack; }
    QColor ColorThumb() const { return m_colorThumb; }
    QColor ColorThumbEnd() const { return m_colorThumbEnd; }
    void SetRun(bool run);
    bool Run() const { return m_run; }
    void SetSkinData(TLumSkinData* skin);

    // Stops the timer and blanks the gradient thumb; Run keeps its value.
    void Clear();
    // The timer's tick: moves the thumb by Interval and wraps.
    void Timer1Timer();

    int Position() const { return m_position; }
    // Left and right of the thumb and of its part that re-enters on the left.
    TLumThumbSpan ThumbRect() const { return m_thumbRect; }
    TLumThumbSpan WrapRect() const { return m_wrapRect; }
    // The bar as last painted.
    QImage Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ResizeThumb();
    int Gap() const;
    void Repaint();
    void DrawGradient(QPainter& p, const QColor& thumb, const QColor& end, int left, int top, int width, int extent);
    void DrawBorder(QPainter& p, int left, int top, int right, int bottom);
    QColor CaptionColour() const;

    QString m_caption;
    TLumBorderStyle m_borderStyle = sRect3D;
    TLumBlsSliderStyle m_sliderStyle = bsGradient;
    bool m_autoThumbLength = true;
    int m_thumbLength = kDefaultThumbLength;
    int m_thumbCount = 3;
    int m_interval = 2;
    QColor m_colorBorder, m_colorBack, m_colorThumb, m_colorThumbEnd;
    bool m_run = false;
    QPointer<TLumSkinData> m_skin;

    int m_position = 0;
    TLumThumbSpan m_thumbRect;
    TLumThumbSpan m_wrapRect{-kDefaultThumbLength, 0};
    bool m_started = true;
    QImage m_picture;
};
