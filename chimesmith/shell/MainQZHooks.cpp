// The parts of the main window that reach into the other modules' dialogs: the effect buttons
// and preset menus, the presets file, the save and recording-settings dialogs, and the About box.
// The effect and format modules fill their parts here.
#include <QApplication>
#include <QProgressBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <memory>

#include "chimesmith/effects/EffectsShell.h"
#include "chimesmith/effects/PresetsStartup.h"
#include "chimesmith/effects/TEffectEntry.h"
#include "chimesmith/effects/TPresetsDocument.h"
#include "chimesmith/effects/TfrmEffectForm.h"
#include "chimesmith/effects/TfrmSimpleEffectForm.h"
#include "chimesmith/shell/SkinData.h"

#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/MainQZ.h"
#include "chimesmith/shell/TFormAbout.h"
#include "chimesmith/shell/TernHelp.h"
#include "chimesmith/shell/TernUtils.h"
#include "chimesmith/formats/TfrmSetFormat.h"
#include "chimesmith/formats/TfrmSetRecord.h"

namespace chimesmith {

namespace {

TFormAbout* g_about = nullptr;

QString Text(BSTR b)
{
    QString s = QString::fromStdString(BstrToUtf8(b));
    SysFreeString(b);
    return s;
}

// The effect dialogs, the presets document and the effect buttons with their menus.
effects::TfrmEffectForm* frmEffectForm = nullptr;
effects::TfrmSimpleEffectForm* frmSimpleEffectForm = nullptr;
std::unique_ptr<effects::TPresetsDocument> g_presets;
std::unique_ptr<effects::TEffectEntryHost> g_effectHost;
std::unique_ptr<effects::TEffectEntry> g_effectEntry;

// The effect module's questions, dialogs, help and texts go through the program's own.
void RouteEffectsToShell()
{
    effects::SetAnswerer([](const effects::TQuestion& q) {
        if (q.dialog) {
            const QString form =
                QString::fromLatin1(q.dialog->metaObject()->className()).section(QLatin1String("::"), -1);
            return ExecModal(*q.dialog, {form, q.dialog->windowTitle(), {}, -1, {}, q.dialog});
        }
        const TMsgDlgButtons buttons = q.buttons == effects::mbYesNo ? TMsgDlgButtons(MsgBtn(tmbYes) | MsgBtn(tmbNo))
                                                                     : TMsgDlgButtons(MsgBtn(tmbOK));
        return ShowMessageDlg(q.text, q.kind, buttons);
    });
    effects::SetHelpHandler([](const QString& topic) { TernHelp::Show(topic); });
    effects::SetTextSource([](const char* form, int id, const QString& english) {
        const QString text = TsiLang(QString::fromLatin1(form)).Text(id);
        return text.isEmpty() ? english : text;
    });
}

}  // namespace

// The twelve effect buttons of the top bar (appended to m_effectButtons), their preset menus and
// the two effect dialogs they open.
void TfrmMainVX::CreateEffectButtons(QWidget* bar)
{
    // What the effect buttons ask of the window.
    class Host : public effects::TEffectEntryHost {
    public:
        explicit Host(TfrmMainVX& w) : m_w(w) {}
        IAudioEditor3* Editor() override { return m_w.AudioEditor1; }
        void SelectAll() override { m_w.SelectAll(); }
        void StopPlayback() override { m_w.btnStopClick(); }
        bool EnsureFreeSpace(int megabytes) override { return m_w.EnsureFreeSpace(megabytes); }
        void ClearOperationCancelled() override { m_w.OperationCancelled = false; }
        void ShowSaveDialog(IAudioEditor3* editor, const QString& fileName) override
        {
            m_w.ShowSaveDialog(editor, fileName);
        }
        // The opened file's name as status panel 3 shows it (in full), or "My recording".
        QString SavedFileName() override
        {
            return m_w.StatusPanel3->toolTip().isEmpty() ? m_w.StatusPanel3->text() : m_w.StatusPanel3->toolTip();
        }

    private:
        TfrmMainVX& m_w;
    };
    RouteEffectsToShell();
    frmEffectForm = new effects::TfrmEffectForm(this);
    frmSimpleEffectForm = new effects::TfrmSimpleEffectForm(this);
    frmSimpleEffectForm->SetHelpFolder(effects::kEffectsHelpFolder);
    g_effectHost = std::make_unique<Host>(*this);
    g_effectEntry = std::make_unique<effects::TEffectEntry>(bar, *g_effectHost, *frmEffectForm, *frmSimpleEffectForm);
    auto* row = qobject_cast<QHBoxLayout*>(bar->layout());
    for (QToolButton* b : g_effectEntry->Buttons()) {
        SetSkinElement(b, "toolbutton");
        if (row) row->addWidget(b);
        m_effectButtons << b;
    }
}

// Opens (or first creates) the presets file, binds the effect dialog and its preset menus to it,
// and then runs the import of the older registry presets while it is pending.
void TfrmMainVX::StartPresets(bool importPending)
{
    g_presets = std::make_unique<effects::TPresetsDocument>();
    effects::StartEffectPresets(*g_presets, *frmEffectForm, g_effectEntry->PresetMenus(), importPending);
}

// The editor ended an operation: a running preview of an effect dialog is over.
void TfrmMainVX::EffectPreviewEnded()
{
    if (frmEffectForm && frmEffectForm->m_previewOn) {
        frmEffectForm->EnableParameterControls(true);
        frmEffectForm->btnPreview->setText(frmEffectForm->m_previewText);
    }
    if (frmSimpleEffectForm && frmSimpleEffectForm->m_previewOn) {
        frmSimpleEffectForm->EnableParameterControls(true);
        frmSimpleEffectForm->btnPreview->setText(frmSimpleEffectForm->m_previewText);
    }
}

// The save dialog of "Save and Upload" with the editor and the name of the file being saved.
void TfrmMainVX::ShowSaveDialog(IAudioEditor3* editor, const QString& fileName)
{
    TfrmSetFormat* dialog = SetFormatDialog();
    if (!dialog) return;
    dialog->SetEditor(editor);
    dialog->SetInitialName(fileName);
    ExecModal(*dialog, {QStringLiteral("TfrmSetFormat"), dialog->windowTitle(), {}, -1, {}, dialog});
}

// The save and recording-settings dialogs are long-lived but made on first use (the effect
// dialogs are made with the effect buttons, which need them). The save dialog reads its format
// choices from the registry and puts them on the editor's audio file when it is made; a save
// applies the chosen format again before it writes.
TfrmSetFormat* TfrmMainVX::SetFormatDialog()
{
    if (!frmSetFormat && DialogsAvailable()) {
        frmSetFormat = new TfrmSetFormat(this);
        frmSetFormat->Prepare(ProductCode, EditorAudioFile);
    }
    return frmSetFormat;
}

TfrmSetRecord* TfrmMainVX::SetRecordDialog()
{
    if (!frmSetRecord && DialogsAvailable()) frmSetRecord = new TfrmSetRecord(this);
    return frmSetRecord;
}

// "Save and Upload" goes through the effect buttons' entry, which stops the editor first.
void TfrmMainVX::ConnectSaveButton()
{
    connect(btnUpload, &QPushButton::clicked, this, [] { g_effectEntry->btnUploadClick(); });
}

void TfrmMainVX::DestroyDialogs()
{
    delete g_about;
    g_about = nullptr;
    delete frmSetFormat;
    frmSetFormat = nullptr;
    delete frmSetRecord;
    frmSetRecord = nullptr;
    g_effectEntry.reset();
    g_effectHost.reset();
    delete frmEffectForm;  // its preset controllers empty the menus first
    frmEffectForm = nullptr;
    delete frmSimpleEffectForm;
    frmSimpleEffectForm = nullptr;
    g_presets.reset();
}

bool TfrmMainVX::EffectPreviewVisible() const
{
    return (frmEffectForm && frmEffectForm->isVisible()) || (frmSimpleEffectForm && frmSimpleEffectForm->isVisible());
}

// The save dialog's gauge while it saves, and hidden when the operation ends.
void TfrmMainVX::SaveProgressShown(bool)
{
    if (!frmSetFormat) return;
    frmSetFormat->sldProgress->show();
    frmSetFormat->sldProgress->setValue(SavePercent);
}

void TfrmMainVX::SaveProgressEnded()
{
    if (frmSetFormat) frmSetFormat->sldProgress->hide();
}

void TfrmMainVX::ShowRecordingSettings()
{
    TfrmSetRecord* dialog = SetRecordDialog();
    if (!dialog) return;
    if (ExecModal(*dialog, {QStringLiteral("TfrmSetRecord"), dialog->windowTitle(), {}, -1, {}, dialog}) != 1) return;
    IAudioRecord3* recorder = dialog->Recorder();
    LONG count = 0;
    if (!recorder || FAILED(recorder->get_devInputCount(&count)) || count < 1) return;
    LONG device = 0;
    recorder->get_devInputNum(&device);
    CComPtr<IAudioEditor3Recorder> editorRecorder;
    CComPtr<IAudioEditor3Device> input;
    if (FAILED(AudioEditor1->get_Recorder(&editorRecorder)) || !editorRecorder ||
        FAILED(editorRecorder->get_Device(&input)) || !input)
        return;
    input->put_Num(device);
    CComPtr<IAudioEditor3DeviceLine> lines;
    if (dialog->Devices() && SUCCEEDED(input->get_DeviceLines(&lines)) && lines) {
        lines->put_Num(dialog->CurrentInput() + 1);
        lines->put_Select(VARIANT_TRUE);
    }
}

QString TfrmMainVX::RecordingInputName()
{
    TfrmSetRecord* dialog = SetRecordDialog();
    IAudioRecord3* recorder = dialog ? dialog->Recorder() : nullptr;
    if (!recorder) return {};
    BSTR device = nullptr, line = nullptr;
    const QString name = SUCCEEDED(recorder->get_devInputName(&device)) ? Text(device) : QString();
    return name + QStringLiteral(" - ") + (SUCCEEDED(recorder->get_srcInputName(&line)) ? Text(line) : QString());
}

void TfrmMainVX::ShowAbout()
{
    if (!g_about) {
        g_about = new TFormAbout(this);
        const QString program = QCoreApplication::applicationFilePath();
        TAboutVersionInfo info;
        info.ProductName = TERNUTILS::GetVersionInfo(program, QStringLiteral("ProductName"));
        info.FileVersion = TERNUTILS::GetVersionInfo(program, QStringLiteral("FileVersion"));
        info.LegalCopyright = TERNUTILS::GetVersionInfo(program, QStringLiteral("LegalCopyright"));
        g_about->SetVersionInfo(info);
        g_about->SetHelpLauncher([](const QString& topic) { TernHelp::Show(topic); });
        g_about->SetDocuments(
            TernRegistry(HKEY_LOCAL_MACHINE, ProductKey).ReadStringOr(QStringLiteral("PathToAbout"), {}),
            TernRegistry(HKEY_LOCAL_MACHINE, SuiteRootKey).ReadStringOr(QStringLiteral("PathToLicence"), {}));
    }
    ExecModal(*g_about, {QStringLiteral("TFormAbout"), g_about->windowTitle(), {}, -1, {}, g_about});
}

}  // namespace chimesmith
