/*
 * Keeps an ini text in memory as ordered sections of ordered key and value pairs. SetText parses a
 * whole text, the read and write methods work on the result, and Text turns it back into ini form.
 * Section and key names are matched without regard to case throughout, while their first spelling
 * is kept. Comments and lines that are neither a header nor an entry of a section are not stored,
 * so they are gone from the text written back.
 */
#include "chimesmith/controls/SkinIni.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Trim(const std::string& s)
{
    // The e > b bound stops the second loop on text that is all blanks, which gives an empty
    // string.
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Also accepts a to f for decimal input; ParseInteger rejects those by comparing the digit with
// the base.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

void TSkinIni::SetText(const std::string& text)
{
    m_sections.clear();
    Section* current = nullptr;
    size_t at = 0;
    // The last line needs no line feed. When the text ends with one, a final round sees an empty
    // line and skips it.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            // A repeated header continues the earlier section. Adding a section may move the
            // others in memory, but current is replaced at that same moment, so no stale pointer
            // is used.
            current = &FindOrAdd(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        const size_t eq = line.find('=');
        if (!current || eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq));
        // Cut at the first '=', so the value may contain more of them. Blanks right after '=' stay
        // in the value; those at the line's end, a carriage return included, were trimmed above.
        const std::string value = line.substr(eq + 1);
        auto it = std::find_if(current->entries.begin(), current->entries.end(),
                               [&](const Entry& e) { return SameName(e.key, key); });
        // For a duplicate key the last value wins, at the position and in the spelling of the
        // first.
        if (it == current->entries.end())
            current->entries.push_back({key, value});
        else
            it->value = value;
    }
}

std::string TSkinIni::Text() const
{
    std::string out;
    for (const Section& s : m_sections) {
        out += "[" + s.name + "]\n";
        for (const Entry& e : s.entries) out += e.key + "=" + e.value + "\n";
        out += "\n";
    }
    return out;
}

const TSkinIni::Section* TSkinIni::Find(const std::string& name) const
{
    auto it =
        std::find_if(m_sections.begin(), m_sections.end(), [&](const Section& s) { return SameName(s.name, name); });
    return it == m_sections.end() ? nullptr : &*it;
}

// The reference holds until a section is added or erased, as either can move the elements of
// m_sections.
TSkinIni::Section& TSkinIni::FindOrAdd(const std::string& name)
{
    if (const Section* s = Find(name)) return const_cast<Section&>(*s);
    m_sections.push_back({name, {}});
    return m_sections.back();
}

bool TSkinIni::SectionExists(const std::string& section) const { return Find(section) != nullptr; }

// True also for a key with an empty value, which ReadString alone cannot tell from a missing key
// when its default is empty.
bool TSkinIni::ValueExists(const std::string& section, const std::string& key) const
{
    const Section* s = Find(section);
    return s && std::any_of(s->entries.begin(), s->entries.end(), [&](const Entry& e) { return SameName(e.key, key); });
}

std::string TSkinIni::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    if (const Section* s = Find(section))
        for (const Entry& e : s->entries)
            if (SameName(e.key, key)) return e.value;
    return def;
}

// Accepts an optional sign, then decimal digits or hexadecimal ones after "0x", "0X" or "$". On
// failure *out is left untouched, which lets callers preset a fallback.
bool TSkinIni::ParseInteger(const std::string& raw, int32_t* out)
{
    const std::string t = Trim(raw);
    size_t at = 0;
    bool negative = false;
    if (at < t.size() && (t[at] == '-' || t[at] == '+')) negative = t[at++] == '-';
    int base = 10;
    if (t.compare(at, 2, "0x") == 0 || t.compare(at, 2, "0X") == 0) {
        base = 16;
        at += 2;
    } else if (at < t.size() && t[at] == '$') {
        base = 16;
        at += 1;
    }
    // Refuses empty text and a sign or prefix without digits, such as "-" or "$".
    if (at >= t.size()) return false;
    int64_t v = 0;
    for (; at < t.size(); ++at) {
        const int d = HexDigit(t[at]);
        if (d < 0 || d >= base) return false;
        v = v * base + d;
        // Checked after each digit, so v cannot overflow its 64 bits however long the text is.
        if (v > int64_t(std::numeric_limits<uint32_t>::max())) return false;
    }
    // Negating before the range check lets "-2147483648" through while "2147483648" fails.
    // "$FF000000" is 4278190080 and ends up as -16777216, the same 32 bits.
    if (negative) v = -v;
    // Hexadecimal values fill all 32 bits (colours such as $FF000000); decimal ones must fit.
    if (base == 10 && (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()))
        return false;
    *out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

int32_t TSkinIni::ReadInteger(const std::string& section, const std::string& key, int32_t def) const
{
    int32_t v = 0;
    // A missing key reads as empty text, which does not parse, so it gives def just as malformed
    // text does.
    return ParseInteger(ReadString(section, key, std::string()), &v) ? v : def;
}

// An existing entry keeps its place and spelling; a new key goes to the end, and a missing section
// is created.
void TSkinIni::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    Section& s = FindOrAdd(section);
    for (Entry& e : s.entries)
        if (SameName(e.key, key)) {
            e.value = value;
            return;
        }
    s.entries.push_back({key, value});
}

void TSkinIni::WriteInteger(const std::string& section, const std::string& key, int32_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TSkinIni::EraseSection(const std::string& section)
{
    m_sections.erase(std::remove_if(m_sections.begin(), m_sections.end(),
                                    [&](const Section& s) { return SameName(s.name, section); }),
                     m_sections.end());
}

// Returns copies in file order and spelling, so the section may be changed while the list is
// walked; a missing section gives an empty list.
std::vector<std::string> TSkinIni::Keys(const std::string& section) const
{
    std::vector<std::string> keys;
    if (const Section* s = Find(section))
        for (const Entry& e : s->entries) keys.push_back(e.key);
    return keys;
}
