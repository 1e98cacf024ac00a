/*
 * Defines the section layout of each in-house skin element: a constructor registers typed fields
 * behind those its base class has already added, and the inherited load and save then work from
 * that list. The order of the Add calls is therefore the order of the keys in a saved section, and
 * the key texts are what callers must pass, in exact case, to the getters. Regular key families
 * are built in loops from name parts. The selection family also overrides saving, each class
 * passing the call up to its base after its own check.
 */
#include "chimesmith/controls/SkinElements.h"

// The colours default to 0 when their keys are missing.
TTernTimelineSkinData::TTernTimelineSkinData(std::string name) : TspDataSkinControl(std::move(name))
{
    AddColours({"CursorColor", "MoveCursorColor", "FullLineColor", "MarkerColor", "ActivedMarkerColor",
                "FixedMarkerColor", "MoveRectColor"});
}

TTernEnvelopeSkinData::TTernEnvelopeSkinData(std::string name) : TspDataSkinControl(std::move(name))
{
    AddColours({"LineColor", "DisabledLineColor", "SelectedLineColor", "PointColor", "DisabledPointColor",
                "SelectedPointColor"});
}

TLumStoryBoardSkinData::TLumStoryBoardSkinData(std::string name) : TspDataSkinControl(std::move(name))
{
    AddRect("EmptyTransImage");
    // Each state and piece pair adds a rectangle and two points, 4 x 3 x 3 = 36 fields; "Act" with
    // "Trans" gives "ActTransRect", "ActTransLTPoint" and "ActTransRBPoint". The loop variables
    // are std::string because two char pointers cannot be joined with +.
    for (const std::string state : {"", "Act", "Sel", "Dis"})
        for (const std::string piece : {"Frame", "Trans", "Caption"}) {
            AddRect(state + piece + "Rect");
            AddPoint(state + piece + "LTPoint");
            AddPoint(state + piece + "RBPoint");
        }
    AddFont("TextFont");
    AddFont("CaptionFont");
    AddColour("TransparentColor");
}

TTernScaleSliderSkinData::TTernScaleSliderSkinData(std::string name) : TspDataSkinControl(std::move(name))
{
    AddRects({"SelectAreaRect", "ClSARect"});
    AddCornerPoints("SA");
    AddRects({"CursorRect", "MoveCursorRect", "MarkerRect", "ActivedMarkerRect", "FixedMarkerRect"});
    AddColour("TransparentColor");
}

// Shares many keys with TTernScaleSliderSkinData, but "SmallCursorRect" and others stand between
// them; deriving from that class would change the writing order.
TTernScaleSliderSkinData3::TTernScaleSliderSkinData3(std::string name) : TspDataSkinControl(std::move(name))
{
    AddRects({"SelectAreaRect", "ClSARect"});
    AddCornerPoints("SA");
    AddRects({"CursorRect", "SmallCursorRect"});
    AddInteger("YForSmallCursor");
    AddRects({"BigSelectAreaRect", "ClBSRect"});
    AddCornerPoints("BS");
    AddRects({"CriticalSelectAreaRect", "ClCSRect"});
    AddCornerPoints("CS");
    AddRect("CriticalLabelRect");
    AddRects({"MoveCursorRect", "SmallMoveCursorRect"});
    AddInteger("YForMoveCursor");
    AddRects({"MarkerRect", "ActivedMarkerRect", "FixedMarkerRect"});
    AddInteger("YForMarker");
    AddColour("TransparentColor");
}

TLumDiskInfoSkinData::TLumDiskInfoSkinData(std::string name) : TspDataSkinControl(std::move(name))
{
    // Registered one by one because these keys are lower case; AddFont would produce "Name",
    // "Height", "Style" and "Color" with capitals, which an exact lookup of "fontname" would miss.
    AddFontName("fontname");
    AddFontHeight("fontheight");
    AddFontStyle("fontstyle");
    AddColour("fontcolor");
    AddRects({"UsedLRect", "UsedMRect", "UsedRRect", "FreeLRect", "FreeMRect", "FreeRRect", "RemainingLRect",
              "RemainingMRect", "RemainingRRect", "LegendUsedRect", "LegendFreeRect", "LegendRemainingRect"});
}

// The section starts with the base keys and the track-bar keys, as both base constructors run
// before this body.
TLumMultyTrimSkinData::TLumMultyTrimSkinData(std::string name) : TspDataSkinTrackBarControl(std::move(name))
{
    AddRects({"SmallButtonRect", "ActiveSmallButtonRect"});
    AddInteger("YForThumb");
    AddRect("ResizeBorderRect");
    AddRects({"SelectionRect", "ClSelRect"});
    // The piece name goes in the middle of the key: "LTSelPoint", and further down "LTFadePoint"
    // and "LTZMPoint".
    AddCornerPoints("Sel");
    AddRects({"FadeRect", "ClFadeRect"});
    AddCornerPoints("Fade");
    AddRects({"LeftBoundaryRect", "RightBoundaryRect", "ZoomRectLeft", "ZoomRectRight", "ZoomMoveRect"});
    AddInteger("YForChangeZoomArea");
    AddRect("ClZMRect");
    AddCornerPoints("ZM");
    AddRects({"MarkerRect", "ActiveMarkerRect", "FixedMarkerRect"});
    AddInteger("YForMarker");
    AddColours({"TriangleColor", "TriangleBorderColor", "TransparentColor"});
    AddInteger("YBetweenScale");
}

TTernSelectionSkinData::TTernSelectionSkinData(std::string name) : TspDataSkinControl(std::move(name))
{
    AddRects({"ActivedRect", "DisabledRect"});
    AddColours({"FadeColor", "SelectFadeColor", "DisabledFadeColor"});
}

void TTernSelectionSkinData::SaveToFile(TSkinIni& ini)
{
    // The check stands before the base call because that call begins by erasing the element's
    // section.
    if (CheckDataCorrect()) TspDataSkinControl::SaveToFile(ini);
}

TTernAudioSelectionSkinData::TTernAudioSelectionSkinData(std::string name) : TTernSelectionSkinData(std::move(name))
{
    // Three shapes with four rectangles each, grouped by shape: "LeftOpenRect",
    // "LeftOpenClientRect", "LeftOpenSelectedRect", "LeftOpenDisabledRect", then the same for
    // "Closed" and "RightOpen".
    for (const std::string shape : {"LeftOpen", "Closed", "RightOpen"})
        for (const std::string state : {"Rect", "ClientRect", "SelectedRect", "DisabledRect"}) AddRect(shape + state);
    AddCornerPoints("LO");
    AddCornerPoints("C");
    AddCornerPoints("RO");
    AddColour("WaveColor");
}

void TTernAudioSelectionSkinData::SaveToFile(TSkinIni& ini)
{
    // The call names the base class to bypass virtual dispatch; a plain SaveToFile(ini) would
    // enter this method again without end. The base then runs its own check and writes all fields,
    // including those added here.
    if (CheckDataCorrect()) TTernSelectionSkinData::SaveToFile(ini);
}

TTernLineSkinData::TTernLineSkinData(std::string name) : TTernSelectionSkinData(std::move(name))
{
    AddRects({"HeaderRect", "HeaderClientRect", "HeaderSelectedRect", "HeaderDisabledRect"});
    AddCornerPoints("H");
}

void TTernLineSkinData::SaveToFile(TSkinIni& ini)
{
    // Goes up through TTernSelectionSkinData to the writing code in TspDataSkinControl, which
    // covers the header fields too because they are in the same list.
    if (CheckDataCorrect()) TTernSelectionSkinData::SaveToFile(ini);
}

// Holds one set of three header rectangles under "Header" and a second under "OpenHeader", behind
// the selection fields.
TTernGroupLineSkinData::TTernGroupLineSkinData(std::string name) : TTernSelectionSkinData(std::move(name))
{
    AddRects({"HeaderRect", "HeaderSelectedRect", "HeaderDisabledRect", "OpenHeaderRect", "OpenHeaderSelectedRect",
              "OpenHeaderDisabledRect"});
}

void TTernGroupLineSkinData::SaveToFile(TSkinIni& ini)
{
    if (CheckDataCorrect()) TTernSelectionSkinData::SaveToFile(ini);
}

TLumRelationTVSkinData::TLumRelationTVSkinData(std::string name) : TspDataSkinControl(std::move(name))
{
    for (const std::string side : {"Left", "Top", "Right", "Bottom"}) {
        AddRect(side + "Rect");
        AddRect(side + "ClRect");
        // The corner keys use the side's first letter: "Left" gives "LTLPoint" to "RBLPoint",
        // "Top" gives "LTTPoint" to "RBTPoint". The four initials differ, so the keys do not
        // collide.
        AddCornerPoints(side.substr(0, 1));
    }
    AddRect("FootRect");
    AddColour("TransparentColor");
}

TLumDeviceSkinData::TLumDeviceSkinData(std::string name) : TspDataSkinControl(std::move(name))
{
    AddRects({"DeviceRect", "ScreenRect"});
    // Both aspect values are 0 when their keys are missing or not numbers; code that divides by
    // one has to allow for that.
    AddInteger("AspectX");
    AddInteger("AspectY");
    AddColour("TransparentColor");
}

TLumThumbnailBrowserData::TLumThumbnailBrowserData(std::string name) : TspDataSkinControl(std::move(name))
{
    // Each piece: its rectangle, then the left-top and right-bottom points.
    struct Piece {
        const char* rect;
        const char* points;
    };
    // The point letters are listed because they do not follow from the rectangle names:
    // "ActiveItemRect" goes with "SA", but "ActiveTextRect" with "AT".
    static constexpr Piece kItemPieces[] = {{"ItemRect", "I"}, {"SelectItemRect", "SI"}, {"ActiveItemRect", "SA"}};
    static constexpr Piece kTextPieces[] = {{"TextRect", "T"}, {"SelectTextRect", "ST"}, {"ActiveTextRect", "AT"}};
    for (const std::string kind : {"PT", "PL", "PWI"}) {
        // For kind "PT" and the first item piece this adds "PTItemRect", "PTLTIPoint" and
        // "PTRBIPoint".
        auto add = [&](const Piece& p) {
            AddRect(kind + p.rect);
            AddPoint(kind + "LT" + p.points + "Point");
            AddPoint(kind + "RB" + p.points + "Point");
        };
        for (const Piece& p : kItemPieces) add(p);
        // "PWI" gets no text pieces, so it has 9 fields where "PT" and "PL" have 18 each.
        if (kind != "PWI")
            for (const Piece& p : kTextPieces) add(p);
    }
    AddFont("PTFont");
    AddFont("PLFont");
    AddFont("PLFont", "1");
    AddInteger("FirstTextInterval");
    AddInteger("SecondTextInterval");
}

TLumDiskInfoViewSkinData::TLumDiskInfoViewSkinData(std::string name) : TspDataSkinControl(std::move(name))
{
    AddRects({"FreeRect", "UsedRect"});
}

TLumTraffGraphicSkinData::TLumTraffGraphicSkinData(std::string name) : TspDataSkinControl(std::move(name))
{
    // AddFont would write the height before the style; here the style comes first.
    AddFontName("FontName");
    AddFontStyle("FontStyle");
    AddFontHeight("FontHeight");
    AddColour("FontColor");
    // A missing or unreadable key gives this default instead of the 0 that the other colours get.
    AddColour("AxisColor", kDefaultAxisColor);
}
