/*
 * Holds one section of a skin ini as an ordered list of typed fields. Constructors register the
 * fields, each with its default; a load resets every field to that default and then parses the
 * key's text by field kind; a save erases the section and writes the fields back in registration
 * order. The typed getters and setters look up the same list by key, so they see what the last
 * load or set left there. Registration has to come before loading, since a load visits just the
 * fields already in the list.
 */
#include "chimesmith/controls/SkinElement.h"

#include <algorithm>
#include <cctype>

#include "chimesmith/controls/SkinIni.h"

namespace {

// Differs from 0, the default of the other integers, so a missing index key can be told from an
// explicit 0.
constexpr int32_t kNoIndex = -1;
constexpr int32_t kDefaultFontHeight = 14;
const char* const kDefaultFontName = "Arial";

struct StyleWord {
    int32_t flag;
    const char* word;
};
// ParseFontStyle and FormatFontStyle share this table; its order is the order in which the words
// are written.
constexpr StyleWord kStyleWords[] = {
    {fsBold, "fsbold"}, {fsItalic, "fsitalic"}, {fsUnderline, "fsunderline"}, {fsStrikeOut, "fsstrikeout"}};

// The result has exactly count numbers: a part that is missing or not an integer leaves its 0, and
// parts beyond count are ignored. With count 4, "10,,x,40,50" gives 10, 0, 0, 40.
std::vector<int32_t> ParseIntegers(const std::string& text, size_t count)
{
    std::vector<int32_t> v(count, 0);
    size_t at = 0;
    // at may equal text.size() for one last round, which reads the empty part after a final comma;
    // after the last part it is size + 1 and the loop ends.
    for (size_t i = 0; i < count && at <= text.size(); ++i) {
        size_t comma = text.find(',', at);
        if (comma == std::string::npos) comma = text.size();
        int32_t n = 0;
        if (TSkinIni::ParseInteger(text.substr(at, comma - at), &n)) v[i] = n;
        at = comma + 1;
    }
    return v;
}

std::string Lower(std::string s)
{
    // The unsigned char parameter matters: tolower is undefined for negative char values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

}  // namespace

// Derived constructors run after this one, so these keys come first in the list and in the saved
// section.
TspDataSkinControl::TspDataSkinControl(std::string name) : m_name(std::move(name))
{
    AddInteger("pictureindex", kNoIndex);
    AddInteger("maskpictureindex", kNoIndex);
    AddInteger("cursorindex", kNoIndex);
    AddRect("skinrect");
    AddPoints({"lefttoppoint", "righttoppoint", "leftbottompoint", "rightbottompoint"});
    AddRect("clientrect");
    AddInteger("stretcheffect");
    AddInteger("leftstretch");
    AddInteger("topstretch");
    AddInteger("rightstretch");
    AddInteger("bottomstretch");
    AddInteger("stretchtype");
}

TSkinRect TspDataSkinControl::ParseRect(const std::string& text)
{
    const auto v = ParseIntegers(text, 4);
    return {v[0], v[1], v[2], v[3]};
}

TSkinPoint TspDataSkinControl::ParsePoint(const std::string& text)
{
    const auto v = ParseIntegers(text, 2);
    return {v[0], v[1]};
}

// Searches for each word anywhere in the text, so order, separators, case and unknown words do not
// matter: "[fsItalic, fsBold]" gives 2 | 1 = 3.
int32_t TspDataSkinControl::ParseFontStyle(const std::string& text)
{
    const std::string lower = Lower(text);
    int32_t style = 0;
    for (const StyleWord& w : kStyleWords)
        if (lower.find(w.word) != std::string::npos) style |= w.flag;
    return style;
}

// Bits outside the table are dropped: 5 (1 + 4) gives "fsbold,fsunderline", and so does 21.
std::string TspDataSkinControl::FormatFontStyle(int32_t style)
{
    std::string out;
    for (const StyleWord& w : kStyleWords)
        if (style & w.flag) out += (out.empty() ? "" : ",") + std::string(w.word);
    return out;
}

void TspDataSkinControl::LoadFromFile(const TSkinIni& ini)
{
    for (TSkinField& f : m_fields) {
        // Resetting first makes a load independent of the one before: a key that has since gone
        // returns to its default instead of keeping the old value.
        f.value = f.defaultValue;
        f.text = f.defaultText;
        // A key that is present with an empty value passes this test, so an empty font name
        // replaces the default one.
        if (!ini.ValueExists(m_name, f.key)) continue;
        const std::string raw = ini.ReadString(m_name, f.key, std::string());
        switch (f.kind) {
        case TSkinFieldKind::Rect: {
            const TSkinRect r = ParseRect(raw);
            f.value = {r.Left, r.Top, r.Right, r.Bottom};
            break;
        }
        case TSkinFieldKind::Point: {
            const TSkinPoint p = ParsePoint(raw);
            f.value = {p.X, p.Y, 0, 0};
            break;
        }
        case TSkinFieldKind::FontName: f.text = raw; break;
        case TSkinFieldKind::FontStyle: f.value[0] = ParseFontStyle(raw); break;
        // Unlike the parts of a rectangle or point, a number that does not parse falls back to the
        // field's default: "pictureindex=abc" gives -1, not 0.
        case TSkinFieldKind::Colour:
        case TSkinFieldKind::Integer:
        case TSkinFieldKind::FontHeight: f.value[0] = ini.ReadInteger(m_name, f.key, f.defaultValue[0]); break;
        }
    }
}

void TspDataSkinControl::SaveToFile(TSkinIni& ini)
{
    // This drops keys the element has no field for. The first write creates the section anew,
    // which puts it behind the other sections.
    ini.EraseSection(m_name);
    for (const TSkinField& f : m_fields) {
        const auto& v = f.value;
        switch (f.kind) {
        case TSkinFieldKind::Rect:
            ini.WriteString(m_name, f.key,
                            std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "," +
                                std::to_string(v[3]));
            break;
        case TSkinFieldKind::Point:
            ini.WriteString(m_name, f.key, std::to_string(v[0]) + "," + std::to_string(v[1]));
            break;
        case TSkinFieldKind::FontName: ini.WriteString(m_name, f.key, f.text); break;
        case TSkinFieldKind::FontStyle: ini.WriteString(m_name, f.key, FormatFontStyle(v[0])); break;
        case TSkinFieldKind::Colour:
        case TSkinFieldKind::Integer:
        case TSkinFieldKind::FontHeight: ini.WriteInteger(m_name, f.key, v[0]); break;
        }
    }
}

// The pointer refers into m_fields, so adding a field can invalidate it. Case counts here,
// although TSkinIni ignores it.
TSkinField* TspDataSkinControl::Find(const std::string& key)
{
    auto it = std::find_if(m_fields.begin(), m_fields.end(), [&](const TSkinField& f) { return f.key == key; });
    return it == m_fields.end() ? nullptr : &*it;
}

const TSkinField* TspDataSkinControl::Find(const std::string& key) const
{
    return const_cast<TspDataSkinControl*>(this)->Find(key);
}

// The field's kind is not checked: a freshly loaded integer field gives its number as Left and 0
// for the rest.
TSkinRect TspDataSkinControl::Rect(const std::string& key) const
{
    const TSkinField* f = Find(key);
    return f ? TSkinRect{f->value[0], f->value[1], f->value[2], f->value[3]} : TSkinRect{};
}

TSkinPoint TspDataSkinControl::Point(const std::string& key) const
{
    const TSkinField* f = Find(key);
    return f ? TSkinPoint{f->value[0], f->value[1]} : TSkinPoint{};
}

int32_t TspDataSkinControl::Integer(const std::string& key) const
{
    const TSkinField* f = Find(key);
    return f ? f->value[0] : 0;
}

std::string TspDataSkinControl::Text(const std::string& key) const
{
    const TSkinField* f = Find(key);
    return f ? f->text : std::string();
}

// The setters leave the default alone, so the next load discards what they set; an unknown key is
// ignored.
void TspDataSkinControl::SetRect(const std::string& key, const TSkinRect& r)
{
    if (TSkinField* f = Find(key)) f->value = {r.Left, r.Top, r.Right, r.Bottom};
}

void TspDataSkinControl::SetPoint(const std::string& key, const TSkinPoint& p)
{
    if (TSkinField* f = Find(key)) f->value = {p.X, p.Y, 0, 0};
}

void TspDataSkinControl::SetInteger(const std::string& key, int32_t v)
{
    // Slots 1 to 3 stay as they are; on a rectangle field this would change Left alone.
    if (TSkinField* f = Find(key)) f->value[0] = v;
}

void TspDataSkinControl::SetText(const std::string& key, const std::string& text)
{
    if (TSkinField* f = Find(key)) f->text = text;
}

void TspDataSkinControl::Add(TSkinFieldKind kind, const std::string& key, std::array<int32_t, 4> def,
                             std::string defText)
{
    // The default goes in twice, as the current value and as what a load resets to, so an element
    // that was never loaded already answers with its defaults.
    m_fields.push_back({kind, key, def, defText, def, defText});
}

void TspDataSkinControl::AddRect(const std::string& key) { Add(TSkinFieldKind::Rect, key, {}); }

void TspDataSkinControl::AddRects(std::initializer_list<const char*> keys)
{
    for (const char* k : keys) AddRect(k);
}

void TspDataSkinControl::AddPoint(const std::string& key) { Add(TSkinFieldKind::Point, key, {}); }

void TspDataSkinControl::AddPoints(std::initializer_list<const char*> keys)
{
    for (const char* k : keys) AddPoint(k);
}

void TspDataSkinControl::AddColour(const std::string& key, int32_t def)
{
    Add(TSkinFieldKind::Colour, key, {def, 0, 0, 0});
}

void TspDataSkinControl::AddColours(std::initializer_list<const char*> keys)
{
    for (const char* k : keys) AddColour(k);
}

void TspDataSkinControl::AddInteger(const std::string& key, int32_t def)
{
    Add(TSkinFieldKind::Integer, key, {def, 0, 0, 0});
}

void TspDataSkinControl::AddFontName(const std::string& key)
{
    Add(TSkinFieldKind::FontName, key, {}, kDefaultFontName);
}

void TspDataSkinControl::AddFontStyle(const std::string& key) { Add(TSkinFieldKind::FontStyle, key, {}); }

void TspDataSkinControl::AddFontHeight(const std::string& key)
{
    Add(TSkinFieldKind::FontHeight, key, {kDefaultFontHeight, 0, 0, 0});
}

// Prefix "PLFont" with suffix "1" gives "PLFontName1", "PLFontHeight1", "PLFontStyle1" and
// "PLFontColor1", in that writing order.
void TspDataSkinControl::AddFont(const std::string& prefix, const std::string& suffix)
{
    AddFontName(prefix + "Name" + suffix);
    AddFontHeight(prefix + "Height" + suffix);
    AddFontStyle(prefix + "Style" + suffix);
    AddColour(prefix + "Color" + suffix);
}

// Piece "SA" gives "LTSAPoint", "RTSAPoint", "LBSAPoint" and "RBSAPoint", in that order.
void TspDataSkinControl::AddCornerPoints(const std::string& piece)
{
    for (const char* corner : {"LT", "RT", "LB", "RB"}) AddPoint(corner + piece + "Point");
}

TspDataSkinTrackBarControl::TspDataSkinTrackBarControl(std::string name) : TspDataSkinControl(std::move(name))
{
    AddRects({"activeskinrect", "trackarea", "buttonrect", "activebuttonrect"});
    AddInteger("vertical");
    AddInteger("buttontransparent");
    AddColour("buttontransparentcolor");
}

TspDataSkinPackControl::TspDataSkinPackControl(std::string name, std::string keyword)
    : TspDataSkinControl(std::move(name)), m_keyword(std::move(keyword))
{
}

void TspDataSkinPackControl::LoadFromFile(const TSkinIni& ini)
{
    TspDataSkinControl::LoadFromFile(ini);
    m_otherKeys.clear();
    for (const std::string& key : ini.Keys(SkinName())) {
        // Compared without case because TSkinIni matches keys that way. With an exact comparison
        // "PictureIndex" would also land in m_otherKeys, and on saving its old text would
        // overwrite the field's current value.
        const bool isBase = std::any_of(Fields().begin(), Fields().end(),
                                        [&](const TSkinField& f) { return Lower(f.key) == Lower(key); });
        if (!isBase) m_otherKeys.emplace_back(key, ini.ReadString(SkinName(), key, std::string()));
    }
}

void TspDataSkinPackControl::SaveToFile(TSkinIni& ini)
{
    // Has to come first, as it erases the section. The other keys keep their order among
    // themselves but end up behind the base keys.
    TspDataSkinControl::SaveToFile(ini);
    for (const auto& [key, value] : m_otherKeys) ini.WriteString(SkinName(), key, value);
}
