// Free space of a folder's volume, and the seams tests replace (the space query, the clock of
// the progress rule, the process launcher).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

namespace chimesmith {

// Bytes of the folder's volume available to the caller, or nothing when the query fails.
using FreeSpaceQuery = std::function<std::optional<uint64_t>(const QString& folder)>;
FreeSpaceQuery SetFreeSpaceQuery(FreeSpaceQuery query);
std::optional<uint64_t> FreeBytes(const QString& folder);

// True when the volume of the path's folder has at least megabytes x 1,048,576 bytes available,
// or when the query fails.
bool HasFreeDiskSpace(const QString& path, int64_t megabytes);

// Milliseconds of a monotonic clock.
using MillisecondClock = std::function<int64_t()>;
MillisecondClock SetMillisecondClock(MillisecondClock clock);
int64_t NowMilliseconds();

// Starts a program with an argument vector (argv[0] is the program's own path), without waiting
// and never through a shell; false when it could not start.
using ProcessLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;
ProcessLauncher SetProcessLauncher(ProcessLauncher launcher);
bool LaunchProcess(const QString& program, const QStringList& arguments);

}  // namespace chimesmith
