/*
 * Converts GUIDs to and from their text form. Parsing checks the length and the dashes first and
 * then reads each hex group at its fixed position, so ReadHex can index without a bounds check of
 * its own.
 */
#include <cstdio>

#include "platform/com/types.h"

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[pos].
bool ReadHex(const std::string& text, size_t pos, int digits, uint32_t* value)
{
    uint32_t v = 0;
    for (int i = 0; i < digits; ++i) {
        const int d = HexValue(text[pos + i]);
        if (d < 0) return false;
        // Each digit shifts the earlier ones up four bits: "1F" gives 1, then 16 + 15 = 31. Eight
        // digits just fill the 32 bits.
        v = (v << 4) | uint32_t(d);
    }
    *value = v;
    return true;
}

}  // namespace

bool GuidFromString(const std::string& text, GUID* guid)
{
    constexpr size_t kBare = 36;
    std::string s = text;
    // Braces are optional but must come as a pair.
    if (s.size() == kBare + 2 && s.front() == '{' && s.back() == '}') s = s.substr(1, kBare);
    if (s.size() != kBare || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') return false;
    GUID g{};
    uint32_t v = 0;
    if (!ReadHex(s, 0, 8, &v)) return false;
    g.Data1 = v;
    if (!ReadHex(s, 9, 4, &v)) return false;
    g.Data2 = uint16_t(v);
    if (!ReadHex(s, 14, 4, &v)) return false;
    g.Data3 = uint16_t(v);
    // The jump from 21 to 24 steps over the dash at 23.
    static constexpr size_t kBytePos[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(s, kBytePos[i], 2, &v)) return false;
        g.Data4[i] = uint8_t(v);
    }
    // A null guid makes this a pure syntax check; on failure the output is left unchanged.
    if (guid) *guid = g;
    return true;
}

std::string GuidToString(REFGUID g)
{
    // The text takes 38 characters plus the terminating NUL.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2,
                  g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                  g.Data4[7]);
    return buffer;
}
