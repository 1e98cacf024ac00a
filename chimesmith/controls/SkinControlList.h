// The skin's control-element list: the section "SKINCONTROLS" ("count" and the entries "0", "1", ...,
// each "<element name>:<keyword>") read into skin elements of the keyword's class, and written back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "chimesmith/controls/SkinElement.h"

class TSkinIni;

class TSkinControlList {
public:
    static constexpr const char* kSection = "SKINCONTROLS";

    // Appends an element for every entry with a known keyword (compared exactly) and lets it read its
    // section. At most as many entries are read as the section has keys, whatever "count" says.
    void ReadCtrls(const TSkinIni& ini);
    // Rewrites "SKINCONTROLS" and every element's own section.
    void WriteCtrls(TSkinIni& ini) const;

    void Clear() { m_elements.clear(); }
    void Add(std::unique_ptr<TspDataSkinControl> element) { m_elements.push_back(std::move(element)); }
    int Count() const { return static_cast<int>(m_elements.size()); }
    TspDataSkinControl* At(int index) const;
    // The first element of that exact name, or -1.
    int GetIndex(const std::string& name) const;

    // A new element of the keyword's class, or none for an unknown keyword.
    static std::unique_ptr<TspDataSkinControl> CreateElement(const std::string& name, const std::string& keyword);
    // The keyword under which an element is written: that of the first class in the list it
    // belongs to (derived classes come before their bases); empty when none.
    static std::string KeywordOf(const TspDataSkinControl& element);

private:
    std::vector<std::unique_ptr<TspDataSkinControl>> m_elements;
};
