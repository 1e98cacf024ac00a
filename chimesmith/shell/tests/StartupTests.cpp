/*
 * Tests how the program starts, fails and ends. RunChimesmith gets a function that makes the main
 * window, so the first tests can throw from it, or look at the modules and splash at that moment,
 * within this process. RecordedBoxes answers each message box in place of a user and keeps the
 * request. The last test starts the real program as a child process and follows its error output
 * until it is idle.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QProgressBar>
#include <QTimer>

#include "TestApp.h"
#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/LanguageData.h"
#include "chimesmith/shell/SkinData.h"
#include "chimesmith/shell/SplashForm.h"
#include "chimesmith/shell/Startup.h"
#include "chimesmith/shell/TernException.h"
#include "platform/testsupport/testsupport.h"

using namespace chimesmith;

namespace {

class RecordedBoxes {
public:
    RecordedBoxes()
    {
        m_previous = SetAnswerer([this](const ModalRequest& r) -> std::optional<int> {
            m_boxes.append(r);
            // Giving an answer means the box is not run, so no test waits for a click.
            return 1;
        });
    }
    ~RecordedBoxes() { SetAnswerer(m_previous); }
    const QList<ModalRequest>& Boxes() const { return m_boxes; }

private:
    Answerer m_previous;
    QList<ModalRequest> m_boxes;
};

TEST(Startup, AFailingMainWindowEndsTheProgramWithCode1AndShowsWhy)
{
    struct Case {
        std::function<void()> fail;
        const char* shown;
    };
    // The three kinds of throw take different paths: the program's own exception and a standard
    // one show their text, while a thrown int carries none and gets a fixed message.
    const Case cases[] = {
        {[] { throw Exception("Songcrate is not registered."); }, "Songcrate is not registered."},
        {[] { throw std::runtime_error("bad_alloc somewhere"); }, "bad_alloc somewhere"},
        {[] { throw 42; }, "Unknown error"},
    };
    for (const Case& c : cases) {
        RecordedBoxes boxes;
        const int code = RunChimesmith(test::App(), [&c]() -> std::unique_ptr<QWidget> {
            c.fail();
            // Not reached, as each case throws; it is there for the return type.
            return nullptr;
        });
        EXPECT_EQ(code, 1);
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].form, "StandardBox");
        EXPECT_EQ(boxes.Boxes()[0].text, c.shown);
        EXPECT_EQ(boxes.Boxes()[0].kind, 1);
        // The splash must be gone after a failure too.
        EXPECT_EQ(Splash(), nullptr);
    }
}

TEST(Startup, ModulesExistBeforeTheMainWindowAndClosingItEndsWithCode0)
{
    RecordedBoxes boxes;
    bool modulesReady = false;
    int progress = -1;
    const int code = RunChimesmith(test::App(), [&]() -> std::unique_ptr<QWidget> {
        modulesReady = TLanguageData::Instance() && TSkinData::Instance() && TSkinData::Instance()->IsLoaded();
        // -1 tells a missing splash apart from one at zero. The expected 40 is the progress
        // reached before the window is made.
        progress = Splash() ? Splash()->Progress()->value() : -1;
        auto window = std::make_unique<QMainWindow>();
        // Closing the window ends the event loop; without this RunChimesmith would not return.
        QTimer::singleShot(20, window.get(), &QWidget::close);
        return window;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(modulesReady);
    EXPECT_EQ(progress, 40);
    EXPECT_EQ(Splash(), nullptr);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

TEST(Startup, AnExceptionInAHandlerIsShownAndTheLoopGoesOn)
{
    RecordedBoxes boxes;
    QTimer::singleShot(0, &test::App(), [] { throw Exception("handler failed"); });
    // The exception has to be caught while the event is delivered. If it escaped from here, the
    // test would fail and no box would be recorded.
    QCoreApplication::processEvents();
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, "handler failed");
}

TEST(Startup, TheProgramStartsOffscreenAndExits0WhenAskedToClose)
{
    for (const char* server : {"libsonoforge.so", "libsuite.so", "libwavepane.so"})
        ASSERT_EQ(testsupport::RegisterServer(server), S_OK);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("CHIMESMITH_STARTUP_TIMES", "1");
    // A temporary home keeps the child away from the user's own files.
    env.insert("HOME", QString::fromStdString(testsupport::TempDir()));
    program.setProcessEnvironment(env);
    // waitForReadyRead watches the current channel, which is standard output by default, while the
    // markers arrive on standard error.
    program.setReadChannel(QProcess::StandardError);
    program.start(QStringLiteral(CHIMESMITH_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray err;
    QElapsedTimer clock;
    clock.start();
    // Polls in steps of 200 ms for up to 20 seconds, and stops early if the program ends by
    // itself.
    while (!err.contains("idle") && clock.elapsed() < 20000 && program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        err += program.readAllStandardError();
    }
    EXPECT_TRUE(err.contains("chimesmith: splash")) << err.toStdString();
    ASSERT_TRUE(err.contains("chimesmith: idle")) << err.toStdString();
    // On Unix this sends SIGTERM. The program has to handle it and leave normally, since dying
    // from the signal would count as a crash and not as NormalExit.
    program.terminate();
    const bool finished = program.waitForFinished(20000);
    // Done before the assertion, which leaves the test, so that a hanging child is not left
    // running.
    if (!finished) program.kill();
    ASSERT_TRUE(finished) << (err + program.readAllStandardError()).toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
}

}  // namespace
