/*
 * Runs the main window of a sound editor: a file browser beside an editor control that is driven
 * through COM interfaces. The constructor builds the widgets, reads the texts, creates the control
 * and connects the signals; the first show restores folder and view, and a one-shot timer then
 * restores the window size and opens a file from the command line. Commands go to the control,
 * which reports back through EditorEvents: BlockOperation turns controls off and shows progress,
 * EndOperation turns them on again. Cancel marks and m_recording link the two directions.
 * BlockOperation pumps the event loop, so other handlers can run in the middle of an operation.
 */
#include "chimesmith/shell/MainQZ.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <utility>

#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/FileListView.h"
#include "chimesmith/shell/FormTexts.h"
#include "chimesmith/shell/FreeSpace.h"
#include "chimesmith/shell/MainIcons.h"
#include "chimesmith/shell/SkinData.h"
#include "chimesmith/shell/Startup.h"
#include "chimesmith/shell/SupportedFiles.h"
#include "chimesmith/shell/TernException.h"
#include "chimesmith/shell/TernApplication.h"
#include "chimesmith/shell/TernHelp.h"
#include "chimesmith/shell/TernUtils.h"
#include "chimesmith/shell/WebLinks.h"
#include "platform/ui/WindowControl.h"

namespace chimesmith {

namespace {

// Goes both to the built-in text table and to siLang1, so the lookups and the table share one form
// name.
const char kForm[] = "TfrmMainVX";
const QString kHelpTopic = QStringLiteral("/Soundbench/Chimesmith/ProgramInterface.htm");

// With CHIMESMITH_STARTUP_TIMES=1 (see Startup.cpp) each document opened is named on stderr, so a
// launcher or a benchmark sees when a file given on the command line is open.
void ReportOpened(const QString& name)
{
    // An unset variable or one that is not a number reads as 0, which keeps the program silent.
    if (qEnvironmentVariableIntValue("CHIMESMITH_STARTUP_TIMES") == 0) return;
    std::fprintf(stderr, "chimesmith: opened %s\n", name.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Two kinds of keys live here. "IDS_<n>" texts are read by number into m_texts, so n has to stay
// below the limit in ReadTexts. "<control>.<Property>" texts are put on widgets and actions by
// object name, so renaming an object in the Build methods without renaming its key leaves it
// without its text.
const FormTextTable kTexts(
    kForm,
    {
        {"IDS_3", "Drag and drop file to edit window"},
        {"IDS_6", "My recording"},
        {"IDS_7", "My Ringtones"},
        {"IDS_8", "Current sample format is not supported by your audio card!"},
        {"IDS_9", "record"},
        {"IDS_10", "stop"},
        {"IDS_16", "Cancel"},
        {"IDS_18", "For proper work with WMA you need to install Windows Media Format 9 Series Runtime files."},
        {"IDS_22", "Continue"},
        {"IDS_23", "Free some disk space and click \"Continue\""},
        {"IDS_24", "Press 'Esc' button to cancel operation"},
        {"IDS_25", "Playing"},
        {"IDS_26", "Stopped"},
        {"IDS_27", "Recording"},
        {"IDS_28", "\"Free some disk space or select other temporary directory.\""},
        {"IDS_29", "Paused"},
        {"IDS_30", "Can't record. Please, check your audio-card settings!"},
        {"IDS_62", "Db"},
        {"IDS_63", "Hms"},
        {"IDS_70", "The changes to the current file will be lost. Continue?"},
        {"tbtnMyComp.Hint", "My Computer"},
        {"tbtnMyMusic.Hint", "My Music"},
        {"tbtnMyRingtones.Hint", "My Ringtones"},
        {"tbtnLevelUp.Hint", "Level Up"},
        {"tbtnViews.Hint", "Select View"},
        {"tbtnHelp.Hint", "Show Help"},
        {"btnAbout.Hint", "About"},
        {"btnZoomIn.Hint", "Zoom In"},
        {"btnZoomOut.Hint", "Zoom Out"},
        {"btnZoomSel.Hint", "Zoom to Selection"},
        {"btnZoomFull.Hint", "Zoom Full"},
        {"btnTrim.Hint", "Trims of the selected region"},
        {"btnDelete.Hint", "Delete selected region"},
        {"btnUndo.Hint", "Undo"},
        {"btnRedo.Hint", "Redo"},
        {"btnPlay.Hint", "Play"},
        {"btnLoop.Hint", "Play Looped"},
        {"btnPause.Hint", "Pause"},
        {"btnStop.Hint", "Stop"},
        {"btnConfigure.Caption", "Configure"},
        {"btnConfigure.Hint", "Record Settings"},
        {"btnRecord.Hint", "Record"},
        {"btnCancel.Hint", "Cancel"},
        {"btnUpload.Caption", "Save and Upload"},
        {"btnUpload.Hint", "Save and Upload"},
        {"lblHint.Caption", "Use <Ctrl> to select and edit separate channels, <Shift> to resize channels fields"},
        {"ipmIcons.Caption", "Icons"},
        {"ipmList.Caption", "List"},
        {"ipmDetails.Caption", "Details"},
        {"ipmIconsFV.Caption", "Icons"},
        {"ipmListFV.Caption", "List"},
        {"ipmDetailsFV.Caption", "Details"},
        {"miViewsFV.Caption", "Views"},
        {"acMyComputer.Caption", "My Computer"},
        {"acLevelUp.Caption", "Level Up"},
        {"acToEdit.Caption", "To Edit >>"},
    });

// Takes ownership: the string is freed once copied, so the caller must not use or free `b`
// afterwards.
QString Utf8(BSTR b)
{
    QString s = QString::fromStdString(BstrToUtf8(b));
    SysFreeString(b);
    return s;
}

// Owns a BSTR for the length of one call. Used as a temporary argument, it is freed at the end of
// the full statement, so the pointer must not be kept beyond that.
class Bstr {
public:
    explicit Bstr(const QString& s) : m_b(SysAllocStringUtf8(s.toStdString())) {}
    ~Bstr() { SysFreeString(m_b); }
    operator BSTR() const { return m_b; }

private:
    BSTR m_b;
};

QToolButton* ImageButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    SetSkinElement(button, "toolbutton");
    button->setIcon(MainIcon(QLatin1String(icon)));
    // The size MainIcon draws at, so the picture is shown unscaled.
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(30, 30);
    button->setAutoRaise(true);
    return button;
}

QPushButton* TextButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    SetSkinElement(button, "resizebutton");
    button->setMinimumHeight(30);
    return button;
}

QFrame* Panel(QWidget* parent, const char* name, const char* element)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    SetSkinElement(panel, element);
    return panel;
}

// Tells the key handling when typed keys belong to a field. A combo box counts only when editable:
// with the focus on a pick-only list such as cmbFiles the window's keys still work.
bool IsTextField(QWidget* w)
{
    if (!w) return false;
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w) ||
        qobject_cast<QPlainTextEdit*>(w))
        return true;
    auto* combo = qobject_cast<QComboBox*>(w);
    return combo && combo->isEditable();
}

// Samples per pixel, rounded to the nearest whole number with halves away from zero, and never
// below 1 so that an arrow key always moves. 2000 samples over 800 pixels is 2.5 and gives 3; 100
// over 800 is 0.125, rounds to 0 and gives 1. A width of 0 gives 1 instead of dividing by zero.
int64_t RoundedStep(int64_t samples, int width)
{
    if (width == 0) return 1;
    const double exact = static_cast<double>(samples) / width;
    const int64_t step = static_cast<int64_t>(exact < 0 ? std::ceil(exact - 0.5) : std::floor(exact + 0.5));
    return std::max<int64_t>(step, 1);
}

}  // namespace

// The editor's events, delivered to the window's handlers.
class TfrmMainVX::EditorEvents : public IDispEventImpl<_IAudioEditor3EventsHandler> {
public:
    // Keeps a plain pointer to the form, which owns this object. The form therefore has to
    // unadvise before it goes away, as its destructor does.
    explicit EditorEvents(TfrmMainVX* form) : m_form(form) {}
    HRESULT DblClick() override
    {
        return Call([this] { m_form->AudioEditor1DblClick(); });
    }
    HRESULT BlockOperation(LONG percent) override
    {
        return Call([this, percent] { m_form->AudioEditor1BlockOperation(percent); });
    }
    HRESULT EndPlay() override
    {
        return Call([this] { m_form->AudioEditor1EndPlay(); });
    }
    HRESULT EndOperation() override
    {
        return Call([this] { m_form->AudioEditor1EndOperation(); });
    }

private:
    // No exception crosses back into the control: it is shown as the loop would show it.
    template <typename F>
    HRESULT Call(F f)
    {
        try {
            f();
        } catch (...) {
            ShowException(CurrentExceptionText());
        }
        // Reached after a caught exception too, so the control is told of success and is not
        // informed that a handler failed.
        return S_OK;
    }
    TfrmMainVX* m_form;
};

// The order of the steps matters. BuildForm makes Panel6, which CreateEditor needs as the parent
// of the control; ReadTexts has to precede PrepareFolders, which names a folder after m_texts[7];
// the calls on AudioEditor1 need CreateEditor; and the signals are connected last, when what the
// handlers use exists. CreateEditor and ProbeWma throw when a component is missing, and then no
// window comes into being.
TfrmMainVX::TfrmMainVX(const QStringList& arguments) : siLang1(QLatin1String(kForm)), m_arguments(arguments)
{
    setObjectName(QStringLiteral("frmMainVX"));
    setWindowTitle(ApplicationTitle);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);  // until the deferred start-up ends
    BuildForm();
    ReadTexts();
    CreateEditor();
    // Without a usable music folder PrepareFolders gets an empty path. MyMusicFolder then stays
    // empty, which disables its button below, and the ringtones folder is looked for elsewhere.
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (!music.isEmpty() && QDir().mkpath(music))
        PrepareFolders(music);
    else
        PrepareFolders({});
    tbtnMyRingtones->setEnabled(!RingtonesFolder.isEmpty());
    tbtnMyMusic->setEnabled(!MyMusicFolder.isEmpty());
    AudioEditor1->SetAdditionalParam(Bstr(QStringLiteral("dB")), CComVariant(m_texts[62].toUtf8().constData()));
    AudioEditor1->SetAdditionalParam(Bstr(QStringLiteral("Hms")), CComVariant(m_texts[63].toUtf8().constData()));
    // Read once here. The space checks before and during operations use this copy, while the
    // recording timer asks the control anew.
    BSTR temp = nullptr;
    AudioEditor1->get_TempDirectory(&temp);
    EditorTempFolder = Utf8(temp);
    btnCancel->setText(m_texts[16]);
    OptionsRegistry = std::make_unique<TernRegistry>(HKEY_CURRENT_USER, ProductKey + QStringLiteral("Options"));
    // A missing value counts as true, so StartPresets gets true on a user's first start. The false
    // is written only after StartPresets has returned: if it throws, the next start tries again.
    PresetsImportPending = OptionsRegistry->ReadBoolOr(QStringLiteral("QZXmlFirst"), true);
    StartPresets(PresetsImportPending);
    if (PresetsImportPending) OptionsRegistry->WriteBool(QStringLiteral("QZXmlFirst"), false);
    PresetsImportPending = false;
    ProbeWma();
    // The "Continue" button of the low-space dialogs. It needs the texts, so it comes after
    // ReadTexts.
    LowSpaceParams.ExtraButtons << m_texts[22];
    setAcceptDrops(true);
    wireEvents();
}

// Takes things down in reverse dependency. The application-wide filter goes first, so no event
// reaches a half-destroyed window. The audio file is released and the events are unadvised before
// the control's window is destroyed and the control released. All this happens here because
// Panel6, the parent of that window, is deleted later with the base class.
TfrmMainVX::~TfrmMainVX()
{
    qApp->removeEventFilter(this);
    TernHelp::Deinitialize();
    DestroyDialogs();
    EditorAudioFile.Release();
    if (m_events) m_events->DispEventUnadvise();
    if (AudioEditor1) {
        CComPtr<IWindowControl> window;
        if (SUCCEEDED(AudioEditor1->QueryInterface(IID_IWindowControl, reinterpret_cast<void**>(&window))))
            window->DestroyControlWindow();
    }
    AudioEditor1.Release();
    // Still set when the window goes away before Timer1Timer has run.
    if (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

void TfrmMainVX::BuildForm()
{
    resize(937, 589);
    setMinimumSize(945, 610);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlClient"));
    setCentralWidget(central);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(4, 4, 4, 0);
    row->setSpacing(4);
    pnlFiles = Panel(central, "pnlFiles", "panel");
    pnlFiles->setMinimumWidth(211);
    pnlFiles->setFixedWidth(294);
    pnlEdit = Panel(central, "pnlEdit", "panel");
    pnlEdit->setMinimumWidth(415);
    row->addWidget(pnlFiles);
    // The stretch factor, together with the fixed width of pnlFiles, gives all extra width to the
    // editor side.
    row->addWidget(pnlEdit, 1);
    BuildFilePanel(pnlFiles);
    BuildEditPanel(pnlEdit);

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    SetSkinElement(StatusBar, "statusbar");
    StatusBar->setFixedHeight(19);
    StatusBar->setSizeGripEnabled(false);
    setStatusBar(StatusBar);
    StatusPanel1 = new QLabel(StatusBar);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFixedWidth(320);
    StatusPanel2 = new QLabel(StatusBar);
    StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
    StatusPanel2->setFixedWidth(116);
    StatusPanel3 = new QLabel(StatusBar);
    StatusPanel3->setObjectName(QStringLiteral("StatusPanel3"));
    StatusBar->addWidget(StatusPanel1);
    StatusBar->addWidget(StatusPanel2);
    StatusBar->addWidget(StatusPanel3, 1);
    // A child of the second status label and not part of a layout, so FormShow places it by hand
    // once the label has its size.
    sldProgress = new QProgressBar(StatusPanel2);
    sldProgress->setObjectName(QStringLiteral("sldProgress"));
    SetSkinElement(sldProgress, "gauge");
    sldProgress->setRange(0, 100);
    sldProgress->setTextVisible(false);
    sldProgress->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);
    // Fires once, started at the end of FormShow, so the deferred start-up runs from the event
    // loop after the show has returned. The other two timers repeat: tmProgress while saving,
    // tmFreeHDDSpace while recording.
    Timer1->setSingleShot(true);
    tmProgress = new QTimer(this);
    tmProgress->setObjectName(QStringLiteral("tmProgress"));
    tmProgress->setInterval(50);
    tmFreeHDDSpace = new QTimer(this);
    tmFreeHDDSpace->setObjectName(QStringLiteral("tmFreeHDDSpace"));
    tmFreeHDDSpace->setInterval(2000);
    // Comes last because it binds actions to buttons built above and then applies the texts to the
    // named children, which have to exist by then.
    BuildActions();
}

void TfrmMainVX::BuildFilePanel(QWidget* parent)
{
    auto* column = new QVBoxLayout(parent);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    auto* bar = new QHBoxLayout;
    bar->setSpacing(0);
    tbtnMyComp = ImageButton(parent, "tbtnMyComp", "computer");
    tbtnMyMusic = ImageButton(parent, "tbtnMyMusic", "music");
    tbtnMyRingtones = ImageButton(parent, "tbtnMyRingtones", "ringtones");
    tbtnLevelUp = ImageButton(parent, "tbtnLevelUp", "levelup");
    tbtnViews = ImageButton(parent, "tbtnViews", "views");
    tbtnHelp = ImageButton(parent, "tbtnHelp", "help");
    btnAbout = ImageButton(parent, "btnAbout", "about");
    for (QToolButton* b : {tbtnMyComp, tbtnMyMusic, tbtnMyRingtones, tbtnLevelUp, tbtnViews, tbtnHelp, btnAbout})
        bar->addWidget(b);
    bar->addStretch(1);
    column->addLayout(bar);
    cmbFiles = new QComboBox(parent);
    cmbFiles->setObjectName(QStringLiteral("cmbFiles"));
    SetSkinElement(cmbFiles, "combobox");
    column->addWidget(cmbFiles);
    pnllvFiles = Panel(parent, "pnllvFiles", "panel");
    auto* inner = new QVBoxLayout(pnllvFiles);
    inner->setContentsMargins(0, 0, 0, 0);
    fvFiles = new TFileListView(pnllvFiles);
    // Makes the view emit a signal instead of opening a menu itself; wireEvents answers it with
    // pmFileViewer.
    fvFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    inner->addWidget(fvFiles);
    column->addWidget(pnllvFiles, 1);
}

void TfrmMainVX::BuildEditPanel(QWidget* parent)
{
    auto* column = new QVBoxLayout(parent);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    pnlAdv = Panel(parent, "pnlAdv", "toolpanel");
    auto* bar = new QHBoxLayout(pnlAdv);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(0);
    btnZoomIn = ImageButton(pnlAdv, "btnZoomIn", "zoomin");
    btnZoomOut = ImageButton(pnlAdv, "btnZoomOut", "zoomout");
    btnZoomSel = ImageButton(pnlAdv, "btnZoomSel", "zoomsel");
    btnZoomFull = ImageButton(pnlAdv, "btnZoomFull", "zoomfull");
    btnTrim = ImageButton(pnlAdv, "btnTrim", "trim");
    btnDelete = ImageButton(pnlAdv, "btnDelete", "delete");
    btnUndo = ImageButton(pnlAdv, "btnUndo", "undo");
    btnRedo = ImageButton(pnlAdv, "btnRedo", "redo");
    for (QToolButton* b : {btnZoomIn, btnZoomOut, btnZoomSel, btnZoomFull, btnTrim, btnDelete, btnUndo, btnRedo})
        bar->addWidget(b);
    bar->addSpacing(8);
    CreateEffectButtons(pnlAdv);
    bar->addStretch(1);
    column->addWidget(pnlAdv);

    lblHint = new QLabel(parent);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    SetSkinElement(lblHint, "hintlabel");
    lblHint->setProperty("tag", 4);
    QFont bold = lblHint->font();
    bold.setBold(true);
    lblHint->setFont(bold);
    lblHint->setWordWrap(true);
    column->addWidget(lblHint);

    Panel6 = Panel(parent, "Panel6", "panel");
    Panel6->setMinimumHeight(120);
    // Panel6 has no layout. The filter watches its resize events and fits the control's widget to
    // it.
    Panel6->installEventFilter(this);
    column->addWidget(Panel6, 1);

    Panel1 = Panel(parent, "Panel1", "toolpanel");
    auto* transport = new QHBoxLayout(Panel1);
    transport->setContentsMargins(2, 2, 2, 2);
    transport->setSpacing(0);
    btnPlay = ImageButton(Panel1, "btnPlay", "play");
    btnLoop = ImageButton(Panel1, "btnLoop", "loop");
    btnPause = ImageButton(Panel1, "btnPause", "pause");
    btnStop = ImageButton(Panel1, "btnStop", "stop");
    for (QToolButton* b : {btnPlay, btnLoop, btnPause, btnStop}) transport->addWidget(b);
    transport->addSpacing(8);
    btnConfigure = TextButton(Panel1, "btnConfigure");
    btnConfigure->setEnabled(false);  // until the deferred start-up
    btnRecord = ImageButton(Panel1, "btnRecord", "record");
    // Records which picture is shown. It has to agree with the idle state in SetRecordButtonIdle,
    // which switches it between 4 and 5 together with the icon.
    btnRecord->setProperty("imageIndex", 4);
    btnCancel = TextButton(Panel1, "btnCancel");
    // Shown by AudioEditor1BlockOperation once an operation has run for more than 10 milliseconds,
    // and hidden again when it ends.
    btnCancel->hide();
    btnUpload = TextButton(Panel1, "btnUpload");
    transport->addWidget(btnConfigure);
    transport->addWidget(btnRecord);
    transport->addSpacing(8);
    transport->addWidget(btnCancel);
    transport->addStretch(1);
    transport->addWidget(btnUpload);
    column->addWidget(Panel1);
}

void TfrmMainVX::BuildActions()
{
    // Each action is added to the window itself, so its shortcut works although no menu holds it.
    // Some shortcuts are bare keys, such as T and Space, and they act while this window is active.
    auto action = [this](const char* name, const QKeySequence& key = {}) {
        auto* a = new QAction(this);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        addAction(a);
        return a;
    };
    acMyComputer = action("acMyComputer");
    acLevelUp = action("acLevelUp");
    acToEdit = action("acToEdit");
    actTrim = action("actTrim", QKeySequence(Qt::Key_T));
    actDelete = action("actDelete", QKeySequence(Qt::Key_Delete));
    acUndo = action("acUndo", QKeySequence(Qt::CTRL | Qt::Key_Z));
    acRedo = action("acRedo", QKeySequence(Qt::CTRL | Qt::Key_Y));
    acSelectAll = action("acSelectAll", QKeySequence(Qt::CTRL | Qt::Key_A));
    acPlayStop = action("acPlayStop", QKeySequence(Qt::Key_Space));
    // A default action replaces the button's own icon and text with the action's, so the icons are
    // set on the actions below; the ones given to ImageButton would be lost.
    tbtnMyComp->setDefaultAction(acMyComputer);
    tbtnLevelUp->setDefaultAction(acLevelUp);
    acMyComputer->setIcon(MainIcon(QStringLiteral("computer")));
    acLevelUp->setIcon(MainIcon(QStringLiteral("levelup")));

    pmViews = new QMenu(this);
    pmViews->setObjectName(QStringLiteral("pmViews"));
    pmFileViewer = new QMenu(this);
    pmFileViewer->setObjectName(QStringLiteral("pmFileViewer"));
    pmFileViewer->addAction(acMyComputer);
    pmFileViewer->addAction(acLevelUp);
    pmFileViewer->addAction(acToEdit);
    // Created without a title; Apply fills it in through the name "miViewsFV".
    miViewsFV = pmFileViewer->addMenu(QString());
    miViewsFV->setObjectName(QStringLiteral("miViewsFV"));
    // Action groups are exclusive by default, so checking one item unchecks the others of its
    // menu.
    m_viewsGroup = new QActionGroup(this);
    m_viewsGroupFV = new QActionGroup(this);
    const char* names[] = {"ipmIcons", "ipmList", "ipmDetails"};
    // Builds the same three items for the toolbar menu and for the context submenu. Tag 1 gives
    // "ipmList" and "ipmListFV", both carrying 1 as data. The tag equals the item's place in its
    // group, and ApplyViewIndex and FormClose rely on that when the view is stored and restored by
    // number.
    for (int tag = 0; tag < 3; ++tag) {
        for (auto [menu, group, suffix] :
             {std::tuple{pmViews, m_viewsGroup, ""}, std::tuple{miViewsFV, m_viewsGroupFV, "FV"}}) {
            QAction* item = menu->addAction(QString());
            item->setObjectName(QLatin1String(names[tag]) + QLatin1String(suffix));
            item->setCheckable(true);
            item->setData(tag);
            group->addAction(item);
        }
    }
    // Runs after the actions and menus have their object names, since texts are matched by name.
    siLang1.Apply(this);
}

void TfrmMainVX::ReadTexts()
{
    // An id without a text becomes an empty string. An id of 80 or above is not read unless this
    // limit is raised with it. The texts are fixed from here on for the life of the window.
    for (int id = 0; id < 80; ++id) m_texts[id] = siLang1.Text(id);
}

namespace {

EditorFactory& EditorMaker()
{
    // A local static is built on first use, so it does not depend on the order in which global
    // objects start. It is handed out by reference so that SetEditorFactory can replace it.
    static EditorFactory factory = [](IAudioEditor3** editor) {
        return CoCreateInstance(CLSID_AudioEditor3, nullptr, CLSCTX_ALL, IID_IAudioEditor3,
                                reinterpret_cast<void**>(editor));
    };
    return factory;
}

}  // namespace

// Returns the previous factory so the caller can put it back. It has to be called before a window
// is made, because CreateEditor asks for the factory once, during construction. An empty factory
// makes CreateEditor throw.
EditorFactory SetEditorFactory(EditorFactory factory) { return std::exchange(EditorMaker(), std::move(factory)); }

void TfrmMainVX::CreateEditor()
{
    HRESULT hr = EditorMaker() ? EditorMaker()(&AudioEditor1) : E_NOTIMPL;
    // The result is shown as eight hex digits: for E_NOTIMPL, the case of an empty factory, the
    // message ends in (0x80004001).
    if (FAILED(hr) || !AudioEditor1)
        throw Exception(QStringLiteral("The editor control Wavepane is not registered (0x%1).")
                            .arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0')));
    CComPtr<IWindowControl> window;
    hr = AudioEditor1->QueryInterface(IID_IWindowControl, reinterpret_cast<void**>(&window));
    // At least 1 x 1, since the panel is not laid out yet. The real size follows with the panel's
    // first resize event.
    const RECT position{0, 0, std::max(Panel6->width(), 1), std::max(Panel6->height(), 1)};
    if (FAILED(hr) || FAILED(window->CreateControlWindow(Panel6, &position)))
        throw Exception(QStringLiteral("The editor control could not make its window."));
    // Panel6 has no children of its own, so the child found here is the widget the control has
    // just made. If there is none, m_editorWidget stays null, and its users test for that.
    for (QWidget* child : Panel6->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) m_editorWidget = child;
    if (m_editorWidget) {
        m_editorWidget->setObjectName(QStringLiteral("AudioEditor1"));
        m_editorWidget->setAcceptDrops(true);
        // Drops on the waveform go to this widget rather than to the window, so the filter takes
        // them here.
        m_editorWidget->installEventFilter(this);
        // Lets a click or Tab give the waveform the focus, which the arrow keys in KeyDown
        // require.
        m_editorWidget->setFocusPolicy(Qt::StrongFocus);
    }
    m_events = std::make_unique<EditorEvents>(this);
    m_events->DispEventAdvise(AudioEditor1);
}

void TfrmMainVX::ProbeWma()
{
    CComPtr<IAudioFile3> probe;
    if (FAILED(CoCreateInstance(CLSID_AudioFile3, nullptr, CLSCTX_ALL, IID_IAudioFile3,
                                reinterpret_cast<void**>(&probe))) ||
        !probe)
        throw Exception(QStringLiteral("The audio-file component Songcrate is not registered."));
    // Switches the format on in a throwaway object and reads the setting back. What comes back
    // decides, and a failing read leaves it off. OpenFileInEditor uses the answer to offer a
    // download instead of trying a .wma file.
    probe->put_wmaFormatEnabled(VARIANT_TRUE);  // a failure here is ignored
    VARIANT_BOOL enabled = VARIANT_FALSE;
    probe->get_wmaFormatEnabled(&enabled);
    WmaEnabled = enabled != VARIANT_FALSE;
}

void TfrmMainVX::wireEvents()
{
    connect(tbtnMyMusic, &QToolButton::clicked, this, &TfrmMainVX::tbtnMyMusicClick);
    connect(tbtnMyRingtones, &QToolButton::clicked, this, &TfrmMainVX::tbtnMyRingtonesClick);
    connect(acMyComputer, &QAction::triggered, this, &TfrmMainVX::acMyComputerExecute);
    connect(acLevelUp, &QAction::triggered, this, &TfrmMainVX::acLevelUpExecute);
    connect(tbtnViews, &QToolButton::clicked, this, &TfrmMainVX::tbtnViewsClick);
    connect(m_viewsGroup, &QActionGroup::triggered, this, &TfrmMainVX::ipmDetailsClick);
    connect(m_viewsGroupFV, &QActionGroup::triggered, this, &TfrmMainVX::ipmDetailsClick);
    connect(acToEdit, &QAction::triggered, this, &TfrmMainVX::acToEditExecute);
    connect(fvFiles, &TFileListView::FileActivated, this, &TfrmMainVX::fvFilesDblClick);
    connect(fvFiles, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmFileViewer->popup(fvFiles->mapToGlobal(at)); });
    // Rebuilds the path list for the new folder. "/home/music" gives the computer entry, "/home"
    // and "/home/music", with the last one selected. Each entry carries its path as data; the
    // computer entry carries an empty one, which the handler of `activated` below turns back into
    // ShowMyComputer.
    connect(fvFiles, &TFileListView::FolderChanged, this, [this](const QString& folder) {
        // Keeps the box from sending signals while it is emptied and refilled.
        const QSignalBlocker block(cmbFiles);
        cmbFiles->clear();
        cmbFiles->addItem(MainIcon(QStringLiteral("computer")), acMyComputer->text(), QString());
        QString path;
        for (const QString& part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path += QLatin1Char('/') + part;
            cmbFiles->addItem(path, path);
        }
        // The root splits into no parts, so "/" is added by hand.
        if (!folder.isEmpty() && cmbFiles->count() == 1) cmbFiles->addItem(QStringLiteral("/"), QStringLiteral("/"));
        cmbFiles->setCurrentIndex(cmbFiles->count() - 1);
    });
    connect(cmbFiles, &QComboBox::activated, this, [this](int index) {
        const QString folder = cmbFiles->itemData(index).toString();
        // The cast drops the result of SetFolder so that both arms of the conditional are void.
        folder.isEmpty() ? fvFiles->ShowMyComputer() : (void)fvFiles->SetFolder(folder);
    });
    connect(tbtnHelp, &QToolButton::clicked, this, &TfrmMainVX::tbtnHelpClick);
    connect(btnAbout, &QToolButton::clicked, this, &TfrmMainVX::btnAboutClick);
    connect(btnZoomIn, &QToolButton::clicked, this, &TfrmMainVX::btnZoomInClick);
    connect(btnZoomOut, &QToolButton::clicked, this, &TfrmMainVX::btnZoomOutClick);
    connect(btnZoomSel, &QToolButton::clicked, this, &TfrmMainVX::btnZoomSelClick);
    connect(btnZoomFull, &QToolButton::clicked, this, &TfrmMainVX::btnZoomFullClick);
    // These four buttons trigger their actions instead of calling the handlers, so a click and the
    // shortcut take the same path, and a disabled action blocks both.
    connect(btnTrim, &QToolButton::clicked, actTrim, &QAction::trigger);
    connect(btnDelete, &QToolButton::clicked, actDelete, &QAction::trigger);
    connect(btnUndo, &QToolButton::clicked, acUndo, &QAction::trigger);
    connect(btnRedo, &QToolButton::clicked, acRedo, &QAction::trigger);
    connect(actTrim, &QAction::triggered, this, &TfrmMainVX::actTrimExecute);
    connect(actDelete, &QAction::triggered, this, &TfrmMainVX::actDeleteExecute);
    connect(acUndo, &QAction::triggered, this, &TfrmMainVX::acUndoExecute);
    connect(acRedo, &QAction::triggered, this, &TfrmMainVX::acRedoExecute);
    connect(acSelectAll, &QAction::triggered, this, &TfrmMainVX::SelectAll);
    connect(acPlayStop, &QAction::triggered, this, &TfrmMainVX::acPlayStopExecute);
    connect(btnPlay, &QToolButton::clicked, this, &TfrmMainVX::btnPlayClick);
    connect(btnLoop, &QToolButton::clicked, this, &TfrmMainVX::btnLoopClick);
    connect(btnPause, &QToolButton::clicked, this, &TfrmMainVX::btnPauseClick);
    connect(btnStop, &QToolButton::clicked, this, &TfrmMainVX::btnStopClick);
    connect(btnConfigure, &QPushButton::clicked, this, &TfrmMainVX::btnConfigureClick);
    connect(btnRecord, &QToolButton::clicked, this, &TfrmMainVX::btnRecordClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMainVX::btnCancelClick);
    connect(Timer1, &QTimer::timeout, this, &TfrmMainVX::Timer1Timer);
    connect(tmProgress, &QTimer::timeout, this, &TfrmMainVX::tmProgressTimer);
    connect(tmFreeHDDSpace, &QTimer::timeout, this, &TfrmMainVX::tmFreeHDDSpaceTimer);
    auto* help = new QAction(this);
    help->setShortcut(Qt::Key_F1);
    addAction(help);
    connect(help, &QAction::triggered, this, [] { TernHelp::Show(kHelpTopic); });
    auto* escape = new QAction(this);
    escape->setShortcut(Qt::Key_Escape);
    addAction(escape);
    // Connected straight to the handler, so Escape works while btnCancel is hidden too, for
    // instance to stop playback.
    connect(escape, &QAction::triggered, this, &TfrmMainVX::btnCancelClick);
    // Keys are delivered to whichever widget has the focus, so the window sees them only through a
    // filter on the whole application.
    qApp->installEventFilter(this);
}

// ---- first show, deferred start-up, close ----

void TfrmMainVX::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_firstShowDone) return;
    // Set before FormShow runs, so a further show event, even one arriving while FormShow is busy,
    // does not start it again.
    m_firstShowDone = true;
    FormShow();
}

void TfrmMainVX::FormShow()
{
    sldProgress->setGeometry(0, 2, StatusPanel2->width() - 8, StatusPanel2->height() - 4);
    CComPtr<IUnknown> audioFile;
    AudioEditor1->GetIAudioFile(&audioFile);
    // A missing audio-file interface is not fatal. m_dialogsMissing then keeps upload, the record
    // settings and the effect buttons off for the rest of the run, while opening and editing stay
    // available.
    if (!audioFile || FAILED(audioFile->QueryInterface(IID_IAudioFile3, reinterpret_cast<void**>(&EditorAudioFile)))) {
        ShowStandardBox(QStringLiteral("Internal Error 'QueryInterface'"), ApplicationTitle, MB_OK | MB_ICONERROR);
        m_dialogsMissing = true;  // what needs the dialogs stays off; the window still starts
    }
    // No installer writes the machine store here: the help is the installed pages unless it says.
    const TernRegistry suite(HKEY_LOCAL_MACHINE, SuiteRootKey);
    const QString installedHelp =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/chimesmith/help"));
    TernHelp::Initialize(suite.ReadStringOr(QStringLiteral("HelpPath"), installedHelp),
                         suite.ReadIntegerOr(QStringLiteral("HelpType"), 1));
    if (!m_dialogsMissing) ConnectSaveButton();
    tbtnMyMusicClick();
    // Nothing is loaded yet. This turns btnConfigure off as well, which the deferred start-up
    // turns back on.
    EnableEditControls(false);
    ApplyWaveColors();
    AudioEditor1->put_MarkerMouseEventsEnabled(VARIANT_FALSE);
    CComPtr<IAudioEditor3Visualization> visualization;
    if (SUCCEEDED(AudioEditor1->get_Visualization(&visualization)) && visualization) visualization->put_BorderType(1);
    CComPtr<IAudioEditor3Scale> scaleX, scaleY;
    if (SUCCEEDED(AudioEditor1->get_ScaleX(&scaleX)) && scaleX) scaleX->put_Type(2);
    if (SUCCEEDED(AudioEditor1->get_ScaleY(&scaleY)) && scaleY) {
        scaleY->put_Type(3);
        scaleY->put_Visible(VARIANT_FALSE);
    }
    fvFiles->setToolTip(m_texts[3]);
    const QString lastPath = OptionsRegistry->ReadStringOr(QStringLiteral("LastPath"), {});
    // The last test does the work: SetFolder runs only when a stored path exists as a directory.
    // If any test fails, the computer view is shown, as on a first start with no stored path.
    if (lastPath.isEmpty() || !TERNUTILS::DirectoryExists(lastPath) || !fvFiles->SetFolder(lastPath))
        fvFiles->ShowMyComputer();
    ApplyViewIndex(OptionsRegistry->ReadIntegerOr(QStringLiteral("Views"), 0));
    // Started last, so the deferred part finds everything above in place.
    Timer1->start();
}

void TfrmMainVX::Timer1Timer()
{
    Timer1->stop();
    // The fallback for missing values: on a first start the window keeps the size it has.
    const QSize client = size();
    const int height = OptionsRegistry->ReadIntegerOr(QStringLiteral("MainHeight"), client.height());
    const int width = OptionsRegistry->ReadIntegerOr(QStringLiteral("MainWidth"), client.width());
    resize(width, height);
    // Taken before the window is maximised, so that closing it maximised still stores the normal
    // size.
    m_rememberedClientSize = size();
    // 2 is maximised, 1 minimised, anything else normal, as FormClose writes them. A missing value
    // means maximised.
    const int state = OptionsRegistry->ReadIntegerOr(QStringLiteral("MainWindowState"), 2);
    if (state == 2) {
        showMaximized();
    } else {
        if (const QScreen* screen = this->screen()) {
            // Centres the frame in the area the desktop leaves free: a frame 945 wide in an area
            // 1920 wide starts 487 pixels from its left edge.
            const QRect area = screen->availableGeometry();
            move(area.x() + (area.width() - frameGeometry().width()) / 2,
                 area.y() + (area.height() - frameGeometry().height()) / 2);
        }
        state == 1 ? showMinimized() : showNormal();
    }
    setWindowTitle(ApplicationTitle + QLatin1Char(' ') +
                   TERNUTILS::FileVersion(QCoreApplication::applicationFilePath(), 2));
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    // Arguments that are not existing files, such as switches or folders, are passed over. The
    // first supported file among the rest is opened.
    QStringList files;
    for (const QString& argument : m_arguments)
        if (TERNUTILS::FileExists(argument) == TERNUTILS::IsFile) files << argument;
    OpenFirstSupportedFile(files);
    // Starts an updater only when the machine store names one and that path is an executable file.
    // It gets the product code as its single argument and is not waited for here.
    const QString updater = TernRegistry(HKEY_LOCAL_MACHINE, UpdateKey).ReadStringOr(QStringLiteral("PathToExe"), {});
    const QFileInfo program(updater);
    if (!updater.isEmpty() && program.isFile() && program.isExecutable())
        LaunchProcess(program.absoluteFilePath(), {QString::number(ProductCode)});
    // Undoes the switching-off in FormShow, unless the dialogs are missing.
    btnConfigure->setEnabled(!m_dialogsMissing);
}

void TfrmMainVX::closeEvent(QCloseEvent* event)
{
    Timer1->stop();  // a window closed before its deferred start-up stays closed
    FormClose();
    QMainWindow::closeEvent(event);
}

void TfrmMainVX::FormClose()
{
    OptionsRegistry->WriteString(QStringLiteral("LastPath"), fvFiles->CurrentFolder());
    // With no item checked, the stored view is left as it was.
    if (QAction* checked = m_viewsGroup->checkedAction())
        OptionsRegistry->WriteInteger(QStringLiteral("Views"), checked->data().toInt());
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    OptionsRegistry->WriteInteger(QStringLiteral("MainWindowState"), state);
    // A maximised window's own size would be the screen's, so the last normal size is stored. The
    // current size serves only if no normal size was ever seen.
    const QSize client = m_rememberedClientSize.isValid() ? m_rememberedClientSize : size();
    OptionsRegistry->WriteInteger(QStringLiteral("MainHeight"), client.height());
    OptionsRegistry->WriteInteger(QStringLiteral("MainWidth"), client.width());
    OptionsRegistry->WriteBool(QStringLiteral("QZXmlFirst"), false);
}

void TfrmMainVX::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Ignores sizes that come from maximising, minimising or full screen, so
    // m_rememberedClientSize holds what FormClose should store.
    if (!isMaximized() && !isMinimized() && !isFullScreen()) m_rememberedClientSize = size();
}

// ---- the window's shared operations ----

void TfrmMainVX::EnableEditControls(bool enabled)
{
    // Missing dialogs keep btnUpload and btnConfigure off whatever is asked. btnRecord and the
    // file panel are not touched here; callers switch those themselves, because recording needs
    // btnRecord left on while the rest is off.
    for (QWidget* w : std::initializer_list<QWidget*>{btnZoomIn, btnZoomOut, btnZoomSel, btnZoomFull, btnPlay, btnStop,
                                                      btnLoop, btnPause, btnUpload, btnConfigure})
        w->setEnabled(enabled && !(m_dialogsMissing && (w == btnUpload || w == btnConfigure)));
    for (QWidget* w : m_effectButtons) w->setEnabled(enabled && !m_dialogsMissing);
    // The buttons are tied to these actions by a signal only, so button and action have to be
    // switched separately.
    for (QAction* a : {actTrim, actDelete}) a->setEnabled(enabled);
    btnTrim->setEnabled(enabled);
    btnDelete->setEnabled(enabled);
    if (enabled) {
        // Undo and redo are not simply switched on: whether there is a step to take is asked of
        // the control.
        UpdateUndoRedo();
    } else {
        for (QAction* a : {acUndo, acRedo}) a->setEnabled(false);
        btnUndo->setEnabled(false);
        btnRedo->setEnabled(false);
    }
}

void TfrmMainVX::UpdateUndoRedo()
{
    // Start as false, so a failing query leaves the commands disabled.
    VARIANT_BOOL undo = VARIANT_FALSE, redo = VARIANT_FALSE;
    AudioEditor1->get_UndoEnabled(&undo);
    AudioEditor1->get_RedoEnabled(&redo);
    acUndo->setEnabled(undo != VARIANT_FALSE);
    btnUndo->setEnabled(undo != VARIANT_FALSE);
    acRedo->setEnabled(redo != VARIANT_FALSE);
    btnRedo->setEnabled(redo != VARIANT_FALSE);
}

void TfrmMainVX::ApplyWaveColors()
{
    CComPtr<IAudioEditor3Colors> colors;
    if (FAILED(AudioEditor1->get_Colors(&colors)) || !colors) return;
    // OLE colours hold blue, green and red from high to low byte: 0x8F6B3F is red 3F, green 6B,
    // blue 8F.
    colors->put_Scales(0xF4F4F4);
    colors->put_DigitalWaveform(0xAC987D);
    colors->put_AnalogWaveform(0xAC987D);
    colors->put_UnSelectedChannel(0xD4C0A5);
    colors->put_Background(0xEDEDED);
    colors->put_Select(0x8F6B3F);
    colors->put_Cursor(0x1C1383);
    colors->put_PlayCursor(0x1C1383);
    colors->put_Boundary(0x1C1383);
    OLE_COLOR waveform = 0;
    // The slider takes the waveform colour as the control reports it, so the two stay alike when
    // the value above is changed.
    colors->get_DigitalWaveform(&waveform);
    colors->put_Slider(waveform);
}

LONG TfrmMainVX::Status() const
{
    // Asked of the control at each call and not cached, because it can change during any pumping
    // of events. A failing call gives 0.
    LONG status = 0;
    AudioEditor1->get_Status(&status);
    return status;
}

CComPtr<IAudioEditor3Position> TfrmMainVX::Position() const
{
    // Null when the control gives none, which callers have to test.
    CComPtr<IAudioEditor3Position> position;
    AudioEditor1->get_Position(&position);
    return position;
}

void TfrmMainVX::SetStatusPanel1(const QString& text) { StatusPanel1->setText(text); }

void TfrmMainVX::ShowFileName(const QString& name)
{
    // The label shows a name shortened to its width, and the tool tip keeps it in full. The width
    // is held at 1 or more for a label that has no room.
    StatusPanel3->setText(MinimizeName(name, StatusPanel3->fontMetrics(), std::max(StatusPanel3->width() - 1, 1)));
    StatusPanel3->setToolTip(name);
}

void TfrmMainVX::SetRecordButtonIdle(bool idle)
{
    // Picture, imageIndex and tool tip change together: idle shows "record" with 4, running shows
    // "recordstop" with 5.
    btnRecord->setIcon(MainIcon(idle ? QStringLiteral("record") : QStringLiteral("recordstop")));
    btnRecord->setProperty("imageIndex", idle ? 4 : 5);
    btnRecord->setToolTip(idle ? m_texts[9] : m_texts[10]);
}

bool TfrmMainVX::HasRoomForEdit()
{
    // One check and one warning, with no retry, unlike EnsureFreeSpace. The caller gives up its
    // edit on false.
    if (HasFreeDiskSpace(EditorTempFolder, 100)) return true;
    ShowMessageDlg(m_texts[28], mtWarning, MsgBtn(tmbOK));
    return false;
}

bool TfrmMainVX::AskBeforeClosingChanges()
{
    VARIANT_BOOL changed = VARIANT_FALSE;
    AudioEditor1->get_UndoEnabled(&changed);
    // An available undo step is taken as the sign of unsaved work, so a document with nothing to
    // undo closes without a question. 6 is the dialog's Yes; No or closing the box refuses.
    return changed == VARIANT_FALSE || ShowMessageDlg(m_texts[70], mtConfirmation, MsgBtn(tmbYes) | MsgBtn(tmbNo)) == 6;
}

void TfrmMainVX::StopEditor()
{
    const LONG status = Status();
    // A recording has to end through btnRecordClick, which also stops the space timer and restores
    // the button and the controls; a bare Stop would leave the window looking as if it still
    // recorded. That method calls the control's Stop directly, so the two do not call each other
    // in circles.
    if ((status == stRecording || status == stRecordingPaused) && m_recording)
        btnRecordClick();
    else
        AudioEditor1->Stop();
}

// ---- file browser and opening ----

void TfrmMainVX::PrepareFolders(const QString& myMusicPath)
{
    // Ringtones go into a subfolder of the music folder, named in the active language:
    // "/home/u/Music" gives "/home/u/Music/My Ringtones" in English.
    MyMusicFolder = myMusicPath;
    if (!myMusicPath.isEmpty()) {
        const QString ringtones = myMusicPath + QLatin1Char('/') + m_texts[7];
        if (QDir().mkpath(ringtones)) {
            RingtonesFolder = ringtones;
            return;
        }
    }
    // Reached when there is no music folder or the subfolder could not be made. The documents
    // folder is the next choice, then the current directory.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    RingtonesFolder = (documents.isEmpty() ? QDir::currentPath() : documents) + QLatin1Char('/') + m_texts[7];
    QDir().mkpath(RingtonesFolder);
}

void TfrmMainVX::tbtnMyMusicClick()
{
    tbtnMyMusic->raise();
    fvFiles->SetFolder(MyMusicFolder);
}

void TfrmMainVX::tbtnMyRingtonesClick()
{
    tbtnMyRingtones->raise();
    fvFiles->SetFolder(RingtonesFolder);
}

void TfrmMainVX::acMyComputerExecute()
{
    tbtnMyComp->raise();
    fvFiles->ShowMyComputer();
}

void TfrmMainVX::acLevelUpExecute()
{
    tbtnLevelUp->raise();
    fvFiles->LevelUp();
}

void TfrmMainVX::tbtnViewsClick()
{
    tbtnViews->raise();
    // Opens the menu with its corner at the button's lower left.
    pmViews->popup(tbtnViews->mapToGlobal(QPoint(0, tbtnViews->height())));
}

void TfrmMainVX::ipmDetailsClick(QAction* item) { ApplyViewIndex(item->data().toInt()); }

void TfrmMainVX::ApplyViewIndex(int index)
{
    const QList<QAction*> items = m_viewsGroup->actions();
    // A stored number outside the list, such as 7, falls back to the first view.
    if (index < 0 || index >= items.size()) index = 0;
    // Checking an item from code does not raise the group's `triggered`, so this does not lead
    // back into ipmDetailsClick. Both menus are kept in step whichever was used.
    items[index]->setChecked(true);
    m_viewsGroupFV->actions()[index]->setChecked(true);
    fvFiles->SetViewStyle(items[index]->data().toInt());
}

void TfrmMainVX::acToEditExecute()
{
    const QString file = fvFiles->SelectedFile();
    if (IsSupportedAudioFile(file)) OpenFileInEditor(file);
}

// The empty name makes OpenFileInEditor take the browser's selected file.
void TfrmMainVX::fvFilesDblClick() { OpenFileInEditor({}); }

// Opens at most one file: the first name that exists and is supported. The rest are ignored, and
// if none fits nothing happens and no message is shown.
void TfrmMainVX::OpenFirstSupportedFile(const QStringList& names)
{
    for (const QString& name : names) {
        if (TERNUTILS::FileExists(name) != TERNUTILS::NothingThere && IsSupportedAudioFile(name)) {
            // Relative names from the command line become absolute here. The folder is opened
            // before the file is selected, so the browser lists the file by then.
            const QFileInfo info(name);
            fvFiles->SetFolder(info.absolutePath());
            fvFiles->Select(info.absoluteFilePath());
            OpenFileInEditor(info.absoluteFilePath());
            return;
        }
        // Lets pending events through between skipped names, so a long list does not freeze the
        // window.
        QCoreApplication::processEvents();
    }
}

void TfrmMainVX::HandleDroppedFiles(const QList<QUrl>& urls)
{
    // Web addresses and other non-local items are left out; if nothing remains, the drop has no
    // effect.
    QStringList names;
    for (const QUrl& url : urls)
        if (url.isLocalFile()) names << url.toLocalFile();
    if (!names.isEmpty()) OpenFirstSupportedFile(names);
}

void TfrmMainVX::OpenUrlInBrowser(const QString& url)
{
    // Surrounding blanks and any quotes are removed first, so a value stored in quotes still
    // works. Links with a scheme other than http or https, and empty values, are silently ignored.
    const QUrl link(url.trimmed().remove(QLatin1Char('"')));
    const QString scheme = link.scheme().toLower();
    if (!url.isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) OpenWebLink(link);
}

// Every test that can refuse comes before the old document is closed and the controls go off, so a
// refusal leaves the window as it was. From EnableEditControls on, the window is busy, and
// AudioEditor1EndOperation turns the controls back on.
void TfrmMainVX::OpenFileInEditor(QString name)
{
    if (!HasFreeDiskSpace(EditorTempFolder, 100)) {
        ShowMessageDlg(m_texts[28], mtWarning, MsgBtn(tmbOK));
        return;
    }
    // Callers from the browser and from its own drags pass an empty name; the selection is read
    // only now, when the file is opened.
    if (name.isEmpty()) name = fvFiles->SelectedFile();
    if (name.isEmpty()) return;
    if (!WmaEnabled && QFileInfo(name).suffix().toLower() == QLatin1String("wma")) {
        if (ShowMessageDlg(m_texts[18], mtInformation, MsgBtn(tmbYes) | MsgBtn(tmbNo)) == 6)
            OpenUrlInBrowser(TernRegistry(HKEY_LOCAL_MACHINE, ProductKey).ReadStringOr(QStringLiteral("IWMA"), {}));
        return;
    }
    if (!AskBeforeClosingChanges()) return;
    EnableEditControls(false);
    pnllvFiles->setEnabled(false);
    SetRecordButtonIdle(true);
    btnRecord->setEnabled(false);
    if (m_editorWidget) m_editorWidget->setCursor(Qt::WaitCursor);
    AudioEditor1->Close();
    // Cleared before the call because btnCancelClick can set it while OpenFile runs. If it is
    // still set when OpenFile fails, the user stopped the open and no error box is shown.
    OpenCancelled = false;
    const HRESULT hr = AudioEditor1->OpenFile(Bstr(name));
    if (FAILED(hr)) {
        // The control reports why through its error information; the name does not stay as the
        // document's.
        QString why = QStringLiteral("The file could not be opened.");
        IErrorInfo* info = nullptr;
        // Takes the thread's current error object, which a later COM call could replace, so it is
        // fetched straight after the failure. The reference is ours to release, and Utf8 frees the
        // description. With none, the general sentence stays.
        if (GetErrorInfo(0, &info) == S_OK && info) {
            BSTR description = nullptr;
            if (SUCCEEDED(info->GetDescription(&description)) && description) why = Utf8(description);
            info->Release();
        }
        if (!OpenCancelled) ShowMessageDlg(name + QStringLiteral("\n\n") + why, mtError, MsgBtn(tmbOK));
        StatusPanel3->clear();
        StatusPanel3->setToolTip({});
        return;
    }
    ShowFileName(name);
    ReportOpened(name);
}

void TfrmMainVX::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TfrmMainVX::dropEvent(QDropEvent* event)
{
    // Copied now: the event and its data are gone by the time the timer's call runs.
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    QTimer::singleShot(0, this, [this, urls] { HandleDroppedFiles(urls); });
}

bool TfrmMainVX::AcceptsDrop(const QMimeData* data) const
{
    // A drag from the window's own list is recognised first and counts only with a file selected,
    // since DropOnEditor then opens the selection and not a URL.
    if (data->hasFormat(QString::fromLatin1(TFileListView::DragFormat))) return !fvFiles->SelectedFile().isEmpty();
    return data->hasUrls();
}

bool TfrmMainVX::DropOnEditor(const QMimeData* data)
{
    if (!AcceptsDrop(data)) return false;
    // The open runs after the drop has ended, so the dragging side is not kept waiting.
    if (data->hasFormat(QString::fromLatin1(TFileListView::DragFormat)))
        QTimer::singleShot(0, this, [this] { OpenFileInEditor({}); });
    else
        QTimer::singleShot(0, this, [this, urls = data->urls()] { HandleDroppedFiles(urls); });
    return true;
}

// ---- help and About ----

void TfrmMainVX::tbtnHelpClick()
{
    tbtnHelp->raise();
    TernHelp::Show(kHelpTopic);
}

void TfrmMainVX::btnAboutClick()
{
    btnAbout->raise();
    // Takes the Stop button's path, so a recording in progress is ended properly before the dialog
    // opens.
    btnStopClick();
    ShowAbout();
}

// ---- transport ----

void TfrmMainVX::StartPlay(LONG playType)
{
    // The callers pass 1 for Play and 3 for the looped button. On failure the user is told and the
    // control is stopped.
    if (FAILED(AudioEditor1->Play(playType, 0))) {
        ShowMessageDlg(m_texts[8], mtError, MsgBtn(tmbOK));
        AudioEditor1->Stop();
        return;
    }
    SetStatusPanel1(m_texts[25]);  // only when it plays
}

void TfrmMainVX::btnPlayClick()
{
    // Playback already running is ended first, so the button starts it anew.
    if (Status() == stPlaying) AudioEditor1->Stop();
    StartPlay(1);
    btnPlay->raise();
}

void TfrmMainVX::btnLoopClick()
{
    if (Status() == stPlaying) AudioEditor1->Stop();
    StartPlay(3);
    btnLoop->raise();
}

void TfrmMainVX::acPlayStopExecute()
{
    // Space works as a toggle between idle and playing. In other states, such as paused, recording
    // or saving, it does nothing.
    const LONG status = Status();
    if (status == stIdle)
        StartPlay(1);
    else if (status == stPlaying)
        AudioEditor1->Stop();
}

void TfrmMainVX::btnStopClick()
{
    StopEditor();
    btnStop->raise();
}

void TfrmMainVX::btnPauseClick()
{
    // One button for both directions. Pausing keeps the status text before "Paused" replaces it,
    // so that continuing can bring back "Playing", or "Recording: " with its input name.
    const LONG status = Status();
    if (status == stPaused || status == stRecordingPaused) {
        AudioEditor1->Continue();
        SetStatusPanel1(SavedStatusText);
    } else if (status == stPlaying || status == stRecording) {
        AudioEditor1->Pause();
        SavedStatusText = StatusPanel1->text();
        SetStatusPanel1(m_texts[29]);
    }
    btnPause->raise();
}

void TfrmMainVX::AudioEditor1EndPlay() { SetStatusPanel1(m_texts[26]); }

void TfrmMainVX::btnRecordClick()
{
    btnRecord->raise();
    const LONG status = Status();
    // The stop half of the toggle, also used by StopEditor, btnCancelClick and the space timer
    // when the user gives up.
    if (status == stRecording || status == stRecordingPaused) {
        tmFreeHDDSpace->stop();
        btnConfigure->setEnabled(true);
        SetRecordButtonIdle(true);
        // Cleared before Stop, so that a stop or cancel arriving meanwhile goes straight to the
        // control and not through here again.
        m_recording = false;
        AudioEditor1->Stop();
        EnableEditControls(true);
        pnllvFiles->setEnabled(true);
        SetStatusPanel1(m_texts[26]);
        return;
    }
    if (!HasFreeDiskSpace(EditorTempFolder, 100)) {
        ShowMessageDlg(m_texts[28], mtWarning, MsgBtn(tmbOK));
        return;
    }
    if (!AskBeforeClosingChanges()) return;
    OperationCancelled = false;
    btnConfigure->setEnabled(false);
    SetRecordButtonIdle(false);
    ShowFileName(m_texts[6]);
    AudioEditor1->Close();
    AudioEditor1->New(44100, 2, 16, 0);
    const HRESULT hr = AudioEditor1->Record(2);
    // A success code alone is not enough: the control must also report that it records. Otherwise
    // the button, status text and file name set in advance are taken back.
    if (FAILED(hr) || Status() != stRecording) {
        ShowMessageDlg(m_texts[30], mtError, MsgBtn(tmbOK));
        btnConfigure->setEnabled(!m_dialogsMissing);
        SetRecordButtonIdle(true);
        SetStatusPanel1(m_texts[26]);
        StatusPanel3->clear();
        return;
    }
    // Set only once recording is confirmed, because the stop and cancel paths use it to decide
    // whether the window's state needs undoing.
    m_recording = true;
    EnableEditControls(false);
    pnllvFiles->setEnabled(false);
    // Has to follow EnableEditControls(false), which disables this button too. btnRecord was never
    // turned off and serves to stop.
    btnPause->setEnabled(true);
    SetStatusPanel1(m_texts[27] + QStringLiteral(": ") + RecordingInputName());
    // Space is watched every two seconds for as long as the recording lasts.
    tmFreeHDDSpace->start();
}

void TfrmMainVX::btnConfigureClick()
{
    btnConfigure->raise();
    if (!m_dialogsMissing) ShowRecordingSettings();
}

// ---- editing ----

void TfrmMainVX::actDeleteExecute()
{
    // Ends playback or recording before the document is changed.
    btnStopClick();
    btnDelete->raise();
    if (!HasRoomForEdit()) return;
    AudioEditor1->DeleteSelect();
    OperationCancelled = false;
}

void TfrmMainVX::actTrimExecute()
{
    btnStopClick();
    btnTrim->raise();
    if (!HasRoomForEdit()) return;
    CComPtr<IAudioEditor3Position> position = Position();
    if (!position) return;
    LONGLONG start = 0, end = 0, total = 0;
    position->get_StartSelect(&start);
    position->get_EndSelect(&end);
    // With an empty selection there is nothing to keep, so the document is left alone.
    if (start == end) return;
    // Groups both deletions into one batch, so that a single undo brings the whole document back.
    AudioEditor1->BeginOperations();
    position->put_Selected(VARIANT_TRUE);
    // Deletes what lies before the selection, then what lies after it. With 1000 samples and 200
    // to 500 selected, removing 0 to 200 leaves 800 and moves the wanted part to 0 to 300. The
    // second range is then 300 to 800, and 300 samples remain.
    position->put_StartSelect(0);
    position->put_EndSelect(start);
    AudioEditor1->DeleteSelect();
    position->put_Selected(VARIANT_TRUE);
    position->put_StartSelect(end - start);
    // Asked again after the first deletion, which has shortened the document.
    position->get_TotalSamples(&total);
    position->put_EndSelect(total);
    AudioEditor1->DeleteSelect();
    AudioEditor1->EndOperations();
    AudioEditor1->ZoomFull();
    // Leaves the cursor at the start with nothing selected.
    position->put_StartSelect(0);
    position->put_EndSelect(0);
    position->put_Selected(VARIANT_FALSE);
    OperationCancelled = false;
    UpdateUndoRedo();  // the batch's step exists only after EndOperations
}

void TfrmMainVX::acUndoExecute()
{
    btnUndo->raise();
    if (Status() == stPlaying) return;
    // Set before the call, because BlockOperation reads it while the step runs and then does not
    // offer the cancel button. EndOperation clears it.
    UndoRedoRunning = true;
    AudioEditor1->Undo();
    UpdateUndoRedo();
}

void TfrmMainVX::acRedoExecute()
{
    btnRedo->raise();
    if (Status() == stPlaying) return;
    UndoRedoRunning = true;
    AudioEditor1->Redo();
    UpdateUndoRedo();
}

void TfrmMainVX::SelectAll()
{
    CComPtr<IAudioEditor3Position> position = Position();
    if (!position) return;
    LONGLONG total = 0;
    position->get_TotalSamples(&total);
    position->put_Selected(VARIANT_TRUE);
    position->put_StartSelect(0);
    position->put_EndSelect(total);
}

void TfrmMainVX::AudioEditor1DblClick()
{
    CComPtr<IAudioEditor3Position> position = Position();
    if (!position) return;
    LONGLONG start = 0, end = 0;
    // A double click selects the visible stretch, not the whole document as SelectAll does.
    position->get_StartView(&start);
    position->get_EndView(&end);
    position->put_Selected(VARIANT_TRUE);
    position->put_StartSelect(start);
    position->put_EndSelect(end);
}

void TfrmMainVX::btnZoomInClick()
{
    btnZoomIn->raise();
    AudioEditor1->ZoomIn();
}

void TfrmMainVX::btnZoomOutClick()
{
    btnZoomOut->raise();
    AudioEditor1->ZoomOut();
}

void TfrmMainVX::btnZoomFullClick()
{
    btnZoomFull->raise();
    AudioEditor1->ZoomFull();
}

void TfrmMainVX::btnZoomSelClick()
{
    btnZoomSel->raise();
    CComPtr<IAudioEditor3Position> position = Position();
    if (!position) return;
    LONGLONG start = 0, end = 0;
    position->get_StartSelect(&start);
    position->get_EndSelect(&end);
    // With nothing selected the button acts as a plain Zoom In.
    if (start == end) {
        AudioEditor1->ZoomIn();
        return;
    }
    // The control's Zoom takes 32-bit positions: longer documents are clamped to its range.
    const auto clamp = [](LONGLONG v) { return static_cast<LONG>(std::clamp<LONGLONG>(v, 0, INT32_MAX)); };
    // Position 3000000000 becomes 2147483647. At 44100 samples a second that limit lies about 13.5
    // hours into the document.
    AudioEditor1->Zoom(clamp(start), clamp(end));
}

// ---- progress, cancel and free space ----

bool TfrmMainVX::EnsureFreeSpace(int megabytes)
{
    // Asks until there is room or the user gives up: "Continue" only leads to another check, and 2
    // is the dialog's Cancel. True therefore means the room was there at the last check.
    while (!HasFreeDiskSpace(EditorTempFolder, megabytes))
        if (ShowMessageDlgEx(m_texts[23], mtWarning, MsgBtn(tmbCancel), &LowSpaceParams) == 2) return false;
    return true;
}

void TfrmMainVX::AudioEditor1BlockOperation(LONG percent)
{
    if (EffectPreviewVisible()) return;
    if (m_editorWidget) m_editorWidget->setCursor(Qt::WaitCursor);
    // Lets a click on Cancel, the Escape key and repaints through while the control is busy.
    // Handlers run here can change the state, so Status is read afterwards.
    QCoreApplication::processEvents();
    // A save has its own progress display, fed by SavePercent and refreshed by tmProgress. The
    // status-bar gauge and the space check below do not apply to it.
    if (Status() == stSaving) {
        if (!tmProgress->isActive()) tmProgress->start();
        SaveProgressShown(false);
        SavePercent = percent;
        return;
    }
    // True for the first report of an operation only. It starts the clock, and EndOperation resets
    // the mark for the next one.
    if (!OperationStartTaken) {  // the controls stay off until EndOperation
        EnableEditControls(false);
        btnRecord->setEnabled(false);
        pnllvFiles->setEnabled(false);
        OperationStart = NowMilliseconds();
        OperationStartTaken = true;
    }
    // Short operations never show the gauge or the cancel button, which would merely flicker. A
    // report 10 milliseconds after the first is not late yet; one after 11 is.
    const bool late = NowMilliseconds() - OperationStart > 10;
    // isHidden looks at the widget's own flag, so a hidden or minimised window does not make this
    // true again and again.
    if (!UndoRedoRunning && btnCancel->isHidden() && late) {
        btnCancel->show();
        SetStatusPanel1(m_texts[24]);
    }
    if (sldProgress->isHidden() && late) sldProgress->show();
    QCoreApplication::processEvents();
    // Before the gauge appears, the rest is skipped too, including the space check.
    if (sldProgress->isHidden()) return;
    sldProgress->setValue(percent);
    btnCancel->setEnabled(Status() != stNotCancellable);
    bool cancel = false;
    // Once the user has cancelled, the operation is on its way out and is not asked about space
    // again. The limit of 20 is lower than the 100 required before starting.
    if (!OpenCancelled && !OperationCancelled)
        while (!HasFreeDiskSpace(EditorTempFolder, 20))
            if (ShowMessageDlgEx(m_texts[23], mtWarning, MsgBtn(tmbCancel), &LowSpaceParams) == 2) {
                cancel = true;
                break;
            }
    QCoreApplication::processEvents();
    // Called after the loop, so giving up for lack of space sets the same marks as the Cancel
    // button.
    if (cancel) btnCancelClick();
}

void TfrmMainVX::tmProgressTimer()
{
    SaveProgressShown(false);
    QCoreApplication::processEvents();
}

void TfrmMainVX::AudioEditor1EndOperation()
{
    // Reverses what BlockOperation and OpenFileInEditor switched off, and readies the marks and
    // the gauge for the next operation. Something newly disabled during operations has to be
    // turned back on here.
    btnCancel->hide();
    tmProgress->stop();
    EnableEditControls(true);
    btnRecord->setEnabled(true);
    pnllvFiles->setEnabled(true);
    if (m_editorWidget) m_editorWidget->unsetCursor();
    sldProgress->setValue(0);
    sldProgress->hide();
    OperationStartTaken = false;
    UndoRedoRunning = false;
    // Both cancel marks end with the operation they stopped, so the room guard works again.
    OpenCancelled = false;
    OperationCancelled = false;
    UpdateUndoRedo();
    SaveProgressEnded();
    EffectPreviewEnded();
    // Removes the hint about the Esc key, or whatever else the operation left in the first panel.
    SetStatusPanel1({});
}

void TfrmMainVX::btnCancelClick()
{
    // Shared by the cancel button, Escape and the low-space branch, so it has to cope with every
    // state, idle included. The marks tell OpenFileInEditor and BlockOperation that the user
    // stopped the work; idle and recording set none.
    const LONG status = Status();
    if (status == stNotCancellable) return;
    if (status == stOpening)
        OpenCancelled = true;
    else if (status != stIdle && status != stRecording)
        OperationCancelled = true;
    if ((status == stRecording || status == stRecordingPaused) && m_recording) {
        btnRecordClick();  // leaves the window's recording state too
        return;
    }
    AudioEditor1->Stop();
}

void TfrmMainVX::tmFreeHDDSpaceTimer()
{
    // Asks the control for its folder anew at each tick, as a recording can go on for long.
    BSTR temp = nullptr;
    AudioEditor1->get_TempDirectory(&temp);
    if (HasFreeDiskSpace(Utf8(temp), 100)) return;
    // Stopped before the dialog opens: the dialog runs an event loop, and another tick would put a
    // second one on top. The control is paused so that nothing more is recorded while the user
    // decides.
    tmFreeHDDSpace->stop();
    AudioEditor1->Pause();
    const int answer = ShowMessageDlgEx(m_texts[23], mtWarning, MsgBtn(tmbCancel), &LowSpaceParams);
    QCoreApplication::processEvents();
    if (answer == 2) {
        // The control reports a paused recording now, so this takes the stop half of
        // btnRecordClick.
        btnRecordClick();
        return;
    }
    // Resumes without checking whether space was freed. If it was not, the restarted timer asks
    // again two seconds later.
    AudioEditor1->Continue();
    tmFreeHDDSpace->start();
}

// ---- keyboard ----

bool TfrmMainVX::EditorHasFocus() const
{
    QWidget* focus = QApplication::focusWidget();
    // A focused child of the control's widget counts as well.
    return m_editorWidget && focus && (focus == m_editorWidget || m_editorWidget->isAncestorOf(focus));
}

bool TfrmMainVX::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel6 && event->type() == QEvent::Resize && m_editorWidget) {
        // Stands in for the layout Panel6 does not have. The event then goes on to the panel as
        // usual.
        m_editorWidget->setGeometry(Panel6->rect());
        return false;
    }
    if (watched == m_editorWidget) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (AcceptsDrop(drag->mimeData()))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (DropOnEditor(drop->mimeData())) drop->acceptProposedAction();
            // The event counts as handled even when the drop was refused, so the control's widget
            // does not act on it too.
            return true;
        }
        default: break;
        }
    }
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) &&
        ApplicationEvents1Message(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

bool TfrmMainVX::ApplicationEvents1Message(QObject* watched, QEvent* event)
{
    // The key table serves this window only: active, no modal dialog over it, no text field
    // focused; a key is looked at once, where it is first delivered (the focus widget).
    QWidget* focus = QApplication::focusWidget();
    // An ignored key event is passed from the focus widget up through its parents, and the filter
    // sees it at each stop. Without this test one press could move the cursor several times.
    if (watched != (focus ? static_cast<QObject*>(focus) : static_cast<QObject*>(this))) return false;
    if (!isActiveWindow() || QApplication::activeModalWidget() || IsTextField(focus)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyRelease) {
        // A held key sends automatic releases as well. Acting on those would clear ShiftDown while
        // the key is still down.
        if (!key->isAutoRepeat()) KeyUp(key->key());
        return false;
    }
    // Zooms with the plus and minus of the number pad; the same signs on the main keys are left
    // alone.
    if ((key->modifiers() & Qt::KeypadModifier) && (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus)) {
        key->key() == Qt::Key_Plus ? AudioEditor1->ZoomIn() : AudioEditor1->ZoomOut();
        return false;
    }
    return KeyDown(key->key(), key->isAutoRepeat());
}

// True means the key is used up, false lets it travel on to the focused widget. Shift and Ctrl are
// tracked in ShiftDown and CtrlDown from their own presses and releases, and the other keys
// combine with those flags.
bool TfrmMainVX::KeyDown(int key, bool autoRepeat)
{
    CComPtr<IAudioEditor3Position> position = Position();
    if (!position) return false;
    LONGLONG startView = 0, endView = 0, startSelect = 0, endSelect = 0, total = 0;
    position->get_StartView(&startView);
    position->get_EndView(&endView);
    const int width = m_editorWidget ? m_editorWidget->width() : 0;
    // What one screen pixel covers: a view of 88200 samples on 882 pixels moves in steps of 100.
    const int64_t step = RoundedStep(endView - startView, width);
    switch (key) {
    case Qt::Key_Shift:
        // A held Shift repeats; only the first press stops the editor and turns the selection on.
        if (autoRepeat) return false;
        ShiftDown = true;
        StopEditor();
        position->put_Selected(VARIANT_TRUE);
        return false;
    case Qt::Key_Control: CtrlDown = true; return false;
    case Qt::Key_End:
        StopEditor();
        // Shift moves the selection's end, to the end of the view or, with Ctrl, of the document.
        // Ctrl alone moves the selection's start to the end of the view. With neither, the
        // selection is dropped and StartSelect acts as the cursor. Home below is the mirror image.
        if (ShiftDown && CtrlDown) {
            position->get_TotalSamples(&total);
            position->put_EndSelect(total);
        } else if (ShiftDown) {
            position->put_EndSelect(endView);
        } else if (CtrlDown) {
            position->put_StartSelect(endView);
        } else {
            position->put_Selected(VARIANT_FALSE);
            position->put_StartSelect(endView);
        }
        return true;
    case Qt::Key_Home:
        StopEditor();
        if (ShiftDown && CtrlDown) {
            position->put_StartSelect(0);
        } else if (ShiftDown) {
            position->put_StartSelect(startView);
        } else if (CtrlDown) {
            position->put_EndSelect(startView);
        } else {
            position->put_Selected(VARIANT_FALSE);
            position->put_StartSelect(startView);
        }
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // Without the focus on the waveform the arrows stay with the focused widget, such as the
        // file list.
        if (!EditorHasFocus() || (ShiftDown && CtrlDown)) return false;
        StopEditor();
        const bool left = key == Qt::Key_Left;
        const int64_t delta = left ? -step : step;
        position->get_StartSelect(&startSelect);
        position->get_EndSelect(&endSelect);
        if (ShiftDown) {
            // Shift widens the selection and Ctrl narrows it. With 1000 to 2000 selected and a
            // step of 100, Shift+Left gives 900 to 2000, Ctrl+Left 1000 to 1900 and Ctrl+Right
            // 1100 to 2000.
            left ? position->put_StartSelect(startSelect + delta) : position->put_EndSelect(endSelect + delta);
        } else if (CtrlDown) {
            left ? position->put_EndSelect(endSelect + delta) : position->put_StartSelect(startSelect + delta);
        } else {
            position->put_Selected(VARIANT_FALSE);
            position->put_StartSelect(startSelect + delta);
            // Read back, so the test below uses the position the control has really taken.
            position->get_StartSelect(&startSelect);
            // Scrolls once the cursor has left the view, by the same step and at both edges, so
            // the zoom is kept. With a view of 1000 to 9000 and a step of 10, going left from 1000
            // puts the cursor at 990 and the view at 990 to 8990.
            if (left ? startSelect < startView : endView < startSelect) {
                position->put_StartView(startView + delta);
                position->put_EndView(endView + delta);
            }
        }
        return true;
    }
    default: return false;
    }
}

void TfrmMainVX::KeyUp(int key)
{
    if (key == Qt::Key_Shift) {
        CComPtr<IAudioEditor3Position> position = Position();
        VARIANT_BOOL selected = VARIANT_FALSE;
        LONGLONG start = 0, end = 0;
        if (position) {
            position->get_Selected(&selected);
            position->get_StartSelect(&start);
            position->get_EndSelect(&end);
            // Pressing Shift turned the selection on. If it is still empty on release, it is
            // turned off again, so a mere tap on Shift leaves nothing selected.
            if (selected != VARIANT_FALSE && start == end) position->put_Selected(VARIANT_FALSE);
        }
        ShiftDown = false;
    } else if (key == Qt::Key_Control) {
        CtrlDown = false;
    }
}

// The program's own name is dropped from the arguments. Exceptions from the constructor, such as a
// missing editor control, reach the caller.
std::unique_ptr<QWidget> MakeMainWindow() { return std::make_unique<TfrmMainVX>(QCoreApplication::arguments().mid(1)); }

}  // namespace chimesmith
