// Names of the control's temporary files: "trn" + one to four upper-case hex digits + ".tmp".
#pragma once

#include <string>

namespace wavepane {

// The system temporary folder ($TMPDIR, else /tmp), ending in a separator.
std::string SystemTempFolder();
// The folder with a separator at its end.
std::string WithSeparator(const std::string& folder);
// Makes a new, empty file of that form in the folder, exclusively and with mode 0600; its path
// goes to `out` (1024 bytes). False when the folder can take no new name.
bool MakeTempFileName(const std::string& folder, char* out, size_t outSize);
// True for a leaf name of exactly that form.
bool IsTempFileLeaf(const char* leaf);
// Deletes the regular files of this user in the folder whose names have that form.
void DeleteStaleTempFiles(const std::string& folder);
// Deletes one file the control made (a regular file or nothing; never a link's target).
void DeleteOwnFile(const char* path);

}  // namespace wavepane
