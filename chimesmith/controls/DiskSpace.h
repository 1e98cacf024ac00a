// Free and total space of the volume that holds a path (statvfs), behind a probe that tests can
// replace. Any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct TDiskSpace {
    uint64_t totalBytes = 0;
    uint64_t freeBytesAvailable = 0;  // to the calling user
    uint64_t totalFreeBytes = 0;
};

using TDiskSpaceProbe = std::function<std::optional<TDiskSpace>(const std::string& path)>;

// The volume's space, or none when it cannot be asked (a missing path).
std::optional<TDiskSpace> QueryDiskSpace(const std::string& path);
// Installs a probe in place of statvfs (an empty one restores it); returns the previous probe.
TDiskSpaceProbe SetDiskSpaceProbe(TDiskSpaceProbe probe);
