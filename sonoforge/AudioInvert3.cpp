/*
 * Flips the sign of each sample: Process passes ProcessSameLength one callback for the smoothing
 * length and one that does the negation.
 */
#include "sonoforge/AudioInvert3.h"

extern const char kRgs_AudioInvert3[];

OBJECT_ENTRY_AUTO(CLSID_AudioInvert3, CAudioInvert3)

HRESULT CAudioInvert3::UpdateRegistry(bool bRegister) { return UpdateRegistryScript(kRgs_AudioInvert3, bRegister); }

STDMETHODIMP CAudioInvert3::Init()
{
    StartRun();
    return S_OK;
}

STDMETHODIMP CAudioInvert3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    auto length = [this](SAFEARRAY* in, ULONG n) { return SmoothLength(in, n); };
    return ProcessSameLength(InpArray, OutArray, length, [](const double* x, double* y, ULONG N) {
        // Negating a double is exact, so inverting a block twice gives back the same values.
        for (ULONG i = 0; i < N; ++i) y[i] = -x[i];
        return S_OK;
    });
}

STDMETHODIMP CAudioInvert3::Process2(SAFEARRAY** InpArray) { return RunProcess2(InpArray, Process2Result::AlwaysOk); }
