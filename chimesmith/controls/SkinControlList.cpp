/*
 * Converts between the control section of a skin's INI text and a list of element objects. One
 * table joins each keyword to a factory and a type test: ReadCtrls uses the factory to build
 * elements from "name:keyword" entries, and WriteCtrls uses the test to find the keyword again.
 * Both then let each element load or save its own data.
 */
#include "chimesmith/controls/SkinControlList.h"

#include <algorithm>
#include <functional>

#include "chimesmith/controls/SkinElements.h"
#include "chimesmith/controls/SkinIni.h"

namespace {

using Factory = std::function<std::unique_ptr<TspDataSkinControl>(const std::string& name)>;
using Test = std::function<bool(const TspDataSkinControl&)>;

// For a written list to be read back, `is` has to accept what `make` creates.
struct Keyword {
    const char* word;
    Factory make;
    Test is;
};

// For classes with a keyword of their own. The dynamic_cast accepts derived classes too, so the
// place in the table decides which keyword such an object gets.
template <class T>
Keyword InHouse(const char* word)
{
    return {word, [](const std::string& n) { return std::make_unique<T>(n); },
            [](const TspDataSkinControl& e) { return dynamic_cast<const T*>(&e) != nullptr; }};
}

// Many keywords share one class here, so the type is not enough: the element carries its keyword,
// and the test compares that as well.
Keyword Pack(const char* word)
{
    return {word, [word](const std::string& n) { return std::make_unique<TspDataSkinPackControl>(n, word); },
            [word](const TspDataSkinControl& e) {
                auto* p = dynamic_cast<const TspDataSkinPackControl*>(&e);
                return p && p->Keyword() == word;
            }};
}

// In the writer's order: every derived class before its base.
const std::vector<Keyword>& Keywords()
{
    // Built at the first call and shared afterwards. A base placed before its derived class would
    // claim the derived objects in KeywordOf; CreateElement compares whole words and does not
    // depend on the order.
    static const std::vector<Keyword> table = {
        InHouse<TTernTimelineSkinData>("timeline"),
        InHouse<TTernEnvelopeSkinData>("envelope"),
        InHouse<TLumStoryBoardSkinData>("storyboard"),
        InHouse<TLumDeviceSkinData>("videodevice"),
        InHouse<TLumRelationTVSkinData>("relationTV"),
        InHouse<TLumDiskInfoViewSkinData>("diskinfoview"),
        InHouse<TLumThumbnailBrowserData>("thumbnailbrowser"),
        InHouse<TLumMultyTrimSkinData>("multytrim"),
        InHouse<TLumDiskInfoSkinData>("diskinfo"),
        InHouse<TTernScaleSliderSkinData3>("scaleslider3"),
        InHouse<TTernScaleSliderSkinData>("scaleslider"),
        InHouse<TTernAudioSelectionSkinData>("audioselection"),
        InHouse<TTernGroupLineSkinData>("groupline"),
        InHouse<TTernLineSkinData>("line"),
        InHouse<TTernSelectionSkinData>("selection"),
        Pack("slider"),
        Pack("bevel"),
        Pack("panel"),
        Pack("expanel"),
        Pack("menubutton"),
        Pack("button"),
        Pack("checkradio"),
        Pack("gauge"),
        Pack("splitter"),
        InHouse<TspDataSkinTrackBarControl>("trackbar"),
        Pack("label"),
        Pack("stdlabel"),
        Pack("bitlabel"),
        Pack("frameregulator"),
        Pack("framegauge"),
        Pack("animate"),
        Pack("updown"),
        Pack("switch"),
        Pack("grid"),
        Pack("tab"),
        Pack("mainmenubar"),
        Pack("controlbar"),
        Pack("memo"),
        Pack("edit"),
        Pack("checklistbox"),
        Pack("listbox"),
        Pack("combobox"),
        Pack("scrollbar"),
        Pack("spinedit"),
        Pack("scrollbox"),
        Pack("treeview"),
        Pack("listview"),
        Pack("richedit"),
    };
    return table;
}

}  // namespace

std::unique_ptr<TspDataSkinControl> TSkinControlList::CreateElement(const std::string& name, const std::string& keyword)
{
    for (const Keyword& k : Keywords())
        if (keyword == k.word) return k.make(name);
    // An unknown keyword gives null, which ReadCtrls takes as a reason to skip the entry.
    return nullptr;
}

std::string TSkinControlList::KeywordOf(const TspDataSkinControl& element)
{
    for (const Keyword& k : Keywords())
        if (k.is(element)) return k.word;
    // Stays empty for an element that no test accepts.
    return {};
}

// Appends to the elements already held, so a caller that replaces a skin clears the list first.
void TSkinControlList::ReadCtrls(const TSkinIni& ini)
{
    const int32_t count = ini.ReadInteger(kSection, "count", 0);
    // A count beyond the section's keys names entries that cannot exist: stop there.
    const int32_t entries = std::min<int64_t>(count, static_cast<int64_t>(ini.Keys(kSection).size()));
    for (int32_t i = 0; i < entries; ++i) {
        const std::string entry = ini.ReadString(kSection, std::to_string(i), std::string());
        // The first colon divides the entry: "play:button" gives the name "play" and the keyword
        // "button".
        const size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        auto element = CreateElement(entry.substr(0, colon), entry.substr(colon + 1));
        if (!element) continue;
        element->LoadFromFile(ini);
        // Skipped entries leave no gap, so positions can differ from the INI numbers: if entry 1
        // is unknown, entry 2 lands at index 1.
        m_elements.push_back(std::move(element));
    }
}

void TSkinControlList::WriteCtrls(TSkinIni& ini) const
{
    // Without this, entries of a longer former list would remain beyond the new count.
    ini.EraseSection(kSection);
    ini.WriteInteger(kSection, "count", Count());
    for (int i = 0; i < Count(); ++i) {
        const TspDataSkinControl& e = *m_elements[size_t(i)];
        ini.WriteString(kSection, std::to_string(i), e.SkinName() + ":" + KeywordOf(e));
        m_elements[size_t(i)]->SaveToFile(ini);
    }
}

TspDataSkinControl* TSkinControlList::At(int index) const
{
    // The list keeps ownership, so the pointer is good only as long as the element stays in it.
    return index >= 0 && index < Count() ? m_elements[size_t(index)].get() : nullptr;
}

int TSkinControlList::GetIndex(const std::string& name) const
{
    // With duplicate names the first element wins. The -1 for no match can go straight to At,
    // which answers null.
    for (int i = 0; i < Count(); ++i)
        if (m_elements[size_t(i)]->SkinName() == name) return i;
    return -1;
}
