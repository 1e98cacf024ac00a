// The view's sub-objects Colors, Scale and Visualization: every property put by its DISPID through
// IDispatch::Invoke and read back through the interface's vtable, with the limits they keep.
#include "ViewFixture.h"

#include "platform/ui/Drawing.h"
#include "platform/com/FontDisp.h"
#include "wavepane/view/AudioEditor3Colors.h"
#include "wavepane/view/AudioEditor3Scale.h"

#include <QImage>

using namespace viewtest;

namespace {

// Writes properties of the control's sub-objects late bound, by number, and reads them back
// through the typed getters, so a number wired to the wrong property shows up. The three small put
// helpers wrap a value in a VARIANT of the right type, and all of them end in PutByDispid, which
// builds a property-put call with one argument. After that the tests compare the value read back
// with the one expected after limiting, and often look into the control or its window to see that
// the change arrived there. Some setters are called directly on the interface instead.
HRESULT PutByDispid(IDispatch* d, DISPID id, const VARIANT& value)
{
    // DISPPARAMS takes a non-const argument pointer, hence the copy. It is a plain structure copy
    // that adds no reference, so the caller still owns whatever the VARIANT points to.
    VARIANT arg = value;
    // Automation requires the new value of a property put to be a named argument called
    // DISPID_PROPERTYPUT, which is why both counts below are 1.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp = {&arg, &named, 1, 1};
    // An object is put by reference and any other value by value; the font in the scale test takes
    // the first route.
    const WORD kind = value.vt == VT_DISPATCH ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    return d->Invoke(id, IID_NULL, 0, kind, &dp, nullptr, nullptr, nullptr);
}

HRESULT PutLong(IDispatch* d, DISPID id, LONG v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return PutByDispid(d, id, x);
}

// Uses the unsigned VT_UI4, so system colour values with the top bit set, 0x80000000 and above, go
// through without turning negative.
HRESULT PutColor(IDispatch* d, DISPID id, OLE_COLOR v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_UI4;
    x.ulVal = v;
    return PutByDispid(d, id, x);
}

HRESULT PutBool(IDispatch* d, DISPID id, bool v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BOOL;
    // VARIANT_TRUE is -1, not 1, so a C++ bool has to be mapped rather than cast.
    x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return PutByDispid(d, id, x);
}

using ColorGetter = HRESULT (STDMETHODCALLTYPE IAudioEditor3Colors::*)(OLE_COLOR*);
using Field = uint32_t CAudioEditor3Colors::Values::*;

TEST_F(ViewTest, ColorsTakeOleColoursAndHoldOpaqueArgb)
{
    View v = MakeView(200, 100);
    ASSERT_TRUE(v.w);
    CComPtr<IAudioEditor3Colors> colors;
    ASSERT_EQ(v.e->get_Colors(&colors), S_OK);
    CAudioEditor3Colors* obj = v.ed->ColorsObject();
    ASSERT_NE(obj, nullptr);
    // Starts at 1 because the first default expected is 0, which a getter that wrote nothing would
    // otherwise seem to return.
    OLE_COLOR c = 1;
    colors->get_Background(&c);
    EXPECT_EQ(c, 0x000000u);
    colors->get_Cursor(&c);
    // The low byte is red in this format, so 0x00FFFF is yellow.
    EXPECT_EQ(c, 0x00FFFFu);
    colors->get_Select(&c);
    EXPECT_EQ(c, 0xFFFFFFu);
    colors->get_Scales(&c);
    EXPECT_EQ(c, platform::ui::GetSysColor(platform::ui::COLOR_BTNFACE));
    LONG low = 0, high = 0;
    colors->get_SpectralLow(&low);
    colors->get_SpectralHigh(&high);
    EXPECT_EQ(low, 35);
    EXPECT_EQ(high, 135);

    // Ties each number to its getter and to the stored field. Numbers 18 and 19 are left out
    // because the spectral limits are plain LONG values, put separately below.
    const struct {
        DISPID id;
        ColorGetter get;
        Field field;
    } kColors[] = {
        {1, &IAudioEditor3Colors::get_Select, &CAudioEditor3Colors::Values::Select},
        {4, &IAudioEditor3Colors::get_FontMarker, &CAudioEditor3Colors::Values::FontMarker},
        {5, &IAudioEditor3Colors::get_Font, &CAudioEditor3Colors::Values::Font},
        {6, &IAudioEditor3Colors::get_Scales, &CAudioEditor3Colors::Values::Scales},
        {7, &IAudioEditor3Colors::get_PlayCursor, &CAudioEditor3Colors::Values::PlayCursor},
        {8, &IAudioEditor3Colors::get_Grid, &CAudioEditor3Colors::Values::Grid},
        {9, &IAudioEditor3Colors::get_DigitalWaveform, &CAudioEditor3Colors::Values::DigitalWaveform},
        {10, &IAudioEditor3Colors::get_Cursor, &CAudioEditor3Colors::Values::Cursor},
        {11, &IAudioEditor3Colors::get_CenterLine, &CAudioEditor3Colors::Values::CenterLine},
        {12, &IAudioEditor3Colors::get_Boundary, &CAudioEditor3Colors::Values::Boundary},
        {13, &IAudioEditor3Colors::get_Background, &CAudioEditor3Colors::Values::Background},
        {14, &IAudioEditor3Colors::get_AnalogWaveform, &CAudioEditor3Colors::Values::AnalogWaveform},
        {15, &IAudioEditor3Colors::get_CueMarker, &CAudioEditor3Colors::Values::CueMarker},
        {16, &IAudioEditor3Colors::get_RangeMarker, &CAudioEditor3Colors::Values::RangeMarker},
        {17, &IAudioEditor3Colors::get_RangeMarkerBackground, &CAudioEditor3Colors::Values::RangeMarkerBackground},
        {20, &IAudioEditor3Colors::get_EnvelopeWaveform, &CAudioEditor3Colors::Values::EnvelopeWaveform},
        {21, &IAudioEditor3Colors::get_EnvelopeBorder, &CAudioEditor3Colors::Values::EnvelopeBorder},
        {22, &IAudioEditor3Colors::get_Slider, &CAudioEditor3Colors::Values::Slider},
        {23, &IAudioEditor3Colors::get_UnSelectedChannel, &CAudioEditor3Colors::Values::UnSelectedChannel},
    };
    const platform::ui::COLORREF face = platform::ui::GetSysColor(platform::ui::COLOR_BTNFACE);
    for (const auto& k : kColors) {
        // Number 1, the selection colour, is held with alpha 0x64, which is 100 of 255; the other
        // colours are held opaque.
        const uint32_t alpha = k.id == 1 ? 0x64000000u : 0xFF000000u;
        // A plain colour, a system colour index, and a value no translation knows (used as given).
        const struct {
            OLE_COLOR given;
            platform::ui::COLORREF rgb;
        } kValues[] = {
            {0x00FF0000, 0xFF0000}, {0x80000000u | platform::ui::COLOR_BTNFACE, face}, {0x01112233, 0x112233}};
        for (const auto& val : kValues) {
            ASSERT_EQ(PutColor(colors, k.id, val.given), S_OK) << k.id;
            OLE_COLOR back = 0;
            ASSERT_EQ((colors.p->*k.get)(&back), S_OK);
            EXPECT_EQ(back, val.rgb) << k.id;
            // The getter drops the alpha, so only the stored field can show that it is right.
            EXPECT_EQ(obj->m_Values.*k.field, alpha | platform::ui::OleColorToArgb(val.rgb, 0)) << k.id;
        }
    }
    // Unlike the scale and view settings, these two are not limited, so even a negative low value
    // or a high of 500 survives.
    ASSERT_EQ(PutLong(colors, 18, -5), S_OK);
    ASSERT_EQ(PutLong(colors, 19, 500), S_OK);
    colors->get_SpectralLow(&low);
    colors->get_SpectralHigh(&high);
    EXPECT_EQ(low, -5) << "stored as given";
    EXPECT_EQ(high, 500);
}

TEST_F(ViewTest, ScalesLimitTheirTypeAndSideAndKeepAFontWhenGivenNone)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    CComPtr<IAudioEditor3Scale> sx, sy;
    v.e->get_ScaleX(&sx);
    v.e->get_ScaleY(&sy);
    LONG n = 0;
    VARIANT_BOOL b = 0;
    sx->get_Type(&n);
    EXPECT_EQ(n, 1);
    sx->get_Visible(&b);
    EXPECT_EQ(b, VARIANT_TRUE);
    sx->get_Orientation(&n);
    EXPECT_EQ(n, 1);

    ASSERT_EQ(PutLong(sx, 2, 9), S_OK);
    sx->get_Type(&n);
    EXPECT_EQ(n, 3) << "the control with a window limits the type to 1 .. 3";
    ASSERT_EQ(PutLong(sx, 2, 2), S_OK);
    sx->get_Type(&n);
    EXPECT_EQ(n, 2);
    // Orientation is held to 1 or 2: 0 and -3 rise to 1, and 7 falls to 2. The valid values
    // between them show that a limited put does not block later ones.
    for (auto [given, stored] :
         {std::pair{0, 1}, std::pair{7, 2}, std::pair{2, 2}, std::pair{1, 1}, std::pair{-3, 1}}) {
        ASSERT_EQ(PutLong(sy, 5, given), S_OK);
        sy->get_Orientation(&n);
        EXPECT_EQ(n, stored) << given;
    }
    ASSERT_EQ(PutBool(sy, 3, false), S_OK);
    sy->get_Visible(&b);
    EXPECT_EQ(b, VARIANT_FALSE);
    EXPECT_EQ(v.ed->ScaleYWidth(), -2) << "the waveform area takes the scale's place";
    ASSERT_EQ(PutBool(sx, 4, false), S_OK);
    sx->get_Grid(&b);
    EXPECT_EQ(b, VARIANT_FALSE);

    // Fonts: a new one is held and drawn; null keeps the old one.
    CComPtr<IDispatch> held;
    sx->get_Font(&held);
    ASSERT_TRUE(held);
    CComPtr<IDispatch> font;
    OLECHAR face[] = u"DejaVu Sans";
    // CY is a fixed-point number, so 9 points have to be multiplied by the currency scale. The 700
    // is the bold weight, which the bold() check below relies on.
    FONTDESC desc = {sizeof desc, face, CY{9 * kCurrencyScale}, 700, 1, FALSE, FALSE, FALSE};
    ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&font)), S_OK);
    VARIANT f;
    VariantInit(&f);
    f.vt = VT_DISPATCH;
    // The VARIANT only borrows the pointer: no reference is added here and VariantClear is not
    // called, so font remains the owner throughout.
    f.pdispVal = font;
    ASSERT_EQ(PutByDispid(sx, 1, f), S_OK);
    CComPtr<IDispatch> now;
    sx->get_Font(&now);
    // Compares pointers, so the scale must hand back the very object it was given, not a copy with
    // equal settings.
    EXPECT_EQ(now.p, font.p);
    EXPECT_EQ(v.ed->TimeFont()->CharWidth(), 12) << "9 points are 12 pixels, used as points";
    EXPECT_TRUE(v.ed->TimeFont()->Font()->bold());
    ASSERT_EQ(sx->put_Font(nullptr), S_OK);
    // The smart pointer has to be emptied before its address is passed again, or the reference it
    // holds could be overwritten and lost.
    now.Release();
    sx->get_Font(&now);
    EXPECT_EQ(now.p, font.p);
}

TEST_F(ViewTest, VisualizationPropertiesReadAndWriteTheControl)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    CComPtr<IAudioEditor3Visualization> vis;
    ASSERT_EQ(v.e->get_Visualization(&vis), S_OK);
    using Getter = HRESULT (STDMETHODCALLTYPE IAudioEditor3Visualization::*)(LONG*);
    // Rows run in order on one control, so the last row for a property decides what it is left
    // with. Limits show in pairs: ViewType turns 7 into 2 and -1 into 0, RecordType turns 0 into 1
    // and 7 into 3, and a ChannelsInterval of 0 becomes 3. The checks after the loop depend on the
    // final 10 and on MousePointer 2.
    const struct {
        DISPID id;
        Getter get;
        LONG given, stored;
    } kLongs[] = {
        {1, &IAudioEditor3Visualization::get_BorderType, 5, 5},
        {5, &IAudioEditor3Visualization::get_MousePointer, 2, 2},
        {10, &IAudioEditor3Visualization::get_ViewType, 2, 2},
        {10, &IAudioEditor3Visualization::get_ViewType, 7, 2},
        {10, &IAudioEditor3Visualization::get_ViewType, -1, 0},
        {11, &IAudioEditor3Visualization::get_RecordType, 0, 1},
        {11, &IAudioEditor3Visualization::get_RecordType, 7, 3},
        {11, &IAudioEditor3Visualization::get_RecordType, 2, 2},
        {20, &IAudioEditor3Visualization::get_MarkerType, 3, 3},
        {31, &IAudioEditor3Visualization::get_ChannelsInterval, 0, 3},
        {31, &IAudioEditor3Visualization::get_ChannelsInterval, 10, 10},
    };
    for (const auto& k : kLongs) {
        ASSERT_EQ(PutLong(vis, k.id, k.given), S_OK) << k.id;
        // No row stores -100, so a getter that leaves its output alone fails the comparison.
        LONG back = -100;
        ASSERT_EQ((vis.p->*k.get)(&back), S_OK);
        EXPECT_EQ(back, k.stored) << k.id << " given " << k.given;
    }
    EXPECT_EQ(v.ed->ChannelsInterval(), 10);
    EXPECT_EQ(v.ed.DefaultCursor(), IDC_CROSS) << "MousePointer 2";

    using FlagGetter = HRESULT (STDMETHODCALLTYPE IAudioEditor3Visualization::*)(VARIANT_BOOL*);
    const struct {
        DISPID id;
        FlagGetter get;
        VARIANT_BOOL defaultValue;
    } kFlags[] = {
        {21, &IAudioEditor3Visualization::get_MarkerBarEnabled, VARIANT_TRUE},
        {22, &IAudioEditor3Visualization::get_MarkerBackgroundEnabled, VARIANT_TRUE},
        {24, &IAudioEditor3Visualization::get_MarkerToolTipEnabled, VARIANT_FALSE},
        {25, &IAudioEditor3Visualization::get_MarkerPointEnabled, VARIANT_TRUE},
        {27, &IAudioEditor3Visualization::get_MarkerLabelEnabled, VARIANT_FALSE},
        {30, &IAudioEditor3Visualization::get_ChannelLabelEnabled, VARIANT_FALSE},
        {32, &IAudioEditor3Visualization::get_FastChannelResize, VARIANT_TRUE},
        {35, &IAudioEditor3Visualization::get_BoundaryEnabled, VARIANT_TRUE},
        {36, &IAudioEditor3Visualization::get_CenterLineEnabled, VARIANT_TRUE},
    };
    for (const auto& k : kFlags) {
        // 1 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an output left unwritten cannot
        // pass for a default.
        VARIANT_BOOL b = 1;
        ASSERT_EQ((vis.p->*k.get)(&b), S_OK);
        EXPECT_EQ(b, k.defaultValue) << k.id;
        // Puts the opposite of the default; the variable still holds the default at that point, so
        // the second read must really deliver the new value.
        ASSERT_EQ(PutBool(vis, k.id, k.defaultValue == 0), S_OK);
        ASSERT_EQ((vis.p->*k.get)(&b), S_OK);
        EXPECT_EQ(b, k.defaultValue == 0 ? VARIANT_TRUE : VARIANT_FALSE) << k.id;
    }

    // MouseCustom: a path that loads as no pointer image changes nothing.
    BSTR path = nullptr;
    ASSERT_EQ(vis->get_MouseCustom(&path), S_OK);
    EXPECT_EQ(path, nullptr);
    EXPECT_EQ(vis->put_MouseCustom(CComBSTR("/nonexistent/pointer.cur")), S_OK);
    ASSERT_EQ(vis->get_MouseCustom(&path), S_OK);
    EXPECT_EQ(path, nullptr);
    // 99 selects the pointer from the file. With none loaded, the cross left by MousePointer 2 in
    // the table above stays in use.
    ASSERT_EQ(vis->put_MousePointer(99), S_OK);
    EXPECT_EQ(v.ed.CustomCursor(), nullptr) << "no file pointer without a loadable MouseCustom";
    EXPECT_EQ(v.ed.DefaultCursor(), IDC_CROSS);
    // A pointer image that loads: stored, shown while MousePointer is 99.
    const std::string file = testsupport::TempDir() + "/pointer.png";
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(0xFFFF0000);
    ASSERT_TRUE(image.save(QString::fromStdString(file)));
    // MousePointer is still 99 from the earlier put, so loading the image is enough to switch the
    // window to the custom pointer without another put.
    ASSERT_EQ(vis->put_MouseCustom(CComBSTR(file)), S_OK);
    ASSERT_EQ(vis->get_MouseCustom(&path), S_OK);
    EXPECT_EQ(BstrToUtf8(path), file);
    // The getter returns a string that the caller must free; the two earlier reads gave null and
    // left nothing to release.
    SysFreeString(path);
    ASSERT_NE(v.ed.CustomCursor(), nullptr);
    EXPECT_EQ(v.w->CursorId(), platform::ui::Window::kCustomCursor);
    // Any other pointer number takes over from the custom image, here the text beam for 3.
    ASSERT_EQ(vis->put_MousePointer(3), S_OK);
    EXPECT_EQ(v.w->CursorId(), IDC_IBEAM);
    unlink(file.c_str());
}

TEST_F(ViewTest, ViewTypeWaitsWhileAnOperationRuns)
{
    View v = MakeView(600, 300);
    ASSERT_TRUE(v.w);
    CComPtr<IAudioEditor3Visualization> vis;
    v.e->get_Visualization(&vis);
    ASSERT_TRUE(Open(v, 44100, 1, 16, 1000, [](int64_t, int) { return 0; }));
    const int widthBefore = v.ed->ScaleYWidth();
    v.ed.SetStatus(1);
    // With the status at 1 the put still answers S_OK but the type stays 0, so the result code
    // does not tell a caller that it was ignored. The same put is repeated once the status is back
    // to 0.
    ASSERT_EQ(vis->put_ViewType(1), S_OK);
    LONG t = -1;
    vis->get_ViewType(&t);
    EXPECT_EQ(t, 0);
    v.ed.SetStatus(0);
    ASSERT_EQ(vis->put_ViewType(1), S_OK);
    vis->get_ViewType(&t);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(v.ed->ScaleYWidth(), widthBefore) << "\"44100\" and \"32767\" have the same digits";
    // Half of 44100 is 22050, so the vertical range now measures frequency instead of amplitude.
    EXPECT_EQ(v.ed->AmpRange(), 22050) << "the spectrum counts hertz to half the rate";
}

}  // namespace
