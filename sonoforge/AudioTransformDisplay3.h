// The curve display control: shows and edits a curve through control points (an equalizer or
// envelope curve) in its window, with scales, grid and a choice of curve shapes. The host places
// it through IWindowControl; the mouse adds, drags and removes points and the container reads the
// curve back as point arrays or as a sampled line. Nothing of the window system is touched until
// the host gives the control a window. UI thread only.
#pragma once

#include "platform/com/FontDisp.h"
#include "platform/com/PropertyBag.h"
#include "platform/ui/WindowControlImpl.h"
#include "sonoforge/EffectCoClass.h"
#include "sonoforge/display/CurveLayout.h"
#include "sonoforge/display/CurvePainter.h"
#include "sonoforge/display/MyList.h"

#include <string>

// Joins the curve's data, its painting and its mouse handling in one COM object. Simple properties
// are served inline: getters go through Get, GetFlag or GetColor, which check the pointer, and
// setters through PutAndRedraw and its relatives, which store and repaint. State is split by use:
// m_points is the curve, m_axes decides how values map to pixels, m_style how things look, and
// m_layout is derived from the axes and the size. A change to axes or size therefore needs a new
// layout before pixels are converted again.
class CAudioTransformDisplay3 : public CComObjectRootEx,
                                public CComCoClass<CAudioTransformDisplay3, &CLSID_AudioTransformDisplay3>,
                                public IDispatchImpl<IAudioTransformDisplay3>,
                                public ISupportErrorInfoImpl<&IID_IAudioTransformDisplay3>,
                                public IConnectionPointContainerImpl<CAudioTransformDisplay3>,
                                public CProxy_IAudioTransformDisplay3Events<CAudioTransformDisplay3>,
                                public IPersistPropertyBag,
                                public platform::ui::IWindowControlImpl<CAudioTransformDisplay3> {
public:
    using MyList = ::MyList;

    // The cursor over a point and while dragging one.
    static constexpr int kPointCursor = IDC_SIZEALL;
    // A dragged inner point is removed when the mouse goes this far outside the control.
    static constexpr int kRemoveDistance = 10;

    // IDispatch and IPersist are each reached through a named derived interface, so a query for
    // them has one definite path through the bases.
    BEGIN_COM_MAP(CAudioTransformDisplay3)
    COM_INTERFACE_ENTRY(IAudioTransformDisplay3)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioTransformDisplay3)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    COM_INTERFACE_ENTRY2(IPersist, IPersistPropertyBag)
    COM_INTERFACE_ENTRY(IPersistPropertyBag)
    COM_INTERFACE_ENTRY(IWindowControl)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CAudioTransformDisplay3)
    CONNECTION_POINT_ENTRY(CProxy_IAudioTransformDisplay3Events<CAudioTransformDisplay3>)
    END_CONNECTION_POINT_MAP()

    BEGIN_MSG_MAP(CAudioTransformDisplay3)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
    END_MSG_MAP()

    static HRESULT UpdateRegistry(bool bRegister);
    // Work that can fail is done here because a constructor cannot return an HRESULT.
    HRESULT FinalConstruct();
    // Runs before the destructor, while the members can still be used.
    void FinalRelease();

    void OnDraw(const RECT& bounds);
    LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    // Returning 1 tells Windows that the background is dealt with, so no separate fill shows up
    // before OnDraw paints.
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnLButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnLButtonDblClk(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    // IAudioTransformDisplay3.
    STDMETHOD(GetLineArray)(SAFEARRAY** Array) override;
    STDMETHOD(get_LineArraySize)(LONG* pVal) override { return Get(pVal, m_style.lineArraySize); }
    STDMETHOD(put_LineArraySize)(LONG newVal) override { return PutAndRedraw(m_style.lineArraySize, newVal); }
    STDMETHOD(get_SplineSteepnes)(LONG* pVal) override { return Get(pVal, m_style.splineSteepnes); }
    STDMETHOD(put_SplineSteepnes)(LONG newVal) override;
    STDMETHOD(GetPointArray)(SAFEARRAY** ArrayX, SAFEARRAY** ArrayY) override;
    STDMETHOD(SetPointArray)(SAFEARRAY** ArrayX, SAFEARRAY** ArrayY) override;
    STDMETHOD(SetPoint)(LONG Index, double ParamX, double ParamY) override;
    STDMETHOD(MouseXToScaleX)(INT MouseX, double* ScaleX) override;
    STDMETHOD(MouseYToScaleY)(INT MouseY, double* ScaleY) override;
    STDMETHOD(get_BorderColor)(OLE_COLOR* pVal) override { return GetColor(pVal, m_style.borderColor); }
    STDMETHOD(put_BorderColor)(OLE_COLOR newVal) override { return PutColor(m_style.borderColor, newVal); }
    STDMETHOD(get_BackColor)(OLE_COLOR* pVal) override { return GetColor(pVal, m_style.backColor); }
    STDMETHOD(put_BackColor)(OLE_COLOR newVal) override { return PutColor(m_style.backColor, newVal); }
    STDMETHOD(get_GridColor)(OLE_COLOR* pVal) override { return GetColor(pVal, m_style.gridColor); }
    STDMETHOD(put_GridColor)(OLE_COLOR newVal) override { return PutColor(m_style.gridColor, newVal); }
    STDMETHOD(get_ScaleColor)(OLE_COLOR* pVal) override { return GetColor(pVal, m_style.scaleColor); }
    STDMETHOD(put_ScaleColor)(OLE_COLOR newVal) override { return PutColor(m_style.scaleColor, newVal); }
    STDMETHOD(get_TextColor)(OLE_COLOR* pVal) override { return GetColor(pVal, m_style.textColor); }
    STDMETHOD(put_TextColor)(OLE_COLOR newVal) override { return PutColor(m_style.textColor, newVal); }
    STDMETHOD(get_Color)(OLE_COLOR* pVal) override { return GetColor(pVal, m_style.color); }
    STDMETHOD(put_Color)(OLE_COLOR newVal) override { return PutColor(m_style.color, newVal); }
    STDMETHOD(get_GridXVisible)(VARIANT_BOOL* pVal) override { return GetFlag(pVal, m_style.gridXVisible); }
    STDMETHOD(put_GridXVisible)(VARIANT_BOOL newVal) override { return PutFlag(m_style.gridXVisible, newVal); }
    STDMETHOD(get_GridYVisible)(VARIANT_BOOL* pVal) override { return GetFlag(pVal, m_style.gridYVisible); }
    STDMETHOD(put_GridYVisible)(VARIANT_BOOL newVal) override { return PutFlag(m_style.gridYVisible, newVal); }
    STDMETHOD(get_ScaleXVisible)(VARIANT_BOOL* pVal) override { return GetFlag(pVal, m_axes.xScaleVisible); }
    // Scale visibility belongs to the axes and not to the style because the strips take room from
    // the plot, so it changes the layout.
    STDMETHOD(put_ScaleXVisible)(VARIANT_BOOL newVal) override { return PutFlag(m_axes.xScaleVisible, newVal); }
    STDMETHOD(get_ScaleYVisible)(VARIANT_BOOL* pVal) override { return GetFlag(pVal, m_axes.yScaleVisible); }
    STDMETHOD(put_ScaleYVisible)(VARIANT_BOOL newVal) override { return PutFlag(m_axes.yScaleVisible, newVal); }
    STDMETHOD(get_BorderStyle)(LONG* pVal) override { return Get(pVal, m_style.borderStyle); }
    STDMETHOD(put_BorderStyle)(LONG newVal) override { return PutAndRedraw(m_style.borderStyle, newVal); }
    STDMETHOD(get_ScaleFont)(IDispatch** pVal) override;
    STDMETHOD(putref_ScaleFont)(IDispatch* newVal) override;
    STDMETHOD(get_PointColor)(OLE_COLOR* pVal) override { return GetColor(pVal, m_style.pointColor); }
    STDMETHOD(put_PointColor)(OLE_COLOR newVal) override { return PutColor(m_style.pointColor, newVal); }
    STDMETHOD(get_SplineType)(LONG* pVal) override { return Get(pVal, m_style.splineType); }
    STDMETHOD(put_SplineType)(LONG newVal) override { return PutAndRedraw(m_style.splineType, newVal); }
    STDMETHOD(get_ScaleXMax)(double* pVal) override { return Get(pVal, m_axes.xMax); }
    // A value that would empty or reverse the X range is refused with an error, while the Y
    // setters adjust such a value and succeed.
    STDMETHOD(put_ScaleXMax)(double newVal) override;
    STDMETHOD(get_ScaleYMax)(double* pVal) override { return Get(pVal, m_axes.yMax); }
    STDMETHOD(put_ScaleYMax)(double newVal) override;
    STDMETHOD(get_ScaleXMin)(double* pVal) override { return Get(pVal, m_axes.xMin); }
    STDMETHOD(put_ScaleXMin)(double newVal) override;
    STDMETHOD(get_ScaleYMin)(double* pVal) override { return Get(pVal, m_axes.yMin); }
    STDMETHOD(put_ScaleYMin)(double newVal) override;
    STDMETHOD(get_ScaleXLogarithmic)(VARIANT_BOOL* pVal) override { return GetFlag(pVal, m_axes.xLogarithmic); }
    STDMETHOD(put_ScaleXLogarithmic)(VARIANT_BOOL newVal) override { return PutFlag(m_axes.xLogarithmic, newVal); }
    STDMETHOD(get_ScaleYLogarithmic)(VARIANT_BOOL* pVal) override { return GetFlag(pVal, m_axes.yLogarithmic); }
    STDMETHOD(put_ScaleYLogarithmic)(VARIANT_BOOL newVal) override { return PutFlag(m_axes.yLogarithmic, newVal); }
    STDMETHOD(get_ScaleXCaption)(BSTR* pVal) override { return m_xCaption.CopyTo(pVal); }
    // A caption is kept twice: the BSTR for the container to read back and the UTF-8 text in the
    // style. PutCaption changes both together.
    STDMETHOD(put_ScaleXCaption)(BSTR newVal) override { return PutCaption(m_xCaption, m_style.xCaption, newVal); }
    STDMETHOD(get_ScaleYCaption)(BSTR* pVal) override { return m_yCaption.CopyTo(pVal); }
    STDMETHOD(put_ScaleYCaption)(BSTR newVal) override { return PutCaption(m_yCaption, m_style.yCaption, newVal); }
    // Accepts whatever is passed and stores nothing.
    STDMETHOD(SetAdditionalParam)(BSTR, VARIANT) override { return S_OK; }
    // Succeeds without writing to the VARIANT, so a caller must initialise it before the call.
    STDMETHOD(GetAdditionalParam)(BSTR, VARIANT*) override { return S_OK; }

    // IPersistPropertyBag: the extent (_cx, _cy in HIMETRIC) and the properties by name.
    STDMETHOD(GetClassID)(CLSID* pClassID) override;
    // Nothing is left to do: the defaults come from the member initialisers and FinalConstruct.
    STDMETHOD(InitNew)() override { return S_OK; }
    STDMETHOD(Load)(IPropertyBag* pPropBag, IErrorLog* pErrorLog) override;
    STDMETHOD(Save)(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties) override;

    // The state behind the interface, for tests.
    const MyList& Points() const { return m_points; }
    // Shows the layout as last built; after a range change without a window it lags until the next
    // call that rebuilds it.
    const CurveLayout& Layout() const { return m_layout; }
    const CurveStyle& Style() const { return m_style; }
    SIZE Extent() const { return m_sizeExtent; }

private:
    // Error also records the text as COM error information, so a caller can show the message and
    // not just the code.
    static HRESULT ReportError(const char* text) { return Error(text, IID_IAudioTransformDisplay3, DISP_E_EXCEPTION); }
    // Gives the getters one null check and one conversion; the target type T comes from the
    // pointer.
    template <class T, class U>
    static HRESULT Get(T* out, const U& value)
    {
        if (!out) return E_POINTER;
        *out = T(value);
        return S_OK;
    }
    // VARIANT_TRUE is -1, so converting the bool directly would give 1 instead.
    static HRESULT GetFlag(VARIANT_BOOL* out, bool value) { return Get(out, value ? VARIANT_TRUE : VARIANT_FALSE); }
    static HRESULT GetColor(OLE_COLOR* out, uint32_t argb);
    // Does not compare with the old value, so setting the same value again repaints too. The paint
    // happens before the setter returns.
    template <class T, class U>
    HRESULT PutAndRedraw(T& field, U value)
    {
        field = T(value);
        Redraw();
        return S_OK;
    }
    // Anything but 0 counts as true, so both 1 and VARIANT_TRUE switch the flag on.
    HRESULT PutFlag(bool& field, VARIANT_BOOL value) { return PutAndRedraw(field, value != 0); }
    HRESULT PutColor(uint32_t& field, OLE_COLOR value);
    HRESULT PutCaption(CComBSTR& caption, std::string& shown, BSTR value);

    // The layout of the window's client area (empty without a window) for the current ranges
    // and strips.
    void MakeLayout();
    // Paints the window now when the control has one.
    void Redraw();
    // The first point whose square holds the client pixel (x, y); -1 for none.
    int PointAt(int x, int y) const;
    // The value under a client pixel.
    double ValueX(int x) const { return m_layout.PixelToX(x - m_layout.Left()); }
    // PixelToY counts from the top of the plot, so the margin comes off first, as it does for X:
    // with Top() at 20, client y 50 is plot pixel 30. PointAt adds the same margin on the way
    // back.
    double ValueY(int y) const { return m_layout.PixelToY(y - m_layout.Top()); }
    void ShowPointCursor();
    void RestoreCursor();
    void ShowPointTip(int index);
    void HidePointTip();
    bool FarOutside(int x, int y) const;
    // Applies a range read from a property bag in the order its setters accept.
    HRESULT LoadRange(IPropertyBag* bag, DISPID minId, DISPID maxId, const char16_t* minName, const char16_t* maxName,
                      double currentMin);

    // Given the ranges again by each range setter. Indices into it become stale when points are
    // replaced or removed.
    MyList m_points;
    // Holds the ranges that the setters check against; the minimum is to stay below the maximum on
    // both axes.
    CurveAxes m_axes;
    CurveStyle m_style;
    CComBSTR m_xCaption;
    CComBSTR m_yCaption;
    // Created by FinalConstruct and replaced by putref_ScaleFont, which accepts only a font.
    CComPtr<IFontDisp> m_pScaleFont;
    // A derived value: mouse handlers, size changes and painting rebuild it, so nothing should be
    // stored in it for good.
    CurveLayout m_layout;
    CurvePainter m_painter;
    // 5080 is two inches, or 192 pixels at 96 per inch. It stands until Load or the first size
    // message replaces it.
    SIZE m_sizeExtent = {5080, 5080};  // HIMETRIC
    SIZE m_clientSize = {0, 0};  // the window's client area, pixels
    // Index of the point being dragged, or -1 for no drag. Set on a press; cleared on release, on
    // removal and by SetPointArray.
    int m_dragged = -1;
    // Index of the point last double-clicked, or -1 when the double click met none or the points
    // were replaced.
    int m_selected = -1;
    // True from ShowPointCursor to RestoreCursor; in that time m_replacedCursor holds the cursor
    // to put back.
    bool m_ownCursor = false;
    int m_replacedCursor = IDC_ARROW;
};
