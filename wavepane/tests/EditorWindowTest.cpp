// The control's window: placed by a host in a virtual window or in a parent QWidget, its messages
// reach the control's message map, and releasing the control destroys it.
#include "EditorFixture.h"

// Qt's headers after the control's (their `slots` keyword).
#include "platform/ui/WindowVirtual.h"
#include "platform/ui/WindowWidget.h"

#include "GuiApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

using namespace editortest;
using platform::ui::Window;
using platform::ui::WindowVirtual;
using platform::ui::WindowWidget;

namespace {

CComPtr<IWindowControl> WindowControlOf(IAudioEditor3* e)
{
    CComPtr<IWindowControl> c;
    EXPECT_EQ(e->QueryInterface(IID_IWindowControl, reinterpret_cast<void**>(&c)), S_OK);
    return c;
}

using guitest::GuiApplication;

// Runs Qt's events until the top-level widget is on (the offscreen) screen.
bool PumpUntilExposed(QWidget* topLevel)
{
    QElapsedTimer waited;
    waited.start();
    while (!(topLevel->windowHandle() && topLevel->windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return topLevel->windowHandle() && topLevel->windowHandle()->isExposed();
}

TEST_F(EditorTest, AControlInAVirtualWindowIsSizedAndPaintedThroughItsMessages)
{
    auto e = NewEditor();
    ASSERT_TRUE(e);
    CAudioEditor3TestAccess ed = Impl(e);
    EXPECT_EQ(ed->LayoutRect(), (RECT{0, 0, 1, 1}));
    auto control = WindowControlOf(e);
    ASSERT_TRUE(control);
    EXPECT_EQ(control->ControlWindow(), nullptr) << "no window until the host places the control";
    ASSERT_EQ(control->CreateVirtualWindow(600, 300), S_OK);
    EXPECT_EQ(control->CreateVirtualWindow(600, 300), E_UNEXPECTED);
    auto* window = dynamic_cast<WindowVirtual*>(control->ControlWindow());
    ASSERT_NE(window, nullptr);

    // WM_SIZE only invalidates; the paint request carries the new bounds to OnDraw.
    EXPECT_EQ(ed->LayoutRect(), (RECT{0, 0, 1, 1}));
    ASSERT_TRUE(window->PaintPending());
    EXPECT_EQ(ed->LayoutRect(), (RECT{0, 0, 600, 300}));

    ASSERT_EQ(e->New(8000, 1, 16, 0), S_OK);
    CUndoRecord* r = ed->CurrentRecord();
    ASSERT_NE(r, nullptr);
    const uint64_t viewEnd = r->m_ViewEnd[r->m_ZoomLevel];
    window->SetSize(601, 300);
    ASSERT_TRUE(window->PaintPending());
    EXPECT_EQ(ed->LayoutRect(), (RECT{0, 0, 601, 300}));
    EXPECT_EQ(r->m_ViewEnd[r->m_ZoomLevel], viewEnd) << "the view of the current level is applied again";

    // The map takes the messages of its entries, each with result 0, and no others.
    const struct {
        UINT message;
        BOOL handled;
    } kMessages[] = {
        {WM_SIZE, TRUE},        {WM_ERASEBKGND, TRUE},   {WM_KEYDOWN, TRUE},       {WM_TIMER, TRUE},
        {WM_MOUSEMOVE, TRUE},   {WM_LBUTTONDOWN, TRUE},  {WM_LBUTTONUP, TRUE},     {WM_LBUTTONDBLCLK, TRUE},
        {WM_RBUTTONDOWN, TRUE}, {WM_RBUTTONUP, TRUE},    {WM_RBUTTONDBLCLK, TRUE}, {WM_MOUSEWHEEL, TRUE},
        {WM_KEYUP, FALSE},      {WM_MBUTTONDOWN, FALSE}, {WM_CHAR, FALSE},
    };
    for (const auto& m : kMessages) {
        LRESULT result = -1;
        EXPECT_EQ(ed->ProcessWindowMessage(window->Handle(), m.message, 0, MAKELPARAM(5, 5), result), m.handled)
            << m.message;
        if (m.handled) {
            EXPECT_EQ(result, 0) << m.message;
        }
    }
    window->SetTimer(1, 50);
    EXPECT_TRUE(window->FireTimer(1));

    const HWND handle = window->Handle();
    control.Release();
    e.Release();
    EXPECT_EQ(Window::FromHandle(handle), nullptr) << "releasing the control destroys its window";
}

TEST_F(EditorTest, TheQtAdapterHostsTheControlInItsParentWidgetAndGoesWithIt)
{
    QApplication* app = GuiApplication();
    if (!app) GTEST_SKIP() << "a non-GUI application object exists in this process";
    auto parent = std::make_unique<QWidget>();
    parent->resize(800, 400);
    parent->show();
    ASSERT_TRUE(PumpUntilExposed(parent.get()));

    auto e = NewEditor();
    ASSERT_TRUE(e);
    CAudioEditor3TestAccess ed = Impl(e);
    auto control = WindowControlOf(e);
    const RECT at = {10, 20, 610, 320};
    EXPECT_EQ(control->CreateControlWindow(nullptr, &at), E_POINTER);
    EXPECT_EQ(control->CreateControlWindow(parent.get(), nullptr), E_POINTER);
    ASSERT_EQ(control->CreateControlWindow(parent.get(), &at), S_OK);
    EXPECT_EQ(control->CreateControlWindow(parent.get(), &at), E_UNEXPECTED);
    auto* widget = dynamic_cast<WindowWidget*>(control->ControlWindow());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), parent.get());
    EXPECT_EQ(widget->geometry(), QRect(10, 20, 600, 300));
    EXPECT_EQ(widget->Surface().size(), QSize(600, 300));

    widget->repaint();
    EXPECT_EQ(ed->LayoutRect(), (RECT{0, 0, 600, 300})) << "Qt's paint reaches OnDraw";
    widget->resize(400, 200);
    QCoreApplication::processEvents();
    widget->repaint();
    EXPECT_EQ(widget->Surface().size(), QSize(400, 200));
    EXPECT_EQ(ed->LayoutRect(), (RECT{0, 0, 400, 200}));

    // Releasing the control takes its widget out of the parent.
    control.Release();
    e.Release();
    EXPECT_TRUE(parent->findChildren<WindowWidget*>().isEmpty());

    // A parent that goes first takes the control's window with it; the control lives on.
    auto second = NewEditor();
    auto secondControl = WindowControlOf(second);
    ASSERT_EQ(secondControl->CreateControlWindow(parent.get(), &at), S_OK);
    parent.reset();
    EXPECT_EQ(secondControl->ControlWindow(), nullptr);
    EXPECT_EQ(second->New(8000, 1, 16, 0), S_OK);
    secondControl.Release();
    second.Release();
    QCoreApplication::processEvents();
}

}  // namespace
