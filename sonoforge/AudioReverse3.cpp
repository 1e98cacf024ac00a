/*
 * Returns each block with its samples in reverse order, leaving array handling and cross-fades to
 * the shared base class; the mirror spans one block, not a run.
 */
#include "sonoforge/AudioReverse3.h"

extern const char kRgs_AudioReverse3[];

OBJECT_ENTRY_AUTO(CLSID_AudioReverse3, CAudioReverse3)

HRESULT CAudioReverse3::UpdateRegistry(bool bRegister) { return UpdateRegistryScript(kRgs_AudioReverse3, bRegister); }

STDMETHODIMP CAudioReverse3::Init()
{
    StartRun();
    return S_OK;
}

STDMETHODIMP CAudioReverse3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    // The cross-fades blend with the dry samples of the same positions.
    auto length = [this](SAFEARRAY* in, ULONG n) { return SmoothLength(in, n); };
    return ProcessSameLength(InpArray, OutArray, length, [](const double* x, double* y, ULONG N) {
        // With N = 4, y[0] takes x[3] and y[3] takes x[0]. The buffers must not overlap.
        for (ULONG i = 0; i < N; ++i) y[i] = x[N - 1 - i];
        return S_OK;
    });
}

STDMETHODIMP CAudioReverse3::Process2(SAFEARRAY** InpArray) { return RunProcess2(InpArray, Process2Result::AlwaysOk); }
