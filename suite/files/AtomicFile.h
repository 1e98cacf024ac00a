// A file written under a temporary sibling name and renamed onto its target only when complete,
// so a failed or abandoned write never leaves partial output at the target path.
#pragma once

#include <cstdio>
#include <string>

#include "suite/files/FileStatus.h"

namespace suitefiles {

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();  // discards an uncommitted file
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the sibling (exclusively, in the target's folder; a symbolic link is followed to the
    // file it names). The file is closed again: writers open TempPath() themselves.
    Status Create(const std::string& path);
    const std::string& TempPath() const { return m_temp; }
    const std::string& Target() const { return m_target; }
    bool Active() const { return !m_temp.empty(); }

    // Moves the sibling onto the target, with the target's permissions when it existed (else those
    // a new file gets).
    Status Commit();
    void Discard();

private:
    std::string m_target;
    std::string m_temp;
    int m_mode = -1;  // permissions of the existing target
};

// Copies `source` to a new sibling of `target` and returns its AtomicFile (for in-place edits).
Status CopyToSibling(const std::string& source, AtomicFile* file);

}  // namespace suitefiles
