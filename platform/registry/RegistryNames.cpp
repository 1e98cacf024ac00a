/*
 * Brings registry names into a caseless lookup form and converts between backslash paths and lists
 * of parts. Fold decodes two-byte UTF-8 sequences, maps the code point and encodes it again, while
 * other bytes go through one at a time. The store saves folded names in its lname columns, so a
 * change to the mapping would leave names already stored out of reach.
 */
#include "platform/registry/RegistryNames.h"

#include <cstdint>

namespace registry_names {
namespace {

uint32_t FoldCodePoint(uint32_t c)
{
    if (c >= 'A' && c <= 'Z') return c + 0x20;
    if (c < 0xC0) return c;
    if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;  // Latin-1
    if (c >= 0x100 && c <= 0x137) return c | 1u;  // Latin Extended-A pairs
    // The pairs in this range start at an odd code, unlike the even-first ones around it: 0x139
    // becomes 0x13A, where OR with 1 would change nothing.
    if (c >= 0x139 && c <= 0x148) return (c & 1u) ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c | 1u;
    if (c == 0x178) return 0xFF;
    if (c >= 0x179 && c <= 0x17E) return (c & 1u) ? c + 1 : c;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Greek
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;  // Cyrillic
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    return c;
}

void Append(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string Fold(const std::string& name)
{
    std::string out;
    out.reserve(name.size());
    const auto* s = reinterpret_cast<const unsigned char*>(name.data());
    const size_t n = name.size();
    for (size_t i = 0; i < n;) {
        const unsigned char b = s[i];
        // Only two- and three-byte sequences below U+0430 can change; anything else is copied.
        if (b >= 0xC2 && b <= 0xDF && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            // Five bits come from the lead byte and six from the next: D0 96 is U+0416, which
            // folds to U+0436 and is written as D0 B6. The result stays two bytes long.
            const uint32_t c = (uint32_t(b & 0x1F) << 6) | (s[i + 1] & 0x3F);
            Append(out, FoldCodePoint(c));
            i += 2;
        } else {
            out += char(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
            ++i;
        }
    }
    return out;
}

std::vector<std::string> SplitPath(const char* path)
{
    std::vector<std::string> parts;
    // A null path counts as empty, and callers take the empty list to mean the key itself.
    if (!path) return parts;
    std::string part;
    for (const char* p = path;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
            if (*p == '\0') break;
        } else {
            part += *p;
        }
    }
    return parts;
}

std::string JoinPath(const std::vector<std::string>& parts)
{
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += '\\';
        out += p;
    }
    return out;
}

}  // namespace registry_names
