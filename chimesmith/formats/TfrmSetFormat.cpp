/*
 * Runs the save dialog: it shows the format controls, keeps the target path in step with the
 * chosen format, and writes the file through the editor. Prepare creates the TFormatClass model
 * that works on the controls and reports changes through m_onChange; it has to come before the
 * dialog is shown. Showing the dialog, a format change, typing and browsing each update
 * m_fileName, the path that SaveToFile later checks and completes. SaveToFile returns the saved
 * path or an empty string, and btnUploadClick relies on this before it starts the uploader
 * program.
 */
#include "chimesmith/formats/TfrmSetFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cmath>

#include "chimesmith/controls/FormWidgets.h"
#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/FreeSpace.h"
#include "chimesmith/shell/MessageDlg.h"
#include "chimesmith/shell/TernHelp.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/TernRegistry.h"
#include "chimesmith/formats/OutputFormats.h"
#include "chimesmith/formats/TfrmMP3AdvPW3.h"
#include "chimesmith/formats/TfrmOggAdvGN3.h"

namespace {

const chimesmith::TMsgDlgButtons kOk = chimesmith::MsgBtn(chimesmith::tmbOK);
const chimesmith::TMsgDlgButtons kYesNo =
    chimesmith::MsgBtn(chimesmith::tmbYes) | chimesmith::MsgBtn(chimesmith::tmbNo);
// The answer from ShowMessageDlg that lets SaveToFile go on over an existing file; any other
// answer counts as a refusal.
constexpr int kYes = 6;

QStringList Captions()
{
    return {QStringLiteral("Sample size"),      QStringLiteral("Bitrate"), QStringLiteral("Quality"),
            QStringLiteral("Sample rate"),      QStringLiteral("Preset"),  QStringLiteral("Channels"),
            QStringLiteral("WMA Format Filter")};
}

// The tag, one of the format constants, is stored under TFormatClass::kTagProperty and is what
// ties the button to its format.
QRadioButton* Radio(QWidget* parent, const char* name, const char* caption, int tag, int x, int y)
{
    auto* r = new QRadioButton(QString::fromLatin1(caption), parent);
    r->setObjectName(QString::fromLatin1(name));
    r->setProperty(TFormatClass::kTagProperty, tag);
    r->setGeometry(x, y, 70, 20);
    return r;
}

// A panel with a header label over a one-column list.
QWidget* ListPanel(QWidget* parent, const char* name, const char* listName, const char* header, QLabel** headerLabel,
                   QListWidget** list)
{
    // The label and list are children of the panel, and the panel is a child of the dialog, so the
    // pointers handed back through headerLabel and list must not be deleted by the caller.
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    *headerLabel = new QLabel(QString::fromLatin1(header), panel);
    *list = new QListWidget(panel);
    (*list)->setObjectName(QString::fromLatin1(listName));
    (*list)->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(*headerLabel);
    layout->addWidget(*list);
    return panel;
}

QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

QString MusicFolder()
{
    const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    return music.isEmpty() ? QDir::homePath() : music;
}

// The description of the failed call's error information, or `fallback`.
QString ErrorText(const QString& fallback)
{
    // GetErrorInfo takes the thread's error object and clears it, so this works once per failure
    // and has to run before another COM call replaces the object. It returns S_FALSE when there is
    // none.
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK || !info) return fallback;
    CComBSTR text;
    info->GetDescription(&text);
    const QString t = QString::fromStdString(BstrToUtf8(text));
    return t.isEmpty() ? fallback : t;
}

}  // namespace

TfrmSetFormat::TfrmSetFormat(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetFormat"));
    setWindowTitle(QStringLiteral("Save"));
    setFixedSize(521, 336);
    // Both dialogs live as long as this one and are passed to each model that Prepare binds, so
    // their controls keep their state between uses.
    frmMP3AdvPW3 = new TfrmMP3AdvPW3(this);
    frmOggAdvGN3 = new TfrmOggAdvGN3(this);

    lblFolder = new QLabel(QStringLiteral("Save fo file:"), this);
    lblFolder->setObjectName(QStringLiteral("lblFolder"));
    lblFolder->setGeometry(8, 6, 200, 16);
    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtFileName->setGeometry(8, 24, 476, 22);
    btnBrowse = formwidgets::NamedButton(this, "btnBrowse", QStringLiteral("..."), QRect(488, 24, 25, 22));

    gbFormat = new QGroupBox(QStringLiteral("Format"), this);
    gbFormat->setObjectName(QStringLiteral("gbFormat"));
    gbFormat->setGeometry(8, 52, 252, 74);
    rbMP3 = Radio(gbFormat, "rbMP3", " MP3", ofMP3, 10, 20);
    rbAAC = Radio(gbFormat, "rbAAC", " AAC", ofAAC, 90, 20);
    rbM4A = Radio(gbFormat, "rbM4A", " M4A", ofM4A, 170, 20);
    rbPCM = Radio(gbFormat, "rbPCM", " WAV", ofWAV, 10, 46);
    rbAMR = Radio(gbFormat, "rbAMR", " AMR", ofAMR, 90, 46);
    rbWMA = Radio(gbFormat, "rbWMA", " WMA", ofWMA, 170, 46);
    rbAAC->setChecked(true);

    gbChannels = new QGroupBox(QStringLiteral("Channels"), this);
    gbChannels->setObjectName(QStringLiteral("gbChannels"));
    gbChannels->setGeometry(8, 130, 252, 150);
    ChannelsBox1 = Combo(gbChannels, "ChannelsBox1", {});
    ChannelsBox1->setGeometry(9, 24, 233, 22);
    lblFreq = new QLabel(QStringLiteral("Sample Rate"), gbChannels);
    lblFreq->setObjectName(QStringLiteral("lblFreq"));
    lblFreq->setGeometry(9, 22, 150, 16);
    // These three boxes and their labels share the area of ChannelsBox1 and reach x 481, past the
    // 252 pixels of the group box. The two sets cannot be shown together, and this one needs a
    // wider box to be seen in full.
    FreqBox =
        Combo(gbChannels, "FreqBox",
              {"All", "8000 Hz", "11025 Hz", "12000 Hz", "16000 Hz", "22050 Hz", "32000 Hz", "44100 Hz", "48000 Hz"});
    FreqBox->setGeometry(9, 40, 150, 22);
    lblChannels = new QLabel(QStringLiteral("Channels"), gbChannels);
    lblChannels->setObjectName(QStringLiteral("lblChannels"));
    lblChannels->setGeometry(170, 22, 150, 16);
    ChannelsBox = Combo(gbChannels, "ChannelsBox", {"All", "Mono", "Stereo", "Dolby 5.1"});
    ChannelsBox->setGeometry(170, 40, 150, 22);
    lblBit = new QLabel(QStringLiteral("Bitrate"), gbChannels);
    lblBit->setObjectName(QStringLiteral("lblBit"));
    lblBit->setGeometry(331, 22, 150, 16);
    BitrateBox = Combo(gbChannels, "BitrateBox",
                       {"All", "22 kbps", "32 kbps", "40 kbps", "48 kbps", "64 kbps", "80 kbps", "96 kbps", "128 kbps",
                        "160 kbps", "192 kbps", "256 kbps", "320 kbps", "384 kbps", "440 kbps"});
    BitrateBox->setGeometry(331, 40, 150, 22);

    pnlFrequency = ListPanel(this, "pnlFrequency", "ListView1", "Frequency", &lblFrequencyHeader, &ListView1);
    pnlFrequency->move(268, 52);
    pnlBitrate = ListPanel(this, "pnlBitrate", "ListView2", "Bitrate", &lblBitrateHeader, &ListView2);
    pnlBitrate->move(395, 52);

    btnAdv = formwidgets::NamedButton(this, "btnAdv", QStringLiteral("Advanced MP3"), QRect(8, 286, 110, 23));
    lblFormat = new QLabel(QStringLiteral("Format String"), this);
    lblFormat->setObjectName(QStringLiteral("lblFormat"));
    QFont bold = lblFormat->font();
    bold.setBold(true);
    lblFormat->setFont(bold);
    lblFormat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblFormat->setGeometry(124, 286, 389, 20);
    sldProgress = new QProgressBar(this);
    sldProgress->setObjectName(QStringLiteral("sldProgress"));
    sldProgress->setRange(0, 100);
    // Same rectangle as lblFormat, so one of the two has to be hidden while the other shows; the
    // bar starts hidden.
    sldProgress->setGeometry(124, 286, 389, 20);
    sldProgress->hide();
    btnHelp = formwidgets::NamedButton(this, "btnHelp", QStringLiteral("Formats Overview"), QRect(8, 310, 130, 23));
    btnSave = formwidgets::NamedButton(this, "btnSave", m_saveText, QRect(318, 310, 95, 23));
    btnUpload = formwidgets::NamedButton(this, "btnUpload", m_uploadText, QRect(418, 310, 95, 23));

    m_saveDialogFolder = MusicFolder() + QLatin1Char('/');
    wireEvents();
}

TfrmSetFormat::~TfrmSetFormat()
{
    // The viewer is closed with the dialog; the wait is limited to one second so that a stuck
    // process cannot hold up closing for long.
    if (m_helpProcess && m_helpProcess->state() != QProcess::NotRunning) {
        m_helpProcess->kill();
        m_helpProcess->waitForFinished(1000);
    }
    // Done in the body, while the widgets bound to the model and the other members still exist.
    m_format.reset();  // writes the format settings
}

void TfrmSetFormat::wireEvents()
{
    // textEdited fires for typing but not for setText, so the names this class writes into the
    // field do not come back through txtFileNameChange and clear m_nameConfirmed.
    connect(txtFileName, &QLineEdit::textEdited, this, &TfrmSetFormat::txtFileNameChange);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmSetFormat::txtFileNameButtonClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSetFormat::btnSaveClick);
    connect(btnUpload, &QPushButton::clicked, this, &TfrmSetFormat::btnUploadClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmSetFormat::btnHelpClick);
}

// Builds one string of alternating parts: description 1|pattern 1|description 2|pattern 2.
QString TfrmSetFormat::SaveDialogFilter() const
{
    QStringList parts;
    for (const auto& e : OutputFormats::SaveFilter())
        parts << QString::fromLatin1(e.description) << QString::fromLatin1(e.pattern);
    return parts.join(QLatin1Char('|'));
}

void TfrmSetFormat::Prepare(int productCode, IAudioFile3* audioFile)
{
    // On a repeated call the new model is constructed first, and the assignment then destroys the
    // old one, which writes its settings before the new one is bound.
    m_format = std::make_unique<TFormatClass>();
    m_format->SetCaptions(Captions());
    TFormatControls c;
    c.ListView1 = ListView1;
    c.ListView2 = ListView2;
    c.pnlFrequency = pnlFrequency;
    c.pnlBitrate = pnlBitrate;
    c.lblFrequencyHeader = lblFrequencyHeader;
    c.lblBitrateHeader = lblBitrateHeader;
    c.ChannelsBox = ChannelsBox;
    c.FreqBox = FreqBox;
    c.BitrateBox = BitrateBox;
    c.ChannelsBox1 = ChannelsBox1;
    c.btnAdv = btnAdv;
    c.lblFormat = lblFormat;
    c.gbFormat = gbFormat;
    c.rbWMA = rbWMA;
    c.gbChannels = gbChannels;
    c.lblChannels = lblChannels;
    c.lblBit = lblBit;
    c.lblFreq = lblFreq;
    m_format->Bind(c, audioFile, productCode, frmMP3AdvPW3, frmOggAdvGN3);
    m_productCode = productCode;
    m_audioFile = audioFile;
    // Set after Bind, so choices made while binding do not reach FormatChanged; FormShow brings
    // name and filter up to date instead. Capturing this is sound because the dialog owns the
    // model.
    m_format->m_onChange = [this] { FormatChanged(); };
}

void TfrmSetFormat::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Once a name has been shown, its folder is kept and the file part comes from m_initialName. With
// /music/old.mp3 shown before and /in/tone.wav as the initial name, the result is /music/tone.wav,
// which then gets the model's extension.
void TfrmSetFormat::FormShow()
{
    const QString initialFile = QFileInfo(m_initialName).fileName();
    if (!m_saveDialogFileName.isEmpty())
        m_fileName = QFileInfo(m_saveDialogFileName).absolutePath() + QLatin1Char('/') +
                     (initialFile.isEmpty() ? QString::fromLatin1(kDefaultName) : initialFile);
    else
        m_fileName = m_initialName.isEmpty() ? QString::fromLatin1(kDefaultName) : m_initialName;
    ApplyExtension();
    UpdateFilterIndex();
}

void TfrmSetFormat::FormatChanged()
{
    // This order matters: ApplyExtension has the model run SetExtension before UpdateFilterIndex
    // reads Extension.
    ApplyExtension();
    UpdateFilterIndex();
}

QString TfrmSetFormat::WithModelExtension(const QString& path) const
{
    const QFileInfo info(path);
    const QString base = info.completeSuffix().isEmpty() ? info.fileName() : info.completeBaseName();
    const QString dir = path.contains(QLatin1Char('/')) ? info.path() + QLatin1Char('/') : QString();
    return dir + base + (m_format ? m_format->Extension() : QString());
}

// Records the name for the next FormShow as well as displaying it, so the folder is remembered
// even if nothing is saved.
void TfrmSetFormat::ShowFileName()
{
    m_saveDialogFileName = m_fileName;
    txtFileName->setText(m_fileName);
}

void TfrmSetFormat::ApplyExtension()
{
    if (!m_format) return;
    m_format->SetExtension();
    // The folder is made only when the file is saved; a name without one goes to My Music.
    if (!m_fileName.contains(QLatin1Char('/'))) m_fileName = MyMusicPath(QFileInfo(m_fileName).fileName());
    m_fileName = WithModelExtension(m_fileName);
    ShowFileName();
}

void TfrmSetFormat::UpdateFilterIndex()
{
    if (!m_format) return;
    const QString e = m_format->Extension().toLower();
    // The index counts from 1, as txtFileNameButtonClick subtracts 1 from it. A negative result
    // means the extension is not listed, and the previous filter and default extension then stay.
    const int index = OutputFormats::FilterIndexOf(e);
    if (index < 0) return;
    m_filterIndex = index;
    m_defaultExt = e;
}

// Tries the music folder, then documents, then the current directory. It only builds the path;
// cleanPath drops a trailing slash before the separator is added.
QString TfrmSetFormat::MyMusicPath(const QString& name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::currentPath();
    return QDir::cleanPath(folder) + QLatin1Char('/') + name;
}

// Typed text is taken as it stands; folder and extension are completed at the save. The new name
// has not been confirmed, so the overwrite question applies again.
void TfrmSetFormat::txtFileNameChange()
{
    m_fileName = txtFileName->text();
    m_nameConfirmed = false;
}

void TfrmSetFormat::txtFileNameButtonClick()
{
    const QString text = txtFileName->text();
    const QFileInfo info(text);
    // A bare name has "." as its path, which exists, so the slash test is needed to send it to the
    // music folder. A typed path whose folder does not exist keeps just its file name.
    m_fileName = QDir(info.path()).exists() && text.contains(QLatin1Char('/')) ? text : MyMusicPath(info.fileName());
    m_fileName = WithModelExtension(m_fileName);
    // Comes before the file dialog opens, so the completed name remains in the field after a
    // cancel.
    ShowFileName();
    QFileDialog dialog(this, QStringLiteral("Save file"), QFileInfo(m_fileName).path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList filters;
    for (const auto& e : OutputFormats::SaveFilter()) filters << QString::fromLatin1(e.description);
    dialog.setNameFilters(filters);
    if (m_filterIndex >= 1) dialog.selectNameFilter(filters[m_filterIndex - 1]);
    // m_defaultExt begins with a dot, and mid(1) turns .mp3 into mp3.
    dialog.setDefaultSuffix(m_defaultExt.mid(1));
    dialog.selectFile(m_fileName);
    if (chimesmith::ExecModal(dialog, {QStringLiteral("SaveDialog1")}) != QDialog::Accepted ||
        dialog.selectedFiles().isEmpty())
        return;
    m_fileName = dialog.selectedFiles().front();
    txtFileName->setText(m_fileName);
    m_saveDialogFileName = m_fileName;
    // In save mode QFileDialog has itself asked about replacing an existing file, so SaveToFile
    // does not ask a second time.
    m_nameConfirmed = true;
}

void TfrmSetFormat::btnSaveClick()
{
    m_uploading = false;
    SaveToFile();
}

// The Save and Upload buttons are left out on purpose of function: a press on either during a save
// has to reach the Stop branch of SaveToFile. The advanced button comes back for MP3 and OGG
// alone, the formats with a dialog of their own here.
void TfrmSetFormat::EnableControls(bool enabled)
{
    for (QWidget* w : std::initializer_list<QWidget*>{gbFormat, pnlBitrate, pnlFrequency, gbChannels, txtFileName})
        w->setEnabled(enabled);
    btnAdv->setEnabled(enabled && m_format && (m_format->Format() == ofMP3 || m_format->Format() == ofOGG));
}

// Returns the expected size in bytes, from the length of the sound and the chosen bitrate. The
// result is 0 when there is no model, editor or sample rate, and RoomFor then lets the save go on.
double TfrmSetFormat::EstimateSize()
{
    if (!m_format || !m_editor) return 0;
    auto selectedNumber = [](QListWidget* list) {
        QListWidgetItem* item = list->currentItem();
        return item ? OutputFormats::EntryNumber(item->text()) : 0;
    };
    const int layout = m_format->Channels();
    double kbps = 0;
    switch (m_format->Format()) {
    case ofWAV:
        // Whole-number division drops the fraction: entries 44100 and 16 with Channels() at 1 give
        // 44100 * 16 * 2 / 1024 = 1378. The product is 64-bit, so it cannot overflow for such
        // values.
        kbps = double(int64_t(selectedNumber(ListView1)) * selectedNumber(ListView2) * (layout + 1) / 1024);
        break;
    case ofWAV4: kbps = double(int64_t(layout + 1) * selectedNumber(ListView1) * 4 / 1024); break;
    case ofVOX: kbps = double(int64_t(selectedNumber(ListView1)) * 4 / 1024); break;
    case ofWAV16: kbps = double(int64_t(selectedNumber(ListView1)) * 16 / 1024); break;
    case ofWMA: kbps = m_format->SelectedWmaBitrate(); break;
    case ofAMR:
        // Reads the text before the first space as a double, so a rate such as 12.2 keeps its
        // fraction.
        kbps =
            ListView2->currentItem() ? ListView2->currentItem()->text().section(QLatin1Char(' '), 0, 0).toDouble() : 0;
        break;
    case ofMPC: kbps = 0; break;
    default: kbps = selectedNumber(ListView2); break;
    }
    CComPtr<IAudioEditor3Position> position;
    CComPtr<IAudioEditor3FileInfo> info;
    LONGLONG frames = 0;
    LONG rate = 0;
    if (SUCCEEDED(m_editor->get_Position(&position)) && position) position->get_TotalSamples(&frames);
    if (SUCCEEDED(m_editor->get_FileInfo(&info)) && info) info->get_SampleRate(&rate);
    if (rate <= 0) return 0;
    const double seconds = double(frames) / rate;
    // Kilobits become bytes: 60 seconds at 128 kbps give 60 * 128 * 1000 / 8 = 960000.
    return seconds * kbps * 1000.0 / 8.0;
}

bool TfrmSetFormat::RoomFor(const QString& path)
{
    // The target folder may not exist yet, so the search climbs to the nearest existing parent:
    // for /music/new/a.mp3 with just /music present, the free space of /music counts. It stops at
    // the root, whose path is itself.
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).exists() && folder != QFileInfo(folder).path()) folder = QFileInfo(folder).path();
    const std::optional<uint64_t> free = chimesmith::FreeBytes(folder);
    // Unknown free space counts as enough, so a failed query does not block the save.
    return !free || double(*free) >= EstimateSize();
}

// Completes and checks the name, asks about overwriting, checks the space, makes the folder and
// then saves. A refusal, a stop or a failure returns an empty string.
QString TfrmSetFormat::SaveToFile()
{
    // A call that arrives while a save is running, or while a button reads as Cancel, means stop,
    // and starts no second save.
    if (m_saving || btnUpload->text() == m_cancelText || btnSave->text() == m_cancelText) {
        if (m_editor) m_editor->Stop();
        EnableControls(true);
        return {};
    }
    QString n = m_fileName.trimmed();
    const QFileInfo target(n);
    // The folder test is limited to names with a slash, because a bare name would be looked up in
    // the current directory although it is saved in the music folder.
    if (n.isEmpty() || (n.contains(QLatin1Char('/')) && target.isDir())) {
        chimesmith::ShowMessageDlg(m_badNameText, chimesmith::mtError, kOk);
        return {};
    }
    if (!n.contains(QLatin1Char('/'))) {
        n = MyMusicPath(n);
        ShowFileName();
    }
    m_fileName = n;
    const QString extension = m_format ? m_format->Extension() : QString();
    // The suffix is compared in lower case, so a.MP3 is kept for .mp3 while a.wav becomes a.mp3. A
    // name without a suffix yields a lone dot, which differs, and so gains the extension.
    if (!extension.isEmpty() && QLatin1Char('.') + QFileInfo(n).suffix().toLower() != extension) {
        n = WithModelExtension(n);
        m_fileName = n;
        txtFileName->setText(n);
    }
    // Checked again because the added folder or extension may have turned the name into that of an
    // existing directory.
    if (QFileInfo(n).isDir()) {
        chimesmith::ShowMessageDlg(m_badNameText, chimesmith::mtError, kOk);
        return {};
    }
    // Asked after the name is final, so that the question concerns the file that would be
    // replaced.
    if (!m_nameConfirmed && QFileInfo::exists(n) &&
        chimesmith::ShowMessageDlg(m_overwriteText, chimesmith::mtWarning, kYesNo) != kYes)
        return {};
    if (m_format) m_format->ApplyFormat(m_format->Format());
    if (!RoomFor(n)) {
        chimesmith::ShowMessageDlg(m_noSpaceText, chimesmith::mtWarning, kOk);
        return {};
    }
    // The folder is made now, at the save.
    if (!QDir().mkpath(QFileInfo(n).absolutePath())) {
        chimesmith::ShowMessageDlg(m_badNameText, chimesmith::mtError, kOk);
        return {};
    }
    if (!m_editor) return {};
    EnableControls(false);
    sldProgress->setValue(0);
    // Set just around SaveFile, so that a press handled during the call takes the Stop branch
    // above, and cleared before the result is examined.
    m_saving = true;
    const HRESULT hr = m_editor->SaveFile(CComBSTR(n.toStdString()), VARIANT_FALSE, 0,
                                          TFormatClass::EditorFormatType(m_format ? m_format->Format() : ofMP3));
    m_saving = false;
    EnableControls(true);
    // A stopped save is not an error: no message appears, and the empty result keeps
    // btnUploadClick from going on.
    if (hr == E_ABORT) return {};
    if (FAILED(hr)) {
        chimesmith::ShowMessageDlg(ErrorText(m_badNameText), chimesmith::mtError, kOk);
        return {};
    }
    return n;
}

void TfrmSetFormat::btnUploadClick()
{
    m_uploading = true;
    const QString n = SaveToFile();
    // SaveToFile has already shown any message that was due, so nothing is added here.
    if (n.isEmpty()) return;
    const QString program =
        chimesmith::TernRegistry(HKEY_LOCAL_MACHINE, chimesmith::UploaderKey).ReadStringOr("PathToExe", QString());
    const QFileInfo exe(program);
    // Without a usable uploader the method ends quietly; the file has been saved by then.
    if (program.isEmpty() || !exe.isFile() || !exe.isExecutable()) return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Disabling the whole dialog keeps a second upload from starting during the launch. The
    // override cursor is a stack in Qt, so each set needs its restore.
    setEnabled(false);
    chimesmith::LaunchProcess(exe.absoluteFilePath(), {QFileInfo(n).absoluteFilePath()});
    QGuiApplication::restoreOverrideCursor();
    setEnabled(true);
}

void TfrmSetFormat::btnHelpClick()
{
    const QString helpPath = chimesmith::TernRegistry(HKEY_LOCAL_MACHINE, QStringLiteral("SOFTWARE\\Ternsuite"))
                                 .ReadStringOr("HelpPath", QString());
    // The last part of HelpPath is replaced: /help/Suite.chm leads to /help/Mobile.chm.
    const QString helpFile = QFileInfo(helpPath).path() + QStringLiteral("/Mobile.chm");
    // QProcess refuses to start while its program is still running, so the old viewer is ended
    // first. This happens before the viewer check, so an open one closes even if no new one can
    // start.
    if (m_helpProcess && m_helpProcess->state() != QProcess::NotRunning) {
        m_helpProcess->kill();
        m_helpProcess->waitForFinished(1000);
    }
    const QString viewer = TernHelp::ViewerProgram();
    if (!QFileInfo(viewer).isExecutable()) return;
    // Created on first use and reused afterwards; as a child of the dialog it is deleted with it.
    if (!m_helpProcess) m_helpProcess = new QProcess(this);
    m_helpProcess->start(viewer, {helpFile});
}
