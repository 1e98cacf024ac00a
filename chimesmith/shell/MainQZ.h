// TfrmMainVX: the program's main window. It hosts the editor control AudioEditor1 (placed through
// IWindowControl, driven through IAudioEditor3 and its sub-objects, its events sunk here) and the
// file browser fvFiles, keeps its settings under the per-user Options key, and turns the editor's
// long operations into progress, cancel and free-space questions.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "chimesmith/shell/LanguageData.h"
#include "chimesmith/shell/MessageDlg.h"
#include "chimesmith/shell/TernRegistry.h"
#include "interfaces/suite_files.h"
#include "interfaces/wavepane.h"
#include "platform/com/Atl.h"

class QAction;
class QMimeData;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolButton;
class QComboBox;
class TfrmSetFormat;
class TfrmSetRecord;

namespace chimesmith {

class TFileListView;

// Makes the editor control a new window hosts; the default creates the registered Wavepane control.
// Tests hand in their own to drive the window's calls.
using EditorFactory = std::function<HRESULT(IAudioEditor3** editor)>;
EditorFactory SetEditorFactory(EditorFactory factory);

class TfrmMainVX : public QMainWindow {
    Q_OBJECT
public:
    // The editor's states the window acts on (its Status).
    enum EditorStatus {
        stIdle = 0,
        stPlaying = 1,
        stRecording = 2,
        stOpening = 3,
        stSaving = 4,
        stPaused = 5,
        stNotCancellable = 8,
        stRecordingPaused = 17
    };

    // `arguments`: the command line without the program (files to open). Throws Exception when
    // the editor control cannot be made.
    explicit TfrmMainVX(const QStringList& arguments);
    ~TfrmMainVX() override;

    // Operations other parts of the window use.
    void EnableEditControls(bool enabled);
    void UpdateUndoRedo();
    void ApplyWaveColors();
    void PrepareFolders(const QString& myMusicPath);
    void OpenFileInEditor(QString name);
    void OpenFirstSupportedFile(const QStringList& names);
    void HandleDroppedFiles(const QList<QUrl>& urls);
    void OpenUrlInBrowser(const QString& url);
    bool EnsureFreeSpace(int megabytes);
    // A drag onto the waveform: from our list with a file selected, or text/uri-list.
    bool AcceptsDrop(const QMimeData* data) const;
    bool DropOnEditor(const QMimeData* data);

    // Handlers.
    void tbtnMyMusicClick();
    void tbtnMyRingtonesClick();
    void acMyComputerExecute();
    void acLevelUpExecute();
    void tbtnViewsClick();
    void ipmDetailsClick(QAction* item);
    void acToEditExecute();
    void fvFilesDblClick();
    void tbtnHelpClick();
    void btnAboutClick();
    void btnPlayClick();
    void btnLoopClick();
    void btnPauseClick();
    void btnStopClick();
    void acPlayStopExecute();
    void btnRecordClick();
    void btnConfigureClick();
    void actDeleteExecute();
    void actTrimExecute();
    void acUndoExecute();
    void acRedoExecute();
    void SelectAll();
    void btnZoomInClick();
    void btnZoomOutClick();
    void btnZoomFullClick();
    void btnZoomSelClick();
    void btnCancelClick();
    void Timer1Timer();
    void tmProgressTimer();
    void tmFreeHDDSpaceTimer();
    // Editor events.
    void AudioEditor1DblClick();
    void AudioEditor1BlockOperation(LONG percent);
    void AudioEditor1EndPlay();
    void AudioEditor1EndOperation();

    IAudioEditor3* Editor() const { return AudioEditor1; }
    QWidget* EditorWidget() const { return m_editorWidget; }
    TFileListView* FileList() const { return fvFiles; }
    IAudioFile3* EditorAudioFileObject() const { return EditorAudioFile; }
    bool OpenWasCancelled() const { return OpenCancelled; }
    bool OperationWasCancelled() const { return OperationCancelled; }
    const QString& EditorTempDirectory() const { return EditorTempFolder; }
    const QString& MyMusic() const { return MyMusicFolder; }
    const QString& Ringtones() const { return RingtonesFolder; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class EditorEvents;

    void BuildForm();
    void BuildFilePanel(QWidget* parent);
    void BuildEditPanel(QWidget* parent);
    void BuildActions();
    void wireEvents();
    void ReadTexts();
    void CreateEditor();
    void ProbeWma();
    void FormShow();
    void FormClose();
    void ApplyViewIndex(int index);
    bool EditorHasFocus() const;
    // The key table; true when the key was taken.
    bool ApplicationEvents1Message(QObject* watched, QEvent* event);
    bool KeyDown(int key, bool autoRepeat);
    void KeyUp(int key);
    // Stops playback, or a recording through the Record button's stop path.
    void StopEditor();
    // Plays (1 once, 3 looped); a failure is told and stops.
    void StartPlay(LONG playType);
    bool AskBeforeClosingChanges();
    bool HasRoomForEdit();
    void SetStatusPanel1(const QString& text);
    void ShowFileName(const QString& name);
    void SetRecordButtonIdle(bool idle);
    LONG Status() const;
    CComPtr<IAudioEditor3Position> Position() const;

    // Filled by the effect dialogs, presets, save and recording settings (their own sources).
    void CreateEffectButtons(QWidget* bar);
    void StartPresets(bool importPending);
    // The save and recording-settings dialogs, each made on first use (the save dialog bound to
    // the editor's audio file); null before the first show and while that audio file is missing.
    ::TfrmSetFormat* SetFormatDialog();
    ::TfrmSetRecord* SetRecordDialog();
    bool DialogsAvailable() const { return m_firstShowDone && !m_dialogsMissing; }
    void ConnectSaveButton();
    void DestroyDialogs();
    bool EffectPreviewVisible() const;
    void EffectPreviewEnded();
    void ShowSaveDialog(IAudioEditor3* editor, const QString& fileName);
    void SaveProgressShown(bool uploading);
    void SaveProgressEnded();
    void ShowAbout();
    void ShowRecordingSettings();
    // "device - line" of the recording settings' recorder.
    QString RecordingInputName();

    // Components.
    QStatusBar* StatusBar;
    QLabel* StatusPanel1;
    QLabel* StatusPanel2;
    QLabel* StatusPanel3;
    QProgressBar* sldProgress;
    QFrame* pnlFiles;
    QToolButton* tbtnMyComp;
    QToolButton* tbtnMyMusic;
    QToolButton* tbtnMyRingtones;
    QToolButton* tbtnLevelUp;
    QToolButton* tbtnViews;
    QToolButton* tbtnHelp;
    QToolButton* btnAbout;
    QComboBox* cmbFiles;
    QFrame* pnllvFiles;
    TFileListView* fvFiles;
    QMenu* pmViews;
    QMenu* pmFileViewer;
    QMenu* miViewsFV;
    QActionGroup* m_viewsGroup;
    QActionGroup* m_viewsGroupFV;
    QFrame* pnlEdit;
    QFrame* pnlAdv;
    QToolButton* btnZoomIn;
    QToolButton* btnZoomOut;
    QToolButton* btnZoomSel;
    QToolButton* btnZoomFull;
    QToolButton* btnTrim;
    QToolButton* btnDelete;
    QToolButton* btnUndo;
    QToolButton* btnRedo;
    QLabel* lblHint;
    QFrame* Panel6;
    QFrame* Panel1;
    QToolButton* btnPlay;
    QToolButton* btnLoop;
    QToolButton* btnPause;
    QToolButton* btnStop;
    QPushButton* btnConfigure;
    QToolButton* btnRecord;
    QPushButton* btnCancel;
    QPushButton* btnUpload;
    QAction* acMyComputer;
    QAction* acLevelUp;
    QAction* acToEdit;
    QAction* actTrim;
    QAction* actDelete;
    QAction* acUndo;
    QAction* acRedo;
    QAction* acSelectAll;
    QAction* acPlayStop;
    QTimer* Timer1;
    QTimer* tmProgress;
    QTimer* tmFreeHDDSpace;
    TsiLang siLang1;
    QList<QWidget*> m_effectButtons;  // the effect buttons, switched with the edit controls
    ::TfrmSetFormat* frmSetFormat = nullptr;
    ::TfrmSetRecord* frmSetRecord = nullptr;

    // The editor.
    CComPtr<IAudioEditor3> AudioEditor1;
    std::unique_ptr<EditorEvents> m_events;
    QPointer<QWidget> m_editorWidget;

    // State.
    QStringList m_arguments;
    CComPtr<IAudioFile3> EditorAudioFile;
    QString EditorTempFolder;
    QString MyMusicFolder;
    QString RingtonesFolder;
    std::unique_ptr<TernRegistry> OptionsRegistry;
    bool WmaEnabled = false;
    bool PresetsImportPending = false;
    tagTTernMsgDlgParams LowSpaceParams;
    bool OpenCancelled = false;
    bool OperationCancelled = false;
    bool UndoRedoRunning = false;
    int64_t OperationStart = 0;
    bool OperationStartTaken = false;
    int SavePercent = 0;
    QString SavedStatusText;
    bool ShiftDown = false;
    bool CtrlDown = false;
    bool m_firstShowDone = false;
    bool m_dialogsMissing = false;
    bool m_recording = false;
    QSize m_rememberedClientSize;

    // Texts.
    QString m_texts[80];
};

}  // namespace chimesmith
