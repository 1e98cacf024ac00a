// The curve display's automation surface: every member in its vtable slot and under its DISPID,
// put -> get through both, the colour conversion, the limits and the two range errors; the
// OLE font; persistence in a property bag.
#include "TransformDisplayFixture.h"

#include <cmath>

using namespace displaytest;

namespace {

// Checks the control's properties and methods by two routes, direct calls through raw vtable slots
// and IDispatch::Invoke, and expects the same results from both. Small helpers build typed
// VARIANTs, and that type then picks the call signature, the comparison and the printed text. One
// table of rows drives the property test, which starts each route on a new control. The remaining
// tests cover colours, methods, the font and a save and load between two controls.
CComVariant Long(LONG v) { return CComVariant(v); }
// The variant is filled by hand so that its type is surely VT_UI4, the type by which the slot
// helpers and Same recognise a colour.
CComVariant Color(OLE_COLOR c)
{
    CComVariant v;
    v.vt = VT_UI4;
    v.ulVal = c;
    return v;
}
CComVariant Flag(bool on) { return CComVariant(on); }
CComVariant Real(double v) { return CComVariant(v); }
CComVariant Text(const char* s) { return CComVariant(s); }

// One put and its outcome. A property has several rows where its limits need several values. The
// type of initial also selects the getter's signature, so it must match the property's real type.
struct PropertyRow {
    const char* name;
    DISPID dispid;
    UINT getSlot;  // the put sits in the next slot
    CComVariant initial;
    CComVariant put;
    CComVariant got;  // what the getter answers after the put
    // Null means the put succeeds. With a text, the put is refused and got repeats the initial
    // value.
    const char* error = nullptr;
};

const std::vector<PropertyRow>& Rows()
{
    // The steepness is limited to 1 to 100. The two axes treat a crossed range differently: an x
    // limit that reaches the other is refused with an error, while a y limit is moved to 1 away
    // from the other, so ScaleYMax -30 becomes -19 and ScaleYMin 20 becomes 19.
    static const std::vector<PropertyRow> rows = {
        {"LineArraySize", 21, 8, Long(1024), Long(333), Long(333)},
        {"SplineSteepnes", 31, 10, Long(32), Long(0), Long(1)},
        {"SplineSteepnes", 31, 10, Long(32), Long(250), Long(100)},
        {"SplineSteepnes", 31, 10, Long(32), Long(57), Long(57)},
        {"BorderColor", 10, 17, Color(0x000000), Color(0x123456), Color(0x123456)},
        {"BackColor", 11, 19, Color(0xDCF5F5), Color(0xFF00FF00), Color(0x00FF00)},
        {"GridColor", 12, 21, Color(0x2A2AA5), Color(0x000080), Color(0x000080)},
        {"ScaleColor", 13, 23, Color(0x87B8DE), Color(0xABCDEF), Color(0xABCDEF)},
        {"TextColor", 14, 25, Color(0x000000), Color(0x0000FF), Color(0x0000FF)},
        {"Color", 15, 27, Color(0xFF0000), Color(0x00FFFF), Color(0x00FFFF)},
        {"GridXVisible", 16, 29, Flag(true), Flag(false), Flag(false)},
        {"GridYVisible", 36, 31, Flag(true), Flag(false), Flag(false)},
        {"ScaleXVisible", 17, 33, Flag(true), Flag(false), Flag(false)},
        {"ScaleYVisible", 18, 35, Flag(true), Flag(false), Flag(false)},
        {"BorderStyle", 19, 37, Long(0), Long(7), Long(7)},
        {"PointColor", 22, 41, Color(0x000000), Color(0x808080), Color(0x808080)},
        {"SplineType", 23, 43, Long(0), Long(-4), Long(-4)},
        {"ScaleXMax", 24, 45, Real(22050), Real(1000.5), Real(1000.5)},
        {"ScaleXMax", 24, 45, Real(22050), Real(0), Real(22050), "ScaleXMax should be more ScaleXMin"},
        {"ScaleXMax", 24, 45, Real(22050), Real(-1), Real(22050), "ScaleXMax should be more ScaleXMin"},
        {"ScaleYMax", 25, 47, Real(20), Real(-20), Real(-19)},
        {"ScaleYMax", 25, 47, Real(20), Real(-30), Real(-19)},
        {"ScaleYMax", 25, 47, Real(20), Real(6.5), Real(6.5)},
        {"ScaleXMin", 26, 49, Real(0), Real(20), Real(20)},
        {"ScaleXMin", 26, 49, Real(0), Real(22050), Real(0), "ScaleXMin should be less ScaleXMax"},
        {"ScaleYMin", 27, 51, Real(-20), Real(20), Real(19)},
        {"ScaleYMin", 27, 51, Real(-20), Real(-3), Real(-3)},
        {"ScaleXLogarithmic", 28, 53, Flag(false), Flag(true), Flag(true)},
        {"ScaleYLogarithmic", 35, 55, Flag(false), Flag(true), Flag(true)},
        {"ScaleXCaption", 29, 57, Text("X"), Text("Hz"), Text("Hz")},
        {"ScaleYCaption", 30, 59, Text("Y"), Text("dB"), Text("dB")},
    };
    return rows;
}

// A property call through the raw vtable, as a client compiled elsewhere makes it.
HRESULT PutViaSlot(IUnknown* itf, UINT slot, const VARIANT& v)
{
    // The object begins with its vtable pointer. Slots count from QueryInterface at 0, and the
    // seven IUnknown and IDispatch members come first, so the interface's own members begin at 7.
    void** vtbl = *reinterpret_cast<void***>(itf);
    // The cast has to match the member's real parameter type, as nothing checks it and a wrong one
    // would pass the argument wrongly. The object itself goes in as the explicit first argument.
    switch (v.vt) {
    case VT_I4: return reinterpret_cast<HRESULT (*)(void*, LONG)>(vtbl[slot])(itf, v.lVal);
    case VT_UI4: return reinterpret_cast<HRESULT (*)(void*, ULONG)>(vtbl[slot])(itf, v.ulVal);
    case VT_R8: return reinterpret_cast<HRESULT (*)(void*, double)>(vtbl[slot])(itf, v.dblVal);
    case VT_BOOL: return reinterpret_cast<HRESULT (*)(void*, VARIANT_BOOL)>(vtbl[slot])(itf, v.boolVal);
    case VT_BSTR: return reinterpret_cast<HRESULT (*)(void*, BSTR)>(vtbl[slot])(itf, v.bstrVal);
    default: return E_UNEXPECTED;
    }
}

HRESULT GetViaSlot(IUnknown* itf, UINT slot, VARTYPE vt, CComVariant& out)
{
    void** vtbl = *reinterpret_cast<void***>(itf);
    // Clearing frees a string left from an earlier call. The type is set before the call so that
    // the getter can write straight into the matching union member, and the variant then owns a
    // returned BSTR.
    out.Clear();
    out.vt = vt;
    switch (vt) {
    case VT_I4: return reinterpret_cast<HRESULT (*)(void*, LONG*)>(vtbl[slot])(itf, &out.lVal);
    case VT_UI4: return reinterpret_cast<HRESULT (*)(void*, ULONG*)>(vtbl[slot])(itf, &out.ulVal);
    case VT_R8: return reinterpret_cast<HRESULT (*)(void*, double*)>(vtbl[slot])(itf, &out.dblVal);
    case VT_BOOL: return reinterpret_cast<HRESULT (*)(void*, VARIANT_BOOL*)>(vtbl[slot])(itf, &out.boolVal);
    case VT_BSTR: return reinterpret_cast<HRESULT (*)(void*, BSTR*)>(vtbl[slot])(itf, &out.bstrVal);
    default: return E_UNEXPECTED;
    }
}

// Gives both routes one form: a slot call is paired with the thread's error text, an Invoke with
// the text from its EXCEPINFO.
struct InvokeResult {
    HRESULT hr;
    std::string description;
};

InvokeResult Invoke(IDispatch* d, DISPID id, WORD flags, VARIANT* arg, VARIANT* result)
{
    DISPID named = DISPID_PROPERTYPUT;
    // Automation requires the new value of a property put to be a named argument with
    // DISPID_PROPERTYPUT. A get passes no arguments.
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    DISPPARAMS dp = {arg, put ? &named : nullptr, arg ? 1u : 0u, put ? 1u : 0u};
    EXCEPINFO ei{};
    // Braced initialisers run left to right, so Invoke has filled ei before its description is
    // read.
    InvokeResult r{d->Invoke(id, IID_NULL, 0, flags, &dp, result, &ei, nullptr), BstrToUtf8(ei.bstrDescription)};
    // The caller owns the strings in EXCEPINFO. SysFreeString accepts null, so a successful call
    // needs no separate path.
    SysFreeString(ei.bstrSource);
    SysFreeString(ei.bstrDescription);
    SysFreeString(ei.bstrHelpFile);
    return r;
}

std::string ErrorText()
{
    CComPtr<IErrorInfo> ei;
    // GetErrorInfo takes the error object from the thread and clears it, so a second call would
    // find nothing.
    if (GetErrorInfo(0, &ei) != S_OK || !ei) return "";
    CComBSTR d;
    ei->GetDescription(&d);
    return d.Utf8();
}

bool Same(const VARIANT& a, const VARIANT& b)
{
    // Types must agree before values count: a LONG 1 and a double 1 are different here. Types not
    // listed compare as unequal, even to themselves.
    if (a.vt != b.vt) return false;
    switch (a.vt) {
    case VT_I4: return a.lVal == b.lVal;
    case VT_UI4: return a.ulVal == b.ulVal;
    case VT_R8: return a.dblVal == b.dblVal;
    case VT_BOOL: return a.boolVal == b.boolVal;
    case VT_BSTR: return BstrToUtf8(a.bstrVal) == BstrToUtf8(b.bstrVal);
    default: return false;
    }
}

std::string Show(const VARIANT& v)
{
    switch (v.vt) {
    case VT_I4: return std::to_string(v.lVal);
    case VT_UI4: return std::to_string(v.ulVal);
    case VT_R8: return std::to_string(v.dblVal);
    case VT_BOOL: return v.boolVal ? "true" : "false";
    case VT_BSTR: return BstrToUtf8(v.bstrVal);
    default: return "vt " + std::to_string(v.vt);
    }
}

// The dispatch table's slot for a DISPID and kind; 0 when it has no such member.
UINT TableSlot(DISPID id, WORD kind)
{
    const DispInterfaceInfo& info = DispatchInfo<IAudioTransformDisplay3>::Get();
    for (size_t i = 0; i < info.count; ++i)
        if (info.members[i].dispid == id && info.members[i].kind == kind) return info.members[i].slot;
    return 0;
}

class DisplayMembers : public DisplayTest {};

TEST_F(DisplayMembers, EveryPropertyPutThenGetThroughItsSlotAndItsDispid)
{
    for (const PropertyRow& row : Rows()) {
        SCOPED_TRACE(std::string(row.name) + " <- " + Show(row.put));
        EXPECT_EQ(TableSlot(row.dispid, DISPATCH_PROPERTYGET), row.getSlot);
        EXPECT_EQ(TableSlot(row.dispid, DISPATCH_PROPERTYPUT), row.getSlot + 1);
        for (bool bySlot : {true, false}) {
            SCOPED_TRACE(bySlot ? "vtable" : "Invoke");
            // Makes a new control for this route, so that the initial value is checked on an
            // untouched one. Assigning ctl releases the previous control.
            SetUp();
            CComVariant value;
            if (bySlot) {
                ASSERT_EQ(GetViaSlot(ctl, row.getSlot, row.initial.vt, value), S_OK);
            } else {
                ASSERT_EQ(Invoke(ctl, row.dispid, DISPATCH_PROPERTYGET, nullptr, &value).hr, S_OK);
            }
            EXPECT_TRUE(Same(value, row.initial)) << "initial " << Show(value);
            // Clears an error left on the thread by an earlier row, which ErrorText would
            // otherwise report for this put.
            SetErrorInfo(0, nullptr);
            // The rows are const and shared by both routes, while Invoke takes a writable VARIANT,
            // so a copy is passed.
            CComVariant put(row.put);
            const InvokeResult r = bySlot ? InvokeResult{PutViaSlot(ctl, row.getSlot + 1, put), ErrorText()}
                                          : Invoke(ctl, row.dispid, DISPATCH_PROPERTYPUT, &put, nullptr);
            // A refused put answers DISP_E_EXCEPTION by both routes. The following get confirms
            // that the old value survived.
            EXPECT_EQ(r.hr, row.error ? DISP_E_EXCEPTION : S_OK);
            EXPECT_EQ(r.description, row.error ? row.error : "");
            if (bySlot) {
                ASSERT_EQ(GetViaSlot(ctl, row.getSlot, row.initial.vt, value), S_OK);
            } else {
                ASSERT_EQ(Invoke(ctl, row.dispid, DISPATCH_PROPERTYGET, nullptr, &value).hr, S_OK);
            }
            EXPECT_TRUE(Same(value, row.got)) << "got " << Show(value);
        }
    }
}

TEST_F(DisplayMembers, ColoursAreHeldAsOpaqueArgbAndExchangedAsOleColours)
{
    // An OLE colour holds blue, green, red from the high byte down, and the stored form holds
    // alpha, red, green, blue. The default 0xDCF5F5 therefore becomes 0xFFF5F5DC.
    EXPECT_EQ(impl->Style().backColor, 0xFFF5F5DCu);
    EXPECT_EQ(ctl->put_TextColor(0x000000FF), S_OK);  // red
    EXPECT_EQ(impl->Style().textColor, 0xFFFF0000u);
    EXPECT_EQ(ctl->put_Color(0x7F102030), S_OK);  // the high byte is not kept
    // The bytes 10, 20, 30 are blue, green and red, so they appear reversed behind an alpha of FF,
    // and the 7F is gone.
    EXPECT_EQ(impl->Style().color, 0xFF302010u);
    OLE_COLOR c = 0;
    EXPECT_EQ(ctl->get_Color(&c), S_OK);
    EXPECT_EQ(c, 0x00102030u);
}

TEST_F(DisplayMembers, MethodsSitInTheirSlotsUnderTheirDispids)
{
    struct Method {
        DISPID dispid;
        UINT slot;
    };
    for (const Method m : {Method{1, 7}, Method{2, 12}, Method{3, 13}, Method{4, 14}, Method{5, 15}, Method{6, 16},
                           Method{180, 61}, Method{181, 62}}) {
        EXPECT_EQ(TableSlot(m.dispid, DISPATCH_METHOD), m.slot) << m.dispid;
    }
    // The font is an object property, so its setter is registered as a put by reference. Its slots
    // lie between those of BorderStyle and PointColor.
    EXPECT_EQ(TableSlot(20, DISPATCH_PROPERTYGET), 39u);
    EXPECT_EQ(TableSlot(20, DISPATCH_PROPERTYPUTREF), 40u);

    // SetPoint (slot 14) and GetPointArray (slot 12) through the vtable.
    void** vtbl = *reinterpret_cast<void***>(ctl.p);
    ASSERT_EQ(SetPoints({0, 100, 22050}, {0, 5, 0}), S_OK);
    // Moves the inner point from (100, 5) to (200, -7), which its neighbours at 0 and 22050 allow.
    // The result is then read through slot 12.
    EXPECT_EQ(reinterpret_cast<HRESULT (*)(void*, LONG, double, double)>(vtbl[14])(ctl.p, 1, 200, -7), S_OK);
    SAFEARRAY* x = nullptr;
    SAFEARRAY* y = nullptr;
    ASSERT_EQ(reinterpret_cast<HRESULT (*)(void*, SAFEARRAY**, SAFEARRAY**)>(vtbl[12])(ctl.p, &x, &y), S_OK);
    std::vector<float> xs, ys;
    ASSERT_TRUE(FloatArray::Read(x, xs) && FloatArray::Read(y, ys));
    EXPECT_EQ(xs, (std::vector<float>{0, 200, 22050}));
    EXPECT_EQ(ys, (std::vector<float>{0, -7, 0}));
    SafeArrayDestroy(x);
    SafeArrayDestroy(y);

    // SetPoint by DISPID with its three arguments; the additional parameters answer S_OK.
    VARIANT args[3];
    // DISPPARAMS holds positional arguments in reverse order, so the index goes last and y first.
    // The values are plain numbers, so the VARIANT array owns nothing that needs clearing.
    args[2] = CComVariant(LONG(1));
    args[1] = CComVariant(300.0);
    args[0] = CComVariant(4.0);
    DISPPARAMS dp = {args, nullptr, 3, 0};
    EXPECT_EQ(ctl->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Points()[1], (std::pair<float, float>{300, 4}));
    CComVariant any;
    EXPECT_EQ(ctl->SetAdditionalParam(CComBSTR("x"), any), S_OK);
    EXPECT_EQ(ctl->GetAdditionalParam(CComBSTR("x"), &any), S_OK);
}

TEST_F(DisplayMembers, ScaleFontIsAnOleFontThatAPutReplaces)
{
    CComPtr<IDispatch> font;
    ASSERT_EQ(ctl->get_ScaleFont(&font), S_OK);
    FontValues v;
    ASSERT_TRUE(ReadFontValues(font, v));
    EXPECT_EQ(v.name, "Arial");
    EXPECT_EQ(v.points, 8.0);
    EXPECT_EQ(v.weight, 400);
    EXPECT_EQ(v.charset, 1);

    EXPECT_EQ(ctl->putref_ScaleFont(nullptr), S_OK);  // ignored
    CComPtr<IDispatch> same;
    ASSERT_EQ(ctl->get_ScaleFont(&same), S_OK);
    // The same pointer shows both that the null put left the font in place and that the getter
    // hands out the held object, not a new one.
    EXPECT_EQ(same.p, font.p);

    CComBSTR face("DejaVu Sans");
    // The size is a CY, counted in ten-thousandths of a point, so 95000 is 9.5 points.
    FONTDESC d = {sizeof(FONTDESC), face.m_str, {95000}, FW_BOLD, 0, FALSE, FALSE, FALSE};
    CComPtr<IFontDisp> other;
    ASSERT_EQ(OleCreateFontIndirect(&d, IID_IFontDisp, reinterpret_cast<void**>(&other)), S_OK);
    CComVariant ref(static_cast<IUnknown*>(other.p));
    // Building from an IUnknown pointer gives VT_UNKNOWN. Relabelling it is valid because
    // IFontDisp derives from IDispatch and the pointer is the same.
    ref.vt = VT_DISPATCH;
    EXPECT_EQ(Invoke(ctl, 20, DISPATCH_PROPERTYPUTREF, &ref, nullptr).hr, S_OK);
    CComVariant got;
    ASSERT_EQ(Invoke(ctl, 20, DISPATCH_PROPERTYGET, nullptr, &got).hr, S_OK);
    ASSERT_EQ(got.vt, VT_DISPATCH);
    // The control keeps a reference to the client's font object and does not copy its values.
    EXPECT_EQ(static_cast<IUnknown*>(got.pdispVal), static_cast<IUnknown*>(other.p));
    ASSERT_TRUE(ReadFontValues(got.pdispVal, v));
    EXPECT_EQ(v.name, "DejaVu Sans");
    EXPECT_EQ(v.points, 9.5);
    EXPECT_EQ(v.weight, 700);
    EXPECT_EQ(v.charset, 0);
}

TEST_F(DisplayMembers, PropertiesSurviveASaveToAndALoadFromAPropertyBag)
{
    // Ranges that only load in the right order: both new minima lie above the old maxima.
    ASSERT_EQ(ctl->put_ScaleXMax(50000), S_OK);
    // The maximum has to be raised first here too: 30000 against the old maximum of 22050 would be
    // refused, and a y minimum of 100 against 20 would be cut to 19.
    ASSERT_EQ(ctl->put_ScaleXMin(30000), S_OK);
    ASSERT_EQ(ctl->put_ScaleYMax(200), S_OK);
    ASSERT_EQ(ctl->put_ScaleYMin(100), S_OK);
    ctl->put_BackColor(0x00112233);
    ctl->put_SplineType(2);
    ctl->put_SplineSteepnes(7);
    ctl->put_LineArraySize(64);
    ctl->put_GridYVisible(VARIANT_FALSE);
    ctl->put_ScaleYLogarithmic(VARIANT_TRUE);
    ctl->put_BorderStyle(3);
    ctl->put_ScaleXCaption(CComBSTR("Hz"));
    // The window's size gives the control the extent that Save writes as _cx.
    ASSERT_EQ(Window()->CreateVirtualWindow(300, 200), S_OK);

    CComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ(ctl->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)), S_OK);
    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_AudioTransformDisplay3);
    CComPtr<IPropertyBag> bag;
    ASSERT_EQ(CPropertyBag::Create(&bag), S_OK);
    ASSERT_EQ(persist->Save(bag, TRUE, TRUE), S_OK);
    CComVariant cx;
    ASSERT_EQ(bag->Read(u"_cx", &cx, nullptr), S_OK);
    EXPECT_EQ(cx.vt, VT_UI4);
    // HIMETRIC counts 2540 units to the inch: 300 * 2540 / 96 is 7937.5, rounded up.
    EXPECT_EQ(cx.ulVal, 7938u) << "300 pixels in HIMETRIC at 96 DPI";

    // The pointer is emptied before its address is passed to QueryInterface again, which would
    // otherwise overwrite a held reference.
    persist.Release();
    // The second control starts from the defaults, so the values read below can only have come
    // from the bag.
    SetUp();
    ASSERT_EQ(ctl->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist)), S_OK);
    ASSERT_EQ(persist->Load(bag, nullptr), S_OK);
    double v = 0;
    ctl->get_ScaleXMin(&v);
    EXPECT_EQ(v, 30000);
    ctl->get_ScaleXMax(&v);
    EXPECT_EQ(v, 50000);
    ctl->get_ScaleYMin(&v);
    EXPECT_EQ(v, 100);
    ctl->get_ScaleYMax(&v);
    EXPECT_EQ(v, 200);
    OLE_COLOR c = 0;
    ctl->get_BackColor(&c);
    EXPECT_EQ(c, 0x00112233u);
    LONG n = 0;
    ctl->get_SplineType(&n);
    EXPECT_EQ(n, 2);
    ctl->get_SplineSteepnes(&n);
    EXPECT_EQ(n, 7);
    ctl->get_LineArraySize(&n);
    EXPECT_EQ(n, 64);
    ctl->get_BorderStyle(&n);
    EXPECT_EQ(n, 3);
    VARIANT_BOOL b = 0;
    ctl->get_GridYVisible(&b);
    EXPECT_EQ(b, VARIANT_FALSE);
    ctl->get_ScaleYLogarithmic(&b);
    EXPECT_EQ(b, VARIANT_TRUE);
    CComBSTR caption;
    ctl->get_ScaleXCaption(&caption);
    EXPECT_EQ(caption.Utf8(), "Hz");
    EXPECT_EQ(impl->Extent().cx, 7938);
    // The height follows the same rule, 200 * 2540 / 96 = 5291.67, rounded to 5292. This control
    // has no window, so its extent comes from the bag.
    EXPECT_EQ(impl->Extent().cy, 5292);
    // The default end points had y 0, below the loaded minimum, and are lifted to 100, with their
    // x at the new range ends.
    EXPECT_EQ(Points(), (PointList{{30000, 100}, {50000, 100}})) << "the points follow the loaded ranges";
}

}  // namespace
