// The curve display control's class. Registered and creatable; its drawing and editing are not
// built yet, so every member answers E_NOTIMPL.
#pragma once

#include "sonoforge/EffectCoClass.h"

class CAudioTransformDisplay3 : public CComObjectRootEx,
                                public CComCoClass<CAudioTransformDisplay3, &CLSID_AudioTransformDisplay3>,
                                public IDispatchImpl<IAudioTransformDisplay3>,
                                public ISupportErrorInfoImpl<&IID_IAudioTransformDisplay3> {
public:
    BEGIN_COM_MAP(CAudioTransformDisplay3)
        COM_INTERFACE_ENTRY(IAudioTransformDisplay3)
        COM_INTERFACE_ENTRY2(IDispatch, IAudioTransformDisplay3)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(GetLineArray)(SAFEARRAY** Array) override { return E_NOTIMPL; }
    STDMETHOD(get_LineArraySize)(LONG* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_LineArraySize)(LONG newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_SplineSteepnes)(LONG* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_SplineSteepnes)(LONG newVal) override { return E_NOTIMPL; }
    STDMETHOD(GetPointArray)(SAFEARRAY** ArrayX, SAFEARRAY** ArrayY) override { return E_NOTIMPL; }
    STDMETHOD(SetPointArray)(SAFEARRAY** ArrayX, SAFEARRAY** ArrayY) override { return E_NOTIMPL; }
    STDMETHOD(SetPoint)(LONG Index, double ParamX, double ParamY) override { return E_NOTIMPL; }
    STDMETHOD(MouseXToScaleX)(INT MouseX, double* ScaleX) override { return E_NOTIMPL; }
    STDMETHOD(MouseYToScaleY)(INT MouseY, double* ScaleY) override { return E_NOTIMPL; }
    STDMETHOD(get_BorderColor)(OLE_COLOR* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_BorderColor)(OLE_COLOR newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_BackColor)(OLE_COLOR* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_BackColor)(OLE_COLOR newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_GridColor)(OLE_COLOR* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_GridColor)(OLE_COLOR newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_ScaleColor)(OLE_COLOR* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_ScaleColor)(OLE_COLOR newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_TextColor)(OLE_COLOR* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_TextColor)(OLE_COLOR newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_Color)(OLE_COLOR* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_Color)(OLE_COLOR newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_GridXVisible)(VARIANT_BOOL* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_GridXVisible)(VARIANT_BOOL newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_GridYVisible)(VARIANT_BOOL* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_GridYVisible)(VARIANT_BOOL newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_ScaleXVisible)(VARIANT_BOOL* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_ScaleXVisible)(VARIANT_BOOL newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_ScaleYVisible)(VARIANT_BOOL* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_ScaleYVisible)(VARIANT_BOOL newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_BorderStyle)(LONG* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_BorderStyle)(LONG newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_ScaleFont)(IDispatch** pVal) override { return E_NOTIMPL; }
    STDMETHOD(putref_ScaleFont)(IDispatch* newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_PointColor)(OLE_COLOR* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_PointColor)(OLE_COLOR newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_SplineType)(LONG* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_SplineType)(LONG newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_ScaleXMax)(double* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_ScaleXMax)(double newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_ScaleYMax)(double* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_ScaleYMax)(double newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_ScaleXMin)(double* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_ScaleXMin)(double newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_ScaleYMin)(double* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_ScaleYMin)(double newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_ScaleXLogarithmic)(VARIANT_BOOL* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_ScaleXLogarithmic)(VARIANT_BOOL newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_ScaleYLogarithmic)(VARIANT_BOOL* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_ScaleYLogarithmic)(VARIANT_BOOL newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_ScaleXCaption)(BSTR* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_ScaleXCaption)(BSTR newVal) override { return E_NOTIMPL; }
    STDMETHOD(get_ScaleYCaption)(BSTR* pVal) override { return E_NOTIMPL; }
    STDMETHOD(put_ScaleYCaption)(BSTR newVal) override { return E_NOTIMPL; }
    STDMETHOD(SetAdditionalParam)(BSTR ParamName, VARIANT ParamValue) override { return E_NOTIMPL; }
    STDMETHOD(GetAdditionalParam)(BSTR ParamName, VARIANT* ParamValue) override { return E_NOTIMPL; }
};
