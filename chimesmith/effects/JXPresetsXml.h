// Typed access to the presets document: profileset > profile > Presets > Preset > Params > Param.
// Each binding is a light handle on a node of a pugixml document (valid while the document
// lives); a missing Presets or Params child is created when first asked for.
#pragma once

#include <QString>

#include <pugixml.hpp>

#include <optional>
#include <vector>

namespace effects {

class TXMLParamsType {
public:
    explicit TXMLParamsType(pugi::xml_node node) : m_node(node) {}
    int Count() const;
    // The value of Param i; 0 for a text that is not a whole number (the file is checked when
    // it is loaded, so this does not occur in a loaded document).
    int Item(int i) const;
    std::vector<int> Values() const;
    void Clear();
    void Add(int value);
    void Insert(int index, int value);

private:
    pugi::xml_node m_node;
};

class TXMLPresetType {
public:
    explicit TXMLPresetType(pugi::xml_node node) : m_node(node) {}
    QString Name() const;
    void SetName(const QString& name);
    int IDs() const;
    void SetIDs(int ids);
    bool Checked() const;  // false when absent
    void SetChecked(bool checked);
    bool HasChecked() const;
    TXMLParamsType Params();
    pugi::xml_node Node() const { return m_node; }

private:
    pugi::xml_node m_node;
};

class TXMLPresetsType {
public:
    explicit TXMLPresetsType(pugi::xml_node node) : m_node(node) {}
    int Count() const;
    TXMLPresetType Item(int i) const;
    void Delete(int i);
    void Clear();
    TXMLPresetType Add();
    TXMLPresetType Insert(int index);
    // The first preset whose name equals `name` when both are upper-cased; -1 when none.
    int FindByName(const QString& name) const;
    int IndexOf(const TXMLPresetType& preset) const;
    void Exchange(int i, int j);
    void Assign(const TXMLPresetsType& other);

private:
    pugi::xml_node m_node;
};

class TXMLprofileType {
public:
    TXMLprofileType() = default;
    explicit TXMLprofileType(pugi::xml_node node) : m_node(node) {}
    explicit operator bool() const { return bool(m_node); }
    QString Name() const;
    void SetName(const QString& name);
    int IDs() const;
    void SetIDs(int ids);
    TXMLPresetsType Presets();

private:
    pugi::xml_node m_node;
};

class TXMLprofilesetType {
public:
    TXMLprofilesetType() = default;
    explicit TXMLprofilesetType(pugi::xml_node node) : m_node(node) {}
    explicit operator bool() const { return bool(m_node); }
    int Count() const;
    TXMLprofileType Item(int i) const;
    TXMLprofileType Add();
    TXMLprofileType Insert(int index);
    // The first profile whose Name is exactly `name`; appended when missing and `create`.
    TXMLprofileType FindByName(const QString& name, bool create);

private:
    pugi::xml_node m_node;
};

// A new document of version "1.0" with an empty profileset root, and its profile set.
TXMLprofilesetType NewProfileSetDocument(pugi::xml_document& document);
// The document's root profileset (none when the root is something else).
TXMLprofilesetType BindProfileSet(pugi::xml_document& document);
// Whether a text is a whole number that fits a 32-bit integer (optional sign, decimal digits).
std::optional<int> ParseWholeNumber(const char* text);

}  // namespace effects
