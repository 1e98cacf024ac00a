/*
 * Keeps the settings of one scale and passes each change on to the view that owns it. The getters
 * copy a member out and return E_POINTER for a null pointer. The setters for type, visibility,
 * grid and orientation leave early when the value is unchanged; otherwise they store it and call
 * Apply, which asks the owner to take over the settings and does nothing without one. put_Font has
 * no such test and applies on every call.
 */
#include "wavepane/view/AudioEditor3Scale.h"

#include "wavepane/document/AudioEditor3.h"
#include "platform/com/FontDisp.h"

extern const char kRgs_AudioEditor3Scale[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Scale, CAudioEditor3Scale)

HRESULT CAudioEditor3Scale::UpdateRegistry(bool bRegister)
{
    return RunRegistryScript(kRgs_AudioEditor3Scale, bRegister);
}

HRESULT CAudioEditor3Scale::FinalConstruct()
{
    HRESULT hr = CSubObject::FinalConstruct();
    if (FAILED(hr)) return hr;
    OLECHAR face[] = u"Arial";
    FONTDESC desc = {sizeof(FONTDESC), face, CY{5 * kCurrencyScale}, FW_NORMAL, DEFAULT_CHARSET, FALSE, FALSE, FALSE};
    return OleCreateFontIndirect(&desc, IID_IFontDisp, reinterpret_cast<void**>(&m_pFont));
}

void CAudioEditor3Scale::Apply()
{
    if (m_pOwner) m_pOwner->ApplyScaleSettings();
}

STDMETHODIMP CAudioEditor3Scale::get_Font(IDispatch** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // Without a font the caller gets success and a null pointer, so the result has to be checked
    // as well.
    if (!m_pFont) return S_OK;
    return m_pFont->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(pVal));
}

// A null object, or one without IFontDisp, keeps the font held.
STDMETHODIMP CAudioEditor3Scale::put_Font(IDispatch* newVal)
{
    if (newVal) {
        CComPtr<IDispatch> font;
        if (SUCCEEDED(newVal->QueryInterface(IID_IFontDisp, reinterpret_cast<void**>(&font))) && font) m_pFont = font;
    }
    Apply();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Scale::putref_Font(IDispatch* newVal) { return put_Font(newVal); }

STDMETHODIMP CAudioEditor3Scale::get_Type(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Type;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Scale::put_Type(LONG newVal)
{
    if (newVal == m_Type) return S_OK;
    m_Type = newVal;
    Apply();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Scale::get_Visible(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Visible;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Scale::put_Visible(VARIANT_BOOL newVal)
{
    if (newVal == m_Visible) return S_OK;
    m_Visible = newVal;
    Apply();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Scale::get_Grid(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Grid;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Scale::put_Grid(VARIANT_BOOL newVal)
{
    if (newVal == m_Grid) return S_OK;
    m_Grid = newVal;
    Apply();
    return S_OK;
}

STDMETHODIMP CAudioEditor3Scale::get_Orientation(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Orientation;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Scale::put_Orientation(LONG newVal)
{
    if (newVal == m_Orientation) return S_OK;
    // Values below 2 become 1 and the rest become 2, so 0 gives 1 and 7 gives 2. The comparison
    // above sees the raw value, so setting 7 twice applies twice.
    m_Orientation = newVal < 1 ? 1 : (newVal > 1 ? 2 : 1);
    Apply();
    return S_OK;
}
