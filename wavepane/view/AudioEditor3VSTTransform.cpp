/*
 * Passes plug-in calls on to the IVSTHost3 that the owning control holds, while processing and
 * library loading go to the control itself. WithHost fetches the host and runs a small body with
 * it; WithPlugin first selects a plug-in by number, and that selection stays in the host
 * afterwards. The parameter and preset calls take no plug-in number and select nothing. Two counts
 * live in the control: m_VSTPluginCount, refreshed by get_Count, decides whether calls that need
 * plug-ins run at all, and put_Active keeps m_VSTActiveCount in step.
 */
#include "wavepane/view/AudioEditor3VSTTransform.h"

#include "interfaces/suite_plugins.h"
#include "wavepane/document/AudioEditor3.h"

#include <algorithm>

extern const char kRgs_AudioEditor3VSTTransform[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3VSTTransform, CAudioEditor3VSTTransform)

HRESULT CAudioEditor3VSTTransform::UpdateRegistry(bool bRegister)
{
    return RunRegistryScript(kRgs_AudioEditor3VSTTransform, bRegister);
}

// Without an owner the result is E_UNEXPECTED, but a host that is off or absent gives S_OK with
// the output untouched, so callers should set their variables beforehand.
template <class F>
HRESULT CAudioEditor3VSTTransform::WithHost(bool needPlugins, F&& body)
{
    CAudioEditor3* e = m_pOwner;
    if (!e) return E_UNEXPECTED;
    // Holds a reference so that the control outlives the call even if the body leads to its last
    // outside release.
    CComPtr<IAudioEditor3> keep(static_cast<IAudioEditor3*>(e));
    CComPtr<IVSTHost3> host;
    if (!e->m_VSTTransformEnabled || !e->m_pVSTHost ||
        FAILED(e->m_pVSTHost->QueryInterface(IID_IVSTHost3, reinterpret_cast<void**>(&host))))
        return S_OK;
    // Tests the control's stored count and doesn't ask the host, so the count has to be current
    // for numbered calls to work.
    if (needPlugins && e->m_VSTPluginCount <= 0) return S_OK;
    return ComBoundary([&] { return body(*e, host.p); });
}

template <class F>
HRESULT CAudioEditor3VSTTransform::WithPlugin(LONG num, F&& body)
{
    return WithHost(true, [&](CAudioEditor3& e, IVSTHost3* host) {
        // Selecting comes first because the host methods used by the bodies take no plug-in
        // number. A number the host rejects ends the call with the host's error and the body isn't
        // run.
        const HRESULT hr = host->put_Num(num);
        return SUCCEEDED(hr) ? body(e, host) : hr;
    });
}

STDMETHODIMP CAudioEditor3VSTTransform::Process()
{
    // Doesn't go through WithHost, so neither the enabled flag nor the host is tested before
    // VSTProcess is called.
    CAudioEditor3* e = m_pOwner;
    if (!e) return E_UNEXPECTED;
    CComPtr<IAudioEditor3> keep(static_cast<IAudioEditor3*>(e));
    // The run's own error (7 when a plug-in failed) goes back to the caller.
    return ComBoundary([&] { return e->VSTProcess(); });
}

STDMETHODIMP CAudioEditor3VSTTransform::PropertyPage(LONG Num) { return PropertyPageEx(Num, 0, 0, nullptr); }

STDMETHODIMP CAudioEditor3VSTTransform::PropertyPageEx(LONG Num, LONG Page, LONG hWnd, LONG* RectWindow)
{
    return WithPlugin(Num, [&](CAudioEditor3&, IVSTHost3* host) {
        // Stands in for a missing rectangle so that the host gets room for four values; they are
        // dropped on return.
        LONG scratch[4] = {};
        return host->PropertyPage(Page, hWnd, RectWindow ? RectWindow : scratch);
    });
}

STDMETHODIMP CAudioEditor3VSTTransform::GetParamCount(LONG* Count)
{
    // Tested before the host is looked up, so a null pointer is reported even while the host is
    // off. The other getters keep the same order.
    if (!Count) return E_POINTER;
    return WithHost(false, [&](CAudioEditor3&, IVSTHost3* host) { return host->GetParamCount(Count); });
}

STDMETHODIMP CAudioEditor3VSTTransform::GetParamName(LONG ParamNum, BSTR* Name)
{
    if (!Name) return E_POINTER;
    return WithHost(false, [&](CAudioEditor3&, IVSTHost3* host) { return host->GetParamName(ParamNum, Name); });
}

STDMETHODIMP CAudioEditor3VSTTransform::GetParamLabel(LONG ParamNum, BSTR* Label)
{
    if (!Label) return E_POINTER;
    return WithHost(false, [&](CAudioEditor3&, IVSTHost3* host) { return host->GetParamLabel(ParamNum, Label); });
}

STDMETHODIMP CAudioEditor3VSTTransform::GetParameter(LONG ParamNum, double* Value)
{
    if (!Value) return E_POINTER;
    return WithHost(false, [&](CAudioEditor3&, IVSTHost3* host) { return host->GetParameter(ParamNum, Value); });
}

STDMETHODIMP CAudioEditor3VSTTransform::SetParameter(LONG ParamNum, double Value)
{
    return WithHost(false, [&](CAudioEditor3&, IVSTHost3* host) { return host->SetParameter(ParamNum, Value); });
}

STDMETHODIMP CAudioEditor3VSTTransform::SetPreset(LONG newVal)
{
    return WithHost(false, [&](CAudioEditor3&, IVSTHost3* host) { return host->SetPreset(newVal); });
}

STDMETHODIMP CAudioEditor3VSTTransform::GetPresetName(LONG PresetNum, BSTR* Name)
{
    if (!Name) return E_POINTER;
    return WithHost(false, [&](CAudioEditor3&, IVSTHost3* host) { return host->GetPresetName(PresetNum, Name); });
}

STDMETHODIMP CAudioEditor3VSTTransform::GetPresetCount(LONG* Count)
{
    if (!Count) return E_POINTER;
    return WithHost(false, [&](CAudioEditor3&, IVSTHost3* host) { return host->GetPresetCount(Count); });
}

STDMETHODIMP CAudioEditor3VSTTransform::LoadLibraries() { return LoadLibrariesEx(1); }

STDMETHODIMP CAudioEditor3VSTTransform::LoadLibrariesEx(LONG Method)
{
    // Must not ask for loaded plug-ins: the count can still be 0 here, and the call that loads
    // them would then do nothing.
    return WithHost(false, [&](CAudioEditor3& e, IVSTHost3*) { return e.VSTLoadLibraries(Method); });
}

STDMETHODIMP CAudioEditor3VSTTransform::SetVSTDirectories(BSTR newVal)
{
    return WithHost(false, [&](CAudioEditor3&, IVSTHost3* host) { return host->SetDirectories(newVal); });
}

STDMETHODIMP CAudioEditor3VSTTransform::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    return WithHost(false, [&](CAudioEditor3& e, IVSTHost3* host) {
        const HRESULT hr = host->get_Count(pVal);
        // Stored only on success, so a failed query keeps the last known count.
        if (SUCCEEDED(hr)) e.m_VSTPluginCount = *pVal;
        return hr;
    });
}

STDMETHODIMP CAudioEditor3VSTTransform::get_Name(LONG Num, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    return WithPlugin(Num, [&](CAudioEditor3&, IVSTHost3* host) { return host->get_Name(pVal); });
}

STDMETHODIMP CAudioEditor3VSTTransform::get_Vendor(LONG Num, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    return WithPlugin(Num, [&](CAudioEditor3&, IVSTHost3* host) { return host->get_Vendor(pVal); });
}

STDMETHODIMP CAudioEditor3VSTTransform::get_PropertyPagesCount(LONG Num, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    return WithPlugin(Num, [&](CAudioEditor3&, IVSTHost3* host) { return host->get_PropertyPagesCount(pVal); });
}

STDMETHODIMP CAudioEditor3VSTTransform::get_Active(LONG Num, LONG* pVal)
{
    if (!pVal) return E_POINTER;
    return WithPlugin(Num, [&](CAudioEditor3&, IVSTHost3* host) { return host->get_Active(pVal); });
}

STDMETHODIMP CAudioEditor3VSTTransform::put_Active(LONG Num, LONG newVal)
{
    return WithPlugin(Num, [&](CAudioEditor3& e, IVSTHost3* host) {
        LONG old = 0;
        // The old state is read first so that only a change is counted: 0 to 1 adds one, 1 to 0
        // takes one off (not below 0), and setting 1 again leaves the count alone.
        HRESULT hr = host->get_Active(&old);
        if (SUCCEEDED(hr)) hr = host->put_Active(newVal);
        if (SUCCEEDED(hr) && newVal != old)
            e.m_VSTActiveCount = newVal == 1 ? e.m_VSTActiveCount + 1 : std::max(0, e.m_VSTActiveCount - 1);
        return hr;
    });
}

STDMETHODIMP CAudioEditor3VSTTransform::get_Num(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    return WithHost(true, [&](CAudioEditor3&, IVSTHost3* host) { return host->get_Num(pVal); });
}

STDMETHODIMP CAudioEditor3VSTTransform::put_Num(LONG newVal)
{
    // The selection lasts only until the next call with a plug-in number: after put_Num(2),
    // get_Name(0, ...) leaves plug-in 0 selected.
    return WithHost(true, [&](CAudioEditor3&, IVSTHost3* host) { return host->put_Num(newVal); });
}

STDMETHODIMP CAudioEditor3VSTTransform::put_XMLFileName(BSTR newVal)
{
    CAudioEditor3* e = m_pOwner;
    if (!e) return E_UNEXPECTED;
    CComPtr<IVSTHost3> host;
    // Looks up the host itself instead of using WithHost, so the file name can be set while the
    // enabled flag is off.
    if (!e->m_pVSTHost || FAILED(e->m_pVSTHost->QueryInterface(IID_IVSTHost3, reinterpret_cast<void**>(&host))))
        return S_OK;
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // The variant only borrows the caller's string. It must not be cleared here, as VariantClear
    // would free a BSTR that the caller still owns.
    v.bstrVal = newVal;
    return host->SetAdditionalParam(CComBSTR("FileNameXMLStore"), v);
}
