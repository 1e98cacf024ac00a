// The About box: the product name in the caption, the version and copyright lines of the program
// file, and a framed document view that scrolls the credits or the licence agreement (two RTF
// documents), chosen with two buttons. Created once by the main window and shown modally.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QUrl>
#include <functional>

#include "chimesmith/controls/LumDocumentView.h"

// The program file's version values; "0.0.0.0" where the file has none.
struct TAboutVersionInfo {
    QString ProductName = QStringLiteral("0.0.0.0");
    QString FileVersion = QStringLiteral("0.0.0.0");
    QString LegalCopyright = QStringLiteral("0.0.0.0");
};

class TFormAbout : public QDialog {
    Q_OBJECT
public:
    // Opens a mail link; the default hands mailto links to the desktop.
    using MailOpener = std::function<bool(const QUrl& link)>;
    // Opens the help file at a topic (empty: its start page).
    using HelpLauncher = std::function<void(const QString& topic)>;

    explicit TFormAbout(QWidget* parent = nullptr);

    // Stores each path that differs from the stored one and names a file; keeps the stored one
    // otherwise.
    void SetDocuments(const QString& creditsPath, const QString& licensePath);
    QString CreditsPath() const { return m_creditsPath; }
    QString LicensePath() const { return m_licensePath; }
    void SetVersionInfo(const TAboutVersionInfo& info);
    void SetHelpLauncher(HelpLauncher launcher) { m_helpLauncher = std::move(launcher); }
    void SetMailOpener(MailOpener opener) { m_mailOpener = std::move(opener); }
    // The mail link pattern (with %1 address, %2 subject, %3 body) and the support address.
    void SetMailSettings(const QString& linkPattern, const QString& supportAddress);
    // A numbered text of the form's language (IDS_n); the captions are rebuilt.
    void SetText(int id, const QString& text);
    QString Text(int id) const { return m_texts.value(id); }
    // The mail link btnEMail opens, percent-encoded.
    QUrl MailLink() const;

    // Controls, named as their objects.
    QFrame* Panel;
    TLumDocumentView* LumDocumentView;
    QLabel* labVersion;
    QLabel* labCopyright;
    QFrame* Bevel;
    QPushButton* btnHelp;
    QPushButton* btnEMail;
    QPushButton* btnLicense;
    QPushButton* btnCredits;
    QPushButton* btnClose;

    void btnCreditsClick();
    void btnLicenseClick();
    void btnHelpClick();
    void btnEMailClick();
    // Sets the captions (also when the language changes).
    void SetCaptions();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void wireEvents();
    void FormShow();
    void EnableButtons();

    QString m_creditsPath;
    QString m_licensePath;
    TAboutVersionInfo m_version;
    QMap<int, QString> m_texts;
    HelpLauncher m_helpLauncher;
    MailOpener m_mailOpener;
    QString m_linkPattern = QStringLiteral("mailto:%1?subject=%2&body=%3");
    QString m_supportAddress = QStringLiteral("support@chimesmith.example");
};
