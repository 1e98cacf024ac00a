#include "wavepane/transform/AudioEditor3Transform.h"

#include "wavepane/document/AudioEditor3.h"

extern const char kRgs_AudioEditor3Transform[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Transform, CAudioEditor3Transform)

HRESULT CAudioEditor3Transform::UpdateRegistry(bool bRegister) { return RunRegistryScript(kRgs_AudioEditor3Transform, bRegister); }

template <class F>
HRESULT CAudioEditor3Transform::OnEditor(F&& body)
{
    // An object made directly by a client has no control to act on.
    CAudioEditor3* editor = m_pOwner;
    if (!editor) return E_UNEXPECTED;
    // An event handler may release the control while the operation runs.
    CComPtr<IAudioEditor3> keep(static_cast<IAudioEditor3*>(editor));
    return ComBoundary([&] { return body(*editor); });
}

STDMETHODIMP CAudioEditor3Transform::Amplify(float Amplify)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Amplify(Amplify); });
}

STDMETHODIMP CAudioEditor3Transform::Fade(float AmpLeft, float AmpRight)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Fade(AmpLeft, AmpRight); });
}

STDMETHODIMP CAudioEditor3Transform::Normalize(float Normalization, VARIANT_BOOL DCBiasAdjust)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Normalize(Normalization, DCBiasAdjust); });
}

STDMETHODIMP CAudioEditor3Transform::Envelope(SAFEARRAY** msTimeArray, SAFEARRAY** pcAmplifyArray, LONG SplineType, LONG Steepness)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Envelope(msTimeArray, pcAmplifyArray, SplineType, Steepness); });
}

STDMETHODIMP CAudioEditor3Transform::Compressor(float dbThreshold, float CompressionRate, float RMSTime)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Compressor(dbThreshold, CompressionRate, RMSTime); });
}

STDMETHODIMP CAudioEditor3Transform::Expander(float dbThreshold, float ExpansionRate, float RMSTime)
{
    return OnEditor([&](CAudioEditor3& e) { return e.Expander(dbThreshold, ExpansionRate, RMSTime); });
}

STDMETHODIMP CAudioEditor3Transform::get_SmoothEnabled(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    return OnEditor([&](CAudioEditor3& e) {
        *pVal = e.m_SmoothEnabled;
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3Transform::put_SmoothEnabled(VARIANT_BOOL newVal)
{
    return OnEditor([&](CAudioEditor3& e) {
        e.m_SmoothEnabled = newVal;
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3Transform::get_SmoothTime(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    return OnEditor([&](CAudioEditor3& e) {
        *pVal = e.m_SmoothTime;
        return S_OK;
    });
}

STDMETHODIMP CAudioEditor3Transform::put_SmoothTime(LONG newVal)
{
    return OnEditor([&](CAudioEditor3& e) {
        e.m_SmoothTime = newVal;
        return S_OK;
    });
}
