// Where a write to a path must land: a symbolic link (or a chain of them) is followed to the file
// it names, so a file replaced through the link keeps the link and gives its target the content.
#pragma once

#include <filesystem>
#include <string>

namespace platformfiles {

inline std::string LinkTarget(const std::string& path)
{
    namespace fs = std::filesystem;
    constexpr int kMaxHops = 40;  // as the kernel's own limit on link chains
    std::error_code ec;
    fs::path p(path);
    for (int hop = 0; hop < kMaxHops && fs::is_symlink(fs::symlink_status(p, ec)); ++hop) {
        const fs::path to = fs::read_symlink(p, ec);
        if (ec) break;
        p = to.is_absolute() ? to : p.parent_path() / to;
    }
    return p.string();
}

}  // namespace platformfiles
