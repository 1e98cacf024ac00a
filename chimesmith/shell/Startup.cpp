/*
 * Runs the program from splash to exit and turns termination signals into an ordinary close of the
 * main window. The language and skin objects are created and published before the window factory
 * runs, and they outlive the window. A signal travels through a socket pair: the handler writes a
 * byte, and a notifier in the event loop reads it and closes the window. An exception during
 * start-up ends in a message box and exit code 1.
 */
#include "chimesmith/shell/Startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/LanguageData.h"
#include "chimesmith/shell/SkinData.h"
#include "chimesmith/shell/SplashForm.h"
#include "chimesmith/shell/TernApplication.h"
#include "platform/com/com.h"

namespace chimesmith {

namespace {

// The handler writes to [1] and the notifier watches [0]; -1 means that the pair has not been
// created.
int g_signalPipe[2] = {-1, -1};

// Runs in signal context, where Qt calls are not allowed, so it only uses write(), which is
// async-signal-safe.
void OnTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT close the main window, as the user would.
void CloseOnTerminate(QWidget* window)
{
    // The pair must exist before the handlers are installed below, or a signal would write to
    // descriptor -1. A later call reuses it.
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window] {
        char byte;
        [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &byte, 1);
        window->close();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// CHIMESMITH_STARTUP_TIMES=1 prints when the splash showed and when the loop went idle.
void ReportStartup(const char* what, const QElapsedTimer& clock)
{
    // The variable is read once, at the first report.
    static const bool enabled = qEnvironmentVariableIntValue("CHIMESMITH_STARTUP_TIMES") != 0;
    if (!enabled) return;
    std::fprintf(stderr, "chimesmith: %s %.3f ms\n", what, clock.nsecsElapsed() / 1e6);
    std::fflush(stderr);
}

}  // namespace

int RunChimesmith(QApplication& app, const MainWindowFactory& makeMainWindow)
{
    QElapsedTimer clock;
    clock.start();
    CoInitialize(nullptr);
    InstallLibraryMessageBoxes();
    std::unique_ptr<QWidget> mainWindow;
    std::unique_ptr<TLanguageData> language;
    std::unique_ptr<TSkinData> skin;
    int exitCode = 0;
    try {
        app.setApplicationDisplayName(ApplicationTitle);
        ShowSplash();
        ReportStartup("splash", clock);
        language = std::make_unique<TLanguageData>(QCoreApplication::applicationFilePath());
        TLanguageData::SetInstance(language.get());
        language->InstallStandardTexts();
        SetSplashProgress(20);
        skin = std::make_unique<TSkinData>();
        TSkinData::SetInstance(skin.get());
        skin->Apply(app);
        SetSplashProgress(40);
        mainWindow = makeMainWindow();
        SetSplashProgress(100);
        CloseSplash();
        CloseOnTerminate(mainWindow.get());
        mainWindow->show();
        // The zero timer fires only once app.exec() runs, and exec() returns before this function
        // does, so the captured clock is still alive.
        QTimer::singleShot(0, &app, [&clock] { ReportStartup("idle", clock); });
        exitCode = app.exec();
    } catch (...) {
        // The splash goes first so that it does not cover the message box. CurrentExceptionText
        // rethrows the current exception, so it must be called inside this handler.
        CloseSplash();
        ShowException(CurrentExceptionText());
        exitCode = 1;
    }
    // The window is destroyed while both instances are still set. The instance pointers are then
    // cleared before the objects they point to are freed on return.
    mainWindow.reset();
    TSkinData::SetInstance(nullptr);
    TLanguageData::SetInstance(nullptr);
    return exitCode;
}

}  // namespace chimesmith
