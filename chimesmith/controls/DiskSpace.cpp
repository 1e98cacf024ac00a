/*
 * Answers disk space queries through a replaceable probe, or through statvfs when none is
 * installed, with a mutex that guards only the probe variable.
 */
#include "chimesmith/controls/DiskSpace.h"

#include <sys/statvfs.h>

#include <mutex>

namespace {

std::mutex g_probeMutex;
TDiskSpaceProbe g_probe;

std::optional<TDiskSpace> StatVfs(const std::string& path)
{
    struct statvfs s {};
    if (path.empty() || statvfs(path.c_str(), &s) != 0) return std::nullopt;
    TDiskSpace d;
    // statvfs counts blocks in units of f_frsize, so that is the factor, not f_bsize.
    d.totalBytes = uint64_t(s.f_blocks) * s.f_frsize;
    d.freeBytesAvailable = uint64_t(s.f_bavail) * s.f_frsize;
    d.totalFreeBytes = uint64_t(s.f_bfree) * s.f_frsize;
    return d;
}

}  // namespace

std::optional<TDiskSpace> QueryDiskSpace(const std::string& path)
{
    TDiskSpaceProbe probe;
    {
        std::lock_guard<std::mutex> lock(g_probeMutex);
        // The copy lets the probe run unlocked, so it may itself call SetDiskSpaceProbe without
        // deadlock.
        probe = g_probe;
    }
    return probe ? probe(path) : StatVfs(path);
}

TDiskSpaceProbe SetDiskSpaceProbe(TDiskSpaceProbe probe)
{
    std::lock_guard<std::mutex> lock(g_probeMutex);
    std::swap(g_probe, probe);
    return probe;
}
