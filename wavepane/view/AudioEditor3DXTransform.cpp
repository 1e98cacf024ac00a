/*
 * Forwards the scripting calls for plug-ins to the host object that the control owns. Nearly every
 * method goes through WithHost, which finds the host, checks that the feature is on and then runs
 * a small body. Calls about one plug-in first select it in the host by number and then ask their
 * question, so the two steps must stay together. The plug-in and active counts live in the
 * control, where they decide whether its own DXProcess runs at all.
 */
#include "wavepane/view/AudioEditor3DXTransform.h"

#include "interfaces/suite_plugins.h"
#include "wavepane/document/AudioEditor3.h"

extern const char kRgs_AudioEditor3DXTransform[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3DXTransform, CAudioEditor3DXTransform)

HRESULT CAudioEditor3DXTransform::UpdateRegistry(bool bRegister)
{
    return RunRegistryScript(kRgs_AudioEditor3DXTransform, bRegister);
}

// Each body gets the control and a host pointer that is valid only during the call; the reference
// to it is released on return.
template <class F>
HRESULT CAudioEditor3DXTransform::WithHost(bool needPlugins, F&& body)
{
    CAudioEditor3* e = m_pOwner;
    if (!e) return E_UNEXPECTED;
    // Holds a reference to the control, so that it outlives the call even if the host's events
    // make the client let go of it.
    CComPtr<IAudioEditor3> keep(static_cast<IAudioEditor3*>(e));
    CComPtr<IDXHost3> host;
    if (!e->m_DXTransformEnabled || !e->m_pDXHost ||
        FAILED(e->m_pDXHost->QueryInterface(IID_IDXHost3, reinterpret_cast<void**>(&host))))
        return S_OK;
    // The count is the control's cached one, so per-plug-in calls do nothing until a load or
    // get_Count has set it.
    if (needPlugins && e->m_DXPluginCount <= 0) return S_OK;
    return ComBoundary([&] { return body(*e, host.p); });
}

STDMETHODIMP CAudioEditor3DXTransform::Process()
{
    // Does not use WithHost: DXProcess makes the same checks itself, and also wants a document and
    // an active plug-in.
    CAudioEditor3* e = m_pOwner;
    if (!e) return E_UNEXPECTED;
    CComPtr<IAudioEditor3> keep(static_cast<IAudioEditor3*>(e));
    // The run's own error (7 when a plug-in failed) goes back to the caller.
    return ComBoundary([&] { return e->DXProcess(); });
}

STDMETHODIMP CAudioEditor3DXTransform::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    return WithHost(false, [&](CAudioEditor3& e, IDXHost3* host) {
        HRESULT hr = host->get_Count(pVal);
        // Refreshes the cached count that the per-plug-in calls and DXProcess test.
        if (SUCCEEDED(hr)) e.m_DXPluginCount = *pVal;
        return hr;
    });
}

STDMETHODIMP CAudioEditor3DXTransform::get_Name(LONG Num, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    return WithHost(true, [&](CAudioEditor3&, IDXHost3* host) {
        // The host answers for its current plug-in, so a refused number must end the call before
        // the name is asked for.
        HRESULT hr = host->put_Num(Num);
        return SUCCEEDED(hr) ? host->get_Name(pVal) : hr;
    });
}

STDMETHODIMP CAudioEditor3DXTransform::get_Vendor(LONG Num, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    return WithHost(true, [&](CAudioEditor3&, IDXHost3* host) {
        HRESULT hr = host->put_Num(Num);
        return SUCCEEDED(hr) ? host->get_Vendor(pVal) : hr;
    });
}

STDMETHODIMP CAudioEditor3DXTransform::get_Active(LONG Num, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    return WithHost(true, [&](CAudioEditor3&, IDXHost3* host) {
        HRESULT hr = host->put_Num(Num);
        return SUCCEEDED(hr) ? host->get_Active(pVal) : hr;
    });
}

STDMETHODIMP CAudioEditor3DXTransform::put_Active(LONG Num, LONG newVal)
{
    return WithHost(true, [&](CAudioEditor3& e, IDXHost3* host) {
        // The old state is read before the put, because the active count may move only on a real
        // change: with two active, switching a third from 0 to 1 gives 3, while putting 1 again
        // leaves 3.
        LONG old = 0;
        HRESULT hr = host->put_Num(Num);
        if (SUCCEEDED(hr)) hr = host->get_Active(&old);
        if (SUCCEEDED(hr)) hr = host->put_Active(newVal);
        if (SUCCEEDED(hr) && newVal != old)
            e.m_DXActiveCount = newVal == 1 ? e.m_DXActiveCount + 1 : std::max(0, e.m_DXActiveCount - 1);
        return hr;
    });
}

STDMETHODIMP CAudioEditor3DXTransform::get_PropertyPagesCount(LONG Num, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    return WithHost(true, [&](CAudioEditor3&, IDXHost3* host) {
        HRESULT hr = host->put_Num(Num);
        return SUCCEEDED(hr) ? host->get_PropertyPagesCount(pVal) : hr;
    });
}

STDMETHODIMP CAudioEditor3DXTransform::PropertyPage(LONG Num) { return PropertyPageEx(Num, 0, 0, nullptr); }

STDMETHODIMP CAudioEditor3DXTransform::PropertyPageEx(LONG Num, LONG Page, LONG hWnd, LONG* RectWindow)
{
    return WithHost(true, [&](CAudioEditor3&, IDXHost3* host) {
        // Receives the window rectangle when the caller passes none, as PropertyPage does.
        LONG scratch[4] = {};
        HRESULT hr = host->put_Num(Num);
        return SUCCEEDED(hr) ? host->PropertyPage(Page, hWnd, RectWindow ? RectWindow : scratch) : hr;
    });
}

STDMETHODIMP CAudioEditor3DXTransform::LoadLibraries() { return LoadLibrariesEx(1); }

STDMETHODIMP CAudioEditor3DXTransform::LoadLibrariesEx(LONG Method)
{
    // The host argument is not needed here; DXLoadLibraries looks it up again, loads only while
    // the control is idle and resets the active count to 0.
    return WithHost(false, [&](CAudioEditor3& e, IDXHost3*) { return e.DXLoadLibraries(Method); });
}

STDMETHODIMP CAudioEditor3DXTransform::put_XMLFileName(BSTR newVal)
{
    return WithHost(false, [&](CAudioEditor3&, IDXHost3* host) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        // The variant only borrows the caller's string, so it must not be cleared here.
        v.bstrVal = newVal;
        return host->SetAdditionalParam(CComBSTR("FileNameXMLStore"), v);
    });
}

STDMETHODIMP CAudioEditor3DXTransform::get_PropertyPageName(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    return WithHost(false, [&](CAudioEditor3&, IDXHost3* host) {
        VARIANT v;
        VariantInit(&v);
        HRESULT hr = host->GetAdditionalParam(CComBSTR("PropertyPageName"), &v);
        if (SUCCEEDED(hr) && v.vt == VT_BSTR) {
            *pVal = v.bstrVal;  // the caller owns it
            return S_OK;
        }
        // Reached when no string is handed over; whatever the host put into the variant is
        // released here.
        VariantClear(&v);
        return hr;
    });
}
