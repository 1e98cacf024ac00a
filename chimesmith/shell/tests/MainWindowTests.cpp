// The main window with the real editor control and components.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QMenu>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <QtTest/QTest>

#include "MainWindowFixture.h"
#include "TestApp.h"
#include "chimesmith/effects/TPresetsDocument.h"
#include "chimesmith/effects/TfrmEffectForm.h"
#include "chimesmith/formats/TfrmSetFormat.h"
#include "chimesmith/formats/TfrmSetRecord.h"
#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/FileListView.h"
#include "chimesmith/shell/FreeSpace.h"
#include "chimesmith/shell/LanguageData.h"
#include "chimesmith/shell/MainQZ.h"
#include "chimesmith/shell/SkinData.h"
#include "chimesmith/shell/SupportedFiles.h"
#include "chimesmith/shell/TernRegistry.h"
#include "platform/testsupport/Tools.h"
#include "platform/testsupport/testsupport.h"

using namespace chimesmith;

namespace {

using test::TempPath;

// Sample counts asserted in the tests follow from rate times seconds, counted per channel: 8000 at
// 0.5 s gives 4000, and 8000 at 0.75 s gives 6000 even with two channels. In the saved data each
// 16-bit sample takes two bytes per channel.
bool Synth(const QString& path, int rate, double seconds, int channels = 1)
{
    return testsupport::SoxSynth(path.toStdString(), rate, channels, 16, seconds, {"sine", "440"}, "0.5");
}

// Adds to the base fixture a process launcher that records instead of starting programs, and
// helpers that read the document back through the editor's COM interfaces rather than through the
// window's widgets.
class MainWindowTest : public test::MainWindowFixture {
protected:
    // The base set-up runs first, so home, registry options and answerer are in place. PathToExe
    // is deleted here because it lies under HKEY_LOCAL_MACHINE, while the base clears just the
    // Options key of the current user; a value left by the updater test would otherwise show up as
    // a launch in later tests.
    void SetUp() override
    {
        test::MainWindowFixture::SetUp();
        TernRegistry(HKEY_LOCAL_MACHINE, UpdateKey).DeleteValue("PathToExe");
        m_previousLauncher = SetProcessLauncher([this](const QString& program, const QStringList& args) {
            m_launched << (QStringList{program} + args);
            return true;
        });
    }
    // Undoes SetUp in reverse. The launcher lambda captures this, so it has to be replaced before
    // the fixture object goes away.
    void TearDown() override
    {
        SetProcessLauncher(m_previousLauncher);
        test::MainWindowFixture::TearDown();
    }
    // The getter fills the fresh, empty smart pointer, and the returned CComPtr holds the
    // reference, so callers release nothing themselves.
    static CComPtr<IAudioEditor3Position> Position(TfrmMainVX& w)
    {
        CComPtr<IAudioEditor3Position> p;
        w.Editor()->get_Position(&p);
        return p;
    }
    static LONGLONG Total(TfrmMainVX& w)
    {
        LONGLONG total = 0;
        Position(w)->get_TotalSamples(&total);
        return total;
    }
    // Reads the current document as bytes by saving it to a temporary WAV and taking that file's
    // sample data, so edits are compared by sound content. The BSTR stays the caller's and is
    // freed after the call.
    static std::vector<uint8_t> Saved(TfrmMainVX& w, const QString& name)
    {
        const QString path = TempPath(name);
        BSTR b = SysAllocStringUtf8(path.toStdString());
        w.Editor()->Save(b, VARIANT_FALSE, 0);
        SysFreeString(b);
        return testsupport::WavData(path.toStdString());
    }

    // One entry per launch, the program first and its arguments after it.
    QList<QStringList> m_launched;
    ProcessLauncher m_previousLauncher;
};

// Each window lives in its own block, so it is gone before the registry is read and before the
// next window starts. The blocks depend on each other: the second window reads what the first one
// stored.
TEST_F(MainWindowTest, FirstRunThenTheSecondRestoresFolderAndGeometry)
{
    {
        auto w = Started();
        EXPECT_TRUE(w->isMaximized());
        EXPECT_TRUE(w->FileList()->AtMyComputer());
        EXPECT_TRUE(w->findChild<QAction*>("ipmIcons")->isChecked());
        EXPECT_TRUE(w->findChild<QAction*>("ipmIconsFV")->isChecked());
        EXPECT_EQ(w->MyMusic(), m_home + "/Music");
        EXPECT_TRUE(QFileInfo(m_home + "/Music/My Ringtones").isDir());
        EXPECT_EQ(w->Ringtones(), m_home + "/Music/My Ringtones");
        EXPECT_TRUE(w->windowTitle().startsWith("Tern Chimesmith"));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(m_asked.isEmpty());
        // From here folder, view, window state and size are all moved away from what the first run
        // showed, so the second window can match them just by reading stored values.
        w->FileList()->SetFolder(m_home + "/Music");
        w->findChild<QAction*>("ipmDetails")->trigger();
        w->showNormal();
        w->resize(1000, 700);
        // Lets the event loop deliver the resize before the close that ends this session.
        QTest::qWait(20);
        w->close();
    }
    // The numeric and boolean reads pass a default different from the expected value, so a missing
    // entry fails the test: -1 against 2 for Views, 0 against 1000 for the width, true against
    // false for QZXmlFirst.
    const TernRegistry options(HKEY_CURRENT_USER, ProductKey + "Options");
    EXPECT_EQ(options.ReadString("LastPath", {}), m_home + "/Music");
    EXPECT_EQ(options.ReadInteger("Views", -1), 2);
    EXPECT_EQ(options.ReadInteger("MainWindowState", -1), 0);
    EXPECT_EQ(options.ReadInteger("MainWidth", 0), 1000);
    EXPECT_EQ(options.ReadInteger("MainHeight", 0), 700);
    EXPECT_FALSE(options.ReadBool("QZXmlFirst", true));
    {
        auto w = Started();
        EXPECT_FALSE(w->isMaximized());
        EXPECT_EQ(w->FileList()->CurrentFolder(), m_home + "/Music");
        EXPECT_EQ(w->size(), QSize(1000, 700));
        EXPECT_TRUE(w->findChild<QAction*>("ipmDetails")->isChecked());
    }
    // Choosing ipmDetails stored 2. A 5 is planted here instead, and the window must still come up
    // in a definite state: ipmIcons checked and the list showing vsList.
    TernRegistry(HKEY_CURRENT_USER, ProductKey + "Options").WriteInteger("Views", 5);
    {
        auto w = Started();
        EXPECT_TRUE(w->findChild<QAction*>("ipmIcons")->isChecked());
        EXPECT_EQ(w->FileList()->ViewStyleIndex(), TFileListView::vsList);
    }
}

// The dialogs are found as children of the window, so a null findChild proves that neither
// construction nor start-up made them, and a child count of one after repeated use proves that the
// same object is kept.
TEST_F(MainWindowTest, TheSaveAndRecordingDialogsAreMadeOnFirstUseAndThenKept)
{
    const QString song = TempPath("first-use.wav");
    ASSERT_TRUE(Synth(song, 22050, 0.25));
    auto w = Started({song});
    EXPECT_EQ(w->findChild<TfrmSetFormat*>(), nullptr);
    EXPECT_EQ(w->findChild<TfrmSetRecord*>(), nullptr);
    auto* configure = w->findChild<QPushButton*>("btnConfigure");
    ASSERT_TRUE(configure->isEnabled());
    QTest::mouseClick(configure, Qt::LeftButton);
    ASSERT_FALSE(m_asked.isEmpty());
    EXPECT_EQ(m_asked.last().form, "TfrmSetRecord");
    EXPECT_EQ(w->findChildren<TfrmSetRecord*>().size(), 1);
    EXPECT_EQ(w->findChild<TfrmSetFormat*>(), nullptr);

    auto* upload = w->findChild<QPushButton*>("btnUpload");
    ASSERT_TRUE(upload->isEnabled());
    // The first pass makes the save dialog and the second must reuse it. Clearing m_asked on each
    // pass lets the check demand exactly one question per click.
    for (int i = 0; i < 2; ++i) {
        m_asked.clear();
        QTest::mouseClick(upload, Qt::LeftButton);
        ASSERT_EQ(m_asked.size(), 1);
        EXPECT_EQ(m_asked.last().form, "TfrmSetFormat");
        const QList<TfrmSetFormat*> made = w->findChildren<TfrmSetFormat*>();
        ASSERT_EQ(made.size(), 1);
        EXPECT_NE(made.first()->Model(), nullptr);  // bound to the editor's audio file
        EXPECT_FALSE(made.first()->lblFormat->text().isEmpty());
    }
    // A second use of the recording dialog, made by the first click on this button; the count must
    // stay at one.
    QTest::mouseClick(configure, Qt::LeftButton);
    EXPECT_EQ(w->findChildren<TfrmSetRecord*>().size(), 1);
}

// Builds the window directly, because Started() would wait for the very start-up that has to be
// overtaken by the close.
TEST_F(MainWindowTest, AWindowClosedBeforeItsDeferredStartUpStaysClosed)
{
    TfrmMainVX w({});
    w.show();
    w.close();
    // Gives the pending start-up time to run. If it showed the window again, the check below would
    // see it.
    QTest::qWait(150);
    EXPECT_FALSE(w.isVisible());
}

// The arguments mix a folder, an unsupported text file and two audio files. The text file must be
// passed over, the upper-case extension of song.MP3 must be recognised, and b.wav must lose
// because it comes later.
TEST_F(MainWindowTest, TheCommandLineOpensTheFirstSupportedFile)
{
    const QString folder = TempPath("cmdline");
    QDir().mkpath(folder);
    ASSERT_TRUE(Synth(folder + "/song.wav", 22050, 1.0));
    ASSERT_TRUE(testsupport::FfmpegEncode((folder + "/song.wav").toStdString(), (folder + "/song.MP3").toStdString(),
                                          {"-c:a", "libmp3lame", "-f", "mp3"}));
    ASSERT_TRUE(Synth(folder + "/b.wav", 22050, 0.25));
    QFile notes(folder + "/notes.txt");
    notes.open(QIODevice::WriteOnly);
    notes.write("not audio");
    notes.close();
    auto w = Started({folder, folder + "/notes.txt", folder + "/song.MP3", folder + "/b.wav"});
    EXPECT_EQ(w->FileList()->CurrentFolder(), folder);
    EXPECT_GT(Total(*w), 20000);  // the second of the MP3, not the quarter second of b.wav
    // One second at 22050 Hz is 22050 samples, and b.wav would give about 5512. The range leaves
    // room for the padding that MP3 encoding adds.
    EXPECT_LT(Total(*w), 25000);
    EXPECT_TRUE(w->findChild<QLabel*>("StatusPanel3")->toolTip().endsWith("song.MP3"));
    EXPECT_TRUE(m_launched.isEmpty());  // no updater configured
}

TEST_F(MainWindowTest, TheUpdaterStartsOnlyFromAnExecutableFile)
{
    const QString updater = TempPath("updater.sh");
    QFile script(updater);
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\n");
    script.close();
    const QString plain = TempPath("updater.txt");
    // Copied before the execute permission is set below, because QFile::copy carries permissions
    // over. The copy has the same content and differs in not being executable.
    QFile::copy(updater, plain);
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    struct Case {
        QString path;
        bool starts;
    };
    const Case cases[] = {{updater, true}, {TempPath(""), false}, {plain, false}, {TempPath("missing"), false}};
    for (const Case& c : cases) {
        // Written before the window is made, since the launch belongs to its start-up. Started()
        // returns after that start-up, so m_launched can be checked at once.
        TernRegistry(HKEY_LOCAL_MACHINE, UpdateKey).WriteString("PathToExe", c.path);
        m_launched.clear();
        auto w = Started();
        if (c.starts) {
            EXPECT_EQ(m_launched, QList<QStringList>{QStringList({updater, "39"})});
        } else {
            EXPECT_TRUE(m_launched.isEmpty()) << c.path.toStdString();
        }
    }
}

TEST_F(MainWindowTest, OneExtensionTableAndEveryOpenRoute)
{
    // A name needs something before the dot and the dot itself: ".mp3" and "songmp3" are both
    // refused. Case does not matter, as B.WAV shows.
    const struct {
        const char* name;
        bool supported;
    } names[] = {{"a.mpeg3", true}, {"songmp3", false}, {"B.WAV", true}, {"x.txt", false},
                 {"y.wma", true},   {"z.ac3", true},    {".mp3", false}};
    for (const auto& n : names) EXPECT_EQ(IsSupportedAudioFile(n.name), n.supported) << n.name;
    // Ties the file dialog's filters to the extension table, so an extension added to one without
    // the other fails here.
    for (const QString& e : SupportedExtensions()) EXPECT_TRUE(SupportedNameFilters().contains("*." + e));

    const QString folder = TempPath("routes");
    QDir().mkpath(folder);
    // The two WAV files differ in length, 4000 and 6000 samples, so the total alone tells which
    // one is open after each route.
    ASSERT_TRUE(Synth(folder + "/one.wav", 8000, 0.5));
    ASSERT_TRUE(Synth(folder + "/two.wav", 8000, 0.75, 2));
    ASSERT_TRUE(testsupport::FfmpegEncode((folder + "/two.wav").toStdString(), (folder + "/three.wma").toStdString(),
                                          {"-c:a", "wmav2", "-b:a", "64k"}));
    auto w = Started();
    w->FileList()->SetFolder(folder);
    QTest::qWait(50);
    // Double click on a file (the list reports it) opens the selected file.
    ASSERT_TRUE(w->FileList()->Select(folder + "/one.wav"));
    Q_EMIT w->FileList()->FileActivated(folder + "/one.wav");
    EXPECT_EQ(Total(*w), 4000);
    // "To Edit >>".
    ASSERT_TRUE(w->FileList()->Select(folder + "/two.wav"));
    w->findChild<QAction*>("acToEdit")->trigger();
    EXPECT_EQ(Total(*w), 6000);
    // A drop of text/uri-list on the waveform.
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(folder + "/one.wav")});
    EXPECT_TRUE(w->DropOnEditor(&drop));
    // The total is read after the event loop has turned, so an open that the drop merely queued is
    // counted too.
    QTest::qWait(20);
    EXPECT_EQ(Total(*w), 4000);
    // A drag from our list is taken only with a file selected.
    QMimeData ours;
    // The payload is a bare "1" and carries no path. The file that opens is the one selected in
    // the list, which is why the same data is refused after the selection is cleared and accepted
    // once two.wav is selected.
    ours.setData(TFileListView::DragFormat, "1");
    w->FileList()->ActiveView()->clearSelection();
    EXPECT_FALSE(w->AcceptsDrop(&ours));
    w->FileList()->Select(folder + "/two.wav");
    EXPECT_TRUE(w->DropOnEditor(&ours));
    QTest::qWait(20);
    EXPECT_EQ(Total(*w), 6000);
    // WMA opens here.
    w->OpenFileInEditor(folder + "/three.wma");
    EXPECT_GT(Total(*w), 5000);
    EXPECT_TRUE(m_asked.isEmpty());
    // Less than 100 MB free in the temporary folder: refused with the message, nothing closed.
    m_free = uint64_t(99) << 20;
    const LONGLONG before = Total(*w);
    w->OpenFileInEditor(folder + "/one.wav");
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0].text, "\"Free some disk space or select other temporary directory.\"");
    EXPECT_EQ(m_asked[0].kind, 0);
    EXPECT_EQ(Total(*w), before);
}

TEST_F(MainWindowTest, AFailedOpenSaysWhyAndLeavesNoName)
{
    auto w = Started();
    // The name has a supported extension while the 4000 bytes are no audio, so the failure comes
    // from reading the content and not from the name.
    QFile bad(TempPath("broken.mp3"));
    bad.open(QIODevice::WriteOnly);
    bad.write(QByteArray(4000, 'x'));
    bad.close();
    w->OpenFileInEditor(bad.fileName());
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0].kind, 1);
    EXPECT_TRUE(m_asked[0].text.startsWith(bad.fileName()));
    EXPECT_TRUE(w->findChild<QLabel*>("StatusPanel3")->text().isEmpty());
}

// One second at 10000 Hz makes the sums easy: 10000 samples, 20000 bytes, and byte offset = sample
// × 2. Both trim cases work on the same document, the empty selection first, while there is still
// no undo step.
TEST_F(MainWindowTest, TrimKeepsTheSelectionAndOneUndoGivesTheWholeFileBack)
{
    const QString file = TempPath("tenthousand.wav");
    ASSERT_TRUE(Synth(file, 10000, 1.0));
    const std::vector<uint8_t> original = testsupport::WavData(file.toStdString());
    ASSERT_EQ(original.size(), 20000u);
    auto w = Started();
    w->OpenFileInEditor(file);
    ASSERT_EQ(Total(*w), 10000);
    auto position = Position(*w);
    position->put_Selected(VARIANT_TRUE);
    position->put_StartSelect(3000);
    position->put_EndSelect(3000);
    w->actTrimExecute();
    EXPECT_EQ(Total(*w), 10000);
    // Starts with the opposite of the expected value, so the check fails if the getter writes
    // nothing. The selected flag further down is prepared the same way.
    VARIANT_BOOL undo = VARIANT_TRUE;
    w->Editor()->get_UndoEnabled(&undo);
    EXPECT_EQ(undo, VARIANT_FALSE);  // no step for an empty selection

    position->put_StartSelect(1000);
    position->put_EndSelect(5000);
    w->actTrimExecute();
    ASSERT_EQ(Total(*w), 4000);
    w->Editor()->get_UndoEnabled(&undo);
    EXPECT_NE(undo, VARIANT_FALSE);
    EXPECT_TRUE(w->findChild<QToolButton*>("btnUndo")->isEnabled());
    // The selection's end is exclusive: samples 1000 up to 5000 are 4000 samples, which are bytes
    // 2000 up to 10000 of the original.
    EXPECT_EQ(Saved(*w, "trimmed.wav"), std::vector<uint8_t>(original.begin() + 2000, original.begin() + 10000));
    VARIANT_BOOL selected = VARIANT_TRUE;
    position->get_Selected(&selected);
    EXPECT_EQ(selected, VARIANT_FALSE);
    EXPECT_TRUE(w->findChild<QToolButton*>("btnUndo")->isEnabled());
    w->acUndoExecute();
    ASSERT_EQ(Total(*w), 10000);
    // Compares the whole content and not just the length, so one undo must bring back both cut
    // ends in their places.
    EXPECT_EQ(Saved(*w, "undone.wav"), original);

    // A changed document is closed only after asking.
    w->acRedoExecute();
    // The redo makes the document a changed one again, which the question below depends on.
    ASSERT_EQ(Total(*w), 4000);
    // The answers are the Win32 button codes: 7 is No and leaves the trimmed 4000 samples open, 6
    // further down is Yes and loads the file's 10000.
    m_answer = [](const ModalRequest&) { return 7; };
    w->OpenFileInEditor(file);
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0].text, "The changes to the current file will be lost. Continue?");
    EXPECT_EQ(Total(*w), 4000);
    m_answer = [](const ModalRequest&) { return 6; };
    w->OpenFileInEditor(file);
    EXPECT_EQ(Total(*w), 10000);
}

// The steps build on one another: each sets just the position values it needs and inherits the
// rest, so reordering them changes the starting state of the later ones.
TEST_F(MainWindowTest, KeyboardMovesTheCursorAndTheSelection)
{
    const QString file = TempPath("second.wav");
    ASSERT_TRUE(Synth(file, 44100, 1.0));
    auto w = Started();
    w->OpenFileInEditor(file);
    ASSERT_EQ(Total(*w), 44100);
    // An arrow key moves by the samples that one pixel covers, so the width is fixed at 800 to
    // make the expected steps computable from the view's range.
    w->EditorWidget()->resize(800, w->EditorWidget()->height());
    w->EditorWidget()->setFocus();
    QApplication::setActiveWindow(w.get());
    auto position = Position(*w);
    // Calls a LONGLONG getter given as a member pointer. The raw p is used because ->* needs a
    // plain interface pointer.
    auto get = [&](auto getter) {
        LONGLONG v = 0;
        (position.p->*getter)(&v);
        return v;
    };
    auto selected = [&] {
        VARIANT_BOOL s = VARIANT_FALSE;
        position->get_Selected(&s);
        return s != VARIANT_FALSE;
    };
    QWidget* editor = w->EditorWidget();
    position->put_StartView(0);
    position->put_EndView(2000);
    position->put_Selected(VARIANT_TRUE);
    position->put_StartSelect(100);
    position->put_EndSelect(100);
    // A plain arrow key drops the selection as well as moving: from 100 the cursor goes to 100 + 3
    // = 103.
    QTest::keyClick(editor, Qt::Key_Right);
    EXPECT_FALSE(selected());
    EXPECT_EQ(get(&IAudioEditor3Position::get_StartSelect), 103);  // 2000 / 800 = 2.5 -> 3

    position->put_StartView(0);
    position->put_EndView(44100);
    position->put_StartSelect(1000);
    QTest::keyClick(editor, Qt::Key_Left);
    EXPECT_EQ(get(&IAudioEditor3Position::get_StartSelect), 1000 - 55);  // 55.125 -> 55

    // The view, 2000 to 30000, is kept apart from the file's bounds, 0 and 44100, to tell the two
    // jumps apart: Shift+Home stops at the start of the view, while Ctrl+Shift+End goes to the end
    // of the file.
    position->put_StartView(2000);
    position->put_EndView(30000);
    position->put_StartSelect(5000);
    position->put_EndSelect(6000);
    QTest::keyPress(editor, Qt::Key_Shift);
    QTest::keyClick(editor, Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(get(&IAudioEditor3Position::get_StartSelect), 2000);
    QTest::keyPress(editor, Qt::Key_Control, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(get(&IAudioEditor3Position::get_EndSelect), 44100);
    // With Ctrl and Shift held, Left must change neither end of the selection, so both are
    // compared with their values from before the key.
    const LONGLONG start = get(&IAudioEditor3Position::get_StartSelect);
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(get(&IAudioEditor3Position::get_StartSelect), start);
    EXPECT_EQ(get(&IAudioEditor3Position::get_EndSelect), 44100);
    QTest::keyRelease(editor, Qt::Key_Control, Qt::ShiftModifier);
    QTest::keyRelease(editor, Qt::Key_Shift);

    // Pressing Shift alone switches the selection on. Nothing is extended before the release, so
    // the range is still 7000 to 7000 and the selection goes off again.
    position->put_Selected(VARIANT_FALSE);
    position->put_StartSelect(7000);
    position->put_EndSelect(7000);
    QTest::keyPress(editor, Qt::Key_Shift);
    EXPECT_TRUE(selected());
    QTest::keyRelease(editor, Qt::Key_Shift);
    EXPECT_FALSE(selected());

    // Home in a text field stays there.
    auto* field = new QLineEdit(w->findChild<QWidget*>("pnlFiles"));
    field->show();
    field->setFocus();
    position->put_StartSelect(9000);
    QTest::keyClick(field, Qt::Key_Home);
    EXPECT_EQ(get(&IAudioEditor3Position::get_StartSelect), 9000);
}

TEST_F(MainWindowTest, ProgressGaugeCancelAndTheFreeSpaceGuard)
{
    int64_t now = 0;
    // The gauge's delay is measured on this replaceable clock, so the test sets the times itself
    // and need not wait. The lambda refers to the local now, hence the previous clock is put back
    // at the end of the test.
    const MillisecondClock previous = SetMillisecondClock([&now] { return now; });
    auto w = Started();
    auto* gauge = w->findChild<QProgressBar*>("sldProgress");
    auto* cancel = w->findChild<QPushButton*>("btnCancel");
    bool everShown = false;
    for (int64_t t : {0, 5}) {
        now = t;
        w->AudioEditor1BlockOperation(int(t));
        // Collected over the loop, so a gauge or button that appears for one event and vanishes
        // again still counts. At 0 and 5 ms the operation is too young for either.
        everShown |= gauge->isVisible() || cancel->isVisible();
    }
    w->AudioEditor1EndOperation();
    EXPECT_FALSE(everShown);

    // Undo: the gauge after 10 ms, never Cancel.
    w->acUndoExecute();
    bool cancelShown = false;
    for (int64_t t : {100, 110, 250}) {
        now = t;
        w->AudioEditor1BlockOperation(int(t / 5));
        cancelShown |= cancel->isVisible();
    }
    // The first event at 100 starts the count and 110 is 10 ms later, so the gauge is due. Cancel
    // stays hidden even at 250, because this operation was announced by acUndoExecute.
    EXPECT_TRUE(gauge->isVisible());
    EXPECT_FALSE(cancelShown);
    w->AudioEditor1EndOperation();
    EXPECT_FALSE(gauge->isVisible());

    // 15 MB free while an operation runs: Cancel and "Continue"; Continue asks again at once; at
    // 25 MB no more questions.
    m_free = uint64_t(15) << 20;
    int asked = 0;
    // Plays a user who frees space between two questions. The first answer leaves 15 MB, so the
    // question returns at once; the second raises the space to 25 MB before answering, so the
    // repeated check passes and asked stops at 2.
    m_answer = [&](const ModalRequest& r) {
        ++asked;
        EXPECT_EQ(r.buttons, QStringList({"Cancel", "Continue"}));
        EXPECT_EQ(r.text, "Free some disk space and click \"Continue\"");
        if (asked == 2) m_free = uint64_t(25) << 20;
        return 20;
    };
    now = 1000;
    w->AudioEditor1BlockOperation(1);
    now = 1020;
    w->AudioEditor1BlockOperation(2);
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(asked, 2);
    // A further event with 25 MB free: the count must stay at 2.
    w->AudioEditor1BlockOperation(3);
    EXPECT_EQ(asked, 2);
    w->AudioEditor1EndOperation();
    EXPECT_FALSE(cancel->isVisible());
    SetMillisecondClock(previous);
}

// Both failures must leave the window as if idle. Playing is tried first, with a file open, so the
// failed recording can also be seen to clear the file name from StatusPanel3.
TEST_F(MainWindowTest, WithoutSoundDevicesPlayAndRecordSaySoAndRestoreTheirState)
{
    const QString file = TempPath("play.wav");
    ASSERT_TRUE(Synth(file, 8000, 0.5));
    auto w = Started();  // the tests' ALSA has no device
    w->OpenFileInEditor(file);
    w->btnPlayClick();
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0].text, "Current sample format is not supported by your audio card!");
    EXPECT_NE(w->findChild<QLabel*>("StatusPanel1")->text(), "Playing");
    m_asked.clear();
    w->btnRecordClick();
    ASSERT_EQ(m_asked.size(), 1);
    EXPECT_EQ(m_asked[0].text, "Can't record. Please, check your audio-card settings!");
    auto* record = w->findChild<QToolButton*>("btnRecord");
    // Image 4 is the button's idle picture; the progress tests see 5 while recording runs.
    EXPECT_EQ(record->property("imageIndex").toInt(), 4);
    EXPECT_EQ(record->toolTip(), "record");
    EXPECT_EQ(w->findChild<QLabel*>("StatusPanel1")->text(), "Stopped");
    EXPECT_TRUE(w->findChild<QLabel*>("StatusPanel3")->text().isEmpty());
}

TEST_F(MainWindowTest, Screenshots)
{
    const QString file = TempPath("shot.wav");
    ASSERT_TRUE(
        testsupport::SoxSynth(file.toStdString(), 44100, 2, 16, 3.0, {"sine", "220-880", "sine", "330"}, "0.7"));
    TSkinData skin(TSkinData::CompiledSkin(), 0);  // the program's look
    // Applied to the application before the window is made, so the window is built with this look.
    skin.Apply(chimesmith::test::App());
    auto w = Started();
    w->showNormal();
    w->resize(1100, 700);
    w->OpenFileInEditor(file);
    auto position = Position(*w);
    position->put_Selected(VARIANT_TRUE);
    position->put_StartSelect(30000);
    position->put_EndSelect(90000);
    QTest::qWait(50);
    const QString folder = QStringLiteral(CHIMESMITH_ARTEFACTS);
    QDir().mkpath(folder);
    // The platform name in the file name keeps pictures from runs on different Qt platforms from
    // overwriting each other.
    EXPECT_TRUE(w->grab().save(folder + "/" + QGuiApplication::platformName() + "-main-window.png"));
}

// ---- effect buttons, preset menus and the presets file ----

TEST_F(MainWindowTest, AFirstStartWritesTheProfilesAndImportsTheOlderPresets)
{
    ASSERT_TRUE(
        RegWriteDword(HKEY_CURRENT_USER, "Software\\Ternsuite\\Chimesmith\\Presets\\Amplify\\Loud", "Param1", 51));
    {
        auto w = Started();
        w->close();
    }
    // Removed after the window has run, so the checks below can be met just from the presets file
    // and later tests have no old presets to import.
    RegDeleteTree(HKEY_CURRENT_USER, "Software\\Ternsuite\\Chimesmith\\Presets");
    effects::TPresetsDocument doc(effects::TPresetsDocument::DefaultFileName());
    ASSERT_TRUE(doc.Open());
    effects::TXMLprofilesetType set = doc.ProfileSet();
    QStringList names;
    for (int i = 0; i < set.Count(); ++i) names << set.Item(i).Name();
    // The order matters as well as the names: the check that follows takes Amplify as item 0.
    EXPECT_EQ(names, (QStringList{"Amplify", "FadeInOut", "Normalize", "Compressor", "Expander", "Flanger", "Chorus",
                                  "Delay", "Phaser", "Vibrato", "Reverb", "TimeStretch", "PitchShift", "NoiseRemover",
                                  "Notch", "PassFilters", "ShelfFilters", "PeakEQ"}));
    effects::TXMLPresetsType amplify = set.Item(0).Presets();
    ASSERT_EQ(amplify.Count(), 1);
    EXPECT_EQ(amplify.Item(0).Name(), "Loud");
    // The import converts the value: the 51 stored in the registry becomes 3 in the file.
    EXPECT_EQ(amplify.Item(0).Params().Values(), std::vector<int>{3});
    // The mark for a finished first start. The default of -1 shows that the 0 was really stored.
    EXPECT_EQ(TernRegistry(HKEY_CURRENT_USER, ProductKey + "Options").ReadInteger("QZXmlFirst", -1), 0);
}

TEST_F(MainWindowTest, AnEffectButtonOpensTheDialogAndItsMenuAppliesAPreset)
{
    const std::string tone = testsupport::TempDir() + "/effects-tone.wav";
    ASSERT_TRUE(testsupport::SoxSynth(tone, 22050, 1, 16, 1.0, {"sine", "440"}, "0.3"));
    auto w = Started();
    w->OpenFileInEditor(QString::fromStdString(tone));
    const std::vector<uint8_t> original = Saved(*w, QStringLiteral("effects-original.wav"));
    ASSERT_FALSE(original.empty());

    // The Amplify button: the dialog is asked, a preset of -6 dB is added in it, then OK.
    m_answer = [&](const ModalRequest& r) {
        if (r.form == "TfrmNewPreset") {
            r.dialog->findChild<QLineEdit*>("txtPresetName")->setText("Quieter");
            return 1;
        }
        if (r.form == "TfrmEffectForm") {
            auto* form = static_cast<effects::TfrmEffectForm*>(r.dialog);
            EXPECT_EQ(form->windowTitle(), "Amplify");
            form->findChild<QSlider*>("tbAmplifyLevel")->setValue(-6);
            form->btnAddPresetClick();
            form->findChild<QSlider*>("tbAmplifyLevel")->setValue(6);
            return 1;
        }
        return 1;
    };
    QToolButton* amplify = w->findChild<QToolButton*>("btnAmpInc");
    ASSERT_TRUE(amplify);
    amplify->click();
    // Searches the whole list because the name question is recorded after the effect dialog's own,
    // so the last entry is not the one wanted.
    EXPECT_TRUE(
        std::any_of(m_asked.begin(), m_asked.end(), [](const ModalRequest& r) { return r.form == "TfrmEffectForm"; }));
    const std::vector<uint8_t> louder = Saved(*w, QStringLiteral("effects-louder.wav"));
    EXPECT_NE(louder, original);

    // Its menu now lists the preset; choosing it applies -6 dB without a dialog: back to the start.
    QMenu* menu = w->findChild<QMenu*>("m_pmAmplify");
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Quieter");
    // Cleared so that the empty list after the trigger proves that the preset was applied without
    // a question.
    m_asked.clear();
    menu->actions()[0]->trigger();
    EXPECT_TRUE(m_asked.isEmpty());
    const std::vector<uint8_t> back = Saved(*w, QStringLiteral("effects-back.wav"));
    ASSERT_EQ(back.size(), original.size());
    // Peaks of the middle half (an effect blends into the untouched sound at both ends).
    auto peak = [](const std::vector<uint8_t>& pcm) {
        int p = 0;
        // Dividing by 8 before multiplying keeps the start even, so each step reads a whole
        // sample, low byte first: 44100 bytes give the range 11024 to 33072. The cast to int16_t
        // restores the sign before the absolute value is taken.
        for (size_t i = pcm.size() / 8 * 2; i + 1 < pcm.size() / 8 * 6; i += 2)
            p = std::max(p, std::abs(int(int16_t(pcm[i] | (pcm[i + 1] << 8)))));
        return double(p);
    };
    // 6 dB is a factor of 10^(6/20), about 1.995.
    EXPECT_NEAR(peak(louder) / peak(original), std::pow(10.0, 6 / 20.0), 0.01);
    EXPECT_NEAR(peak(back) / peak(original), 1.0, 0.01);  // +6 dB, then the preset's -6 dB

    // The file keeps the preset.
    effects::TPresetsDocument doc(effects::TPresetsDocument::DefaultFileName());
    // Opened as a separate document while the window still lives, so the preset must have reached
    // the disk already and not wait for the close.
    ASSERT_TRUE(doc.Open());
    EXPECT_EQ(doc.ProfileSet().FindByName("Amplify", false).Presets().Item(0).Params().Values(), std::vector<int>{-6});
    w->close();
}

TEST_F(MainWindowTest, TheEffectDialogsSpeakTheProgramsLanguage)
{
    const QString folder = TempPath("effects-lang");
    QDir().mkpath(folder);
    // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(folder + "/chimesmith.sib");
    ASSERT_TRUE(QFile::copy(QStringLiteral(CHIMESMITH_SOURCE_DIR "/chimesmith/shell/lang/chimesmith.sib"),
                            folder + "/chimesmith.sib"));
    // Set before the language data is constructed and before the window starts. The key is under
    // HKEY_LOCAL_MACHINE, which the fixture does not clear, so the test deletes the value itself
    // at the end.
    TernRegistry(HKEY_LOCAL_MACHINE, ProductKey).WriteInteger("CurLang", 2);  // German
    TLanguageData german(folder + "/chimesmith");
    TLanguageData::SetInstance(&german);
    auto w = Started();  // routes the effect module's texts to the language data
    effects::TfrmEffectForm form;
    EXPECT_EQ(form.texts[47], "Die ausgewählte Voreinstellung löschen?");
    EXPECT_EQ(form.texts[2], "Amplify");  // no translation: the built-in English
    // The instance points to the local german object, so it is reset before that object is
    // destroyed.
    TLanguageData::SetInstance(nullptr);
    TernRegistry(HKEY_LOCAL_MACHINE, ProductKey).DeleteValue("CurLang");
    w->close();
}

}  // namespace
