/*
 * Builds the About box and runs its document view, captions, help and mail buttons. The owner
 * supplies document paths, version values and texts through the setters; each show then rebuilds
 * the captions, checks the files again and starts the credits, or the licence if there are no
 * credits. The document buttons switch the same view to the other file, and closing the box pauses
 * it. Help and mail go through replaceable callbacks.
 */
#include "chimesmith/shell/TFormAbout.h"

#include "chimesmith/controls/FormWidgets.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QWheelEvent>

namespace {

// Keys into m_texts, the same numbers that callers pass to SetText.
constexpr int IDS_3 = 3, IDS_4 = 4, IDS_7 = 7, IDS_8 = 8, IDS_12 = 12, IDS_13 = 13, IDS_14 = 14;

// False for an empty path, a missing file and a folder.
bool IsFile(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

QImage BackgroundPicture()
{
    // The same size as the view it lies behind, which leaves one pixel on each side for the
    // panel's line.
    QImage picture(436, 162, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    QLinearGradient g(0, 0, 0, picture.height());
    g.setColorAt(0.0, QColor(236, 242, 250));
    g.setColorAt(1.0, QColor(206, 220, 238));
    p.fillRect(picture.rect(), g);
    return picture;
}

// Buttons are 80 wide and start 87 apart, from 10 to 358. The last one ends at 438, which leaves
// the same margin of 10 on the right.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int x)
{
    return formwidgets::NamedButton(parent, name, caption, QRect(x, 222, 80, 23));
}

}  // namespace

TFormAbout::TFormAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(448, 255);
    m_texts = {
        {IDS_3, QStringLiteral("Copyright (c) ")},
        {IDS_4, QStringLiteral(". All rights reserved.")},
        {IDS_7, QStringLiteral("Version ")},
        {IDS_8,
         QStringLiteral(
             "Please keep the subject of this message as it is: it tells us which program and version you use.")},
        {IDS_12, QStringLiteral("About ")},
        {IDS_13, QStringLiteral("Help")},
        {IDS_14, QStringLiteral("E-mail")}};

    Panel = new QFrame(this);
    Panel->setObjectName(QStringLiteral("Panel"));
    Panel->setFrameShape(QFrame::Box);
    Panel->setLineWidth(1);
    Panel->setGeometry(5, 5, 438, 164);
    LumDocumentView = new TLumDocumentView(Panel);
    LumDocumentView->setObjectName(QStringLiteral("LumDocumentView"));
    LumDocumentView->setGeometry(1, 1, 436, 162);
    LumDocumentView->SetPictureBack(BackgroundPicture());
    LumDocumentView->SetMaxStep(30);
    LumDocumentView->SetScrollSpeed(16);
    LumDocumentView->setFocusPolicy(Qt::StrongFocus);
    QFont viewFont(QStringLiteral("Sans Serif"));
    viewFont.setPointSize(9);
    LumDocumentView->setFont(viewFont);

    labVersion = new QLabel(QStringLiteral("Version "), this);
    labVersion->setObjectName(QStringLiteral("labVersion"));
    labVersion->move(193, 173);
    labCopyright = new QLabel(QStringLiteral("Copyright"), this);
    labCopyright->setObjectName(QStringLiteral("labCopyright"));
    labCopyright->move(189, 189);
    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);
    Bevel->setGeometry(0, 209, 448, 2);

    btnHelp = MakeButton(this, "btnHelp", m_texts[IDS_13], 10);
    btnHelp->setDefault(true);
    btnEMail = MakeButton(this, "btnEMail", m_texts[IDS_14], 97);
    btnLicense = MakeButton(this, "btnLicense", QStringLiteral("License"), 184);
    btnCredits = MakeButton(this, "btnCredits", QStringLiteral("Credits"), 271);
    btnClose = MakeButton(this, "btnClose", QStringLiteral("Close"), 358);
    // A link with another scheme returns false without reaching the desktop.
    m_mailOpener = [](const QUrl& link) {
        return link.scheme() == QLatin1String("mailto") && QDesktopServices::openUrl(link);
    };
    wireEvents();
}

void TFormAbout::wireEvents()
{
    connect(btnCredits, &QPushButton::clicked, this, &TFormAbout::btnCreditsClick);
    connect(btnLicense, &QPushButton::clicked, this, &TFormAbout::btnLicenseClick);
    connect(btnHelp, &QPushButton::clicked, this, &TFormAbout::btnHelpClick);
    connect(btnEMail, &QPushButton::clicked, this, &TFormAbout::btnEMailClick);
    // reject() leads to done(), so this button also pauses the view.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormAbout::SetDocuments(const QString& creditsPath, const QString& licensePath)
{
    if (creditsPath != m_creditsPath && IsFile(creditsPath)) m_creditsPath = creditsPath;
    if (licensePath != m_licensePath && IsFile(licensePath)) m_licensePath = licensePath;
}

void TFormAbout::SetVersionInfo(const TAboutVersionInfo& info)
{
    m_version = info;
    SetCaptions();
}

void TFormAbout::SetMailSettings(const QString& linkPattern, const QString& supportAddress)
{
    m_linkPattern = linkPattern;
    m_supportAddress = supportAddress;
}

// Adds or replaces the text. The mail body is not shown anywhere in the box, so MailLink looks it
// up when a link is built.
void TFormAbout::SetText(int id, const QString& text)
{
    m_texts[id] = text;
    btnHelp->setText(m_texts.value(IDS_13));
    btnEMail->setText(m_texts.value(IDS_14));
    SetCaptions();
}

void TFormAbout::SetCaptions()
{
    labCopyright->setText(m_texts.value(IDS_3) + QLatin1Char(' ') + m_version.LegalCopyright + m_texts.value(IDS_4));
    labVersion->setText(m_texts.value(IDS_7) + QLatin1Char(' ') + m_version.FileVersion);
    for (QLabel* label : {labCopyright, labVersion}) {
        label->adjustSize();
        // Centring needs the width that adjustSize has just set: a label 100 wide in the 448 wide
        // form goes to 224 - 50 = 174. The height on the form stays as it was.
        label->move(width() / 2 - label->width() / 2, label->y());
    }
    setWindowTitle(m_texts.value(IDS_12) + m_version.ProductName);
}

// Tests the disk again, so a document deleted since SetDocuments disables its button at the next
// show.
void TFormAbout::EnableButtons()
{
    btnCredits->setEnabled(IsFile(m_creditsPath));
    btnLicense->setEnabled(IsFile(m_licensePath));
}

void TFormAbout::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TFormAbout::FormShow()
{
    SetCaptions();
    EnableButtons();
    QString document;
    if (btnCredits->isEnabled())
        document = m_creditsPath;
    else if (btnLicense->isEnabled())
        document = m_licensePath;
    // With neither document the view is disabled and nothing is started.
    LumDocumentView->setEnabled(!document.isEmpty());
    if (document.isEmpty()) return;
    LumDocumentView->SetFileName(document);
    LumDocumentView->Execute();
}

void TFormAbout::btnCreditsClick()
{
    LumDocumentView->Pause();
    LumDocumentView->SetFileName(m_creditsPath);
    LumDocumentView->Execute();
}

void TFormAbout::btnLicenseClick()
{
    // FormShow leaves the view disabled when it found no document. If a licence path has been
    // stored, the view is enabled again here; otherwise any running scroll is paused before the
    // file changes.
    if (LumDocumentView->isEnabled() || m_licensePath.isEmpty())
        LumDocumentView->Pause();
    else
        LumDocumentView->setEnabled(true);
    LumDocumentView->SetFileName(m_licensePath);
    LumDocumentView->Execute();
}

void TFormAbout::btnHelpClick()
{
    // Without a launcher the button does nothing.
    if (m_helpLauncher) m_helpLauncher(QString());
}

QUrl TFormAbout::MailLink() const
{
    const QString subject = m_version.ProductName + QLatin1Char(' ') + m_version.FileVersion;
    auto encode = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    // Encoding keeps a space or "&" in the values from breaking the query: "Chimes 1.2" becomes
    // "Chimes%201.2". All three values go into one arg() call because chained calls would take the
    // "%20" of an inserted value for a place marker. Strict parsing makes a malformed pattern give
    // an invalid link instead of a corrected one.
    return QUrl(m_linkPattern.arg(encode(m_supportAddress), encode(subject), encode(m_texts.value(IDS_8))),
                QUrl::StrictMode);
}

void TFormAbout::btnEMailClick()
{
    if (m_mailOpener) m_mailOpener(MailLink());
}

// Accepting, rejecting, Escape and closing the window all pass through here, so the view does not
// go on scrolling in a hidden box.
void TFormAbout::done(int result)
{
    LumDocumentView->Pause();
    QDialog::done(result);
}

// Receives the wheel events that the child widgets leave unhandled and changes the scroll speed
// with them. Accepting the event keeps it from going on to the parent.
void TFormAbout::wheelEvent(QWheelEvent* event)
{
    LumDocumentView->UpdateScrollSpeedOnMouseWheel(event->angleDelta().y());
    event->accept();
}
