/*
 * Tests the desktop entry and a real installation of the build from the outside, by running
 * programs and looking at what they leave behind. The Installed fixture installs once into a
 * temporary prefix that its tests share. RunProgram serves commands that end by themselves,
 * RunUntil the main program, which has to be asked to close. Each of those runs writes to a
 * registry store of its own, which ExpectServersRegistered then opens in this process to compare
 * with the installed libraries.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <cstdlib>

#include "chimesmith/shell/ServerRegistration.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/testsupport.h"

using namespace chimesmith;

namespace {

// Creates the application on the first call and returns the same one afterwards. QCoreApplication
// keeps referring to argc and argv, so they are static and live as long as it does.
QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "chimesmith_desktop_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

struct Outcome {
    // The exit code, or -1 when the program crashed or did not finish, so a check for 0 covers
    // those cases too.
    int code;
    QString output;
};

// Runs a command to its end with standard error merged into the output, so that a failed check can
// print everything the command said. The wait is limited to two minutes; a program that cannot be
// started gives the same result as one that does not finish.
Outcome RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000)) return {-1, QStringLiteral("did not finish")};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAll())};
}

// The desktop entry's values (the entry is an INI file with one group).
QString EntryValue(const QString& file, const QString& key)
{
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly)) return {};
    // The equals sign is part of the prefix, so Name does not match a translated Name[de] line.
    // The first match wins: for Exec, "Exec=chimesmith %F" is cut after 5 bytes. The cut counts
    // the key's characters, so keys must be ASCII. A missing file or key gives an empty string.
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '=')) return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

TEST(DesktopEntry, IsValidAndOpensTheFormatsOfTheProgram)
{
    App();
    const QString entry = QStringLiteral(CHIMESMITH_DESKTOP_FILE);
    ASSERT_TRUE(QFileInfo::exists(entry));
    // The skip ends the whole test, so the value checks below also need the validator.
    if (QStringLiteral(DESKTOP_FILE_VALIDATE).isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    const Outcome validate = RunProgram(QStringLiteral(DESKTOP_FILE_VALIDATE), {entry});
    EXPECT_EQ(validate.code, 0) << validate.output.toStdString();
    EXPECT_EQ(validate.output, QString()) << validate.output.toStdString();  // no warnings either

    EXPECT_EQ(EntryValue(entry, "Exec"), "chimesmith %F");
    EXPECT_EQ(EntryValue(entry, "Icon"), "chimesmith");
    // The list ends in a semicolon, which would otherwise give an empty last entry.
    QStringList types = EntryValue(entry, "MimeType").split(';', Qt::SkipEmptyParts);
    // The shared MIME database's types of the program's extensions.
    for (const char* type :
         {"audio/x-wav", "audio/mpeg", "audio/aac", "audio/mp4", "audio/AMR", "audio/AMR-WB", "audio/ogg",
          "audio/x-vorbis+ogg", "audio/x-ms-wma", "audio/basic", "audio/x-aiff", "audio/x-aifc", "audio/x-musepack",
          "audio/ac3", "audio/mp2", "video/mp4", "video/3gpp", "video/3gpp2"})
        EXPECT_TRUE(types.contains(QString::fromLatin1(type))) << type;
    // removeDuplicates returns how many entries it took out, so 0 means that each type is listed
    // once.
    EXPECT_EQ(types.removeDuplicates(), 0);
}

// The installation is made once for the suite, as it is slow and the tests only read from the
// prefix. Its result is kept in installed_, and SetUp asserts it before each test, so no test body
// runs on a prefix that was not filled. Path is valid only between the suite's set-up and
// tear-down, while prefix_ exists.
class Installed : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        App();
        prefix_ = new QString(QString::fromStdString(testsupport::TempDir()) + QStringLiteral("/prefix"));
        const Outcome install = RunProgram(QStringLiteral(CHIMESMITH_CMAKE),
                                           {"--install", QStringLiteral(CHIMESMITH_BUILD_DIR), "--prefix", *prefix_});
        installed_ = install.code == 0;
        if (!installed_) std::fprintf(stderr, "%s\n", install.output.toLocal8Bit().constData());
    }
    static void TearDownTestSuite() { delete prefix_; }
    void SetUp() override { ASSERT_TRUE(installed_); }

    static QString Path(const QString& relative) { return *prefix_ + QLatin1Char('/') + relative; }

    static QString* prefix_;
    static bool installed_;
};
QString* Installed::prefix_ = nullptr;
bool Installed::installed_ = false;

TEST_F(Installed, TheTreeHoldsTheProgramsLibrariesDataAndIcons)
{
    for (const char* program : {"bin/chimesmith", "bin/chimesmith-help", "bin/chimesmith-uploader"})
        EXPECT_TRUE(QFileInfo(Path(program)).isExecutable()) << program;
    for (const char* file :
         {"lib/libplatform.so", "lib/libplatform-ui.so", "lib/libsonoforge.so", "lib/libsuite.so", "lib/libwavepane.so",
          "bin/chimesmith.sib", "share/chimesmith/help/index.htm",
          "share/chimesmith/help/Soundbench/Chimesmith/Effects/Amplify.htm", "share/applications/chimesmith.desktop",
          "share/icons/hicolor/scalable/apps/chimesmith.svg"})
        EXPECT_TRUE(QFileInfo(Path(file)).isFile()) << file;
    EXPECT_FALSE(QFileInfo::exists(Path("bin/chimesmith-register")));  // a build tool only

    const QStringList sizes = QStringLiteral(CHIMESMITH_ICON_SIZES).split(',');
    // The sizes come from the build; the fixed list makes sure that none was dropped before the
    // loop relies on them.
    EXPECT_EQ(sizes, QStringList({"16", "22", "24", "32", "48", "64", "128", "256"}));
    for (const QString& size : sizes) {
        // One arg() call replaces both %1 marks, so 48 gives the folder 48x48.
        QImageReader icon(Path(QStringLiteral("share/icons/hicolor/%1x%1/apps/chimesmith.png").arg(size)));
        EXPECT_EQ(icon.format(), "png") << size.toStdString();
        EXPECT_EQ(icon.size(), QSize(size.toInt(), size.toInt()));
        const QImage image = icon.read();
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corners are transparent";
        // The second sample lies in the middle column, an eighth of the height above the bottom
        // row: row 13 of 16, or row 223 of 256.
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 1 - image.height() / 8).alpha(), 255);
    }

    // The programs find their libraries in the prefix, not in the build.
    const Outcome dynamic = RunProgram(QStringLiteral("readelf"), {"-d", Path("bin/chimesmith")});
    // The loader replaces $ORIGIN with the folder of the executable, so the prefix can be
    // anywhere. With the brackets readelf prints around the value, the check fails if another
    // folder is listed beside it.
    EXPECT_TRUE(dynamic.output.contains("[$ORIGIN/../lib]")) << dynamic.output.toStdString();
    EXPECT_FALSE(dynamic.output.contains(QStringLiteral(CHIMESMITH_BUILD_DIR))) << dynamic.output.toStdString();
}

// The installed program run with a registry store and home of its own until its start-up report
// printed `marker`; then closed as the user would (SIGTERM closes the main window).
struct Session {
    QByteArray output;
    bool reached = false;  // the marker was printed
    // The program ended within the time allowed after it was asked to close.
    bool finished = false;
    // Stays -1 unless the program finished by itself with a normal exit.
    int exitCode = -1;
};

// Starts the command, collects its output until the marker appears, then asks it to close and
// collects the rest. The first item of the command is the program and must be there; home must
// exist, as it is also the working folder. A program that does not start gives a Session with its
// initial values.
Session RunUntil(const QStringList& command, const QString& store, const QString& home, const QByteArray& marker)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program open its windows without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("CHIMESMITH_STARTUP_TIMES", "1");
    env.insert("TERNSUITE_REGISTRY_DIR", store);
    env.insert("HOME", home);
    // Without this variable the program has to find its libraries by the path stored in it, as it
    // would for a user.
    env.remove("LD_LIBRARY_PATH");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(command.first(), command.mid(1));
    Session session;
    if (!program.waitForStarted()) return session;
    QElapsedTimer clock;
    clock.start();
    // Waits in short steps, so that the time limit and an early end of the program are noticed
    // even when nothing is printed. The marker is sought in all the output so far, because it may
    // arrive in two pieces.
    while (!session.output.contains(marker) && clock.elapsed() < 60000 && program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        session.output += program.readAll();
    }
    session.reached = session.output.contains(marker);
    program.terminate();
    session.finished = program.waitForFinished(20000);
    if (!session.finished) program.kill();
    // Picks up what was printed while closing, including the rest of a line whose start was the
    // marker.
    session.output += program.readAll();
    if (session.finished && program.exitStatus() == QProcess::NormalExit) session.exitCode = program.exitCode();
    return session;
}

// The store names the installed libraries as the servers of their classes, registrations current.
void ExpectServersRegistered(const QString& store, const QString& lib)
{
    // The value is copied into a string because setenv may invalidate the pointer that getenv
    // returned.
    const std::string previous = std::getenv("TERNSUITE_REGISTRY_DIR");
    setenv("TERNSUITE_REGISTRY_DIR", store.toLocal8Bit().constData(), 1);
    // The reset follows each change of the variable, here and at the end, so that the registry
    // calls use the store now named.
    RegistryResetForTesting();
    struct Class {
        const char* progId;
        const char* library;
    };
    for (const Class& c :
         {Class{"Sonoforge.AudioAmplify3", "libsonoforge.so"}, Class{"Songcrate.AudioFile3.1", "libsuite.so"},
          Class{"Wavepane.AudioEditor3", "libwavepane.so"}}) {
        std::string clsid, server;
        // Takes the two steps COM takes: the program ID leads to the class ID, and the class ID to
        // its in-process server. The empty name reads a key's default value.
        ASSERT_TRUE(RegReadString(HKEY_CLASSES_ROOT, std::string(c.progId) + "\\CLSID", "", &clsid)) << c.progId;
        ASSERT_TRUE(RegReadString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", "", &server));
        EXPECT_EQ(server, lib.toStdString() + "/" + c.library);
        EXPECT_TRUE(IsRegistrationCurrent(server)) << server;
    }
    setenv("TERNSUITE_REGISTRY_DIR", previous.c_str(), 1);
    RegistryResetForTesting();
}

// The arguments of a desktop entry's Exec value for one local file, as a file manager makes them:
// split at unquoted spaces (double quotes group, a backslash escapes inside them), %f and %F
// replaced by the file's path, %u and %U by its file: URL, %% by %; the other field codes (%i, %c,
// %k and the deprecated ones), which the entry does not use, are dropped.
QStringList ExpandExec(const QString& exec, const QString& file)
{
    QStringList arguments;
    QString current;
    // started tells an empty argument from none: a pair of quotes with nothing between them gives
    // an empty argument, while several spaces in a row give nothing.
    bool quoted = false, started = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        // Inside quotes the character after a backslash is taken as it is, so an escaped quote
        // does not end the group.
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            current += exec[++i];
        } else if (c == '"') {
            quoted = !quoted;
            started = true;
        } else if (c == ' ' && !quoted) {
            if (started) arguments << current;
            current.clear();
            started = false;
        } else {
            current += c;
            started = true;
        }
    }
    // The last argument has no space behind it and is added here.
    if (started) arguments << current;
    QStringList expanded;
    // Field codes are replaced only after the split, so a path with spaces stays one argument. A
    // code counts only when it is the whole argument.
    for (const QString& argument : arguments) {
        if (argument == "%f" || argument == "%F")
            expanded << file;
        else if (argument == "%u" || argument == "%U")
            expanded << QString::fromUtf8(QUrl::fromLocalFile(file).toEncoded());
        else if (argument.size() != 2 || argument[0] != '%')
            expanded << QString(argument).replace("%%", "%");
    }
    return expanded;
}

TEST(DesktopEntryExec, IsExpandedAsAFileManagerDoes)
{
    struct Case {
        const char* exec;
        QStringList arguments;
    };
    const QString file = "/music/My Song.mp3";
    // The last case reads sh -c "echo \"100%%\"" %f without the C++ escapes: the escaped quotes
    // stay in the second argument, the doubled percent sign becomes one, and the file follows as
    // an argument of its own. In the URL cases the space becomes %20.
    for (const Case& c :
         {Case{"chimesmith %F", {"chimesmith", file}}, Case{"chimesmith %f", {"chimesmith", file}},
          Case{"chimesmith %u", {"chimesmith", "file:///music/My%20Song.mp3"}},
          Case{"\"/opt/a b/chimesmith\" --open %U", {"/opt/a b/chimesmith", "--open", "file:///music/My%20Song.mp3"}},
          Case{"sh -c \"echo \\\"100%%\\\"\" %f", {"sh", "-c", "echo \"100%\"", file}}})
        EXPECT_EQ(ExpandExec(c.exec, file), c.arguments) << c.exec;
}

TEST_F(Installed, TheProgramRegistersItsServersOnFirstStartAndExitsWhenAsked)
{
    const QString home = QString::fromStdString(testsupport::TempDir());
    // Nothing has created this store before, so whatever it holds afterwards was written by this
    // run.
    const QString store = home + QStringLiteral("/fresh-store");
    const Session session = RunUntil({Path("bin/chimesmith")}, store, home, "chimesmith: idle");
    ASSERT_TRUE(session.reached) << session.output.toStdString();
    ASSERT_TRUE(session.finished) << session.output.toStdString();
    EXPECT_EQ(session.exitCode, 0) << session.output.toStdString();
    EXPECT_FALSE(session.output.contains("registering")) << session.output.toStdString();

    // The program's store now names the installed libraries.
    ExpectServersRegistered(store, QFileInfo(Path("lib")).canonicalFilePath());
}

// "Open with" from a file manager: the installed entry's Exec line, expanded for one song, started
// with the prefix's bin folder on the PATH.
TEST_F(Installed, ItsDesktopEntryStartsTheProgramOnAFile)
{
    const QString entry = Path("share/applications/chimesmith.desktop");
    if (!QStringLiteral(DESKTOP_FILE_VALIDATE).isEmpty()) {
        const Outcome validate = RunProgram(QStringLiteral(DESKTOP_FILE_VALIDATE), {entry});
        EXPECT_EQ(validate.code, 0) << validate.output.toStdString();
        EXPECT_EQ(validate.output, QString()) << validate.output.toStdString();
    }
    const QString home = QString::fromStdString(testsupport::TempDir()) + QStringLiteral("/desktop-home");
    ASSERT_TRUE(QDir().mkpath(home + "/Music"));
    const QString song = home + QStringLiteral("/Music/Front Centre \u00e9t\u00e9.mp3");  // a space and accents
    // The song is made on the spot from a system sound; -y lets ffmpeg replace one left by an
    // earlier run.
    ASSERT_EQ(RunProgram("ffmpeg", {"-v", "error", "-y", "-i", "/usr/share/sounds/alsa/Front_Center.wav", "-c:a",
                                    "libmp3lame", song})
                  .code,
              0);

    QStringList command = ExpandExec(EntryValue(entry, "Exec"), song);
    // Two items show that the space in the song's name did not split it.
    ASSERT_EQ(command.size(), 2) << command.join('|').toStdString();
    EXPECT_EQ(command[1], song);
    // Only the prefix's bin folder is searched, so a copy of the program elsewhere on the system
    // cannot be taken by mistake.
    command[0] = QStandardPaths::findExecutable(command[0], {Path("bin")});
    ASSERT_EQ(command[0], Path("bin/chimesmith"));

    const QString store = home + QStringLiteral("/store");
    const Session session = RunUntil(command, store, home, "chimesmith: opened ");
    ASSERT_TRUE(session.reached) << session.output.toStdString();
    // The marker stops before the path, so the full line is checked in the complete output. The
    // line break at its end makes sure that the name was not followed by anything else.
    EXPECT_TRUE(session.output.contains("chimesmith: opened " + song.toUtf8() + "\n")) << session.output.toStdString();
    EXPECT_TRUE(session.finished);
    EXPECT_EQ(session.exitCode, 0) << session.output.toStdString();
    ExpectServersRegistered(store, QFileInfo(Path("lib")).canonicalFilePath());
}

}  // namespace
