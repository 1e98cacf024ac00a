// The skin pack's element bases: one named section of the skin, held as typed fields that are read
// from and written to keys of that section. `TspDataSkinControl` is the custom-control element
// (the base keys "pictureindex" .. "stretchtype"), `TspDataSkinTrackBarControl` the track-bar element;
// the in-house elements add their own fields behind them (SkinElements.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TSkinIni;

// A rectangle of the element's skin picture, in pixels; written "l,t,r,b".
struct TSkinRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TSkinRect&) const = default;
};

// A pixel offset; written "x,y".
struct TSkinPoint {
    int32_t X = 0, Y = 0;
    bool operator==(const TSkinPoint&) const = default;
};

// Font style flags; written as the words "fsbold,fsitalic,fsunderline,fsstrikeout" of the set flags.
enum TSkinFontStyle : int32_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

enum class TSkinFieldKind { Rect, Point, Colour, Integer, FontName, FontStyle, FontHeight };

struct TSkinField {
    TSkinFieldKind kind;
    std::string key;
    std::array<int32_t, 4> value{};  // rect l,t,r,b; point x,y; or the integer in [0]
    std::string text;  // font name
    std::array<int32_t, 4> defaultValue{};
    std::string defaultText;
};

class TspDataSkinControl {
public:
    explicit TspDataSkinControl(std::string name);
    virtual ~TspDataSkinControl() = default;
    TspDataSkinControl(const TspDataSkinControl&) = delete;
    TspDataSkinControl& operator=(const TspDataSkinControl&) = delete;

    // Reads every field from the section named after the element (missing or bad keys: defaults).
    virtual void LoadFromFile(const TSkinIni& ini);
    // Erases the element's section and writes every field, base keys first.
    virtual void SaveToFile(TSkinIni& ini);

    const std::string& SkinName() const { return m_name; }
    const std::vector<TSkinField>& Fields() const { return m_fields; }

    // Field values by key (exact key; an unknown key gives zeros / an empty text).
    TSkinRect Rect(const std::string& key) const;
    TSkinPoint Point(const std::string& key) const;
    int32_t Integer(const std::string& key) const;  // integers, colours, font styles and heights
    std::string Text(const std::string& key) const;  // font names
    void SetRect(const std::string& key, const TSkinRect& r);
    void SetPoint(const std::string& key, const TSkinPoint& p);
    void SetInteger(const std::string& key, int32_t v);
    void SetText(const std::string& key, const std::string& text);

    int32_t PictureIndex() const { return Integer("pictureindex"); }
    TSkinRect SkinRect() const { return Rect("skinrect"); }

    // The notations of the section (exposed for the readers of other skin values).
    static TSkinRect ParseRect(const std::string& text);
    static TSkinPoint ParsePoint(const std::string& text);
    static int32_t ParseFontStyle(const std::string& text);
    static std::string FormatFontStyle(int32_t style);

protected:
    void AddRect(const std::string& key);
    void AddRects(std::initializer_list<const char*> keys);
    void AddPoint(const std::string& key);
    void AddPoints(std::initializer_list<const char*> keys);
    void AddColour(const std::string& key, int32_t def = 0);
    void AddColours(std::initializer_list<const char*> keys);
    void AddInteger(const std::string& key, int32_t def = 0);
    void AddFontName(const std::string& key);
    void AddFontStyle(const std::string& key);
    void AddFontHeight(const std::string& key);
    // A font written as name, height, style, colour: keys prefix+"Name"+suffix and so on.
    void AddFont(const std::string& prefix, const std::string& suffix = std::string());
    // The four corner points "LT<piece>Point" .. "RB<piece>Point".
    void AddCornerPoints(const std::string& piece);

private:
    TSkinField* Find(const std::string& key);
    const TSkinField* Find(const std::string& key) const;
    void Add(TSkinFieldKind kind, const std::string& key, std::array<int32_t, 4> def, std::string defText = {});

    std::string m_name;
    std::vector<TSkinField> m_fields;  // in writing order
};

// The track-bar element of the skin pack.
class TspDataSkinTrackBarControl : public TspDataSkinControl {
public:
    explicit TspDataSkinTrackBarControl(std::string name);
};

// Any other element kind of the skin pack ("button", "panel", ...): the base keys plus every other
// key of its section, kept as text so that a skin written back keeps them.
class TspDataSkinPackControl : public TspDataSkinControl {
public:
    TspDataSkinPackControl(std::string name, std::string keyword);
    void LoadFromFile(const TSkinIni& ini) override;
    void SaveToFile(TSkinIni& ini) override;
    const std::string& Keyword() const { return m_keyword; }

private:
    std::string m_keyword;
    std::vector<std::pair<std::string, std::string>> m_otherKeys;
};
