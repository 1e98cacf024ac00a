// The control's side of the plug-in hosts: loading the hosts' plug-ins, their load
// notifications, and running the plug-ins that are on over the selection, one processing object
// per channel (Glimmerfold for DXTransform, Hollowbrim for VSTTransform).
#include "interfaces/suite_plugins.h"
#include "wavepane/document/AudioEditor3.h"
#include "wavepane/transform/OperationCodes.h"
#include "wavepane/view/EventCallbacks.h"
#include "wavepane/view/PluginRun.h"

using namespace wavepane;

namespace {

constexpr DISPID kLoadingEvent = 1;
constexpr DISPID kApplyEvent = 2;

// The loading notification's Num, Name and by-reference Cancel (in reverse order), to `onLoad`;
// the apply request to `onApply`.
template <class Load, class Apply>
HRESULT HostEvent(DISPID id, DISPPARAMS* params, Load&& onLoad, Apply&& onApply)
{
    if (id == kApplyEvent) {
        onApply();
        return S_OK;
    }
    if (id != kLoadingEvent) return E_NOTIMPL;
    if (!params || params->cArgs != 3 || params->rgvarg[0].vt != (VT_I2 | VT_BYREF)) return S_OK;
    VARIANT num;
    VariantInit(&num);
    if (FAILED(VariantChangeType(&num, &params->rgvarg[2], 0, VT_I4))) return S_OK;
    onLoad(num.lVal, params->rgvarg[1].vt == VT_BSTR ? params->rgvarg[1].bstrVal : nullptr, params->rgvarg[0].piVal);
    return S_OK;
}

// Loads the host's plug-ins with Status 18: the new count, nothing switched on.
template <class Host>
void LoadPlugins(int& status, Host* host, LONG method, int& count, int& active)
{
    status = kStatusLoadingPlugins;
    host->LoadPlugins(method);
    LONG n = 0;
    host->get_Count(&n);
    count = n;
    active = 0;
    status = 0;
}

}  // namespace

STDMETHODIMP CAudioDXTransformCallback::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                               UINT*)
{
    CAudioEditor3* e = m_pOwner;
    if (!e) return id == kApplyEvent || id == kLoadingEvent ? S_OK : E_NOTIMPL;
    return HostEvent(
        id, params, [&](LONG num, BSTR name, SHORT* cancel) { e->OnPluginLoading(num, name, cancel, false); },
        [&] { e->DXProcess(); });
}

STDMETHODIMP CAudioVSTTransformCallback::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                                UINT*)
{
    CAudioEditor3* e = m_pOwner;
    if (!e) return id == kApplyEvent || id == kLoadingEvent ? S_OK : E_NOTIMPL;
    return HostEvent(
        id, params, [&](LONG num, BSTR name, SHORT* cancel) { e->OnPluginLoading(num, name, cancel, true); },
        [&] { e->VSTProcess(); });
}

void CAudioEditor3::OnPluginLoading(LONG num, BSTR name, SHORT* cancel, bool vst)
{
    // Loads the control asked for go ahead; one the host starts by itself while idle does not.
    *cancel = m_Status == 0 ? 1 : 0;
    if (vst)
        Fire_VSTLoad(num, name, cancel);
    else
        Fire_DXLoad(num, name, cancel);
}

HRESULT CAudioEditor3::DXLoadLibraries(LONG method)
{
    CComPtr<IDXHost3> host = InterfaceOf<IDXHost3>(m_pDXHost);
    if (m_DXTransformEnabled && host && m_Status == 0)
        LoadPlugins(m_Status, host.p, method, m_DXPluginCount, m_DXActiveCount);
    return S_OK;
}

HRESULT CAudioEditor3::VSTLoadLibraries(LONG method)
{
    CComPtr<IVSTHost3> host = InterfaceOf<IVSTHost3>(m_pVSTHost);
    if (m_VSTTransformEnabled && host && m_Status == 0)
        LoadPlugins(m_Status, host.p, method, m_VSTPluginCount, m_VSTActiveCount);
    return S_OK;
}

HRESULT CAudioEditor3::DXProcess()
{
    CComPtr<IDXHost3> host = InterfaceOf<IDXHost3>(m_pDXHost);
    if (!m_DXTransformEnabled || !host || m_DXPluginCount <= 0 || m_DXActiveCount <= 0 || !HasDocument()) return S_OK;
    return RunPlugins<IDXHost3, IPluginProcessor3>(*this, host, kCodeDXProcess, m_pDXChannel, "DXPropPageApply");
}

HRESULT CAudioEditor3::VSTProcess()
{
    CComPtr<IVSTHost3> host = InterfaceOf<IVSTHost3>(m_pVSTHost);
    if (!m_VSTTransformEnabled || !host || m_VSTPluginCount <= 0 || m_VSTActiveCount <= 0 || !HasDocument())
        return S_OK;
    return RunPlugins<IVSTHost3, IVSTProcessor3>(*this, host, kCodeVSTProcess, m_pVSTChannel, "VSTPropPageApply");
}

void CAudioEditor3::PluginPreviewBlock(BYTE* data, int64_t bytes, SAFEARRAY** out)
{
    if (!out) return;
    if (m_Status == kCodeVSTProcess)
        wavepane::PluginPreviewBlock<IVSTProcessor3>(*this, m_Status, m_pVSTChannel, data, bytes, out);
    else
        wavepane::PluginPreviewBlock<IPluginProcessor3>(*this, m_Status, m_pDXChannel, data, bytes, out);
}
