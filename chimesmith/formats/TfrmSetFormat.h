// The save dialog: the user names the file, chooses the output format with its settings (through
// the output-format model) and saves the editor's document into it, optionally handing the saved
// file to the uploader program. Created once by the main window, bound with Prepare, and shown
// after SetEditor and SetInitialName. UI thread; the save runs inside the editor's SaveFile.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <functional>
#include <memory>

#include "chimesmith/formats/TFormatClass.h"
#include "interfaces/wavepane.h"

class TfrmMP3AdvPW3;
class TfrmOggAdvGN3;

class TfrmSetFormat : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kDefaultName = "audio.mp3";

    explicit TfrmSetFormat(QWidget* parent = nullptr);
    ~TfrmSetFormat() override;

    void Prepare(int productCode, IAudioFile3* audioFile);
    void SetEditor(IAudioEditor3* editor) { m_editor = editor; }
    void SetInitialName(const QString& name) { m_initialName = name; }
    // Saves into the name of txtFileName; returns the saved file's path, or "" when nothing was
    // saved (a bad name, a refused overwrite, too little room, a failed save, a stopped save).
    QString SaveToFile();
    // The estimated size of the saved file in bytes.
    double EstimateSize();

    TFormatClass* Model() const { return m_format.get(); }
    TfrmMP3AdvPW3* Mp3Dialog() const { return frmMP3AdvPW3; }
    TfrmOggAdvGN3* OggDialog() const { return frmOggAdvGN3; }
    QString FileName() const { return m_fileName; }
    bool Uploading() const { return m_uploading; }
    // The browse dialog's state: its file name, filter position and default extension.
    QString SaveDialogFileName() const { return m_saveDialogFileName; }
    int SaveDialogFilterIndex() const { return m_filterIndex; }
    QString SaveDialogDefaultExt() const { return m_defaultExt; }
    QString SaveDialogFilter() const;

    QLabel* lblFolder;
    QLineEdit* txtFileName;
    QPushButton* btnBrowse;  // the edit's button
    QGroupBox* gbFormat;
    QRadioButton* rbMP3;
    QRadioButton* rbAAC;
    QRadioButton* rbM4A;
    QRadioButton* rbPCM;
    QRadioButton* rbAMR;
    QRadioButton* rbWMA;
    QPushButton* btnAdv;
    QWidget* pnlFrequency;
    QLabel* lblFrequencyHeader;
    QListWidget* ListView1;
    QWidget* pnlBitrate;
    QLabel* lblBitrateHeader;
    QListWidget* ListView2;
    QGroupBox* gbChannels;
    QComboBox* ChannelsBox1;
    QComboBox* FreqBox;
    QComboBox* ChannelsBox;
    QComboBox* BitrateBox;
    QLabel* lblFreq;
    QLabel* lblChannels;
    QLabel* lblBit;
    QLabel* lblFormat;
    QProgressBar* sldProgress;
    QPushButton* btnSave;
    QPushButton* btnHelp;
    QPushButton* btnUpload;

    QString m_overwriteText = QStringLiteral("Attention! File with such a name already exists. Overwrite?");
    QString m_cancelText = QStringLiteral("Cancel");
    QString m_saveText = QStringLiteral("Save");
    QString m_uploadText = QStringLiteral("Upload >>");
    QString m_noSpaceText = QStringLiteral("There is no free space on hard drive!");
    QString m_badNameText = QStringLiteral(
        "The file may be occupied with another application or has wrong name. Please check file name and try to save "
        "later.");

    void txtFileNameChange();
    void txtFileNameButtonClick();
    void btnSaveClick();
    void btnUploadClick();
    void btnHelpClick();
    void FormatChanged();
    void UpdateFilterIndex();
    void EnableControls(bool enabled);
    static QString MyMusicPath(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void wireEvents();
    void FormShow();
    void ApplyExtension();
    void ShowFileName();
    QString WithModelExtension(const QString& path) const;
    bool RoomFor(const QString& path);

    std::unique_ptr<TFormatClass> m_format;
    TfrmMP3AdvPW3* frmMP3AdvPW3;
    TfrmOggAdvGN3* frmOggAdvGN3;
    CComPtr<IAudioFile3> m_audioFile;
    CComPtr<IAudioEditor3> m_editor;
    int m_productCode = TFormatClass::kProductCode;
    QString m_fileName;
    QString m_initialName;
    bool m_nameConfirmed = false;
    bool m_uploading = false;
    bool m_saving = false;
    QString m_saveDialogFileName;
    QString m_saveDialogFolder;
    int m_filterIndex = 4;
    QString m_defaultExt = QStringLiteral(".mp3");
    QProcess* m_helpProcess = nullptr;
};
