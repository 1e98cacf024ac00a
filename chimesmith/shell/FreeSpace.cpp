/*
 * Answers questions about disk space and time and starts processes, each through a replaceable
 * function held in a static slot. The Set functions swap a slot's content and return the old
 * function, so a caller can restore it. FreeBytes, NowMilliseconds and LaunchProcess call whatever
 * the slot holds at that moment.
 */
#include "chimesmith/shell/FreeSpace.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <sys/statvfs.h>

namespace chimesmith {

namespace {

FreeSpaceQuery& Query()
{
    static FreeSpaceQuery query = [](const QString& folder) -> std::optional<uint64_t> {
        struct statvfs s;
        if (::statvfs(QFile::encodeName(folder).constData(), &s) != 0) return std::nullopt;
        // f_bavail counts the blocks open to unprivileged users, in units of f_frsize. Widening
        // both first keeps the product from overflowing a narrower type.
        return static_cast<uint64_t>(s.f_bavail) * static_cast<uint64_t>(s.f_frsize);
    };
    return query;
}

MillisecondClock& Clock()
{
    static MillisecondClock clock = [] {
        static QElapsedTimer timer;
        // The timer starts on the first call, so the values count from then and only differences
        // mean anything.
        if (!timer.isValid()) timer.start();
        return static_cast<int64_t>(timer.elapsed());
    };
    return clock;
}

ProcessLauncher& Launcher()
{
    static ProcessLauncher launcher = [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
    return launcher;
}

template <typename T>
T Swap(T& slot, T replacement)
{
    T previous = std::move(slot);
    slot = std::move(replacement);
    return previous;
}

}  // namespace

FreeSpaceQuery SetFreeSpaceQuery(FreeSpaceQuery query) { return Swap(Query(), std::move(query)); }

std::optional<uint64_t> FreeBytes(const QString& folder) { return Query() ? Query()(folder) : std::nullopt; }

bool HasFreeDiskSpace(const QString& path, int64_t megabytes)
{
    // The folder part of the path: up to its last separator.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "/a/b.wav" gives "/a/", "/b.wav" gives "/", and "b.wav" gives the current directory.
    const QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash + 1);
    const std::optional<uint64_t> available = FreeBytes(folder);
    // An unknown amount counts as enough. Zero or negative needs pass too, which also keeps a
    // negative number out of the unsigned cast below.
    if (!available || megabytes <= 0) return true;
    return *available >= static_cast<uint64_t>(megabytes) * 1048576u;
}

MillisecondClock SetMillisecondClock(MillisecondClock clock) { return Swap(Clock(), std::move(clock)); }

int64_t NowMilliseconds() { return Clock()(); }

ProcessLauncher SetProcessLauncher(ProcessLauncher launcher) { return Swap(Launcher(), std::move(launcher)); }

bool LaunchProcess(const QString& program, const QStringList& arguments)
{
    return Launcher() && Launcher()(program, arguments);
}

}  // namespace chimesmith
