/*
 * Prepares output in a hidden file beside the target and swaps it in with one rename. Create
 * resolves the target and makes the empty sibling, the caller fills it through TempPath(), and
 * Commit or Discard ends it. A non-empty m_temp means a sibling is still owed one of the two, and
 * the destructor discards it.
 */
#include "suite/files/AtomicFile.h"

#include "platform/files/LinkTarget.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace suitefiles {

AtomicFile::~AtomicFile() { Discard(); }

Status AtomicFile::Create(const std::string& path)
{
    Discard();
    if (path.empty()) return Status::Fail(kErrInvalidArg, "No file name was given.");
    // Renaming onto a symbolic link would replace the link itself, so the file behind it becomes
    // the target.
    const std::string target = platformfiles::LinkTarget(path);
    struct stat st {};
    m_mode = -1;
    if (stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return Status::Fail(kErrAccessDenied, "\"" + target + "\" is a folder.");
        m_mode = static_cast<int>(st.st_mode & 07777);
    }
    const size_t slash = target.find_last_of('/');
    // The sibling shares the target's folder because rename cannot cross file systems. A bare name
    // gives ".", and "/a.wav" keeps "/" as its folder.
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string pattern = folder + "/." + name + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    if (fd < 0) {
        // Saved at once, since building the message may change errno.
        const int e = errno;
        return Status::Fail(e == EACCES || e == EROFS || e == EPERM ? kErrAccessDenied : kErrWrite,
                            "The file \"" + target + "\" cannot be created: " + std::strerror(e) + ".");
    }
    close(fd);
    m_target = target;
    m_temp = buf.data();
    return Status::Ok();
}

Status AtomicFile::Commit()
{
    if (m_temp.empty()) return Status::Fail(kErrWrite, "There is no output to complete.");
    // umask can be read only by setting it, so the old value is put back at once. mkstemp creates
    // files as 0600; with a mask of 022 a new target gets 0644 instead.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(m_temp.c_str(), m_mode >= 0 ? static_cast<mode_t>(m_mode) : (0666 & ~mask));
    if (rename(m_temp.c_str(), m_target.c_str()) != 0) {
        const int e = errno;
        Discard();
        return Status::Fail(kErrWrite, "The file \"" + m_target + "\" cannot be written: " + std::strerror(e) + ".");
    }
    // The temporary name no longer exists after the rename, so Discard must find nothing to
    // unlink.
    m_temp.clear();
    return Status::Ok();
}

void AtomicFile::Discard()
{
    if (!m_temp.empty()) unlink(m_temp.c_str());
    m_temp.clear();
}

// The sibling is made next to `source` itself, so a later Commit replaces the source with the
// edited copy. Until then the source stays as it was, and a failed copy discards the sibling.
Status CopyToSibling(const std::string& source, AtomicFile* file)
{
    Status st = file->Create(source);
    if (!st) return st;
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        file->Discard();
        return Status::Fail(kErrFileNotFound, "The file \"" + source + "\" cannot be opened.");
    }
    const int out = open(file->TempPath().c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = out >= 0;
    std::vector<char> buf(1 << 16);
    while (ok) {
        const ssize_t n = read(in, buf.data(), buf.size());
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        ssize_t done = 0;
        // write may accept fewer bytes than asked, so the rest is offered again from `done`.
        while (done < n) {
            const ssize_t w = write(out, buf.data() + done, static_cast<size_t>(n - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            done += w;
        }
    }
    close(in);
    // Some file systems report a failed write only on close, so its result counts too.
    if (out >= 0 && close(out) != 0) ok = false;
    if (!ok) {
        file->Discard();
        return Status::Fail(kErrWrite, "The file \"" + source + "\" cannot be copied for writing.");
    }
    return Status::Ok();
}

}  // namespace suitefiles
