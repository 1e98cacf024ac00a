/*
 * Manages one temporary file, or one folder with a file name in it, for as long as the object
 * lives. Create leaves an open descriptor that Write fills and closes, while Reserve only sets a
 * path for someone else to create. ReadAll works by path, so it serves both. An object takes one
 * name only: once m_Path is set, Create and Reserve return false.
 */
#include "wavepane/document/ClipboardWorkFile.h"

#include "wavepane/document/TempFileNames.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

std::string CClipboardWorkFile::UserFolder()
{
    const std::string folder = wavepane::SystemTempFolder() + "wavepane-" + std::to_string(::geteuid());
    // An existing entry is accepted here and judged below. lstat does not follow a link, so a link
    // fails the directory test; a mode such as 0755 fails because 0755 & 077 is not 0.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0)
        return std::string();
    return folder + "/";
}

CClipboardWorkFile::~CClipboardWorkFile()
{
    if (m_Fd >= 0) ::close(m_Fd);
    // The file goes before its folder, since rmdir removes only an empty one.
    if (!m_Path.empty()) wavepane::DeleteOwnFile(m_Path.c_str());
    if (!m_Folder.empty()) ::rmdir(m_Folder.c_str());
}

bool CClipboardWorkFile::Create(const char* stem)
{
    const std::string folder = UserFolder();
    if (folder.empty() || !m_Path.empty()) return false;
    std::string name = folder + stem + "-XXXXXX.wav";
    std::vector<char> buffer(name.begin(), name.end());
    // The call replaces the six X's in place, so it needs a writable, terminated copy; the 4 is
    // the length of ".wav".
    buffer.push_back(0);
    // mkstemps opens with O_CREAT | O_EXCL and mode 0600; a link in its place is refused.
    const int fd = ::mkostemps(buffer.data(), 4, O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    m_Fd = fd;
    m_Path = buffer.data();
    return true;
}

bool CClipboardWorkFile::Reserve(const char* leaf)
{
    const std::string folder = UserFolder();
    if (folder.empty() || !m_Path.empty()) return false;
    std::string name = folder + "copy-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back(0);
    if (!::mkdtemp(buffer.data())) return false;
    m_Folder = buffer.data();
    // No descriptor is opened here, so Write returns false after Reserve.
    m_Path = m_Folder + "/" + leaf;
    return true;
}

bool CClipboardWorkFile::Write(const std::vector<uint8_t>& bytes)
{
    if (m_Fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_Fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    ::close(m_Fd);
    // Keeps the destructor from closing the number a second time, and makes a further Write fail.
    m_Fd = -1;
    return true;
}

bool CClipboardWorkFile::ReadAll(size_t limit, std::vector<uint8_t>& bytes) const
{
    bytes.clear();
    const int fd = ::open(m_Path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // The limit is checked on the opened file before memory is taken for it.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= limit;
    if (ok) {
        bytes.resize(size_t(st.st_size));
        size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // A read of 0 here means the file became shorter after fstat; `bytes` then keeps its
            // full size, so its content counts only when the result is true.
            if (n <= 0)
                ok = false;
            else
                done += size_t(n);
        }
    }
    ::close(fd);
    return ok;
}
