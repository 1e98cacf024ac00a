/*
 * Turns Qt events into Win32-style messages for the sink, and the window's own notifications back
 * into Qt calls. Input goes through the helpers that translate buttons, modifiers and keys, then
 * to SendMessage. Drawing takes a longer way: an invalidation only schedules a repaint, and the
 * paint event that follows asks the owner to draw into the surface before copying it to the
 * widget. Timers are kept as one QTimer per id, and their ticks return through TimerFired. It all
 * runs on the thread of the widget, as Qt requires.
 */
#include "platform/ui/WindowWidget.h"

#include <QGuiApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPixmap>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

namespace platform::ui {
namespace {

// Alt has no MK_ bit, so it is dropped here; an owner that needs it asks AltKeyDown().
WPARAM KeyBits(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    WPARAM bits = 0;
    if (buttons & Qt::LeftButton) bits |= MK_LBUTTON;
    if (buttons & Qt::RightButton) bits |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) bits |= MK_MBUTTON;
    if (buttons & Qt::XButton1) bits |= MK_XBUTTON1;
    if (buttons & Qt::XButton2) bits |= MK_XBUTTON2;
    if (modifiers & Qt::ShiftModifier) bits |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) bits |= MK_CONTROL;
    return bits;
}

// The virtual-key code of a Qt key; 0 for keys without one.
int VirtualKey(int key)
{
    // Qt's codes for these keys equal the virtual-key codes: both are the ASCII values, such as
    // 0x41 for A.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    // Both ranges are consecutive, so the offset carries over: Key_F3 is Key_F1 + 2 and gives
    // VK_F1 + 2, which is VK_F3.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

// Several ids share a shape where Qt has no closer one. Ids matched by no case, IDC_ARROW among
// them, end as the plain arrow.
Qt::CursorShape CursorShape(int id)
{
    switch (id) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_SIZENWSE: return Qt::SizeFDiagCursor;
    case IDC_SIZENESW: return Qt::SizeBDiagCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_NO: return Qt::ForbiddenCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_UPARROW: return Qt::UpArrowCursor;
    case IDC_APPSTARTING: return Qt::BusyCursor;
    case IDC_HELP: return Qt::WhatsThisCursor;
    case IDC_SIZE: return Qt::SizeAllCursor;
    // The control's own pointers by resource number.
    case 231: return Qt::OpenHandCursor;
    case 232: return Qt::ClosedHandCursor;
    case 234: return Qt::SizeHorCursor;
    case 207: return Qt::SizeAllCursor;
    case 233: return Qt::PointingHandCursor;
    case 230: return Qt::SplitVCursor;
    case 202:
    case 205: return Qt::UpArrowCursor;
    default:
        if (id >= 211 && id <= 219) return Qt::PointingHandCursor;
        return Qt::ArrowCursor;
    }
}

}  // namespace

WindowWidget::WindowWidget(QWidget* parent, WindowMessageSink* sink, const RECT& position)
    : QWidget(parent), Window(sink)
{
    // The surface covers the whole widget, so Qt need not clear the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt reports moves only while a button is held, and the owner would get no
    // WM_MOUSEMOVE for hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // An inverted rectangle gives an empty window rather than a negative size: left 50 and right
    // 20 make width 0.
    const int w = std::max<LONG>(position.right - position.left, 0);
    const int h = std::max<LONG>(position.bottom - position.top, 0);
    setGeometry(position.left, position.top, w, h);
    // Qt sends the resize event of a hidden widget only when it is shown: the surface exists now.
    Resize(w, h);
    // A child added to a parent that is already on screen stays hidden until it is shown itself.
    show();
}

// Runs before the base destructors, while the widget and the overrides below still work for an
// owner that calls back on WM_DESTROY. Any QTimer left over is a child of this widget and is
// deleted with it.
WindowWidget::~WindowWidget() { Destroyed(); }

SIZE WindowWidget::ScreenSize() const
{
    const QScreen* s = screen();
    if (!s) return {0, 0};
    return {s->size().width(), s->size().height()};
}

POINT WindowWidget::ScreenOrigin() const
{
    const QPoint o = mapToGlobal(QPoint(0, 0));
    return {o.x(), o.y()};
}

// Asks the system for the present key state instead of relying on the last event Qt delivered.
bool WindowWidget::AltKeyDown() const { return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0; }

void WindowWidget::resizeEvent(QResizeEvent*) { Resize(width(), height()); }

void WindowWidget::paintEvent(QPaintEvent*)
{
    // The surface keeps what the owner drew: only an invalid area asks the owner again.
    if (IsInvalid()) Paint();
    QPainter painter(this);
    painter.drawImage(0, 0, Surface());
}

// The position may be negative or beyond the size while a drag leaves the widget; each coordinate
// keeps its low 16 bits and must be read back as signed. On a release, buttons() no longer holds
// the released button, which matches Win32.
void WindowWidget::SendMouse(UINT message, QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    SendMessage(message, KeyBits(event->buttons(), event->modifiers()), MAKELPARAM(p.x(), p.y()));
}

void WindowWidget::mousePressEvent(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton: SendMouse(WM_LBUTTONDOWN, event); break;
    case Qt::RightButton: SendMouse(WM_RBUTTONDOWN, event); break;
    case Qt::MiddleButton: SendMouse(WM_MBUTTONDOWN, event); break;
    default: break;
    }
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton: SendMouse(WM_LBUTTONUP, event); break;
    case Qt::RightButton: SendMouse(WM_RBUTTONUP, event); break;
    case Qt::MiddleButton: SendMouse(WM_MBUTTONUP, event); break;
    default: break;
    }
}

// Qt sends this event in place of the second press, so the owner sees down, up, double click, up,
// as a Win32 window with double clicks enabled does.
void WindowWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    switch (event->button()) {
    case Qt::LeftButton: SendMouse(WM_LBUTTONDBLCLK, event); break;
    case Qt::RightButton: SendMouse(WM_RBUTTONDBLCLK, event); break;
    case Qt::MiddleButton: SendMouse(WM_MBUTTONDBLCLK, event); break;
    default: break;
    }
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) { SendMouse(WM_MOUSEMOVE, event); }

void WindowWidget::wheelEvent(QWheelEvent* event)
{
    // As Win32 has it: the delta in the high word of wParam, the pointer in screen coordinates.
    const QPoint g = event->globalPosition().toPoint();
    const WPARAM keys = KeyBits(event->buttons(), event->modifiers());
    // Qt counts eighths of a degree, so a usual 15 degree notch is 120, the same as WHEEL_DELTA,
    // and needs no scaling.
    SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(int(keys), event->angleDelta().y()), MAKELPARAM(g.x(), g.y()));
}

// A key without a virtual-key code goes to QWidget, which ignores it so that Qt offers it to the
// parent; a translated key stops here.
void WindowWidget::keyPressEvent(QKeyEvent* event)
{
    if (const int vk = VirtualKey(event->key()))
        SendMessage(WM_KEYDOWN, WPARAM(vk), 1);
    else
        QWidget::keyPressEvent(event);
}

void WindowWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (const int vk = VirtualKey(event->key()))
        SendMessage(WM_KEYUP, WPARAM(vk), 1);
    else
        QWidget::keyReleaseEvent(event);
}

// update() only queues a repaint, and Qt merges repeated calls, so many small invalidations can
// end in one paint.
void WindowWidget::OnInvalidated() { update(); }

void WindowWidget::OnPresented() { update(); }

void WindowWidget::OnTimerChanged(UINT_PTR id, UINT milliseconds, bool running)
{
    auto it = m_qtTimers.find(id);
    if (!running) {
        if (it != m_qtTimers.end()) {
            // May be inside that timer's own tick.
            it->second->stop();
            // Deletion waits for the event loop, because destroying a QTimer while it is emitting
            // timeout would pull it away from under its own signal.
            it->second->deleteLater();
            m_qtTimers.erase(it);
        }
        return;
    }
    // Setting a running id again reuses its QTimer: start() restarts it with the new interval, and
    // the single connection keeps it from ticking twice.
    QTimer* timer = it != m_qtTimers.end() ? it->second : nullptr;
    if (!timer) {
        timer = new QTimer(this);
        QObject::connect(timer, &QTimer::timeout, this, [this, id] { TimerFired(id); });
        m_qtTimers[id] = timer;
    }
    // QTimer takes a signed int, so a larger interval such as 0xFFFFFFFF is capped at 0x7FFFFFFF
    // ms, nearly 25 days, instead of turning negative.
    timer->start(int(std::min<UINT>(milliseconds, 0x7FFFFFFF)));
}

void WindowWidget::OnCursorChanged(int id) { setCursor(CursorShape(id)); }

// With no hot spot given, Qt takes the centre of the image: (16, 16) for one of 32 by 32.
void WindowWidget::OnCursorImageChanged(const QImage& image) { setCursor(QCursor(QPixmap::fromImage(image))); }

// Qt lets only a visible widget grab the mouse. The release first checks who holds the grab, so
// that it does not end one taken by another widget.
void WindowWidget::OnCaptureChanged(bool captured)
{
    // Qt already keeps the pointer with the widget while a button is held; an explicit grab
    // covers the rest.
    if (captured && isVisible())
        grabMouse();
    else if (!captured && QWidget::mouseGrabber() == this)
        releaseMouse();
}

void WindowWidget::OnToolTipChanged() { setToolTip(QString::fromStdString(ToolTip())); }

}  // namespace platform::ui
