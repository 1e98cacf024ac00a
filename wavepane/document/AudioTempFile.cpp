/*
 * Stores sample data in a temporary file as a wave format header of 18 to 40 bytes followed
 * directly by the samples. No data length is stored, so it is worked out as file size minus header
 * size. Create writes the header and stays open behind it, while Open reads the header through one
 * descriptor and then opens another in the requested mode. Read, Write and Seek share that
 * descriptor's offset, which m_Position follows without counting the header. A failed read or
 * write sets m_Failed, which the next Create or Open clears.
 */
#include "wavepane/document/AudioTempFile.h"

#include "platform/com/ByteOrder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads exactly n bytes unless the file ends first; the count read, or -1 on an error.
ssize_t ReadFully(int fd, void* buffer, size_t n)
{
    size_t done = 0;
    while (done < n) {
        ssize_t r = ::read(fd, static_cast<BYTE*>(buffer) + done, n - done);
        // A signal that interrupts the call before any byte arrives is no error, so the same read
        // is tried again.
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        done += size_t(r);
    }
    return ssize_t(done);
}

// A regular file of this user with one link: what the control may empty and rewrite.
bool IsOwnRegularFile(int fd)
{
    struct stat st;
    // With a second link, emptying the file would also empty what the other name refers to.
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && st.st_nlink == 1;
}

}  // namespace

CAudioTempFile::CAudioTempFile()
{
    m_FileName[0] = 0;
    std::memset(m_Header, 0, sizeof(m_Header));
}

CAudioTempFile::~CAudioTempFile() { CloseHandles(); }

bool CAudioTempFile::SetName(const char* name)
{
    if (!name) return false;
    const size_t n = std::strlen(name);
    // A name that is too long is refused, not cut, since a shortened path could name a different
    // file.
    if (n == 0 || n >= kMaxPath) return false;
    std::memcpy(m_FileName, name, n + 1);
    return true;
}

int CAudioTempFile::Create(const char* name, int sampleRate, int channels, int bitsPerSample, int channelMask)
{
    CloseHandles();
    m_Mode = kClosed;
    m_Failed = false;
    if (!SetName(name)) return 0;
    std::memset(m_Header, 0, sizeof(m_Header));
    // Mono, plain stereo (mask 3) and files without a mask use the short PCM header. Six channels
    // with mask 0x3F need the extensible one, which has room for the mask.
    const bool extensible = channels >= 2 && channelMask > 0 && channelMask != 3;
    const int blockAlign = channels * (bitsPerSample / 8);
    PutLE16(m_Header + 0, extensible ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM);
    PutLE16(m_Header + 2, uint32_t(channels));
    PutLE32(m_Header + 4, uint32_t(sampleRate));
    PutLE32(m_Header + 8, uint32_t(sampleRate) * uint32_t(blockAlign));
    PutLE16(m_Header + 12, uint32_t(blockAlign));
    PutLE16(m_Header + 14, uint32_t(bitsPerSample));
    if (extensible) {
        // The count of bytes after the first 18, giving a header of 40. For PCM it stays zero from
        // the memset.
        PutLE16(m_Header + 16, 22);
        PutLE32(m_Header + 20, uint32_t(channelMask));  // valid bits and sub-format stay zero
    }
    if (!WriteHeader()) return 0;
    m_Position = 0;
    m_DataSize = 0;
    m_Mode = kCreated;
    return 1;
}

int CAudioTempFile::WriteHeader()
{
    CloseHandles();
    // O_EXCL makes a new file, readable and writable by its owner only. If the name exists, the
    // file is opened without truncation, checked through that descriptor, and only then emptied,
    // so the file checked is the one rewritten.
    int fd = ::open(m_FileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) {
        fd = ::open(m_FileName, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0 && (!IsOwnRegularFile(fd) || ftruncate(fd, 0) != 0)) {
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0) return 0;
    m_HeaderSize = FormatTag() == WAVE_FORMAT_EXTENSIBLE ? 40 : 18;
    size_t done = 0;
    while (done < size_t(m_HeaderSize)) {
        ssize_t w = ::write(fd, m_Header + done, size_t(m_HeaderSize) - done);
        if (w < 0 && errno == EINTR) continue;
        // Zero counts as failure too, so the loop cannot spin. The file stays on disk for the
        // caller to delete, as SyncDocumentFrom does.
        if (w <= 0) {
            ::close(fd);
            return 0;
        }
        done += size_t(w);
    }
    m_hFile = fd;
    return 1;
}

bool CAudioTempFile::ReadHeader()
{
    const int fd = ::open(m_FileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = false;
    struct stat st;
    std::memset(m_Header, 0, sizeof(m_Header));
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadFully(fd, m_Header, 18) == 18) {
        int size = 18;
        if (FormatTag() == WAVE_FORMAT_EXTENSIBLE) {
            // The extension may be shorter than 22 bytes but not longer, so the header read never
            // passes 40. A file of 1040 bytes with a full extension holds 1000 bytes of data.
            const int extra = CbSize();
            if (extra <= 22 && ReadFully(fd, m_Header + 18, size_t(extra)) == extra)
                size += extra;
            else
                size = -1;
        }
        if (size > 0 && uint64_t(st.st_size) >= uint64_t(size)) {
            m_HeaderSize = size;
            m_DataSize = uint64_t(st.st_size) - uint64_t(size);
            ok = true;
        }
    }
    ::close(fd);
    return ok;
}

int CAudioTempFile::Open(const char* name, int mode)
{
    CloseHandles();
    m_Mode = mode;
    m_Failed = false;
    m_Position = 0;
    m_DataSize = 0;
    if (!SetName(name) || mode < kClosed || mode > kReadWrite) {
        m_Mode = kClosed;
        return 0;
    }
    if (!ReadHeader()) {
        m_Mode = kClosed;
        return 0;
    }
    // In this mode the caller gets the format and the data size, but no open descriptor.
    if (mode == kClosed) return 1;
    const int flags = mode == kRead ? O_RDONLY : (O_RDWR | O_NOFOLLOW);
    m_hFile = ::open(m_FileName, flags | O_CLOEXEC);
    // The new descriptor starts at byte 0, so it is moved past the header to the first sample.
    if (m_hFile < 0 || ::lseek(m_hFile, m_HeaderSize, SEEK_SET) < 0) {
        CloseHandles();
        m_Mode = kClosed;
        return 0;
    }
    m_Position = 0;
    return 1;
}

int CAudioTempFile::Read(void* buffer, uint64_t count)
{
    if (m_hFile < 0 || !buffer) return 0;
    if (m_Position >= m_DataSize) return 0;
    // Limited to the data left, and to INT_MAX because the count is returned as an int. At
    // position 900 of 1000, a request for 400 reads 100.
    count = std::min<uint64_t>({count, m_DataSize - m_Position, uint64_t(INT_MAX)});
    if (count == 0) return 0;
    const ssize_t r = ReadFully(m_hFile, buffer, size_t(count));
    if (r != ssize_t(count)) {
        // The file holds fewer bytes than its size said, or the system failed.
        m_Failed = true;
        return -1;
    }
    m_Position += uint64_t(r);
    return int(r);
}

int CAudioTempFile::Write(const void* buffer, uint64_t count)
{
    if (m_hFile < 0 || !buffer || count == 0) return 0;
    const BYTE* p = static_cast<const BYTE*>(buffer);
    uint64_t done = 0;
    while (done < count) {
        const size_t n = size_t(std::min<uint64_t>(count - done, uint64_t(INT_MAX)));
        ssize_t w = ::write(m_hFile, p + done, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += uint64_t(w);
    }
    // Bytes that reached the file count even when the write then fails. The size grows only past
    // the old end: writing 300 bytes at 200 in 1000 leaves it at 1000.
    m_Position += done;
    if (m_Position > m_DataSize) m_DataSize = m_Position;
    if (done != count) {
        m_Failed = true;
        return 0;
    }
    return 1;
}

int CAudioTempFile::Seek(uint64_t offset)
{
    // The offset counts from the first sample. The limit keeps the sum with the header within a
    // signed 64-bit value.
    if (m_hFile < 0 || offset > uint64_t(INT64_MAX) - uint64_t(m_HeaderSize)) return 0;
    const off_t at = ::lseek(m_hFile, off_t(offset + uint64_t(m_HeaderSize)), SEEK_SET);
    if (at < 0) return 0;
    m_Position = uint64_t(at) - uint64_t(m_HeaderSize);
    return 1;
}

uint64_t CAudioTempFile::Tell() const
{
    if (m_hFile < 0) return 0;
    const off_t at = ::lseek(m_hFile, 0, SEEK_CUR);
    // Unlike m_Position this includes the header: just after Create with a PCM format it is 18.
    return at < 0 ? 0 : uint64_t(at);
}

int CAudioTempFile::Close()
{
    // CloseHandles leaves position and size alone, so they are reset here. The name and header are
    // kept.
    CloseHandles();
    m_Position = 0;
    m_DataSize = 0;
    m_Mode = kClosed;
    return 1;
}

void CAudioTempFile::CloseHandles()
{
    if (m_hFile >= 0) {
        ::close(m_hFile);
        // Marks the descriptor as gone, so a repeated call, such as the destructor's after Close,
        // does nothing.
        m_hFile = -1;
    }
}
