/*
 * Reads and edits the presets tree through handles that hold nothing but a node, so copies of a
 * handle act on the same data. The file-local helpers do the walking, counting, inserting and
 * attribute conversion, and the public methods mostly pass them an element name. A handle on a
 * null node reads as empty or 0 and ignores writes, which lets out-of-range indexes pass through
 * without a check. Removing an element or resetting the document invalidates the handles that
 * still point there.
 */
#include "chimesmith/effects/JXPresetsXml.h"

#include <QList>

#include <cerrno>
#include <cstdlib>
#include <climits>
#include <cstring>
#include <string>

namespace effects {
namespace {

// Element and attribute names are matched case-sensitively, so the mix of lower case and capitals
// here is part of the file format.
constexpr const char* kProfileSet = "profileset";
constexpr const char* kProfile = "profile";
constexpr const char* kPresets = "Presets";
constexpr const char* kPreset = "Preset";
constexpr const char* kParams = "Params";
constexpr const char* kParam = "Param";
constexpr const char* kName = "Name";
constexpr const char* kIDs = "IDs";
constexpr const char* kChecked = "Checked";

// The item-th child element named `name`.
pugi::xml_node NthChild(pugi::xml_node parent, const char* name, int index)
{
    // The index counts just the siblings with this name: index 2 passes over two of them and
    // returns the third. A negative index gives a null node, as does one past the end.
    if (index < 0) return {};
    for (pugi::xml_node n = parent.child(name); n; n = n.next_sibling(name))
        if (index-- == 0) return n;
    return {};
}

int CountChildren(pugi::xml_node parent, const char* name)
{
    int n = 0;
    for (pugi::xml_node c = parent.child(name); c; c = c.next_sibling(name)) ++n;
    return n;
}

// A new child element at `index` among the children named `name` (at the end past them).
pugi::xml_node InsertChild(pugi::xml_node parent, const char* name, int index)
{
    // With three children, index 1 inserts before the second; 3 or -1 finds no child and appends.
    if (pugi::xml_node at = NthChild(parent, name, index)) return parent.insert_child_before(name, at);
    return parent.append_child(name);
}

pugi::xml_node ChildOrNew(pugi::xml_node parent, const char* name)
{
    pugi::xml_node c = parent.child(name);
    return c ? c : parent.append_child(name);
}

// A missing attribute and an empty one both come back as an empty string.
QString Attribute(pugi::xml_node n, const char* name) { return QString::fromUtf8(n.attribute(name).value()); }

void SetAttribute(pugi::xml_node n, const char* name, const QString& value)
{
    pugi::xml_attribute a = n.attribute(name);
    if (!a) a = n.append_attribute(name);
    a.set_value(value.toUtf8().constData());
}

int IntAttribute(pugi::xml_node n, const char* name) { return ParseWholeNumber(n.attribute(name).value()).value_or(0); }

void SetIntAttribute(pugi::xml_node n, const char* name, int value) { SetAttribute(n, name, QString::number(value)); }

// Upper case by the simple (one to one) mapping of each code point, as Windows compares names.
QString SimpleUpper(const QString& s)
{
    QString out;
    out.reserve(s.size());
    // Going by code points keeps surrogate pairs together. The one-to-one mapping leaves "ß"
    // alone, so "straße" and "STRASSE" remain different names, whereas QString::toUpper would make
    // them equal.
    for (char32_t c : s.toUcs4()) {
        const char32_t u = QChar::toUpper(c);
        if (QChar::requiresSurrogates(u)) {
            out.append(QChar(QChar::highSurrogate(u)));
            out.append(QChar(QChar::lowSurrogate(u)));
        } else {
            out.append(QChar(char16_t(u)));
        }
    }
    return out;
}

}  // namespace

std::optional<int> ParseWholeNumber(const char* text)
{
    if (!text) return std::nullopt;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    const char* digits = text + ((*text == '-' || *text == '+') ? 1 : 0);
    // Without this test an empty text would pass as 0, because strtoll then converts nothing and
    // leaves end on the terminator. A lone sign is refused here too.
    if (*digits < '0' || *digits > '9') return std::nullopt;
    // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    while (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r') ++end;
    // Text left over after the digits is refused, so "12.5" fails while " 42 " gives 42.
    // 2147483648 fits a long long but not an int and fails too.
    if (errno == ERANGE || *end != '\0' || v < INT_MIN || v > INT_MAX) return std::nullopt;
    return int(v);
}

int TXMLParamsType::Count() const { return CountChildren(m_node, kParam); }

int TXMLParamsType::Item(int i) const
{
    return ParseWholeNumber(NthChild(m_node, kParam, i).child_value()).value_or(0);
}

std::vector<int> TXMLParamsType::Values() const
{
    // One pass over the siblings; calling Item for each index would walk from the first child each
    // time.
    std::vector<int> v;
    for (pugi::xml_node n = m_node.child(kParam); n; n = n.next_sibling(kParam))
        v.push_back(ParseWholeNumber(n.child_value()).value_or(0));
    return v;
}

// Fetches the first Param anew in each round, since a removed node can't be used to step on. Other
// children of the element stay.
void TXMLParamsType::Clear()
{
    while (pugi::xml_node n = m_node.child(kParam)) m_node.remove_child(n);
}

// No child has the index Count(), so the insert turns into an append.
void TXMLParamsType::Add(int value) { Insert(Count(), value); }

void TXMLParamsType::Insert(int index, int value)
{
    InsertChild(m_node, kParam, index).text().set(std::to_string(value).c_str());
}

QString TXMLPresetType::Name() const { return Attribute(m_node, kName); }
void TXMLPresetType::SetName(const QString& name) { SetAttribute(m_node, kName, name); }
int TXMLPresetType::IDs() const { return IntAttribute(m_node, kIDs); }
void TXMLPresetType::SetIDs(int ids) { SetIntAttribute(m_node, kIDs, ids); }
bool TXMLPresetType::Checked() const { return m_node.attribute(kChecked).as_bool(false); }
// Tells an absent attribute from a stored false, which Checked reports alike.
bool TXMLPresetType::HasChecked() const { return bool(m_node.attribute(kChecked)); }
void TXMLPresetType::SetChecked(bool checked) { SetAttribute(m_node, kChecked, checked ? "true" : "false"); }
// Even a read through this can add an empty Params element to the document.
TXMLParamsType TXMLPresetType::Params() { return TXMLParamsType(ChildOrNew(m_node, kParams)); }

int TXMLPresetsType::Count() const { return CountChildren(m_node, kPreset); }
TXMLPresetType TXMLPresetsType::Item(int i) const { return TXMLPresetType(NthChild(m_node, kPreset, i)); }

void TXMLPresetsType::Delete(int i)
{
    if (pugi::xml_node n = NthChild(m_node, kPreset, i)) m_node.remove_child(n);
}

void TXMLPresetsType::Clear()
{
    while (pugi::xml_node n = m_node.child(kPreset)) m_node.remove_child(n);
}

TXMLPresetType TXMLPresetsType::Add() { return TXMLPresetType(m_node.append_child(kPreset)); }
TXMLPresetType TXMLPresetsType::Insert(int index) { return TXMLPresetType(InsertChild(m_node, kPreset, index)); }

int TXMLPresetsType::FindByName(const QString& name) const
{
    // Case is ignored, and the first match wins. A preset without a Name compares as empty, so an
    // empty key finds it.
    const QString key = SimpleUpper(name);
    int i = 0;
    for (pugi::xml_node n = m_node.child(kPreset); n; n = n.next_sibling(kPreset), ++i)
        if (SimpleUpper(Attribute(n, kName)) == key) return i;
    return -1;
}

int TXMLPresetsType::IndexOf(const TXMLPresetType& preset) const
{
    int i = 0;
    // Compares node identity, not content: an equal copy in another place is not found.
    for (pugi::xml_node n = m_node.child(kPreset); n; n = n.next_sibling(kPreset), ++i)
        if (n == preset.Node()) return i;
    return -1;
}

void TXMLPresetsType::Exchange(int i, int j)
{
    pugi::xml_node a = NthChild(m_node, kPreset, i), b = NthChild(m_node, kPreset, j);
    if (!a || !b || a == b) return;
    // Swaps by copying, then dropping the originals. For A B C with 0 and 2, the copies give C' A
    // B A' C and the removals leave C' B A'. Neighbours work the same way. Handles on the two old
    // nodes are invalid afterwards.
    m_node.insert_copy_before(a, b);
    m_node.insert_copy_before(b, a);
    m_node.remove_child(a);
    m_node.remove_child(b);
}

void TXMLPresetsType::Assign(const TXMLPresetsType& other)
{
    // Assigning a list to itself would otherwise clear the source before it is copied.
    if (other.m_node == m_node) return;
    Clear();
    for (pugi::xml_node n = other.m_node.child(kPreset); n; n = n.next_sibling(kPreset)) m_node.append_copy(n);
}

QString TXMLprofileType::Name() const { return Attribute(m_node, kName); }
void TXMLprofileType::SetName(const QString& name) { SetAttribute(m_node, kName, name); }
int TXMLprofileType::IDs() const { return IntAttribute(m_node, kIDs); }
void TXMLprofileType::SetIDs(int ids) { SetIntAttribute(m_node, kIDs, ids); }
TXMLPresetsType TXMLprofileType::Presets() { return TXMLPresetsType(ChildOrNew(m_node, kPresets)); }

int TXMLprofilesetType::Count() const { return CountChildren(m_node, kProfile); }
TXMLprofileType TXMLprofilesetType::Item(int i) const { return TXMLprofileType(NthChild(m_node, kProfile, i)); }
TXMLprofileType TXMLprofilesetType::Add() { return TXMLprofileType(m_node.append_child(kProfile)); }
TXMLprofileType TXMLprofilesetType::Insert(int index) { return TXMLprofileType(InsertChild(m_node, kProfile, index)); }

TXMLprofileType TXMLprofilesetType::FindByName(const QString& name, bool create)
{
    const QByteArray key = name.toUtf8();
    // Profile names must match byte for byte, unlike preset names, which ignore case.
    for (pugi::xml_node n = m_node.child(kProfile); n; n = n.next_sibling(kProfile))
        if (std::strcmp(n.attribute(kName).value(), key.constData()) == 0) return TXMLprofileType(n);
    if (!create) return {};
    TXMLprofileType p = Add();
    p.SetName(name);
    return p;
}

TXMLprofilesetType NewProfileSetDocument(pugi::xml_document& document)
{
    // Destroys all existing nodes, so bindings made earlier on this document must not be used
    // again. The declaration is appended first because it has to precede the root.
    document.reset();
    pugi::xml_node decl = document.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    return TXMLprofilesetType(document.append_child(kProfileSet));
}

TXMLprofilesetType BindProfileSet(pugi::xml_document& document)
{
    pugi::xml_node root = document.document_element();
    // An empty document has a null root whose name reads as "", so it gives the empty binding as
    // well.
    return std::strcmp(root.name(), kProfileSet) == 0 ? TXMLprofilesetType(root) : TXMLprofilesetType();
}

}  // namespace effects
