// OLE font objects: the standard font (IFontDisp, a dispinterface with the Name, Size, Bold,
// Italic, Underline, Strikethrough, Weight and Charset properties), made by OleCreateFontIndirect,
// and the reading of any such object's description by those dispatch identifiers.
#pragma once

#include "platform/com/Interfaces.h"

#include <string>

inline constexpr IID IID_IFontDisp = MakeGuid("BEF6E003-A874-101A-8BBA-00AA00300CAB");

namespace platform::ui {

// The standard font properties' dispatch identifiers.
constexpr DISPID DISPID_FONT_NAME = 0;
constexpr DISPID DISPID_FONT_SIZE = 2;
constexpr DISPID DISPID_FONT_BOLD = 3;
constexpr DISPID DISPID_FONT_ITALIC = 4;
constexpr DISPID DISPID_FONT_UNDER = 5;
constexpr DISPID DISPID_FONT_STRIKE = 6;
constexpr DISPID DISPID_FONT_WEIGHT = 7;
constexpr DISPID DISPID_FONT_CHARSET = 8;

constexpr SHORT DEFAULT_CHARSET = 1;

struct FONTDESC {
    UINT cbSizeofstruct;
    LPOLESTR lpstrName;
    LONGLONG cySize;  // points as a currency value (x 10000)
    SHORT sWeight;
    SHORT sCharset;
    BOOL fItalic;
    BOOL fUnderline;
    BOOL fStrikethrough;
};

// A new standard font object asked for `iid` (IID_IFontDisp, IID_IDispatch or IID_IUnknown).
HRESULT OleCreateFontIndirect(const FONTDESC* desc, REFIID iid, void** font);

// What a font object describes.
struct FontDescription {
    std::string face;
    double points = 0;
    int weight = 400;
    int charset = DEFAULT_CHARSET;
    bool italic = false;
    bool underline = false;
    bool strike = false;
};

// Reads a font object's properties through IDispatch; false when the name or size cannot be read.
bool ReadFontDescription(IDispatch* font, FontDescription& out);

}  // namespace platform::ui
