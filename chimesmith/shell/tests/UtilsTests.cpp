#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "chimesmith/shell/TernUtils.h"
#include "platform/testsupport/testsupport.h"

namespace {

QString Temp(const QString& name) { return QString::fromStdString(testsupport::TempDir()) + QLatin1Char('/') + name; }

// A copy of an ELF program with the given version record added as its section.
QString ElfWithRecord(const QString& name, const QByteArray& record)
{
    // objcopy takes the content of an added section from a file, so the record is written out and
    // closed first.
    const QString recordFile = Temp(name + ".rec");
    QFile f(recordFile);
    f.open(QIODevice::WriteOnly);
    f.write(record);
    f.close();
    const QString elf = Temp(name);
    // QFile::copy refuses to overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(elf);
    QFile::copy(QStringLiteral("/usr/bin/true"), elf);
    const int rc = QProcess::execute(QStringLiteral("objcopy"),
                                     {QStringLiteral("--add-section"), ".ternversion=" + recordFile, elf});
    // An empty name tells the caller that objcopy failed.
    return rc == 0 ? elf : QString();
}

TEST(TernUtils, FileExistsTellsFilesFromFolders)
{
    const QString folder = Temp("exists");
    QDir().mkpath(folder);
    QFile file(folder + "/song.wav");
    file.open(QIODevice::WriteOnly);
    file.close();
    EXPECT_EQ(TERNUTILS::FileExists(folder), TERNUTILS::IsFolder);
    EXPECT_EQ(TERNUTILS::FileExists(folder + "/"), TERNUTILS::IsFolder);
    EXPECT_EQ(TERNUTILS::FileExists(folder + "/song.wav"), TERNUTILS::IsFile);
    // A pattern counts as a file when something in the folder matches it: song.wav satisfies
    // *.wav, while nothing satisfies *.mp3.
    EXPECT_EQ(TERNUTILS::FileExists(folder + "/*.wav"), TERNUTILS::IsFile);
    EXPECT_EQ(TERNUTILS::FileExists(folder + "/missing.wav"), TERNUTILS::NothingThere);
    EXPECT_EQ(TERNUTILS::FileExists(folder + "/*.mp3"), TERNUTILS::NothingThere);
    EXPECT_EQ(TERNUTILS::FileExists({}), TERNUTILS::NothingThere);
    EXPECT_TRUE(TERNUTILS::DirectoryExists(folder));
    EXPECT_FALSE(TERNUTILS::DirectoryExists(folder + "/song.wav"));
    EXPECT_FALSE(TERNUTILS::DirectoryExists({}));
}

TEST(TernUtils, VersionRecordOfOurOwnProgram)
{
    const QString program = QStringLiteral(CHIMESMITH_PROGRAM);
    EXPECT_EQ(TERNUTILS::FileExists(program), TERNUTILS::IsFile);
    EXPECT_EQ(TERNUTILS::FileVersion(program), "1.0.0.1");
    EXPECT_EQ(TERNUTILS::FileVersion(program, 2), "1.0");
    EXPECT_EQ(TERNUTILS::GetVersionInfo(program, "ProductName"), "Tern Chimesmith");
    EXPECT_EQ(TERNUTILS::GetVersionInfo(program, "Language"), "English");
    EXPECT_EQ(TERNUTILS::GetVersionInfo(program, "fileversion"), "0.0.0.0");  // names are exact
    EXPECT_EQ(TERNUTILS::GetVersionInfo(program, "PrivateBuild"), "0.0.0.0");
}

TEST(TernUtils, FilesWithoutARecord)
{
    EXPECT_EQ(TERNUTILS::FileVersion(QStringLiteral("/usr/bin/true")), "0.0.0.0");  // ELF, no section
    EXPECT_EQ(TERNUTILS::FileVersion(Temp("nothing-here")), "0.0.0.0");
    QFile text(Temp("notes.txt"));
    text.open(QIODevice::WriteOnly);
    // The line is a well-formed record, but it lies in plain text and not in an ELF section, so it
    // must not be picked up.
    text.write("FileVersion=9.9.9.9\n");
    text.close();
    EXPECT_EQ(TERNUTILS::FileVersion(text.fileName()), "0.0.0.0");
    QFile truncated(Temp("truncated.elf"));
    QFile program(QStringLiteral(CHIMESMITH_PROGRAM));
    program.open(QIODevice::ReadOnly);
    truncated.open(QIODevice::WriteOnly);
    // The first 4096 bytes keep the ELF header, whose offsets can now point past the end of the
    // file; the reader must answer with the default.
    truncated.write(program.read(4096));
    truncated.close();
    EXPECT_EQ(TERNUTILS::FileVersion(truncated.fileName()), "0.0.0.0");
}

TEST(TernUtils, FileVersionParts)
{
    struct Case {
        const char* version;
        int part;
        const char* expected;
    };
    // The part argument is the number of components wanted. Missing ones are filled with 0 ("7.2"
    // at 3 gives "7.2.0"), text without numbers comes back whole, and so does the version for part
    // 0.
    const Case cases[] = {
        {"3.1.0.42", 1, "3"}, {"3.1.0.42", 2, "3.1"}, {"3.1.0.42", 3, "3.1.0"}, {"3.1.0.42", 4, "3.1.0.42"},
        {"7.2", 3, "7.2.0"},  {"7.2", 2, "7.2"},      {"beta", 2, "beta"},      {"3.1.0.42", 0, "3.1.0.42"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString elf =
            ElfWithRecord(QStringLiteral("v%1").arg(n++), QByteArray("FileVersion=") + c.version + "\n");
        ASSERT_FALSE(elf.isEmpty());
        EXPECT_EQ(TERNUTILS::FileVersion(elf, c.part), c.expected) << c.version << " part " << c.part;
    }
}

TEST(TernUtils, StringHelpers)
{
    EXPECT_EQ(TERNUTILS::FormatString("mailto:%1?subject=%2&body=%3", "a@b.example", "x", "y"),
              "mailto:a@b.example?subject=x&body=y");
    EXPECT_EQ(TERNUTILS::FormatString("%2%1%1", "%2", "b"), "b%2%2");  // replacements are not rescanned
    // A line feed is sent as the pair %0D%0A, and a space as %20, not as a plus sign.
    EXPECT_EQ(TERNUTILS::ConvertToInternetSafe("Chimesmith 1.0 & more?\n#1"),
              "Chimesmith%201.0%20%26%20more%3F%0D%0A%231");
}

}  // namespace
