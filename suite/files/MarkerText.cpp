/*
 * Turns markers into single lines of `key=value` pairs joined by '&', and back. Encoding escapes
 * the separators inside names and values, and decoding splits on the raw separators before it
 * unescapes, so text containing them survives the round trip. Reading a list decodes each text,
 * drops those that fail and sorts the rest by their stored index.
 */
#include "suite/files/MarkerText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace suitefiles {

namespace {

// Control bytes are escaped too, which keeps the result on one line: "A&B" becomes "A%26B". The
// unsigned loop variable lets bytes from 0x80 up, such as UTF-8 sequences, pass unchanged.
std::string Escape(const std::string& s)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (c == '%' || c == '&' || c == '=' || c < 0x20) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool Unescape(const std::string& s, std::string* out)
{
    out->clear();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            *out += s[i];
            continue;
        }
        // A missing digit counts as invalid, so a text ending in "%4" is rejected. For "%3A" the
        // digits 3 and 10 give 58, a colon.
        const int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1, lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        *out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

bool ParseCount(const std::string& s, long long lo, long long hi, long long* out)
{
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not reset it, so an old value would reject a good
    // number. The check on `end` refuses trailing characters, as in "12x".
    errno = 0;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || v < lo || v > hi) return false;
    *out = v;
    return true;
}

}  // namespace

std::string EncodeMarkerText(const MarkerRecord& m, size_t index)
{
    std::string t = "index=" + std::to_string(index) + "&position=" + std::to_string(m.position) +
                    "&length=" + std::to_string(m.length) + "&label=" + Escape(m.label) + "&note=" + Escape(m.note);
    for (const auto& p : m.params) t += "&" + Escape(p.first) + "=" + Escape(p.second);
    return t;
}

bool DecodeMarkerText(const std::string& text, MarkerRecord* m, size_t* index)
{
    *m = MarkerRecord{};
    bool haveIndex = false, havePosition = false;
    size_t at = 0;
    // The `<=` lets an empty text or a trailing '&' produce one empty pair, which has no '=' and
    // fails the decode.
    while (at <= text.size()) {
        size_t amp = text.find('&', at);
        if (amp == std::string::npos) amp = text.size();
        const std::string pair = text.substr(at, amp - at);
        at = amp + 1;
        const size_t eq = pair.find('=');
        if (eq == std::string::npos) return false;
        std::string key, value;
        // Splitting happens before unescaping, so an encoded "%3D" never acts as a separator.
        if (!Unescape(pair.substr(0, eq), &key) || !Unescape(pair.substr(eq + 1), &value)) return false;
        long long n = 0;
        if (key == "index") {
            if (!ParseCount(value, 0, INT32_MAX, &n)) return false;
            *index = size_t(n);
            haveIndex = true;
        } else if (key == "position") {
            // The upper limit makes the cast to int32_t below lossless.
            if (!ParseCount(value, 0, INT32_MAX, &n)) return false;
            m->position = int32_t(n);
            havePosition = true;
        } else if (key == "length") {
            if (!ParseCount(value, 0, INT32_MAX, &n)) return false;
            m->length = int32_t(n);
        } else if (key == "label") {
            m->label = value;
        } else if (key == "note") {
            m->note = value;
        } else {
            // Unknown keys are kept as parameters and do not fail the decode.
            m->SetParam(key, value);
        }
    }
    // Index and position are required; length, label and note may be absent and keep their
    // defaults.
    return haveIndex && havePosition;
}

std::vector<MarkerRecord> MarkersFromTexts(const std::vector<std::string>& texts)
{
    std::vector<std::pair<size_t, MarkerRecord>> found;
    for (const std::string& t : texts) {
        MarkerRecord m;
        size_t index = 0;
        if (DecodeMarkerText(t, &m, &index)) found.emplace_back(index, std::move(m));
    }
    // The stable sort keeps markers with equal indexes in the order of their texts.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<MarkerRecord> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

}  // namespace suitefiles
