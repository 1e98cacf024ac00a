// Start-up and shutdown of the program: COM for the thread, the splash, the language and skin
// data modules and the main window, then the event loop until the main window closes.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

class QApplication;

namespace chimesmith {

using MainWindowFactory = std::function<std::unique_ptr<QWidget>()>;

// Runs the program in `app` (a TernApplication). Exit code 0 after the main window closed; 1 when
// the start-up failed (the reason shown in the exception box).
int RunChimesmith(QApplication& app, const MainWindowFactory& makeMainWindow);

// The program's main window factory.
std::unique_ptr<QWidget> MakeMainWindow();

}  // namespace chimesmith
