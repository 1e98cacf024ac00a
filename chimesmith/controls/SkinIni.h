// An INI text held in memory: sections of key=value lines, names compared without letter case
// (as the skin's INI reader does), order of sections and keys kept. The skin data module fills it
// from the skin container's INI text; the skin elements read and write their sections through it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TSkinIni {
public:
    TSkinIni() = default;
    explicit TSkinIni(const std::string& text) { SetText(text); }

    // Replaces the contents by the parsed text (lines "[Section]" and "key=value"; ';' comments).
    void SetText(const std::string& text);
    // The contents as INI text, "\n" line ends.
    std::string Text() const;

    bool SectionExists(const std::string& section) const;
    bool ValueExists(const std::string& section, const std::string& key) const;
    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // A decimal integer, or hexadecimal after "0x" or "$"; anything else gives `def`.
    int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, int32_t value);
    void EraseSection(const std::string& section);
    // The keys of a section in their order (none for a missing section).
    std::vector<std::string> Keys(const std::string& section) const;

    // The parsing rule of ReadInteger, for values read elsewhere.
    static bool ParseInteger(const std::string& text, int32_t* out);

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
    };
    const Section* Find(const std::string& name) const;
    Section& FindOrAdd(const std::string& name);

    std::vector<Section> m_sections;
};
