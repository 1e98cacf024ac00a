/*
 * Puts zeros in place of the samples of a block and leaves array handling and fades to the shared
 * base class.
 */
#include "sonoforge/AudioSilence3.h"

extern const char kRgs_AudioSilence3[];

OBJECT_ENTRY_AUTO(CLSID_AudioSilence3, CAudioSilence3)

HRESULT CAudioSilence3::UpdateRegistry(bool bRegister) { return UpdateRegistryScript(kRgs_AudioSilence3, bRegister); }

STDMETHODIMP CAudioSilence3::Init()
{
    StartRun();
    return S_OK;
}

STDMETHODIMP CAudioSilence3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    // The kernel writes plain zeros; this length is what gives the base class room to fade.
    auto length = [this](SAFEARRAY* in, ULONG n) { return SmoothLength(in, n); };
    return ProcessSameLength(InpArray, OutArray, length, [](const double*, double* y, ULONG N) {
        for (ULONG i = 0; i < N; ++i) y[i] = 0.0;
        return S_OK;
    });
}

STDMETHODIMP CAudioSilence3::Process2(SAFEARRAY** InpArray) { return RunProcess2(InpArray, Process2Result::AlwaysOk); }
