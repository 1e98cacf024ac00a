/*
 * Checks that skin elements and the list holding them survive a trip through INI text, and pins
 * the defaults, key order and keywords that skin files depend on. The helpers walk Fields() by
 * position: FillDistinct sets the values, while Keys and ExpectSameFields look at the result, so
 * no test has to spell out a whole element. A list writes a SKINCONTROLS section with a count and
 * numbered name:keyword entries, and each element's values go to the section bearing its name.
 * Reading follows the entries back to those sections.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "chimesmith/controls/SkinControlList.h"
#include "chimesmith/controls/SkinElements.h"
#include "chimesmith/controls/SkinIni.h"

namespace {

// Every field gets a value of its own, derived from its position.
void FillDistinct(TspDataSkinControl& e)
{
    // For n = 3 a rectangle becomes 3,4,5,-3, a point 3,-3, a font name Font3 and a plain number
    // 3000. The negative parts show that signs survive the text form.
    int n = 1;
    // The loop walks a copy of the fields, so the setters, which write to the same element, cannot
    // disturb it.
    for (const TSkinField& f : std::vector<TSkinField>(e.Fields())) {
        switch (f.kind) {
        case TSkinFieldKind::Rect: e.SetRect(f.key, {n, n + 1, n + 2, -n}); break;
        case TSkinFieldKind::Point: e.SetPoint(f.key, {n, -n}); break;
        case TSkinFieldKind::FontName: e.SetText(f.key, "Font" + std::to_string(n)); break;
        // A font style is a set of flags, so the value is kept to four bits, 0 to 15: field 18
        // gets 2.
        case TSkinFieldKind::FontStyle: e.SetInteger(f.key, n % 16); break;
        default: e.SetInteger(f.key, n * 1000); break;
        }
        ++n;
    }
}

// Compares position by position, so a changed key order fails as well as a changed value. The size
// check comes first because the loop indexes both lists by the length of a. Its ASSERT leaves only
// this helper; the calling test goes on.
void ExpectSameFields(const TspDataSkinControl& a, const TspDataSkinControl& b)
{
    ASSERT_EQ(a.Fields().size(), b.Fields().size());
    for (size_t i = 0; i < a.Fields().size(); ++i) {
        const TSkinField& x = a.Fields()[i];
        const TSkinField& y = b.Fields()[i];
        EXPECT_EQ(x.key, y.key);
        EXPECT_EQ(x.value, y.value) << a.SkinName() << " " << x.key;
        EXPECT_EQ(x.text, y.text) << a.SkinName() << " " << x.key;
    }
}

std::vector<std::string> Keys(const TspDataSkinControl& e)
{
    std::vector<std::string> k;
    for (const TSkinField& f : e.Fields()) k.push_back(f.key);
    return k;
}

struct ElementCase {
    const char* keyword;
    size_t fieldCount;  // base keys included: 15, or 22 behind the track-bar element
};

// Field counts worked out from the element descriptions.
const ElementCase kElements[] = {
    {"timeline", 22},     {"envelope", 21},         {"storyboard", 61}, {"videodevice", 20}, {"relationTV", 41},
    {"diskinfoview", 17}, {"thumbnailbrowser", 74}, {"multytrim", 57},  {"diskinfo", 31},    {"scaleslider3", 45},
    {"scaleslider", 27},  {"audioselection", 45},   {"groupline", 26},  {"line", 28},        {"selection", 20},
};

}  // namespace

TEST(SkinElements, EveryClassWritesAndReadsItsSectionBack)
{
    TSkinControlList written;
    for (const ElementCase& c : kElements) {
        // The names differ, so each element has a section of its own and cannot overwrite
        // another's values.
        auto e = TSkinControlList::CreateElement(std::string("El_") + c.keyword, c.keyword);
        ASSERT_TRUE(e) << c.keyword;
        EXPECT_EQ(e->Fields().size(), c.fieldCount) << c.keyword;
        FillDistinct(*e);
        written.Add(std::move(e));
    }
    TSkinIni ini;
    written.WriteCtrls(ini);
    TSkinControlList read;
    // The second list is read from the text, not from the object that was written, so formatting
    // and parsing are both covered.
    read.ReadCtrls(TSkinIni(ini.Text()));
    ASSERT_EQ(read.Count(), written.Count());
    for (int i = 0; i < read.Count(); ++i) {
        EXPECT_EQ(read.At(i)->SkinName(), written.At(i)->SkinName());
        // typeid of the dereferenced pointer gives the object's dynamic class, which catches an
        // element with the right keys but the wrong type.
        EXPECT_EQ(typeid(*read.At(i)), typeid(*written.At(i)));
        // The table can be indexed by i because the elements were added in table order and the
        // list must keep that order through writing and reading.
        EXPECT_EQ(TSkinControlList::KeywordOf(*read.At(i)), kElements[i].keyword);
        ExpectSameFields(*read.At(i), *written.At(i));
    }
}

TEST(SkinElements, WritingOrderOfTheClassesThatReorderTheirKeys)
{
    const std::vector<std::string> base = Keys(TspDataSkinControl("x"));
    // Cuts n keys out of the element's order after skipping baseCount of them. The range must lie
    // within the element's keys, as the iterators are not checked.
    auto own = [&](const TspDataSkinControl& e, size_t baseCount, size_t n) {
        const auto k = Keys(e);
        return std::vector<std::string>(k.begin() + long(baseCount), k.begin() + long(baseCount + n));
    };
    EXPECT_EQ(base.front(), "pictureindex");
    EXPECT_EQ(base.back(), "stretchtype");
    EXPECT_EQ(own(TLumDiskInfoSkinData("d"), 15, 5),
              (std::vector<std::string>{"fontname", "fontheight", "fontstyle", "fontcolor", "UsedLRect"}));
    // The two font groups differ both in case and in order: here the style comes before the
    // height, in the disk element above after it.
    EXPECT_EQ(own(TLumTraffGraphicSkinData("t"), 15, 5),
              (std::vector<std::string>{"FontName", "FontStyle", "FontHeight", "FontColor", "AxisColor"}));
    // This class starts with the 22 keys of the track-bar element, so its own keys begin at index
    // 22, not 15.
    EXPECT_EQ(own(TLumMultyTrimSkinData("m"), 22, 4),
              (std::vector<std::string>{"SmallButtonRect", "ActiveSmallButtonRect", "YForThumb", "ResizeBorderRect"}));
    // Skips the 15 base keys and six of its own, so the four names are those at indexes 21 to 24
    // of 45.
    EXPECT_EQ(own(TTernScaleSliderSkinData3("s"), 15 + 6, 4),
              (std::vector<std::string>{"CursorRect", "SmallCursorRect", "YForSmallCursor", "BigSelectAreaRect"}));
    EXPECT_EQ(own(TLumStoryBoardSkinData("b"), 15 + 37, 4),
              (std::vector<std::string>{"TextFontName", "TextFontHeight", "TextFontStyle", "TextFontColor"}));
    EXPECT_EQ(own(TTernAudioSelectionSkinData("a"), 15, 6),
              (std::vector<std::string>{"ActivedRect", "DisabledRect", "FadeColor", "SelectFadeColor",
                                        "DisabledFadeColor", "LeftOpenRect"}));
}

TEST(SkinElements, MissingAndMalformedValuesGiveTheirDefaults)
{
    // Each section holds one kind of input: nearly empty, partly filled, number notations, flags
    // in reverse order, and a rectangle cut short.
    TSkinIni ini(
        "[Only]\npictureindex=3\n"
        "[Disk]\nfontname=Tahoma\n"
        "[Hex]\nCursorColor=0x8000\nMoveCursorColor=$8000\nFullLineColor=green\nMarkerColor=12\n"
        "[Styles]\nfontstyle=fsitalic,fsbold\n"
        "[Rects]\nActivedRect=1,2,3,4\nDisabledRect=5,6\n");
    TTernScaleSliderSkinData only("Only");
    only.LoadFromFile(ini);
    EXPECT_EQ(only.PictureIndex(), 3);
    EXPECT_EQ(only.Integer("maskpictureindex"), -1);
    EXPECT_EQ(only.Rect("SelectAreaRect"), TSkinRect{});
    EXPECT_EQ(only.Point("LTSAPoint"), TSkinPoint{});

    TLumDiskInfoSkinData disk("Disk");
    disk.LoadFromFile(ini);
    EXPECT_EQ(disk.Integer("fontheight"), 14);
    EXPECT_EQ(disk.Text("fontname"), "Tahoma");

    TTernTimelineSkinData hex("Hex");
    hex.LoadFromFile(ini);
    // 0x8000 and $8000 are both hexadecimal for 32768. A word such as green is no number and reads
    // as 0, while 12 is taken as decimal.
    EXPECT_EQ(hex.Integer("CursorColor"), 32768);
    EXPECT_EQ(hex.Integer("MoveCursorColor"), 32768);
    EXPECT_EQ(hex.Integer("FullLineColor"), 0);
    EXPECT_EQ(hex.Integer("MarkerColor"), 12);

    TLumDiskInfoSkinData styles("Styles");
    styles.LoadFromFile(ini);
    EXPECT_EQ(styles.Integer("fontstyle"), fsBold | fsItalic);
    TSkinIni out;
    styles.SaveToFile(out);
    // The flags are written in a fixed order, whatever order they were read in. The "?" fallback
    // would show up if the key had not been written at all.
    EXPECT_EQ(out.ReadString("Styles", "fontstyle", "?"), "fsbold,fsitalic");
    EXPECT_EQ(out.ReadString("Styles", "fontname", "?"), "Arial");
    EXPECT_EQ(TspDataSkinControl::ParseFontStyle(""), 0);

    TTernSelectionSkinData rects("Rects");
    rects.LoadFromFile(ini);
    EXPECT_EQ(rects.Rect("ActivedRect"), (TSkinRect{1, 2, 3, 4}));
    // Two numbers out of four fill the first two parts and leave the others 0.
    EXPECT_EQ(rects.Rect("DisabledRect"), (TSkinRect{5, 6, 0, 0}));

    // An element whose section does not exist still loads, and has its defaults.
    TLumTraffGraphicSkinData traffic("NoSection");
    traffic.LoadFromFile(ini);
    EXPECT_EQ(traffic.Integer("AxisColor"), 32768);
    EXPECT_EQ(traffic.Text("FontName"), "Arial");
    EXPECT_EQ(traffic.Integer("FontHeight"), 14);
}

TEST(SkinElements, WritingErasesUnknownKeysAndWritesEveryKnownOne)
{
    TSkinIni ini("[D]\nstray=1\nFreeRect=1,2,3,4\n");
    TLumDiskInfoViewSkinData e("D");
    e.LoadFromFile(ini);
    e.SaveToFile(ini);
    // Saving into a file that already has the section must clear it first, otherwise the stray key
    // would survive.
    EXPECT_FALSE(ini.ValueExists("D", "stray"));
    EXPECT_EQ(ini.ReadString("D", "FreeRect", ""), "1,2,3,4");
    EXPECT_EQ(ini.ReadString("D", "UsedRect", ""), "0,0,0,0");
    EXPECT_EQ(ini.ReadString("D", "pictureindex", ""), "-1");
    // 15 base keys and the two rectangles make 17, so keys that were absent on reading are written
    // with their defaults.
    EXPECT_EQ(ini.Keys("D").size(), 17u);
}

TEST(SkinControlList, ReadsTheEntriesWithKnownKeywords)
{
    struct Case {
        const char* section;
        std::vector<std::pair<std::string, std::string>> expected;  // name, keyword
    };
    // The count limits which numbers are looked up but does not promise that they exist: with
    // count=3 and no entry 1, entries 0 and 2 are read. Zero or a negative count gives an empty
    // list. Keywords match by exact case, a second colon spoils the entry, and an empty name is
    // accepted. The count 2147483647, the largest 32-bit int, must still end with the two entries
    // present.
    const Case cases[] = {
        {"", {}},
        {"[SKINCONTROLS]\ncount=0\n0=A:line\n", {}},
        {"[SKINCONTROLS]\ncount=-4\n0=A:line\n", {}},
        {"[SKINCONTROLS]\ncount=3\n0=A:line\n2=C:selection\n", {{"A", "line"}, {"C", "selection"}}},
        {"[SKINCONTROLS]\ncount=1\n0=TernLine:line\n", {{"TernLine", "line"}}},
        {"[SKINCONTROLS]\ncount=1\n0=TernLine:Line\n", {}},
        {"[SKINCONTROLS]\ncount=2\n0=A:relationtv\n1=B:relationTV\n", {{"B", "relationTV"}}},
        {"[SKINCONTROLS]\ncount=1\n0=A:line:x\n", {}},
        {"[SKINCONTROLS]\ncount=1\n0=:selection\n", {{"", "selection"}}},
        {"[SKINCONTROLS]\ncount=2\n0=nocolon\n1=P:button\n", {{"P", "button"}}},
        {"[SKINCONTROLS]\ncount=2147483647\n0=A:diskinfo\n1=B:multytrim\n", {{"A", "diskinfo"}, {"B", "multytrim"}}},
    };
    for (const Case& c : cases) {
        TSkinControlList list;
        list.ReadCtrls(TSkinIni(c.section));
        ASSERT_EQ(list.Count(), int(c.expected.size())) << c.section;
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.At(i)->SkinName(), c.expected[size_t(i)].first) << c.section;
            EXPECT_EQ(TSkinControlList::KeywordOf(*list.At(i)), c.expected[size_t(i)].second) << c.section;
        }
    }
}

TEST(SkinControlList, ElementsReadTheirSectionAndTheFirstOfANameIsFound)
{
    TSkinControlList list;
    list.ReadCtrls(
        TSkinIni("[SKINCONTROLS]\ncount=3\n0=TernLine:line\n1=Dup:selection\n2=Dup:envelope\n"
                 "[TernLine]\nHeaderRect=1,2,30,40\n"));
    ASSERT_EQ(list.Count(), 3);
    ASSERT_TRUE(dynamic_cast<TTernLineSkinData*>(list.At(0)));
    EXPECT_EQ(list.At(0)->Rect("HeaderRect"), (TSkinRect{1, 2, 30, 40}));
    // Two elements may share a name; the lookup gives the lower index, 1 rather than 2. It is
    // case-sensitive and returns -1 when nothing matches.
    EXPECT_EQ(list.GetIndex("Dup"), 1);
    EXPECT_EQ(list.GetIndex("dup"), -1);
    EXPECT_EQ(list.GetIndex("Missing"), -1);
}

TEST(SkinControlList, DerivedClassesAreWrittenWithTheirOwnKeyword)
{
    TSkinControlList list;
    list.Add(std::make_unique<TLumMultyTrimSkinData>("Trim"));
    list.Add(std::make_unique<TTernAudioSelectionSkinData>("Audio"));
    list.Add(std::make_unique<TTernGroupLineSkinData>("Group"));
    list.Add(std::make_unique<TspDataSkinTrackBarControl>("Track"));
    // This class serves several keywords, so the instance is told which one it stands for.
    list.Add(std::make_unique<TspDataSkinPackControl>("Menu", "menubutton"));
    list.Add(std::make_unique<TLumTraffGraphicSkinData>("Traffic"));
    TSkinIni ini;
    list.WriteCtrls(ini);
    // The element without a keyword still takes a number and is counted, with nothing after its
    // colon. Reading drops it, which is why 6 written entries give 5.
    EXPECT_EQ(ini.ReadString("SKINCONTROLS", "count", ""), "6");
    const char* expected[] = {"Trim:multytrim", "Audio:audioselection", "Group:groupline",
                              "Track:trackbar", "Menu:menubutton",      "Traffic:"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ini.ReadString("SKINCONTROLS", std::to_string(i), ""), expected[i]);
    TSkinControlList back;
    back.ReadCtrls(ini);
    EXPECT_EQ(back.Count(), 5);  // the traffic graph has no keyword
}

TEST(SkinControlList, PackElementsKeepTheirOtherKeys)
{
    TSkinIni ini("[SKINCONTROLS]\ncount=1\n0=Btn:button\n[Btn]\npictureindex=2\nfontname=Tahoma\nalphablend=1\n");
    TSkinControlList list;
    list.ReadCtrls(ini);
    // The output starts empty, so the keys found in it can only have come from the element.
    TSkinIni out;
    list.WriteCtrls(out);
    EXPECT_EQ(out.ReadString("Btn", "fontname", ""), "Tahoma");
    EXPECT_EQ(out.ReadString("Btn", "alphablend", ""), "1");
    EXPECT_EQ(out.ReadInteger("Btn", "pictureindex", 0), 2);
}
