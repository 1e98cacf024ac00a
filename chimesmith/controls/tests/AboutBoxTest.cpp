/*
 * Drives the about box as a user would, by clicks and wheel events, and checks what its labels,
 * buttons and scrolling document view then show. Paths, version strings and texts go in through
 * setters, and the results are read back from the form's widgets. Mail and help leave the form
 * through callbacks, which the tests replace by lambdas that record their argument. The last test
 * saves a picture of the form.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QWheelEvent>

#include "GuiTest.h"
#include "chimesmith/shell/TFormAbout.h"

namespace {

QString Credits() { return guitest::SourceDir() + QStringLiteral("/chimesmith/shell/about/Credits.rtf"); }

QString License() { return guitest::SourceDir() + QStringLiteral("/chimesmith/shell/about/License.rtf"); }

// The base constructor creates the QApplication before the form member is built; Qt allows no
// widget without one.
class AboutBoxTest : public guitest::GuiFixture {
protected:
    TFormAbout about;
};

}  // namespace

TEST_F(AboutBoxTest, OpensOnTheCreditsAndSwitchesBetweenTheDocuments)
{
    about.SetDocuments(Credits(), License());
    about.show();
    EXPECT_TRUE(about.btnCredits->isEnabled());
    EXPECT_TRUE(about.btnLicense->isEnabled());
    EXPECT_EQ(about.LumDocumentView->FileName(), Credits());
    EXPECT_TRUE(about.LumDocumentView->Running());
    EXPECT_TRUE(about.LumDocumentView->HasDocument());
    // The height identifies the laid-out document: the licence must give another height, and going
    // back to the credits must give this one again. So the content has changed and not just the
    // file name.
    const int creditsHeight = about.LumDocumentView->DocumentHeight();
    about.btnLicense->click();
    EXPECT_EQ(about.LumDocumentView->FileName(), License());
    EXPECT_TRUE(about.LumDocumentView->Running());
    EXPECT_NE(about.LumDocumentView->DocumentHeight(), creditsHeight);
    about.btnCredits->click();
    EXPECT_EQ(about.LumDocumentView->FileName(), Credits());
    EXPECT_EQ(about.LumDocumentView->DocumentHeight(), creditsHeight);
    EXPECT_TRUE(about.LumDocumentView->Running());
    about.btnClose->click();
    EXPECT_EQ(about.result(), QDialog::Rejected);
    EXPECT_FALSE(about.LumDocumentView->Running());  // stopped while hidden
}

TEST_F(AboutBoxTest, OnlyTheLicenseOrNoDocumentAtAll)
{
    about.SetDocuments(QString(), License());
    about.show();
    EXPECT_FALSE(about.btnCredits->isEnabled());
    EXPECT_EQ(about.LumDocumentView->FileName(), License());
    EXPECT_TRUE(about.LumDocumentView->isEnabled());
    about.reject();

    TFormAbout empty;
    empty.show();
    EXPECT_FALSE(empty.btnCredits->isEnabled());
    EXPECT_FALSE(empty.btnLicense->isEnabled());
    EXPECT_FALSE(empty.LumDocumentView->isEnabled());
    EXPECT_FALSE(empty.LumDocumentView->HasDocument());
}

TEST_F(AboutBoxTest, SetDocumentsKeepsThePathsOfFoldersAndMissingFiles)
{
    // The first call supplies paths worth keeping; the second offers an existing folder and a
    // missing file, and neither may replace them.
    about.SetDocuments(Credits(), License());
    about.SetDocuments(QDir::tempPath(), QStringLiteral("/nonexistent/License.rtf"));
    EXPECT_EQ(about.CreditsPath(), Credits());
    EXPECT_EQ(about.LicensePath(), License());
}

TEST_F(AboutBoxTest, CaptionsVersionLanguageAndMailLink)
{
    about.show();
    EXPECT_EQ(about.labVersion->text(), QStringLiteral("Version  0.0.0.0"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About 0.0.0.0"));
    about.SetVersionInfo(
        {QStringLiteral("Chimesmith"), QStringLiteral("1.2.3.4"), QStringLiteral("2026 The Chimesmith developers")});
    EXPECT_EQ(about.labVersion->text(), QStringLiteral("Version  1.2.3.4"));
    EXPECT_EQ(about.labCopyright->text(),
              QStringLiteral("Copyright (c)  2026 The Chimesmith developers. All rights reserved."));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Chimesmith"));
    EXPECT_EQ(about.labVersion->x(), about.width() / 2 - about.labVersion->width() / 2);
    // Text 7 is the word before the version number; setting it rebuilds the label and keeps the
    // number.
    about.SetText(7, QStringLiteral("Versión"));
    EXPECT_EQ(about.labVersion->text(), QStringLiteral("Versión 1.2.3.4"));

    // The template takes the address, the subject and the body, each percent-encoded: '@' becomes
    // %40, and the '&' in the body becomes %26, so it can't start another query field.
    about.SetMailSettings(QStringLiteral("mailto:%1?subject=%2&body=%3"), QStringLiteral("help@example.org"));
    about.SetText(8, QStringLiteral("Keep this & that?"));
    QUrl opened;
    about.SetMailOpener([&](const QUrl& link) {
        opened = link;
        return true;
    });
    about.btnEMail->click();
    EXPECT_EQ(
        opened.toString(QUrl::FullyEncoded),
        QStringLiteral("mailto:help%40example.org?subject=Chimesmith%201.2.3.4&body=Keep%20this%20%26%20that%3F"));
    // Starts non-empty, so that the empty topic below proves that the launcher ran.
    QString topic = QStringLiteral("unset");
    about.SetHelpLauncher([&](const QString& t) { topic = t; });
    about.btnHelp->click();
    EXPECT_EQ(topic, QString());
}

TEST_F(AboutBoxTest, TheWheelOverTheFormChangesTheSpeed)
{
    about.SetDocuments(Credits(), License());
    about.show();
    EXPECT_EQ(about.LumDocumentView->ScrollSpeed(), 16);
    // An angle delta of -120 is one wheel notch. It goes to the form, not to the view, and still
    // lowers the speed from 16 to 15.
    QWheelEvent wheel(QPointF(20, 230), QPointF(20, 230), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&about, &wheel);
    EXPECT_EQ(about.LumDocumentView->ScrollSpeed(), 15);
}

TEST(Screenshots, AboutBox)
{
    guitest::App();
    TFormAbout about;
    about.SetDocuments(Credits(), License());
    about.SetVersionInfo(
        {QStringLiteral("Chimesmith"), QStringLiteral("1.0.0.0"), QStringLiteral("2026 The Chimesmith developers")});
    about.show();
    about.LumDocumentView->SetScrollSpeed(30);
    // The ticks are called directly, so the test doesn't wait for the timer. At speed 30 each one
    // moves the text by 30/40 of a pixel.
    for (int i = 0; i < 300; ++i) about.LumDocumentView->TimerTick();
    EXPECT_TRUE(guitest::Screenshot(about, QStringLiteral("about-box")));
}
