// Key and value name helpers of the registry store.
#pragma once

#include <string>
#include <vector>

namespace registry_names {

// The lookup form of a name: ASCII and the common Latin, Greek and Cyrillic letters lower-cased.
std::string Fold(const std::string& name);

// Splits "a\b\c" into its parts; empty parts (doubled or trailing backslashes) are skipped.
std::vector<std::string> SplitPath(const char* path);

// Joins parts with backslashes.
std::string JoinPath(const std::vector<std::string>& parts);

}  // namespace registry_names
