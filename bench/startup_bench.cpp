// startup_bench: time from process start to the splash and to the idle event loop of chimesmith
// (offscreen), as a ratio to a bare QApplication with one empty QMainWindow (goal <= 3x). Two
// floors follow for reference: the bare window showing one line of text (the font set-up any
// window with text pays) and, beside that, loading the editor control's three server libraries.
//   startup_bench [runs]        (startup_bench --bare [text] [libraries] is the baseline program)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <dlfcn.h>
#include <vector>

namespace {

struct Times {
    double splash = -1;
    double idle = -1;
};

// Starts the program and reads the wall times at which its "splash" and "idle" lines arrive.
Times Measure(const QString& program, const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("CHIMESMITH_STARTUP_TIMES", "1");
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.setReadChannel(QProcess::StandardError);
    process.start(program, args);
    Times t;
    QByteArray err;
    while (t.idle < 0 && process.waitForReadyRead(20000)) {
        err += process.readAllStandardError();
        const double now = clock.nsecsElapsed() / 1e6;
        if (t.splash < 0 && err.contains("splash")) t.splash = now;
        if (err.contains("idle")) t.idle = now;
    }
    process.terminate();
    process.waitForFinished(5000);
    return t;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// The server libraries the editor control loads at start, beside the program's folder.
const char* const kServerLibraries[] = {"libsonoforge.so", "libsuite.so", "libwavepane.so"};

int Bare(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList options = app.arguments().mid(2);
    QMainWindow window;
    if (options.contains("text")) window.setCentralWidget(new QLabel(QStringLiteral("Chimesmith")));
    if (options.contains("libraries")) {
        const QString folder = QFileInfo(QStringLiteral(CHIMESMITH_PROGRAM)).dir().filePath(QStringLiteral("../lib"));
        for (const char* name : kServerLibraries)
            if (!dlopen(QDir(folder).filePath(QLatin1String(name)).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL))
                std::fprintf(stderr, "startup_bench: %s\n", dlerror());
    }
    window.show();
    QTimer::singleShot(0, &app, [] {
        std::fprintf(stderr, "splash\nidle\n");
        std::fflush(stderr);
    });
    return app.exec();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare") return Bare(argc, argv);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    std::vector<double> bare, text, libraries, splash, idle;
    for (int i = 0; i < runs; ++i) {
        bare.push_back(Measure(QCoreApplication::applicationFilePath(), {"--bare"}).idle);
        text.push_back(Measure(QCoreApplication::applicationFilePath(), {"--bare", "text"}).idle);
        libraries.push_back(Measure(QCoreApplication::applicationFilePath(), {"--bare", "text", "libraries"}).idle);
        const Times t = Measure(QStringLiteral(CHIMESMITH_PROGRAM), {});
        splash.push_back(t.splash);
        idle.push_back(t.idle);
    }
    const double b = Median(bare), s = Median(splash), d = Median(idle);
    std::printf("startup (median of %d, offscreen)\n", runs);
    std::printf("  bare QApplication + QMainWindow to idle: %8.1f ms\n", b);
    std::printf("  chimesmith to splash:                    %8.1f ms  (%.2fx)\n", s, s / b);
    std::printf("  chimesmith to idle event loop:           %8.1f ms  (%.2fx, goal <= 3x)\n", d, d / b);
    const double t = Median(text), l = Median(libraries);
    std::printf("  floors: the bare window with a text line %8.1f ms  (%.2fx)\n", t, t / b);
    std::printf("          and the three server libraries   %8.1f ms  (%.2fx)\n", l, l / b);
    return 0;
}
