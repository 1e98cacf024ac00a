/*
 * Creates, recognises and deletes temporary files. MakeTempFileName builds names of the form
 * IsTempFileLeaf accepts, and DeleteStaleTempFiles relies on that test to find leftovers, so the
 * two must change together. Both deleting functions first check that the path is a regular file of
 * the effective user.
 */
#include "wavepane/document/TempFileNames.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace wavepane {

std::string WithSeparator(const std::string& folder)
{
    if (!folder.empty() && folder.back() == '/') return folder;
    return folder + "/";
}

std::string SystemTempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    return WithSeparator(tmp && *tmp ? tmp : "/tmp");
}

bool IsTempFileLeaf(const char* leaf)
{
    if (std::strncmp(leaf, "trn", 3) != 0) return false;
    const char* p = leaf + 3;
    int digits = 0;
    while ((*p >= '0' && *p <= '9') || (*p >= 'A' && *p <= 'F')) {
        ++p;
        ++digits;
    }
    // "trn1F.tmp" passes; "trn.tmp" has no digit, "trn12345.tmp" has five, and in "trn1f.tmp" the
    // scan stops at the lower-case f, so all three fail.
    return digits >= 1 && digits <= 4 && std::strcmp(p, ".tmp") == 0;
}

bool MakeTempFileName(const std::string& folder, char* out, size_t outSize)
{
    const std::string dir = WithSeparator(folder);
    // Start at a random number so that controls in several processes rarely collide.
    static std::atomic<unsigned> next{std::random_device{}()};
    unsigned start = next.fetch_add(1);
    for (unsigned k = 0; k < 0x10000; ++k) {
        // 0xFFFE gives FFFF and 0xFFFF wraps to 1, so zero is not used and the loop reaches every
        // name before giving up.
        const unsigned n = ((start + k) % 0xFFFF) + 1;  // 1 .. 0xFFFF
        char leaf[16];
        std::snprintf(leaf, sizeof(leaf), "trn%X.tmp", n);
        const std::string path = dir + leaf;
        if (path.size() >= outSize) return false;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            std::memcpy(out, path.c_str(), path.size() + 1);
            next.store(start + k + 1);
            return true;
        }
        // Only a taken name is worth another try; a missing or read-only folder would fail for
        // each number.
        if (errno != EEXIST) return false;
    }
    return false;
}

void DeleteStaleTempFiles(const std::string& folder)
{
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    const int dfd = ::dirfd(d);
    const uid_t me = ::geteuid();
    while (dirent* e = ::readdir(d)) {
        if (!IsTempFileLeaf(e->d_name)) continue;
        struct stat st;
        // Without following links, st describes the link itself, which then fails the regular-file
        // test.
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
        ::unlinkat(dfd, e->d_name, 0);  // failures are ignored
    }
    ::closedir(d);
}

void DeleteOwnFile(const char* path)
{
    if (!path || !*path) return;
    struct stat st;
    if (::lstat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return;
    ::unlink(path);
}

}  // namespace wavepane
