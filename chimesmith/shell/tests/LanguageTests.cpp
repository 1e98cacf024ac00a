/*
 * Checks how TLanguageData picks a language from the CurLang registry value and the language file
 * beside the program, and how its texts fall back to English. It also checks Qt's own button
 * texts, that the shipped file is complete, and that a CJK font has the Japanese characters.
 * CurLang lives in the registry and outlasts a test, so the tests that set it do so before
 * building the object and delete it at the end.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <optional>

#include "TestApp.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/FormTexts.h"
#include "chimesmith/shell/LanguageData.h"
#include "chimesmith/shell/TernRegistry.h"
#include "platform/testsupport/testsupport.h"

using chimesmith::TLanguageData;

namespace {

const QString kLanguageFile = QStringLiteral(CHIMESMITH_SOURCE_DIR "/chimesmith/shell/lang/chimesmith.sib");

// No value deletes CurLang, which is a different case from storing 0.
void SetCurLang(std::optional<int> value)
{
    chimesmith::TernRegistry machine(HKEY_LOCAL_MACHINE, chimesmith::ProductKey);
    if (value)
        machine.WriteInteger("CurLang", *value);
    else
        machine.DeleteValue("CurLang");
}

// A program folder with the language files named by the extensions.
QString ProgramWith(const QString& name, const QStringList& extensions)
{
    // The folder is emptied first because QFile::copy doesn't overwrite, and a file left by an
    // earlier run would turn a "no file" case into one with a file. The result is the program's
    // path without an extension; TLanguageData finds the .sib or .sil from it.
    const QString folder = QString::fromStdString(testsupport::TempDir()) + "/" + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    for (const QString& extension : extensions) QFile::copy(kLanguageFile, folder + "/chimesmith" + extension);
    return folder + "/chimesmith";
}

TEST(LanguageData, TheLanguageTheChoiceAndTheFilesPick)
{
    struct Case {
        QStringList files;
        std::optional<int> curLang;
        int language;
    };
    // With a file, CurLang 0 to 6 gives language CurLang + 1, so 2 gives 3. 7 gives 7 as well,
    // while 99, -1 and a missing value give 1. Without a file the result is 1 even when CurLang is
    // 6. The .sil cases hold the same content as the .sib ones, so only the file's name differs.
    const Case cases[] = {
        {{}, std::nullopt, 1}, {{}, 1, 1},        {{}, 6, 1},       {{".sib"}, std::nullopt, 1},
        {{".sib"}, 0, 1},      {{".sib"}, 1, 2},  {{".sib"}, 2, 3}, {{".sib"}, 3, 4},
        {{".sib"}, 4, 5},      {{".sib"}, 5, 6},  {{".sib"}, 6, 7}, {{".sib"}, 7, 7},
        {{".sib"}, 99, 1},     {{".sib"}, -1, 1}, {{".sil"}, 2, 3}, {{".sib", ".sil"}, 4, 5},
    };
    int n = 0;
    for (const Case& c : cases) {
        SetCurLang(c.curLang);
        const TLanguageData data(ProgramWith(QStringLiteral("lang%1").arg(n++), c.files));
        EXPECT_EQ(data.ActiveLanguage(), c.language)
            << c.files.join(",").toStdString() << " CurLang " << (c.curLang ? *c.curLang : -100);
        EXPECT_EQ(data.LanguageFile().isEmpty(), c.files.isEmpty());
        if (!c.files.isEmpty()) {
            // In the case with both files the first is .sib, so this also checks that .sib is
            // preferred to .sil.
            EXPECT_TRUE(data.LanguageFile().endsWith(c.files.first()));
        }
    }
    SetCurLang(std::nullopt);
}

TEST(LanguageData, TextsFollowTheLanguageAndFallBackToEnglish)
{
    // 2 selects language 3, German; it stays set for the partial file below.
    SetCurLang(2);
    TLanguageData german(ProgramWith(QStringLiteral("german"), {".sil"}));
    EXPECT_EQ(german.Text("TFormMessageDlg", "IDS_33"), "Warnung");
    EXPECT_EQ(german.Text("TFormMessageDlg", "IDS_404"), "");  // unknown key
    TLanguageData::SetInstance(&german);
    EXPECT_EQ(chimesmith::TsiLang("TFormMessageDlg").Text(6), "Abbrechen");
    // The instance is a pointer to a local object, so it is cleared before that object goes out of
    // scope.
    TLanguageData::SetInstance(nullptr);
    EXPECT_EQ(chimesmith::TsiLang("TFormMessageDlg").Text(6), "Cancel");  // built in

    // A text the file lacks reads in English.
    const QString folder = QString::fromStdString(testsupport::TempDir()) + "/partial";
    QDir().mkpath(folder);
    QFile partial(folder + "/chimesmith.sib");
    partial.open(QIODevice::WriteOnly);
    // One good German line, then an empty text, a comment, an unknown language code and a line
    // without "=". IDS_2 is present but empty and IDS_4 is absent; both must read in English, and
    // the odd lines must not spoil IDS_1.
    partial.write("[TFormMessageDlg]\nIDS_1.de=Gut\nIDS_2.de=\n; a comment\nIDS_3.xx=?\nbroken line\n");
    // Closing flushes the buffered text to disk before TLanguageData reads the file.
    partial.close();
    const TLanguageData sparse(folder + "/chimesmith");
    EXPECT_EQ(sparse.Text("TFormMessageDlg", "IDS_1"), "Gut");
    EXPECT_EQ(sparse.Text("TFormMessageDlg", "IDS_2"), "Yes");
    EXPECT_EQ(sparse.Text("TFormMessageDlg", "IDS_4"), "No");
    SetCurLang(std::nullopt);
}

TEST(LanguageData, TheStandardBoxesButtonsFollowTheLanguage)
{
    // QCoreApplication::translate searches the translators installed on the application, so one
    // has to exist first.
    chimesmith::test::App();
    SetCurLang(3);  // French
    {
        TLanguageData french(ProgramWith(QStringLiteral("standard"), {".sib"}));
        french.InstallStandardTexts();
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Annuler");
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Oui");
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");  // removed with the module
    SetCurLang(std::nullopt);
}

TEST(LanguageData, EveryTextOfEveryFormExistsInAllSevenLanguages)
{
    const TLanguageData data(ProgramWith(QStringLiteral("all"), {".sib"}));
    // With an empty table the loops below would pass without checking anything.
    ASSERT_FALSE(chimesmith::AllFormTexts().isEmpty());
    for (auto form = chimesmith::AllFormTexts().cbegin(); form != chimesmith::AllFormTexts().cend(); ++form)
        for (const auto& entry : form.value())
            for (int language = 1; language <= TLanguageData::LanguageCount; ++language)
                EXPECT_FALSE(data.TextIn(form.key(), entry.first, language).trimmed().isEmpty())
                    << form.key().toStdString() << " " << entry.first.toStdString() << "."
                    << TLanguageData::LanguageCode(language).toStdString();
}

TEST(LanguageData, JapaneseTextsRenderWithTheInstalledCjkFont)
{
    chimesmith::test::App();
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    // Matched by part of the family name, as the full name varies with the regional variant
    // installed.
    const auto cjk = std::find_if(families.begin(), families.end(), [](const QString& f) { return f.contains("CJK"); });
    ASSERT_NE(cjk, families.end()) << "fonts-noto-cjk is missing";
    const QFontMetrics metrics{QFont(*cjk, 12)};
    const TLanguageData data(ProgramWith(QStringLiteral("ja"), {".sib"}));
    for (auto form = chimesmith::AllFormTexts().cbegin(); form != chimesmith::AllFormTexts().cend(); ++form)
        for (const auto& entry : form.value()) {
            const QString text = data.TextIn(form.key(), entry.first, TLanguageData::Japanese);
            // Taken as whole code points, since a character beyond the 16-bit range would
            // otherwise arrive as two surrogate halves that no font contains.
            for (const char32_t c : text.toUcs4())
                EXPECT_TRUE(metrics.inFontUcs4(c)) << form.key().toStdString() << " " << entry.first.toStdString();
        }
    QImage image(120, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(QFont(*cjk, 14));
    p.setPen(Qt::black);
    p.drawText(image.rect(), Qt::AlignCenter, data.TextIn("TFormMessageDlg", "IDS_33", TLanguageData::Japanese));
    // Ends painting before the pixels are read.
    p.end();
    // Counts pixels darker than mid grey, so faint smoothed edges are left out. More than 40 of
    // the 3600 must be dark, which a blank image cannot reach.
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 40);
}

}  // namespace
