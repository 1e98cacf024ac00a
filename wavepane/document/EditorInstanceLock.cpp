/*
 * Keeps one locked, uniquely named file in the system temporary folder for each control, and
 * probes the files of other controls to learn whether they are alive. A flock belongs to the open
 * file description, so two controls in one process conflict just as two processes do. The kernel
 * drops the lock when a process dies, which is how a leftover file is told from a live one.
 */
#include "wavepane/document/EditorInstanceLock.h"

#include "wavepane/document/TempFileNames.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wavepane {
namespace {

constexpr char kPrefix[] = "{35591CB0-4180-43DE-ACA1-00C9EBA25C61}.";
constexpr char kSuffix[] = ".lock";

bool IsLockLeaf(const char* leaf)
{
    // The strict comparison demands at least one character between prefix and suffix: 39 + 5
    // characters alone are not enough.
    const size_t n = std::strlen(leaf), p = sizeof(kPrefix) - 1, s = sizeof(kSuffix) - 1;
    return n > p + s && std::strncmp(leaf, kPrefix, p) == 0 && std::strcmp(leaf + n - s, kSuffix) == 0;
}

// A locked, anonymous file given its name only once the lock is held, so no other control ever
// sees it unlocked.
int CreateLocked(int dfd, const std::string& folder, const std::string& leaf)
{
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char proc[64];
        std::snprintf(proc, sizeof(proc), "/proc/self/fd/%d", fd);
        // linkat fails with EEXIST when the name is taken, and the constructor then tries another
        // serial.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::linkat(AT_FDCWD, proc, dfd, leaf.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return fd;
        ::close(fd);
        return -1;
    }
    fd = ::openat(dfd, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        ::unlinkat(dfd, leaf.c_str(), 0);
        return -1;
    }
    return fd;
}

}  // namespace

CEditorInstanceLock::CEditorInstanceLock() : m_folder(SystemTempFolder())
{
    // The serial is shared by the whole process, so controls with the same pid get different
    // names.
    static std::atomic<unsigned> serial{0};
    const int dfd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return;
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        char leaf[128];
        std::snprintf(leaf, sizeof(leaf), "%s%d.%u%s", kPrefix, int(::getpid()), serial.fetch_add(1), kSuffix);
        m_leaf = leaf;
        m_fd = CreateLocked(dfd, m_folder, m_leaf);
        if (m_fd < 0 && errno != EEXIST) break;
    }
    ::close(dfd);
    if (m_fd < 0) m_leaf.clear();
}

CEditorInstanceLock::~CEditorInstanceLock()
{
    if (m_fd < 0) return;
    // No separator is added, so m_folder has to end with one.
    const std::string path = m_folder + m_leaf;
    ::unlink(path.c_str());  // still locked, so no other control is looking at it
    ::close(m_fd);
}

bool CEditorInstanceLock::AnotherEditorAlive() const
{
    DIR* d = ::opendir(m_folder.c_str());
    if (!d) return false;
    const int dfd = ::dirfd(d);
    const uid_t me = ::geteuid();
    bool alive = false;
    while (dirent* e = ::readdir(d)) {
        if (!IsLockLeaf(e->d_name) || m_leaf == e->d_name) continue;
        struct stat st;
        if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        // Files of other users are passed over, so their editors do not count as alive.
        if (!S_ISREG(st.st_mode) || st.st_uid != me) continue;
        const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Only a lock held elsewhere counts; another flock error lets the scan go on.
            alive = errno == EWOULDBLOCK;
        } else {
            // Its control is gone: the file is ours to remove while we hold its lock.
            struct stat now;
            // The name may have been removed or reused between fstatat and the lock, so the inode
            // and link count are compared first.
            if (::fstat(fd, &now) == 0 && now.st_ino == st.st_ino && now.st_nlink > 0) ::unlinkat(dfd, e->d_name, 0);
        }
        ::close(fd);
        if (alive) break;
    }
    ::closedir(d);
    return alive;
}

}  // namespace wavepane
