/*
 * Runs a real viewer process through the static TernHelp and checks the argument it gets, that a
 * second Show replaces the first viewer, that Deinitialize ends that viewer alone, and that a
 * missing folder or program passes quietly. Initialize sets the folder that Show combines with a
 * topic. As TernHelp's state is static, the fixture sets the viewer program before each test and
 * deinitializes after it.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <csignal>

#include "TestApp.h"
#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/TernHelp.h"

namespace {

const QString kPages = QStringLiteral(CHIMESMITH_SOURCE_DIR "/chimesmith/helpviewer/pages");
const QString kEffects = QStringLiteral("/Soundbench/Chimesmith/Effects/overview.htm");

// Signal 0 delivers nothing and only asks whether the process exists. An ended child that nobody
// has waited for still exists, so a false result also means it was reaped. The pid > 0 test
// matters because QProcess gives 0 when nothing runs, and kill(0, 0) would succeed for our own
// process group.
bool Alive(qint64 pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }

class TernHelpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chimesmith::test::App();
        TernHelp::SetViewerProgram(QStringLiteral(CHIMESMITH_HELP_VIEWER));
        // Answering 1 keeps a message box from blocking the run; the recorded texts let a test
        // prove that none was raised.
        m_previous = chimesmith::SetAnswerer([this](const chimesmith::ModalRequest& r) -> std::optional<int> {
            m_asked << r.text;
            return 1;
        });
    }
    void TearDown() override
    {
        // Comes before the answerer is restored, so a box raised while the viewer ends would still
        // be answered here.
        TernHelp::Deinitialize();
        chimesmith::SetAnswerer(m_previous);
    }
    QStringList m_asked;
    chimesmith::Answerer m_previous;
};

TEST_F(TernHelpTest, TheViewerArgument)
{
    EXPECT_EQ(TernHelp::ViewerArgument("/h", 0, "/a.htm"), "/h");
    EXPECT_EQ(TernHelp::ViewerArgument("/h", 1, "/Soundbench/Chimesmith/ProgramInterface.htm"),
              "/h::/Soundbench/Chimesmith/ProgramInterface.htm");
    // An empty topic leaves out the "::" as well.
    EXPECT_EQ(TernHelp::ViewerArgument("/h", 1, ""), "/h");
}

TEST_F(TernHelpTest, TwoShowsLeaveOneViewerAtTheSecondTopic)
{
    TernHelp::Initialize(kPages, 1);
    EXPECT_EQ(TernHelp::GetPath(), kPages);
    TernHelp::Show(kEffects);
    ASSERT_NE(TernHelp::Viewer(), nullptr);
    // Kept as a number, since Viewer() may return another process after the next Show.
    const qint64 first = TernHelp::Viewer()->processId();
    EXPECT_TRUE(Alive(first));
    TernHelp::Show(QStringLiteral("/Soundbench/Chimesmith/Effects/Amplify.htm"));
    ASSERT_NE(TernHelp::Viewer(), nullptr);
    EXPECT_FALSE(Alive(first));
    EXPECT_TRUE(Alive(TernHelp::Viewer()->processId()));
    EXPECT_EQ(TernHelp::Viewer()->arguments(), QStringList{kPages + "::/Soundbench/Chimesmith/Effects/Amplify.htm"});
    EXPECT_TRUE(m_asked.isEmpty());
}

TEST_F(TernHelpTest, OnlyOurOwnChildIsEverEnded)
{
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    TernHelp::Initialize(kPages, 1);
    TernHelp::Show(kEffects);
    ASSERT_NE(TernHelp::Viewer(), nullptr);
    // The user closes the viewer; Show starts a new one, Deinitialize ends it, the other stays.
    TernHelp::Viewer()->kill();
    // Viewer() is asked again because it may already be null after the kill; otherwise the wait
    // lets QProcess notice the exit.
    TernHelp::Viewer() ? (void)TernHelp::Viewer()->waitForFinished() : (void)0;
    EXPECT_EQ(TernHelp::Viewer(), nullptr);
    TernHelp::Show(kEffects);
    ASSERT_NE(TernHelp::Viewer(), nullptr);
    const qint64 second = TernHelp::Viewer()->processId();
    TernHelp::Deinitialize();
    EXPECT_FALSE(Alive(second));
    EXPECT_EQ(TernHelp::Viewer(), nullptr);
    EXPECT_EQ(other.state(), QProcess::Running);
    TernHelp::Deinitialize();  // nothing left: nothing happens
    other.kill();
    other.waitForFinished();
}

TEST_F(TernHelpTest, AMissingHelpFolderDoesNothingAndSaysNothing)
{
    TernHelp::Initialize(QStringLiteral("/nonexistent/help"), 1);
    TernHelp::Show(kEffects);
    EXPECT_EQ(TernHelp::Viewer(), nullptr);
    TernHelp::Initialize({}, 0);
    TernHelp::Show({});
    EXPECT_EQ(TernHelp::Viewer(), nullptr);
    // Here the folder is good and the program cannot start; the next SetUp puts the real viewer
    // back.
    TernHelp::SetViewerProgram(QStringLiteral("/nonexistent/viewer"));
    TernHelp::Initialize(kPages, 1);
    TernHelp::Show(kEffects);
    EXPECT_EQ(TernHelp::Viewer(), nullptr);
    EXPECT_TRUE(m_asked.isEmpty());
}

}  // namespace
