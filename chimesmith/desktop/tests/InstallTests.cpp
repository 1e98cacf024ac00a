#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QSettings>
#include <cstdlib>

#include "chimesmith/shell/ServerRegistration.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/testsupport.h"

using namespace chimesmith;

namespace {

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "chimesmith_desktop_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

struct Outcome {
    int code;
    QString output;
};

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
    for (const QByteArray& line : entry.readAll().split('\n'))
        if (line.startsWith(key.toUtf8() + '=')) return QString::fromUtf8(line.mid(key.size() + 1));
    return {};
}

TEST(DesktopEntry, IsValidAndOpensTheFormatsOfTheProgram)
{
    App();
    const QString entry = QStringLiteral(CHIMESMITH_DESKTOP_FILE);
    ASSERT_TRUE(QFileInfo::exists(entry));
    if (QStringLiteral(DESKTOP_FILE_VALIDATE).isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    const Outcome validate = RunProgram(QStringLiteral(DESKTOP_FILE_VALIDATE), {entry});
    EXPECT_EQ(validate.code, 0) << validate.output.toStdString();
    EXPECT_EQ(validate.output, QString()) << validate.output.toStdString();  // no warnings either

    EXPECT_EQ(EntryValue(entry, "Exec"), "chimesmith %F");
    EXPECT_EQ(EntryValue(entry, "Icon"), "chimesmith");
    QStringList types = EntryValue(entry, "MimeType").split(';', Qt::SkipEmptyParts);
    // The shared MIME database's types of the program's extensions.
    for (const char* type :
         {"audio/x-wav", "audio/mpeg", "audio/aac", "audio/mp4", "audio/AMR", "audio/AMR-WB", "audio/ogg",
          "audio/x-vorbis+ogg", "audio/x-ms-wma", "audio/basic", "audio/x-aiff", "audio/x-aifc", "audio/x-musepack",
          "audio/ac3", "audio/mp2", "video/mp4", "video/3gpp", "video/3gpp2"})
        EXPECT_TRUE(types.contains(QString::fromLatin1(type))) << type;
    EXPECT_EQ(types.removeDuplicates(), 0);
}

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
    EXPECT_EQ(sizes, QStringList({"16", "22", "24", "32", "48", "64", "128", "256"}));
    for (const QString& size : sizes) {
        QImageReader icon(Path(QStringLiteral("share/icons/hicolor/%1x%1/apps/chimesmith.png").arg(size)));
        EXPECT_EQ(icon.format(), "png") << size.toStdString();
        EXPECT_EQ(icon.size(), QSize(size.toInt(), size.toInt()));
        const QImage image = icon.read();
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << "the corners are transparent";
        EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 1 - image.height() / 8).alpha(), 255);
    }

    // The programs find their libraries in the prefix, not in the build.
    const Outcome dynamic = RunProgram(QStringLiteral("readelf"), {"-d", Path("bin/chimesmith")});
    EXPECT_TRUE(dynamic.output.contains("[$ORIGIN/../lib]")) << dynamic.output.toStdString();
    EXPECT_FALSE(dynamic.output.contains(QStringLiteral(CHIMESMITH_BUILD_DIR))) << dynamic.output.toStdString();
}

TEST_F(Installed, TheProgramRegistersItsServersOnFirstStartAndExitsWhenAsked)
{
    const QString store = QString::fromStdString(testsupport::TempDir()) + QStringLiteral("/fresh-store");
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("CHIMESMITH_STARTUP_TIMES", "1");
    env.insert("TERNSUITE_REGISTRY_DIR", store);
    env.insert("HOME", QString::fromStdString(testsupport::TempDir()));
    env.remove("LD_LIBRARY_PATH");
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(Path("bin/chimesmith"), {});
    ASSERT_TRUE(program.waitForStarted());
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (!output.contains("chimesmith: idle") && clock.elapsed() < 60000 && program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        output += program.readAll();
    }
    ASSERT_TRUE(output.contains("chimesmith: idle")) << output.toStdString();
    program.terminate();
    const bool finished = program.waitForFinished(20000);
    if (!finished) program.kill();
    output += program.readAll();
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains("registering")) << output.toStdString();

    // The program's store now names the installed libraries.
    const std::string previous = std::getenv("TERNSUITE_REGISTRY_DIR");
    setenv("TERNSUITE_REGISTRY_DIR", store.toLocal8Bit().constData(), 1);
    RegistryResetForTesting();
    const std::string lib = QFileInfo(Path("lib")).canonicalFilePath().toStdString();
    struct Class {
        const char* progId;
        const char* library;
    };
    for (const Class& c :
         {Class{"Sonoforge.AudioAmplify3", "libsonoforge.so"}, Class{"Songcrate.AudioFile3.1", "libsuite.so"},
          Class{"Wavepane.AudioEditor3", "libwavepane.so"}}) {
        std::string clsid, server;
        ASSERT_TRUE(RegReadString(HKEY_CLASSES_ROOT, std::string(c.progId) + "\\CLSID", "", &clsid)) << c.progId;
        ASSERT_TRUE(RegReadString(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32", "", &server));
        EXPECT_EQ(server, lib + "/" + c.library);
        EXPECT_TRUE(IsRegistrationCurrent(server));
    }
    setenv("TERNSUITE_REGISTRY_DIR", previous.c_str(), 1);
    RegistryResetForTesting();
}

}  // namespace
