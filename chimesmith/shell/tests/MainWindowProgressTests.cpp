// The main window's cancel and free-space paths, over a stand-in editor whose Status and events
// the test drives, and a picture of the window playing on the real control.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <cstdlib>

#include "FakeEditor.h"
#include "MainWindowFixture.h"
#include "platform/testsupport/Tools.h"
#include "platform/testsupport/testsupport.h"
#include "suite/tests/DeviceTestEnv.h"

using namespace chimesmith;

namespace {

constexpr uint64_t MB = uint64_t(1) << 20;
const QString kLowSpace = QStringLiteral("Free some disk space and click \"Continue\"");
constexpr int kCancelAnswer = 2, kContinueAnswer = 20;

class MainWindowProgressTest : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        m_previousClock = SetMillisecondClock([this] { return m_now; });
    }
    void TearDown() override
    {
        SetMillisecondClock(m_previousClock);
        if (m_previousFactory) SetEditorFactory(*m_previousFactory);
        test::MainWindowFixture::TearDown();
    }
    // The next window gets the stand-in editor.
    void UseFakeEditor()
    {
        m_fake = new test::FakeEditor;
        m_previousFactory = SetEditorFactory([this](IAudioEditor3** editor) {
            *editor = m_fake;
            m_fake->AddRef();
            return S_OK;
        });
    }
    // Block events at the given clock times.
    void Blocks(std::initializer_list<int64_t> times)
    {
        for (int64_t t : times) {
            m_now = t;
            m_fake->Fire_BlockOperation(LONG(t % 100));
        }
    }

    int64_t m_now = 0;
    CComPtr<test::FakeEditor> m_fake;
    MillisecondClock m_previousClock;
    std::optional<EditorFactory> m_previousFactory;
};

TEST_F(MainWindowProgressTest, CancelIsOffAtStatusEightAndOtherwiseStopsOnce)
{
    UseFakeEditor();
    auto w = Started();
    auto* cancel = w->findChild<QPushButton*>("btnCancel");
    auto* gauge = w->findChild<QProgressBar*>("sldProgress");
    ASSERT_TRUE(m_fake->calls.empty());

    // An operation that cannot be cancelled: Cancel shows disabled and Esc stops nothing.
    m_fake->status = TfrmMainVX::stNotCancellable;
    Blocks({0, 50});
    EXPECT_TRUE(gauge->isVisible());
    ASSERT_TRUE(cancel->isVisible());
    EXPECT_FALSE(cancel->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(m_fake->Count("Stop"), 0);
    m_fake->Fire_EndOperation();
    EXPECT_FALSE(cancel->isVisible());

    // A cancellable one: Cancel, then Esc in the next, each make exactly one Stop.
    const int cancellable = 30;
    m_fake->status = cancellable;
    Blocks({1000, 1050});
    ASSERT_TRUE(cancel->isVisible());
    EXPECT_TRUE(cancel->isEnabled());
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(m_fake->Count("Stop"), 1);
    EXPECT_TRUE(w->OperationWasCancelled());
    m_fake->Fire_EndOperation();
    EXPECT_FALSE(w->OperationWasCancelled());

    m_fake->status = cancellable;
    Blocks({2000, 2050});
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_EQ(m_fake->Count("Stop"), 2);
    m_fake->Fire_EndOperation();
    EXPECT_EQ(m_fake->calls, std::vector<std::string>({"Stop", "Stop"}));
    EXPECT_TRUE(m_asked.isEmpty());
}

TEST_F(MainWindowProgressTest, RecordingAtNinetyMegabytesFreePausesAndAsks)
{
    UseFakeEditor();
    auto w = Started();
    auto* timer = w->findChild<QTimer*>("tmFreeHDDSpace");
    auto* record = w->findChild<QToolButton*>("btnRecord");
    ASSERT_TRUE(timer && record);
    w->btnRecordClick();
    ASSERT_EQ(m_fake->calls, std::vector<std::string>({"Record 2"}));
    EXPECT_TRUE(timer->isActive());
    EXPECT_LE(timer->interval(), 2000);  // the check runs at least every 2 s while recording
    EXPECT_EQ(record->property("imageIndex").toInt(), 5);

    // 90 MB: paused before the question; Continue goes on recording and checks again.
    m_free = 90 * MB;
    std::vector<std::string> callsWhenAsked;
    LONG statusWhenAsked = -1;
    m_answer = [&](const ModalRequest& r) {
        EXPECT_EQ(r.text, kLowSpace);
        EXPECT_EQ(r.buttons, QStringList({"Cancel", "Continue"}));
        callsWhenAsked = m_fake->calls;
        statusWhenAsked = m_fake->status;
        return kContinueAnswer;
    };
    QElapsedTimer clock;
    clock.start();
    while (m_asked.isEmpty() && clock.elapsed() < 6000) QTest::qWait(20);
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_LT(clock.elapsed(), 4000);  // one period of 2 s, with room for a loaded machine
    EXPECT_EQ(callsWhenAsked, std::vector<std::string>({"Record 2", "Pause"}));
    EXPECT_EQ(statusWhenAsked, TfrmMainVX::stRecordingPaused);
    EXPECT_EQ(m_fake->calls.back(), "Continue");
    EXPECT_EQ(m_fake->status, TfrmMainVX::stRecording);
    EXPECT_TRUE(timer->isActive());

    // Still 90 MB at the next check: Cancel stops the recording and the window leaves its state.
    m_answer = [](const ModalRequest&) { return kCancelAnswer; };
    clock.restart();
    while (m_asked.size() < 2 && clock.elapsed() < 6000) QTest::qWait(20);
    ASSERT_EQ(m_asked.size(), 2);
    EXPECT_EQ(m_fake->calls, std::vector<std::string>({"Record 2", "Pause", "Continue", "Pause", "Stop"}));
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(record->property("imageIndex").toInt(), 4);
    EXPECT_EQ(w->findChild<QLabel*>("StatusPanel1")->text(), "Stopped");
}

// A picture during playback on the real control, its sound going to a file through ALSA.
class MainWindowProgressPlayback : public MainWindowProgressTest {};

TEST_F(MainWindowProgressPlayback, Screenshots)
{
    SetMillisecondClock(m_previousClock);
    const char* previousAlsa = std::getenv("ALSA_CONFIG_PATH");
    const std::string keptAlsa = previousAlsa ? previousAlsa : "";
    const devicetest::TestAlsa alsa = devicetest::UseTestAlsa();
    const QString file = test::TempPath("playing.wav");
    ASSERT_TRUE(
        testsupport::SoxSynth(file.toStdString(), 44100, 2, 16, 3.0, {"sine", "220-880", "sine", "330"}, "0.7"));
    {
        auto w = Started();
        w->showNormal();
        w->resize(1100, 700);
        w->OpenFileInEditor(file);
        // Looped, so it is still playing when the picture is taken (the file device takes sound
        // faster than real time).
        w->btnLoopClick();
        QTest::qWait(300);
        LONG status = 0;
        w->Editor()->get_Status(&status);
        EXPECT_EQ(status, TfrmMainVX::stPlaying);
        EXPECT_EQ(w->findChild<QLabel*>("StatusPanel1")->text(), "Playing");
        EXPECT_TRUE(m_asked.isEmpty());
        const QString folder = QStringLiteral(CHIMESMITH_ARTEFACTS);
        QDir().mkpath(folder);
        EXPECT_TRUE(w->grab().save(folder + "/" + QGuiApplication::platformName() + "-main-window-playing.png"));
        w->btnStopClick();
        EXPECT_GT(QFileInfo(QString::fromStdString(alsa.playbackFile)).size(), 0);  // the device took sound
    }
    if (previousAlsa)
        setenv("ALSA_CONFIG_PATH", keptAlsa.c_str(), 1);
    else
        unsetenv("ALSA_CONFIG_PATH");
}

}  // namespace
