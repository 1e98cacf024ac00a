/*
 * Turns a registration script into registry changes, or undoes them. Run first expands the %NAME%
 * replacements, then parses the whole text into a tree of roots, keys and values, and only then
 * touches the registry, so a syntax error leaves it unchanged. Register and Unregister walk the
 * same tree recursively, each level working under the open handle of its parent key. Replacements
 * must be added before the script is run, and they stay in the object for later runs until they
 * are cleared.
 */
#include "platform/com/Registrar.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <strings.h>

#include "platform/registry/registry.h"

namespace {

// What a word before a key name asks for. ForceRemove empties the key before writing and deletes
// its whole tree on unregistration, NoRemove keeps the key on unregistration, and Delete removes
// it at registration without writing anything.
enum class Flag { None, ForceRemove, NoRemove, Delete };

// Registry data in the form RegSetValueEx takes: the type and the raw bytes, terminator included
// for text.
struct Data {
    DWORD type = REG_SZ;
    std::vector<BYTE> bytes;
};

// A key (with its optional default value and children) or a `val` entry.
struct Entry {
    bool isValue = false;
    Flag flag = Flag::None;
    std::string name;
    // Always set for a `val` entry. For a key it is the default value, and empty means the script
    // gives none, so an existing default is left alone.
    std::optional<Data> data;
    std::vector<Entry> children;
};

// The handle is one of the predefined roots, which are never opened here and so never closed.
struct Root {
    HKEY key;
    std::vector<Entry> entries;
};

// Braces count as bare characters so that a GUID such as {0000...} reads as one word.
bool IsBareChar(char c)
{
    // The cast matters: isalnum is undefined for a negative char, which a byte above 0x7F can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-' || c == '{' || c == '}';
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Ignores case, so keywords, root names and replacement names may be written either way.
bool Equal(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Substitutes %NAME% replacements, keeping the script's structure whatever the values hold.
bool Substitute(const std::string& script, const std::vector<std::pair<std::string, std::string>>& map,
                std::string* out)
{
    // Follows the script's own quotes only. Quotes that come from a value are doubled below and
    // don't change this state.
    bool quoted = false;
    for (size_t i = 0; i < script.size(); ++i) {
        const char c = script[i];
        if (c == '\'') {
            quoted = !quoted;  // '' inside quotes toggles twice
            *out += c;
            continue;
        }
        if (c != '%') {
            *out += c;
            continue;
        }
        const size_t close = script.find('%', i + 1);
        // Percent signs must pair up, so a lone % fails the whole script.
        if (close == std::string::npos) return false;
        const std::string name = script.substr(i + 1, close - i - 1);
        // The loop's own increment then steps past the closing %.
        i = close;
        // %% gives a single %. It is not a bare character, so the result parses only inside
        // quotes.
        if (name.empty()) {
            *out += '%';
            continue;
        }
        const std::string* value = nullptr;
        for (const auto& [key, item] : map) {
            if (Equal(key, name.c_str())) {
                value = &item;
                break;
            }
        }
        // An unknown name is an error and is not left in the text or replaced by nothing.
        if (!value) return false;
        // The value is copied without being scanned again, so a % inside it stays literal. Inside
        // quotes O'Neil becomes O''Neil, which the parser reads back as O'Neil. Outside quotes a
        // value with a space or a backslash is refused.
        for (char v : *value) {
            if (quoted) {
                if (v == '\'') *out += '\'';
            } else if (!IsBareChar(v)) {
                return false;
            }
            *out += v;
        }
    }
    return true;
}

// A recursive descent parser with one current token, held in kind_ and token_. Each parse method
// documents which token it expects to be current and which one it leaves, and those agreements are
// what keep the methods in step.
class Parser {
public:
    // Keeps a reference, so the text must outlive the parser.
    explicit Parser(const std::string& text) : text_(text) {}

    bool ParseScript(std::vector<Root>* roots)
    {
        // The only place where running out of text is a proper end. Everywhere else a false from
        // Next means an unfinished script.
        while (Next()) {
            Root root{nullptr, {}};
            if (kind_ != Kind::Word || !RootKey(token_, &root.key)) return false;
            if (!Next() || kind_ != Kind::Open) return false;
            if (!ParseEntries(&root.entries)) return false;
            roots->push_back(std::move(root));
        }
        // Next returns false both at the end and on a bad token, and failed_ tells the two apart.
        return !failed_;
    }

private:
    enum class Kind { Word, Quoted, Equals, Open, Close };

    static bool RootKey(const std::string& word, HKEY* key)
    {
        static const struct {
            const char* shortName;
            const char* longName;
            HKEY key;
        } kRoots[] = {
            {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
            {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
            {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        };
        for (const auto& root : kRoots) {
            if (Equal(word, root.shortName) || Equal(word, root.longName)) {
                *key = root.key;
                return true;
            }
        }
        return false;
    }

    // Reads the next token; false at the end of the text or on a malformed token.
    bool Next()
    {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
        if (pos_ >= text_.size()) return false;
        token_.clear();
        if (text_[pos_] == '\'') {
            for (++pos_;; ++pos_) {
                if (pos_ >= text_.size()) return Fail();
                if (text_[pos_] == '\'') {
                    // Two quotes in a row stand for one, and the text goes on. With any other
                    // character after it, the quote ends the token.
                    if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
                        token_ += '\'';
                        ++pos_;
                        continue;
                    }
                    ++pos_;
                    break;
                }
                token_ += text_[pos_];
            }
            kind_ = Kind::Quoted;
            return true;
        }
        if (text_[pos_] == '=') {
            ++pos_;
            kind_ = Kind::Equals;
            return true;
        }
        // A bare word ends at a space, a quote or an equals sign, but not at a brace. HKCR{ is
        // therefore one word and no root, so braces need space around them.
        while (pos_ < text_.size() && !IsSpace(text_[pos_]) && text_[pos_] != '\'' && text_[pos_] != '=') {
            if (!IsBareChar(text_[pos_])) return Fail();
            token_ += text_[pos_++];
        }
        // Only a brace standing alone is structure. A quoted '{' never gets here and stays a name.
        kind_ = token_ == "{" ? Kind::Open : token_ == "}" ? Kind::Close : Kind::Word;
        return true;
    }

    bool Fail()
    {
        failed_ = true;
        return false;
    }

    bool IsName() const { return kind_ == Kind::Word || kind_ == Kind::Quoted; }

    // Entries up to and including the closing brace.
    bool ParseEntries(std::vector<Entry>* entries)
    {
        // The opening brace is current on entry, and this moves to the first entry or to the
        // closing brace of an empty block.
        if (!Next()) return false;
        // ParseEntry has already read the token after its entry, so the loop must not call Next
        // itself. The closing brace is left current for the caller to step over.
        while (kind_ != Kind::Close) {
            Entry entry;
            if (!ParseEntry(&entry)) return false;
            entries->push_back(std::move(entry));
        }
        return true;
    }

    // One entry starting at the current token; leaves the token after it current.
    bool ParseEntry(Entry* entry)
    {
        // Only the bare word is the keyword, so a key really named val, or named like one of the
        // flags below, has to be quoted.
        if (kind_ == Kind::Word && Equal(token_, "val")) {
            entry->isValue = true;
            // An empty quoted name is accepted for a value and means the key's default value. Key
            // names may not be empty.
            if (!Next() || !IsName()) return false;
            entry->name = token_;
            if (!Next() || kind_ != Kind::Equals) return false;
            Data data;
            if (!ParseData(&data)) return false;
            entry->data = std::move(data);
            // A value can't end the script, since the closing brace of its key must follow.
            return Next();
        }
        if (kind_ == Kind::Word) {
            if (Equal(token_, "ForceRemove"))
                entry->flag = Flag::ForceRemove;
            else if (Equal(token_, "NoRemove"))
                entry->flag = Flag::NoRemove;
            else if (Equal(token_, "Delete"))
                entry->flag = Flag::Delete;
            // The flag was only a prefix, so the key's name is the next token.
            if (entry->flag != Flag::None && !Next()) return false;
        }
        if (!IsName() || token_.empty()) return false;
        entry->name = token_;
        if (!Next()) return false;
        if (kind_ == Kind::Equals) {
            Data data;
            if (!ParseData(&data)) return false;
            entry->data = std::move(data);
            if (!Next()) return false;
        }
        if (kind_ == Kind::Open) {
            if (!ParseEntries(&entry->children)) return false;
            if (!Next()) return false;
        }
        return true;
    }

    // "s 'text'", "d 'number'" or "b 'hex bytes'" after the equals sign.
    bool ParseData(Data* data)
    {
        if (!Next() || kind_ != Kind::Word) return false;
        // Must be a copy, because the Next call below overwrites token_. The reference to the text
        // is fine, since no token is read while it is in use.
        const std::string type = token_;
        if (!Next() || kind_ != Kind::Quoted) return false;
        const std::string& text = token_;
        if (Equal(type, "s")) {
            data->type = REG_SZ;
            data->bytes.assign(text.begin(), text.end());
            // The terminator is part of the stored data: 'Both' is saved as 5 bytes.
            data->bytes.push_back(0);
            return true;
        }
        if (Equal(type, "d")) {
            DWORD value = 0;
            if (!ParseNumber(text, &value)) return false;
            data->type = REG_DWORD;
            // Stored in the machine's own byte order, as REG_DWORD data is passed to the registry.
            data->bytes.assign(reinterpret_cast<const BYTE*>(&value), reinterpret_cast<const BYTE*>(&value) + 4);
            return true;
        }
        if (Equal(type, "b")) {
            // Two digits make a byte, so '0aFF' gives 0x0A and 0xFF. Empty text gives a value of
            // no bytes.
            if (text.size() % 2) return false;
            data->type = REG_BINARY;
            for (size_t i = 0; i < text.size(); i += 2) {
                if (!std::isxdigit(static_cast<unsigned char>(text[i])) ||
                    !std::isxdigit(static_cast<unsigned char>(text[i + 1]))) {
                    return false;
                }
                data->bytes.push_back(BYTE(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
            }
            return true;
        }
        return false;
    }

    static bool ParseNumber(const std::string& text, DWORD* value)
    {
        // A bare 0x is too short to count as hex, so it is read as decimal and fails on the x.
        const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        const std::string digits = hex ? text.substr(2) : text;
        if (digits.empty()) return false;
        uint64_t v = 0;
        for (char c : digits) {
            const auto u = static_cast<unsigned char>(c);
            if (hex ? !std::isxdigit(u) : !std::isdigit(u)) return false;
            // For 0x1F this gives 1, then 1 * 16 + 15 = 31.
            v = v * (hex ? 16 : 10) + uint64_t(std::isdigit(u) ? c - '0' : std::tolower(u) - 'a' + 10);
            // Checked after each digit, so v never exceeds 32 bits before the next step and the
            // 64-bit sum can't wrap however long the text is. 4294967295 passes and 4294967296
            // fails.
            if (v > 0xFFFFFFFFu) return false;
        }
        *value = DWORD(v);
        return true;
    }

    const std::string& text_;
    size_t pos_ = 0;
    Kind kind_ = Kind::Word;
    std::string token_;
    bool failed_ = false;
};

LONG SetData(HKEY key, const std::string& name, const Data& data)
{
    return RegSetValueEx(key, name.c_str(), 0, data.type, data.bytes.data(), DWORD(data.bytes.size()));
}

// Deleting something already gone counts as done, so unregistering twice succeeds.
LONG IgnoreMissing(LONG err) { return err == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : err; }

// Applies the entries in script order and stops at the first error, with the changes made before
// it left in place. The parent handle stays the caller's to close.
LONG Register(HKEY parent, const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries) {
        if (entry.isValue) {
            if (LONG err = SetData(parent, entry.name, *entry.data)) return err;
            continue;
        }
        // Clearing first keeps values from an earlier registration out of the new key. For Delete
        // that is the whole job, and its data and children are ignored.
        if (entry.flag == Flag::Delete || entry.flag == Flag::ForceRemove) {
            if (LONG err = IgnoreMissing(RegDeleteTree(parent, entry.name.c_str()))) return err;
            if (entry.flag == Flag::Delete) continue;
        }
        HKEY key = nullptr;
        // Opens the key when it already exists, so without ForceRemove its other values and
        // subkeys survive.
        if (LONG err = RegCreateKeyEx(parent, entry.name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                      nullptr, &key, nullptr)) {
            return err;
        }
        // An empty name addresses the key's default value.
        LONG err = entry.data ? SetData(key, "", *entry.data) : ERROR_SUCCESS;
        if (!err) err = Register(key, entry.children);
        // Closed before the error is looked at, so a failure in a nested key leaks no handle on
        // the way up.
        RegCloseKey(key);
        if (err) return err;
    }
    return ERROR_SUCCESS;
}

LONG Unregister(HKEY parent, const std::vector<Entry>& entries)
{
    for (const Entry& entry : entries) {
        if (entry.isValue) {
            if (LONG err = IgnoreMissing(RegDeleteValue(parent, entry.name.c_str()))) return err;
            continue;
        }
        if (entry.flag == Flag::Delete) continue;  // removed at registration, never written
        // The whole tree goes, with subkeys the script never named.
        if (entry.flag == Flag::ForceRemove) {
            if (LONG err = IgnoreMissing(RegDeleteTree(parent, entry.name.c_str()))) return err;
            continue;
        }
        HKEY key = nullptr;
        LONG err = RegOpenKeyEx(parent, entry.name.c_str(), 0, KEY_ALL_ACCESS, &key);
        // With the key missing, nothing below it can be left, so its children are skipped.
        if (err == ERROR_FILE_NOT_FOUND) continue;
        if (err) return err;
        // Children go first, so that the count below sees only the subkeys the script didn't
        // remove. Under a NoRemove key the named children are still removed.
        err = Unregister(key, entry.children);
        DWORD subKeys = 0;
        if (!err && entry.flag != Flag::NoRemove) {
            err = RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr);
        }
        // The key is deleted through its parent, so its own handle is no longer needed.
        RegCloseKey(key);
        if (err) return err;
        // A key that still holds subkeys the script doesn't name stays.
        if (entry.flag != Flag::NoRemove && subKeys == 0) {
            if (LONG e = IgnoreMissing(RegDeleteKey(parent, entry.name.c_str()))) return e;
        }
    }
    return ERROR_SUCCESS;
}

}  // namespace

// Adding a name again, in whatever case, replaces its value, so each name has one entry. An empty
// name is refused because %% already means a literal percent sign.
HRESULT CRegObject::AddReplacement(const char* key, const std::string& item)
{
    if (!key || !*key) return E_INVALIDARG;
    for (auto& [name, value] : replacements_) {
        if (Equal(name, key)) {
            value = item;
            return S_OK;
        }
    }
    replacements_.emplace_back(key, item);
    return S_OK;
}

HRESULT CRegObject::ClearReplacements()
{
    replacements_.clear();
    return S_OK;
}

HRESULT CRegObject::StringRegister(const char* script) { return Run(script, true); }

HRESULT CRegObject::StringUnregister(const char* script) { return Run(script, false); }

HRESULT CRegObject::Run(const char* script, bool doRegister)
{
    // Must come first, since building a std::string from null is undefined.
    if (!script) return E_POINTER;
    std::string text;
    if (!Substitute(script, replacements_, &text)) return DISP_E_EXCEPTION;
    std::vector<Root> roots;
    // Parsing completes before the first registry call, which is what makes a bad script harmless.
    if (!Parser(text).ParseScript(&roots)) return DISP_E_EXCEPTION;
    for (const Root& root : roots) {
        // Roots are handled in script order, and the first failure ends the run.
        const LONG err = doRegister ? Register(root.key, root.entries) : Unregister(root.key, root.entries);
        if (err) return HRESULT_FROM_WIN32(err);
    }
    return S_OK;
}
