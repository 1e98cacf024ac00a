// The Scale sub-object: one of the two scales of the view (ScaleX the time scale below the
// waveform area, ScaleY the amplitude scale beside it): its type, visibility, grid, font and side.
#pragma once

#include "wavepane/document/SubObject.h"

class CAudioEditor3Scale : public CSubObject<CAudioEditor3Scale, IAudioEditor3Scale, &CLSID_AudioEditor3Scale,
                                             IDispatchImpl<IAudioEditor3Scale>> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    // The default font: "Arial", 5 points, regular.
    HRESULT FinalConstruct();

    STDMETHOD(get_Font)(IDispatch** pVal) override;
    STDMETHOD(put_Font)(IDispatch* newVal) override;
    STDMETHOD(putref_Font)(IDispatch* newVal) override;
    STDMETHOD(get_Type)(LONG* pVal) override;
    STDMETHOD(put_Type)(LONG newVal) override;
    STDMETHOD(get_Visible)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_Visible)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_Grid)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_Grid)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_Orientation)(LONG* pVal) override;
    STDMETHOD(put_Orientation)(LONG newVal) override;

    LONG m_Type = 1;
    VARIANT_BOOL m_Visible = VARIANT_TRUE;
    VARIANT_BOOL m_Grid = VARIANT_TRUE;
    CComPtr<IDispatch> m_pFont;  // IFontDisp
    LONG m_Orientation = 1;

private:
    void Apply();
};
