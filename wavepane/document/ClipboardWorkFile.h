// A work file of the system-clipboard members: in a folder of this user alone
// ("<temporary folder>/wavepane-<uid>", mode 0700), made exclusively with mode 0600, and deleted
// with the object on every path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CClipboardWorkFile {
public:
    CClipboardWorkFile() = default;
    ~CClipboardWorkFile();
    CClipboardWorkFile(const CClipboardWorkFile&) = delete;
    CClipboardWorkFile& operator=(const CClipboardWorkFile&) = delete;

    // A new empty file "<stem>-XXXXXX.wav"; false when none can be made.
    bool Create(const char* stem);
    // A new private folder with the name "<leaf>" reserved in it, for a component that creates the
    // file itself; false when none can be made.
    bool Reserve(const char* leaf);
    // Writes all of `bytes` into the file made by Create.
    bool Write(const std::vector<uint8_t>& bytes);
    // Reads the whole file, at most `limit` bytes; false when it is larger or unreadable.
    bool ReadAll(size_t limit, std::vector<uint8_t>& bytes) const;
    const std::string& Path() const { return m_Path; }

    // The folder, made when missing; empty when it exists but is not a private folder of this user.
    static std::string UserFolder();

private:
    std::string m_Path;
    std::string m_Folder;  // the private folder of Reserve
    int m_Fd = -1;
};
