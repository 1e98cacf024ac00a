/*
 * Runs a COM control in which the mouse edits a curve made of control points. Points live in
 * m_points and ranges in m_axes; MakeLayout ties both to client pixels, and the mouse handlers
 * call it before they turn a pixel into a value or look for a point. Setters store a value and
 * repaint at once, which does nothing while there is no window, so properties can be set or loaded
 * beforehand. Saving and loading go through the control's own IDispatch, so stored values pass the
 * same checks as values set by a container.
 */
#include "sonoforge/AudioTransformDisplay3.h"

#include "platform/ui/Window.h"
#include "sonoforge/FloatArray.h"
#include "sonoforge/display/CurveLine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

extern const char kRgs_AudioTransformDisplay3[];

OBJECT_ENTRY_AUTO(CLSID_AudioTransformDisplay3, CAudioTransformDisplay3)

namespace {

constexpr int kHimetricPerInch = 2540;
constexpr int kPixelsPerInch = 96;
constexpr const char kXMaxError[] = "ScaleXMax should be more ScaleXMin";
constexpr const char kXMinError[] = "ScaleXMin should be less ScaleXMax";

// The properties kept in a property bag besides the ranges, by DISPID.
struct SavedProperty {
    // The DISPID selects the property on the control, the name is its key in the bag; both must
    // stay matched to the interface.
    DISPID dispid;
    const char16_t* name;
};
// Save writes and Load applies these in table order. The names are the stored keys, so a changed
// spelling, even of SplineSteepnes, would no longer find values saved before.
constexpr SavedProperty kSavedProperties[] = {
    {21, u"LineArraySize"},     {31, u"SplineSteepnes"}, {10, u"BorderColor"},   {11, u"BackColor"},
    {12, u"GridColor"},         {13, u"ScaleColor"},     {14, u"TextColor"},     {15, u"Color"},
    {16, u"GridXVisible"},      {36, u"GridYVisible"},   {17, u"ScaleXVisible"}, {18, u"ScaleYVisible"},
    {19, u"BorderStyle"},       {22, u"PointColor"},     {23, u"SplineType"},    {28, u"ScaleXLogarithmic"},
    {35, u"ScaleYLogarithmic"}, {29, u"ScaleXCaption"},  {30, u"ScaleYCaption"},
};
// Kept out of the table because the two ends of a range depend on each other and LoadRange has to
// choose their order.
constexpr DISPID kScaleXMaxId = 24, kScaleYMaxId = 25, kScaleXMinId = 26, kScaleYMinId = 27;
constexpr const char16_t kExtentX[] = u"_cx";
constexpr const char16_t kExtentY[] = u"_cy";

// A null value makes a get without arguments. A put needs its single argument named
// DISPID_PROPERTYPUT, as IDispatch::Invoke requires for property puts.
HRESULT InvokeProperty(IDispatch* self, DISPID id, WORD flags, VARIANT* value, VARIANT* result)
{
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {value, value ? &named : nullptr, value ? 1u : 0u, value ? 1u : 0u};
    return self->Invoke(id, IID_NULL, 0, flags, &params, result, nullptr, nullptr);
}

// A value from the bag; false when it holds none under the name.
bool ReadBag(IPropertyBag* bag, const char16_t* name, CComVariant& value)
{
    // An empty variant asks the bag for the stored type; a type left over from before would count
    // as a request for conversion.
    value.Clear();
    return bag->Read(name, &value, nullptr) == S_OK;
}

// MulDiv rounds to the nearest unit: 96 pixels give 2540, and 100 pixels give 2646 (from 2645.83).
LONG Himetric(int pixels) { return MulDiv(pixels, kHimetricPerInch, kPixelsPerInch); }

}  // namespace

// The OLEMISC value is the sum of the flags named below: 1 + 16 + 128 + 256 + 131072 = 131473. A
// change of flags needs a new sum.
HRESULT CAudioTransformDisplay3::UpdateRegistry(bool bRegister)
{
    // OLEMISC_RECOMPOSEONRESIZE | CANTLINKINSIDE | INSIDEOUT | ACTIVATEWHENVISIBLE | SETCLIENTSITEFIRST
    return AtlRunScript(kRgs_AudioTransformDisplay3, bRegister, {{"APPID", kSonoforgeAppId}, {"OLEMISC", "131473"}});
}

HRESULT CAudioTransformDisplay3::FinalConstruct()
{
    m_xCaption = "X";
    m_yCaption = "Y";
    if (!m_xCaption.m_str || !m_yCaption.m_str) return E_OUTOFMEMORY;
    // FONTDESC only points at the name, so face has to live until the font has been created.
    CComBSTR face("Arial");
    FONTDESC font = {
        sizeof(FONTDESC), face.m_str, {8 * kCurrencyScale}, FW_NORMAL, DEFAULT_CHARSET, FALSE, FALSE, FALSE};
    return OleCreateFontIndirect(&font, IID_IFontDisp, reinterpret_cast<void**>(&m_pScaleFont));
}

void CAudioTransformDisplay3::FinalRelease()
{
    // The window goes first, so that messages sent while it is destroyed still meet an object with
    // its connections and font in place.
    DestroyControlWindow();
    UnadviseAllConnections();
    m_pScaleFont.Release();
}

// ---------------------------------------------------------------------------------------------
// Properties.

HRESULT CAudioTransformDisplay3::GetColor(OLE_COLOR* out, uint32_t argb)
{
    // The field is 0xAARRGGBB and OLE_COLOR is 0x00BBGGRR, so red and blue change places and alpha
    // is dropped: 0xFF112233 comes out as 0x00332211.
    if (!out) return E_POINTER;
    *out = ((argb & 0xFF) << 16) | (argb & 0xFF00) | ((argb >> 16) & 0xFF);
    return S_OK;
}

HRESULT CAudioTransformDisplay3::PutColor(uint32_t& field, OLE_COLOR value)
{
    // The reverse of GetColor, with alpha forced to opaque: 0x00332211 is stored as 0xFF112233.
    // The top byte of the value is ignored.
    return PutAndRedraw(field, 0xFF000000u | ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF));
}

HRESULT CAudioTransformDisplay3::PutCaption(CComBSTR& caption, std::string& shown, BSTR value)
{
    CComBSTR copy;
    // Copying by length keeps embedded nulls. A null value gives a null copy on purpose, so the
    // next line treats a null copy as a failure only when there was a value.
    copy.Attach(value ? SysAllocStringLen(value, SysStringLen(value)) : nullptr);
    if (value && !copy.m_str) return E_OUTOFMEMORY;
    // The UTF-8 text has to be taken before Detach, which leaves copy empty; the caption then owns
    // the string without a second allocation.
    shown = copy.Utf8();
    caption.Attach(copy.Detach());
    Redraw();
    return S_OK;
}

STDMETHODIMP CAudioTransformDisplay3::put_SplineSteepnes(LONG newVal)
{
    // Values outside 1 to 100 are moved to the nearer limit, so 0 becomes 1 and 250 becomes 100.
    return PutAndRedraw(m_style.splineSteepnes, std::clamp<LONG>(newVal, 1, 100));
}

STDMETHODIMP CAudioTransformDisplay3::put_ScaleXMax(double newVal)
{
    // Written as a negated comparison so that NaN is refused along with values at or below the
    // minimum. A refusal leaves axes and points as they were.
    if (!(newVal > m_axes.xMin)) return ReportError(kXMaxError);
    m_axes.xMax = newVal;
    // The point list gets the new range as well, so that it and the axes agree before the repaint.
    m_points.SetXRange(m_axes.xMin, m_axes.xMax);
    Redraw();
    return S_OK;
}

STDMETHODIMP CAudioTransformDisplay3::put_ScaleXMin(double newVal)
{
    // Mirrors put_ScaleXMax: a value at or above the maximum, or NaN, is an error and changes
    // nothing.
    if (!(newVal < m_axes.xMax)) return ReportError(kXMinError);
    m_axes.xMin = newVal;
    m_points.SetXRange(m_axes.xMin, m_axes.xMax);
    Redraw();
    return S_OK;
}

STDMETHODIMP CAudioTransformDisplay3::put_ScaleYMax(double newVal)
{
    // Unlike the X setters, this one does not fail but moves the value: with yMin = 0, a new
    // maximum of -5 becomes 1. NaN fails the comparison too and ends the same way.
    m_axes.yMax = newVal > m_axes.yMin ? newVal : m_axes.yMin + 1;
    m_points.SetYRange(m_axes.yMin, m_axes.yMax);
    Redraw();
    return S_OK;
}

STDMETHODIMP CAudioTransformDisplay3::put_ScaleYMin(double newVal)
{
    // With yMax = 10, a new minimum of 12 becomes 9, so the range keeps its direction.
    m_axes.yMin = newVal < m_axes.yMax ? newVal : m_axes.yMax - 1;
    m_points.SetYRange(m_axes.yMin, m_axes.yMax);
    Redraw();
    return S_OK;
}

STDMETHODIMP CAudioTransformDisplay3::get_ScaleFont(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // Having no font is not an error; the caller gets null with S_OK.
    if (!m_pScaleFont) return S_OK;
    // QueryInterface adds a reference, which the caller has to release.
    return m_pScaleFont->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(pVal));
}

STDMETHODIMP CAudioTransformDisplay3::putref_ScaleFont(IDispatch* newVal)
{
    // Null, and below it an object that is no font, is ignored with S_OK, and the present font
    // stays.
    if (!newVal) return S_OK;
    CComPtr<IFontDisp> font;
    if (newVal->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&font)) != S_OK || !font) return S_OK;
    m_pScaleFont = font;
    // The painter has to let go of its font before Redraw, which paints at once.
    m_painter.DiscardFont();
    MakeLayout();
    Redraw();
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Points and lines.

STDMETHODIMP CAudioTransformDisplay3::GetPointArray(SAFEARRAY** ArrayX, SAFEARRAY** ArrayY)
{
    if (!ArrayX || !ArrayY) return E_POINTER;
    *ArrayX = *ArrayY = nullptr;
    return ComBoundary([&] {
        std::vector<float> xs, ys;
        for (const MyList::Point& p : m_points.Points()) {
            // Points are narrowed from double to float, so reading them and setting them again may
            // shift them slightly.
            xs.push_back(float(p.x));
            ys.push_back(float(p.y));
        }
        SAFEARRAY* x = FloatArray::Create(xs);
        SAFEARRAY* y = FloatArray::Create(ys);
        // The caller gets both arrays or neither; when one allocation fails, the other array is
        // destroyed and the outputs stay null.
        if (!x || !y) {
            SafeArrayDestroy(x);
            SafeArrayDestroy(y);
            return E_OUTOFMEMORY;
        }
        *ArrayX = x;
        *ArrayY = y;
        return S_OK;
    });
}

STDMETHODIMP CAudioTransformDisplay3::SetPointArray(SAFEARRAY** ArrayX, SAFEARRAY** ArrayY)
{
    if (!ArrayX || !ArrayY) return E_POINTER;
    return ComBoundary([&] {
        std::vector<float> xs, ys;
        if (!FloatArray::Read(*ArrayX, xs) || !FloatArray::Read(*ArrayY, ys)) return E_INVALIDARG;
        // Surplus entries of the longer array are dropped: five x values and four y values make
        // four points.
        const size_t n = std::min(xs.size(), ys.size());
        // The new curve is built in a copy and moved in at the end, so an exception on the way
        // leaves the shown curve untouched.
        MyList points = m_points;
        points.Clear();
        if (n > 1) {
            for (size_t k = 0; k < n; ++k) points.AddPoint(xs[k], ys[k]);
            points.SetXRange(m_axes.xMin, m_axes.xMax);
            points.SetYRange(m_axes.yMin, m_axes.yMax);
        } else {
            // Fewer than two pairs cannot span a curve, so a flat line at 0 over the X range takes
            // their place; even empty arrays leave two points.
            points.AddPoint(m_axes.xMin, 0);
            points.AddPoint(m_axes.xMax, 0);
            points.SetXRange(m_axes.xMin, m_axes.xMax);
        }
        m_points = std::move(points);
        // Both are indices into the list just replaced, so they must not survive it; a drag in
        // progress ends here.
        m_dragged = m_selected = -1;
        Redraw();
        return S_OK;
    });
}

STDMETHODIMP CAudioTransformDisplay3::SetPoint(LONG Index, double ParamX, double ParamY)
{
    // A negative index would turn into a huge size_t, so it is skipped; the call still returns
    // S_OK.
    if (Index >= 0) m_points.SetPoint(size_t(Index), ParamX, ParamY);
    Redraw();
    return S_OK;
}

STDMETHODIMP CAudioTransformDisplay3::GetLineArray(SAFEARRAY** Array)
{
    if (!Array) return E_POINTER;
    *Array = nullptr;
    return ComBoundary([&] {
        // Computed from points, axes and style alone, so this works without a window.
        const std::vector<double> samples =
            curve::LineSamples(m_points.Points().data(), m_points.Count(), m_axes.xMin, m_axes.xMax,
                               m_style.lineArraySize, m_style.splineType, m_style.splineSteepnes);
        const std::vector<float> values(samples.begin(), samples.end());
        *Array = FloatArray::Create(values);
        return *Array ? S_OK : E_OUTOFMEMORY;
    });
}

STDMETHODIMP CAudioTransformDisplay3::MouseXToScaleX(INT MouseX, double* ScaleX)
{
    if (!ScaleX) return E_POINTER;
    // The axes may have changed since the last paint, and without a window nothing has refreshed
    // the layout, so it is rebuilt before use.
    MakeLayout();
    *ScaleX = m_layout.PixelToX(MouseX);
    return S_OK;
}

STDMETHODIMP CAudioTransformDisplay3::MouseYToScaleY(INT MouseY, double* ScaleY)
{
    if (!ScaleY) return E_POINTER;
    MakeLayout();
    *ScaleY = m_layout.PixelToY(MouseY);
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// Persistence.

STDMETHODIMP CAudioTransformDisplay3::GetClassID(CLSID* pClassID)
{
    if (!pClassID) return E_POINTER;
    *pClassID = CLSID_AudioTransformDisplay3;
    return S_OK;
}

// Both flags are ignored: the extent, the ranges and the whole table are written each time.
STDMETHODIMP CAudioTransformDisplay3::Save(IPropertyBag* pPropBag, BOOL, BOOL)
{
    if (!pPropBag) return E_POINTER;
    return ComBoundary([&] {
        IDispatch* self = static_cast<IAudioTransformDisplay3*>(this);
        CComVariant cx(LONG(m_sizeExtent.cx)), cy(LONG(m_sizeExtent.cy));
        cx.ChangeType(VT_UI4);
        cy.ChangeType(VT_UI4);
        HRESULT hr = pPropBag->Write(kExtentX, &cx);
        if (SUCCEEDED(hr)) hr = pPropBag->Write(kExtentY, &cy);
        auto save = [&](DISPID id, const char16_t* name) {
            // hr is shared by all the calls: after the first failure the rest do nothing, and that
            // first error is returned.
            if (FAILED(hr)) return;
            CComVariant value;
            hr = InvokeProperty(self, id, DISPATCH_PROPERTYGET, nullptr, &value);
            if (SUCCEEDED(hr)) hr = pPropBag->Write(name, &value);
        };
        save(kScaleXMinId, u"ScaleXMin");
        save(kScaleXMaxId, u"ScaleXMax");
        save(kScaleYMinId, u"ScaleYMin");
        save(kScaleYMaxId, u"ScaleYMax");
        for (const SavedProperty& p : kSavedProperties) save(p.dispid, p.name);
        return hr;
    });
}

// The setters check each end against the other, so order decides. From 0..100 to 200..300, the
// maximum 300 lies above 0 and goes first, giving 0..300, and 200 then fits. From 0..100 to
// -50..-10, the maximum -10 is not above 0, so the minimum goes first. When the bag holds one end,
// just that one is set.
HRESULT CAudioTransformDisplay3::LoadRange(IPropertyBag* bag, DISPID minId, DISPID maxId, const char16_t* minName,
                                           const char16_t* maxName, double currentMin)
{
    IDispatch* self = static_cast<IAudioTransformDisplay3*>(this);
    CComVariant min, max;
    const bool hasMin = ReadBag(bag, minName, min), hasMax = ReadBag(bag, maxName, max);
    // Only the maximum is converted here, because its number is compared below.
    if (hasMax && max.ChangeType(VT_R8) != S_OK) return DISP_E_TYPEMISMATCH;
    // A new maximum above the present minimum goes first, so that neither setter sees the
    // other's old value in its way.
    const bool maxFirst = hasMax && max.dblVal > currentMin;
    HRESULT hr = S_OK;
    if (maxFirst) hr = InvokeProperty(self, maxId, DISPATCH_PROPERTYPUT, &max, nullptr);
    if (SUCCEEDED(hr) && hasMin) hr = InvokeProperty(self, minId, DISPATCH_PROPERTYPUT, &min, nullptr);
    if (SUCCEEDED(hr) && hasMax && !maxFirst) hr = InvokeProperty(self, maxId, DISPATCH_PROPERTYPUT, &max, nullptr);
    return hr;
}

STDMETHODIMP CAudioTransformDisplay3::Load(IPropertyBag* pPropBag, IErrorLog*)
{
    if (!pPropBag) return E_POINTER;
    return ComBoundary([&] {
        IDispatch* self = static_cast<IAudioTransformDisplay3*>(this);
        CComVariant cx, cy;
        // A missing or unconvertible extent leaves the present one in place.
        if (ReadBag(pPropBag, kExtentX, cx) && cx.ChangeType(VT_I4) == S_OK) m_sizeExtent.cx = cx.lVal;
        if (ReadBag(pPropBag, kExtentY, cy) && cy.ChangeType(VT_I4) == S_OK) m_sizeExtent.cy = cy.lVal;
        HRESULT hr = LoadRange(pPropBag, kScaleXMinId, kScaleXMaxId, u"ScaleXMin", u"ScaleXMax", m_axes.xMin);
        const HRESULT hrY = LoadRange(pPropBag, kScaleYMinId, kScaleYMaxId, u"ScaleYMin", u"ScaleYMax", m_axes.yMin);
        // The Y range is loaded even if the X range failed; the earlier error wins.
        if (SUCCEEDED(hr)) hr = hrY;
        for (const SavedProperty& p : kSavedProperties) {
            CComVariant value;
            // A name the bag lacks keeps its current value. A property that fails does not stop
            // those after it, and the first error is what Load returns.
            if (!ReadBag(pPropBag, p.name, value)) continue;
            const HRESULT h = InvokeProperty(self, p.dispid, DISPATCH_PROPERTYPUT, &value, nullptr);
            if (SUCCEEDED(hr)) hr = h;
        }
        return hr;
    });
}

// ---------------------------------------------------------------------------------------------
// Window.

void CAudioTransformDisplay3::MakeLayout() { m_layout.Make(0, 0, m_clientSize.cx, m_clientSize.cy, m_axes); }

void CAudioTransformDisplay3::Redraw()
{
    // Setters and Load may run before the host has made a window.
    if (!m_pWindow) return;
    m_pWindow->Invalidate();
    m_pWindow->Update();
}

void CAudioTransformDisplay3::OnDraw(const RECT& bounds)
{
    if (!m_pWindow) return;
    // Built from the bounds being painted, not from m_clientSize, and left in m_layout afterwards.
    m_layout.Make(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, m_axes);
    if (m_layout.Width() < 2 || m_layout.Height() < 2) return;
    m_painter.Paint(m_pWindow->Surface(), m_layout, m_style, m_points);
}

LRESULT CAudioTransformDisplay3::OnSize(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // (The window sends its first size while it is being made, before m_pWindow is set.)
    m_clientSize = {LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))};
    // The extent follows the window, so Save stores the size last shown: 200 pixels become 5292
    // HIMETRIC units.
    m_sizeExtent = {Himetric(m_clientSize.cx), Himetric(m_clientSize.cy)};
    MakeLayout();
    return 0;
}

// Uses m_layout as it stands, so callers run MakeLayout first. Where squares overlap, the lowest
// index wins.
int CAudioTransformDisplay3::PointAt(int x, int y) const
{
    constexpr int half = CurvePainter::kPointSquare / 2;
    for (size_t i = 0; i < m_points.Count(); ++i) {
        const int px = m_layout.Left() + m_layout.XToPixel(m_points[i].x);
        const int py = m_layout.Top() + m_layout.YToPixel(m_points[i].y);
        // The square is half open: with a half of 4 it covers px - 4 to px + 3, eight pixels in
        // all.
        if (x >= px - half && x < px + half && y >= py - half && y < py + half) return int(i);
    }
    return -1;
}

void CAudioTransformDisplay3::ShowPointCursor()
{
    // The flag makes repeated calls harmless; otherwise a second call would save the point cursor
    // as the one to restore.
    if (!m_pWindow || m_ownCursor) return;
    m_replacedCursor = m_pWindow->CursorId();
    m_pWindow->SetCursor(kPointCursor);
    m_ownCursor = true;
}

void CAudioTransformDisplay3::RestoreCursor()
{
    if (!m_pWindow || !m_ownCursor) return;
    m_pWindow->SetCursor(m_replacedCursor);
    m_ownCursor = false;
}

// Needs a window and a valid index and checks neither; OnMouseMove tests both before the call.
void CAudioTransformDisplay3::ShowPointTip(int index)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d)", PixelFrom(m_points[size_t(index)].x),
                  PixelFrom(m_points[size_t(index)].y));
    m_pWindow->SetToolTip(text);
}

void CAudioTransformDisplay3::HidePointTip()
{
    if (m_pWindow) m_pWindow->SetToolTip("");
}

bool CAudioTransformDisplay3::FarOutside(int x, int y) const
{
    const RECT r = {0, 0, m_clientSize.cx, m_clientSize.cy};
    // The limit itself still counts as near: in a control 200 pixels wide, x = 210 is kept and 211
    // is far, as is -11 on the left.
    return x < r.left - kRemoveDistance || y < r.top - kRemoveDistance || x > r.right + kRemoveDistance ||
           y > r.bottom + kRemoveDistance;
}

LRESULT CAudioTransformDisplay3::OnLButtonDown(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    // The coordinates are signed: under capture they can be negative, and LOWORD would turn -5
    // into 65531.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    // Capture keeps moves and the release coming when the mouse leaves the window, which removal
    // by dragging outside depends on.
    if (m_pWindow) m_pWindow->SetCapture();
    MakeLayout();
    m_dragged = PointAt(x, y);
    // A press on an empty place adds a point and drags it at once, so AddPoint's result is kept as
    // the dragged index.
    if (m_dragged < 0) m_dragged = int(m_points.AddPoint(ValueX(x), ValueY(y)));
    Redraw();
    ShowPointCursor();
    Fire_MouseDown(x, y);
    return 0;
}

LRESULT CAudioTransformDisplay3::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    MakeLayout();
    const int over = PointAt(x, y);
    // Taken before the point can be removed, so the move that removes it still repaints and fires
    // the event.
    const bool dragging = m_dragged >= 0;
    if (over >= 0 || dragging) {
        ShowPointCursor();
        if (!dragging && m_pWindow) ShowPointTip(over);
    } else {
        RestoreCursor();
        HidePointTip();
    }
    if (dragging) {
        m_points.SetPoint(size_t(m_dragged), ValueX(x), ValueY(y));
        // The two end points are never removed: of five points, only indices 1 to 3 qualify.
        const bool inner = m_dragged > 0 && size_t(m_dragged) + 1 < m_points.Count();
        if (inner && FarOutside(x, y)) {
            m_points.RemovePoint(size_t(m_dragged));
            // With the index cleared, later moves and the button release leave the point now at
            // that index alone.
            m_dragged = -1;
        }
        Redraw();
        Fire_ResetPoint(-1);
    }
    if (x < m_layout.PlotWidth() && y < m_layout.PlotHeight()) Fire_MouseMove(x, y);
    return 0;
}

LRESULT CAudioTransformDisplay3::OnLButtonUp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (m_pWindow) m_pWindow->ReleaseCapture();
    MakeLayout();
    // Skipped when the drag already ended, for instance because the point was removed outside the
    // window.
    if (m_dragged >= 0) {
        m_points.SetPoint(size_t(m_dragged), ValueX(x), ValueY(y));
        m_dragged = -1;
        Fire_ResetPoint(-1);
    }
    Redraw();
    Fire_MouseUp(x, y);
    // Fires after each release, a drag's included.
    Fire_MouseClick(x, y);
    return 0;
}

LRESULT CAudioTransformDisplay3::OnLButtonDblClk(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    Fire_MouseDblClick();
    MakeLayout();
    // Windows delivers the first click of the pair as an ordinary press and release, so on an
    // empty place OnLButtonDown has already added a point by now. This handler selects and starts
    // no drag.
    m_selected = PointAt(x, y);
    if (m_selected >= 0) Fire_ResetPoint(m_selected);
    return 0;
}
