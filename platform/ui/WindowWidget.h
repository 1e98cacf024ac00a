// A control's window as a child widget of a host's QWidget: Qt's resize, paint, mouse, wheel, key
// and timer events become the window's messages, and the surface is what the widget shows.
#pragma once

#include "platform/ui/Window.h"

#include <QWidget>

class QTimer;

namespace platform::ui {

class WindowWidget final : public QWidget, public Window {
public:
    // A child of `parent` at `position` (parent coordinates), shown with its parent.
    WindowWidget(QWidget* parent, WindowMessageSink* sink, const RECT& position);
    ~WindowWidget() override;

    SIZE ScreenSize() const override;
    POINT ScreenOrigin() const override;
    bool AltKeyDown() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

    void OnInvalidated() override;
    void OnPresented() override;
    void OnTimerChanged(UINT_PTR id, UINT milliseconds, bool running) override;
    void OnCursorChanged(int id) override;
    void OnCursorImageChanged(const QImage& image) override;
    void OnCaptureChanged(bool captured) override;
    void OnToolTipChanged() override;

private:
    void SendMouse(UINT message, QMouseEvent* event);

    std::map<UINT_PTR, QTimer*> m_qtTimers;
};

}  // namespace platform::ui
