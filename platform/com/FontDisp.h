// The OLE standard font object as a control offers it to its container: a face name, a size in
// points, a weight and a character set (with the italic, underline and strike-through flags),
// read and written through IDispatch by the standard font DISPIDs. Apartment-threaded.
#pragma once

#include "platform/com/Interfaces.h"
#include "platform/com/Variant.h"

#include <string>

inline constexpr IID IID_IFontDisp = MakeGuid("BEF6E003-A874-101A-8BBA-00AA00300CAB");
// A dispinterface: every member is reached through Invoke.
struct IFontDisp : IDispatch {};
COM_DECLARE_IID(IFontDisp)

constexpr DISPID DISPID_FONT_NAME = 0;  // VT_BSTR
constexpr DISPID DISPID_FONT_SIZE = 2;  // VT_CY, points
constexpr DISPID DISPID_FONT_BOLD = 3;  // VT_BOOL, weight 700 or 400
constexpr DISPID DISPID_FONT_ITALIC = 4;  // VT_BOOL
constexpr DISPID DISPID_FONT_UNDER = 5;  // VT_BOOL
constexpr DISPID DISPID_FONT_STRIKE = 6;  // VT_BOOL
constexpr DISPID DISPID_FONT_WEIGHT = 7;  // VT_I2, 100 .. 900
constexpr DISPID DISPID_FONT_CHARSET = 8;  // VT_I2

// Currency: a fixed-point number in units of 1/10000.
struct CY {
    LONGLONG int64;
};
constexpr LONGLONG kCurrencyScale = 10000;

struct FONTDESC {
    UINT cbSizeofstruct;
    LPOLESTR lpstrName;
    CY cySize;
    SHORT sWeight;
    SHORT sCharset;
    BOOL fItalic;
    BOOL fUnderline;
    BOOL fStrikethrough;
};

constexpr SHORT FW_NORMAL = 400;
constexpr SHORT FW_BOLD = 700;
constexpr SHORT DEFAULT_CHARSET = 1;

extern "C" {
// A new font object with the description's values, asked for `riid`.
HRESULT OleCreateFontIndirect(FONTDESC* lpFontDesc, REFIID riid, void** lplpvObj);
}

// What a font object holds, read through its IDispatch; false when a property cannot be read.
struct FontValues {
    std::string name;
    double points = 0;
    SHORT weight = FW_NORMAL;
    SHORT charset = DEFAULT_CHARSET;
    bool italic = false, underline = false, strike = false;  // false when the object lacks them
};
bool ReadFontValues(IDispatch* font, FontValues& values);
