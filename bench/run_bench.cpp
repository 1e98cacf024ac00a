// run_bench: the second start of scripts/run (nothing to build or register) with this build folder
// and a registry store of its own: the time until it would start the program (CHIMESMITH_RUN_DRY),
// and process start to the program's idle event loop and to the song named on its command line
// open, as ratios to the program started by itself with the same song (goal <= 1.5x).
//   run_bench [runs]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QProcessEnvironment g_env;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// Starts the program with `env`; the clock runs from just before the start.
void Start(QProcess& process, QElapsedTimer& clock, const QString& program, const QStringList& args,
           const QProcessEnvironment& env)
{
    process.setProcessEnvironment(env);
    clock.start();
    process.start(program, args);
}

// Wall time of a run to its end, in ms; < 0 when it failed.
double TimeToExit(const QString& program, const QStringList& args, const QProcessEnvironment& env)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    Start(process, clock, program, args, env);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "run_bench: %s failed:\n%s\n", qPrintable(program), process.readAll().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e6;
}

// Wall times until the program (or the script that starts it) reports its idle event loop and the
// song named on its command line open, in ms (< 0 for one not reported).
struct StartTimes {
    double idle = -1;
    double opened = -1;
};

StartTimes TimeToOpened(const QString& program, const QStringList& args)
{
    QProcessEnvironment env = g_env;
    env.insert("CHIMESMITH_STARTUP_TIMES", "1");
    QProcess process;
    process.setReadChannel(QProcess::StandardError);
    QElapsedTimer clock;
    Start(process, clock, program, args, env);
    StartTimes times;
    QByteArray err;
    while (times.opened < 0 && process.waitForReadyRead(30000)) {
        err += process.readAllStandardError();
        const double now = clock.nsecsElapsed() / 1e6;
        if (times.idle < 0 && err.contains("chimesmith: idle")) times.idle = now;
        if (err.contains("chimesmith: opened")) times.opened = now;
    }
    process.terminate();
    if (!process.waitForFinished(20000)) process.kill();
    return times;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir temp;
    g_env = QProcessEnvironment::systemEnvironment();
    g_env.insert("QT_QPA_PLATFORM", "offscreen");
    g_env.insert("TERNSUITE_REGISTRY_DIR", temp.filePath("registry"));
    g_env.insert("HOME", temp.path());
    g_env.insert("CHIMESMITH_BUILD_DIR", CHIMESMITH_BUILD_DIR);
    const QString script = QStringLiteral(CHIMESMITH_SOURCE_DIR "/scripts/run");
    const QString song = temp.filePath("song.mp3");
    if (TimeToExit(
            "ffmpeg",
            {"-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=30", "-ac", "2", "-b:a", "128k", song},
            g_env) < 0)
        return 1;

    QProcessEnvironment dry = g_env;
    dry.insert("CHIMESMITH_RUN_DRY", "1");
    const double first = TimeToExit(script, {}, dry);  // builds what is missing and registers
    if (first < 0) return 1;
    std::vector<double> toExec, scriptIdle, scriptOpened, bareIdle, bareOpened;
    for (int i = 0; i < runs; ++i) {
        toExec.push_back(TimeToExit(script, {}, dry));
        const StartTimes throughScript = TimeToOpened(script, {song});
        const StartTimes bare = TimeToOpened(QStringLiteral(CHIMESMITH_PROGRAM), {song});
        if (throughScript.opened < 0 || bare.opened < 0) {
            std::fprintf(stderr, "run_bench: the program did not report the song open\n");
            return 1;
        }
        scriptIdle.push_back(throughScript.idle);
        scriptOpened.push_back(throughScript.opened);
        bareIdle.push_back(bare.idle);
        bareOpened.push_back(bare.opened);
    }
    std::printf("scripts/run, first start (build check, registration): %8.1f ms\n", first);
    std::printf("scripts/run, second start to the program's start:     %8.1f ms (median of %d; spread %.1f .. %.1f)\n",
                Median(toExec), runs, *std::min_element(toExec.begin(), toExec.end()),
                *std::max_element(toExec.begin(), toExec.end()));
    std::printf("                                          main window idle   song open\n");
    std::printf("scripts/run, second start:                   %8.1f ms   %8.1f ms\n", Median(scriptIdle),
                Median(scriptOpened));
    std::printf("the program alone:                           %8.1f ms   %8.1f ms\n", Median(bareIdle),
                Median(bareOpened));
    std::printf("ratio:                                       %8.2f x    %8.2f x  (goal <= 1.50)\n",
                Median(scriptIdle) / Median(bareIdle), Median(scriptOpened) / Median(bareOpened));
    return 0;
}
