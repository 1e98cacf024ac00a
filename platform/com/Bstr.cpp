/*
 * Builds length-prefixed strings on malloc and converts text between UTF-8 and UTF-16. Every
 * allocation of a string here ends in AllocBytes, which lays out the byte count, the text and a
 * terminator; freeing and measuring step back from the text pointer to that block. The length
 * therefore comes from the prefix, not from a scan, and embedded NULs survive. A caller owns each
 * returned string and releases it with SysFreeString.
 */
#include "platform/com/Bstr.h"

#include <cstdlib>

namespace {

// The largest byte count a BSTR holds: its length prefix is 32 bits and the block must stay
// addressable with the prefix and the terminator.
constexpr UINT kMaxBstrBytes = 0x7FFFFFF0;

// A BSTR points just past a 32-bit byte count and is NUL-terminated.
BSTR AllocBytes(const void* data, UINT bytes)
{
    if (bytes > kMaxBstrBytes) return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + size_t(bytes) + sizeof(OLECHAR)));
    if (!block) return nullptr;
    uint32_t len = bytes;
    std::memcpy(block, &len, sizeof len);
    auto* text = block + sizeof(uint32_t);
    if (data)
        std::memcpy(text, data, bytes);
    else
        std::memset(text, 0, bytes);
    // The terminator is written byte by byte because the count may be odd: 3 bytes of text put
    // zeros at offsets 3 and 4.
    text[bytes] = 0;
    text[bytes + 1] = 0;
    return reinterpret_cast<BSTR>(text);
}

// Only valid for a pointer made by AllocBytes; malloc's own address lies four bytes before the
// text, and that is what free needs.
unsigned char* BlockOf(BSTR bstr) { return reinterpret_cast<unsigned char*>(bstr) - sizeof(uint32_t); }

}  // namespace

size_t OleStrLen(const OLECHAR* s)
{
    size_t n = 0;
    if (s)
        while (s[n]) ++n;
    return n;
}

extern "C" {

BSTR SysAllocString(const OLECHAR* psz)
{
    if (!psz) return nullptr;
    return SysAllocStringLen(psz, UINT(OleStrLen(psz)));
}

BSTR SysAllocStringLen(const OLECHAR* pch, UINT cch)
{
    // Checked before multiplying, since 0x80000000 units times 2 would wrap to 0 and pass the byte
    // limit in AllocBytes.
    if (cch > kMaxBstrBytes / sizeof(OLECHAR)) return nullptr;
    return AllocBytes(pch, cch * UINT(sizeof(OLECHAR)));
}

BSTR SysAllocStringByteLen(const char* psz, UINT len) { return AllocBytes(psz, len); }

// A null psz measures as 0, so the result is an empty string, whereas SysAllocString returns null
// for it.
int SysReAllocString(BSTR* pbstr, const OLECHAR* psz) { return SysReAllocStringLen(pbstr, psz, UINT(OleStrLen(psz))); }

int SysReAllocStringLen(BSTR* pbstr, const OLECHAR* psz, UINT len)
{
    if (!pbstr) return FALSE;
    // The source may be the string being replaced: only what it holds is copied, the rest is zero.
    BSTR old = *pbstr;
    UINT copied = len;
    // With old holding "abcd", psz at old + 1 and len 5, three units are available; "bcd" is
    // copied and two zero units follow.
    if (old && psz >= old && psz <= old + SysStringLen(old)) {
        UINT available = UINT(old + SysStringLen(old) - psz);
        if (available < copied) copied = available;
    }
    // Allocated before the old string is freed, so a failure leaves *pbstr untouched and a source
    // inside the old string is still readable for the copy.
    BSTR fresh = SysAllocStringLen(nullptr, len);
    if (!fresh) return FALSE;
    if (psz) std::memcpy(fresh, psz, size_t(copied) * sizeof(OLECHAR));
    SysFreeString(*pbstr);
    *pbstr = fresh;
    return TRUE;
}

void SysFreeString(BSTR bstr)
{
    if (bstr) std::free(BlockOf(bstr));
}

UINT SysStringByteLen(BSTR bstr)
{
    if (!bstr) return 0;
    uint32_t len;
    std::memcpy(&len, BlockOf(bstr), sizeof len);
    return len;
}

// An odd byte count rounds down: 5 bytes give 2 units.
UINT SysStringLen(BSTR bstr) { return SysStringByteLen(bstr) / UINT(sizeof(OLECHAR)); }

void* CoTaskMemAlloc(size_t cb) { return std::malloc(cb ? cb : 1); }
// A size of 0 becomes 1 because realloc with 0 may free the block and return null, which would
// look like a failure.
void* CoTaskMemRealloc(void* pv, size_t cb) { return std::realloc(pv, cb ? cb : 1); }
void CoTaskMemFree(void* pv) { std::free(pv); }

}  // extern "C"

std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    // Enough for any input: a unit is never produced from less than one byte, and a four-byte
    // sequence yields two.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (size_t k = 1; k <= extra; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so what follows is decoded afresh: E2 41 gives U+FFFD and
            // then "A".
            ++i;
            continue;
        }
        i += extra + 1;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, which splits into D83D and DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        uint32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // The low surrogate is already merged into cp, so the loop must not see it again.
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            // A surrogate without its partner has no UTF-8 form and becomes U+FFFD.
            cp = 0xFFFD;
        }
        if (cp < 0x80)
            out.push_back(char(cp));
        else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

BSTR SysAllocStringUtf8(std::string_view utf8)
{
    std::u16string w = Utf8ToUtf16(utf8);
    return SysAllocStringLen(w.data(), UINT(w.size()));
}

std::string BstrToUtf8(BSTR bstr)
{
    if (!bstr) return {};
    return Utf16ToUtf8(std::u16string_view(bstr, SysStringLen(bstr)));
}
