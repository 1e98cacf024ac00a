/*
 * Scales each block by a straight gain line between two levels that are set in percent and held as
 * factors. Init restores the unity starting point, and the first block after it spends its opening
 * samples moving from there to the left level before the main line begins.
 */
#include "sonoforge/AudioFade3.h"

#include <algorithm>

extern const char kRgs_AudioFade3[];

OBJECT_ENTRY_AUTO(CLSID_AudioFade3, CAudioFade3)

HRESULT CAudioFade3::UpdateRegistry(bool bRegister) { return UpdateRegistryScript(kRgs_AudioFade3, bRegister); }

STDMETHODIMP CAudioFade3::Init()
{
    m_PreviousLevel = 1.0;
    StartRun();
    return S_OK;
}

STDMETHODIMP CAudioFade3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    auto length = [this](SAFEARRAY* in, ULONG n) { return SmoothLength(in, n); };
    return ProcessSameLength(InpArray, OutArray, length, [&](const double* x, double* y, ULONG N) {
        const uint32_t rate = EffectArray::SampleRate(*InpArray);
        // Start ramp of the first block: rate * ms / 1000 in integers, at most a quarter block.
        ULONG R = 0;
        if (m_FirstBlock) {
            // Computed in 64 bits because rate times milliseconds can exceed 32. At 44100 Hz, 200
            // ms asks for 8820 samples, but a block of 10000 allows only 2500. A negative time
            // counts as 0.
            const int64_t ramp = int64_t(rate) * std::max<LONG>(m_SmoothTime, 0) / 1000;
            R = ULONG(std::min<int64_t>(ramp, N / 4));
        }
        const double prev = m_PreviousLevel, left = m_LeftLevel, right = m_RightLevel;
        // Dividing by R - 1 makes the last ramp sample land exactly on the left level; a
        // single-sample ramp would divide by zero, so it uses prev.
        for (ULONG i = 0; i < R; ++i) y[i] = x[i] * (R > 1 ? prev + (left - prev) * double(i) / double(R - 1) : prev);
        const ULONG M = N - R;
        for (ULONG h = 0; h < M; ++h)
            y[R + h] = x[R + h] * (M > 1 ? left + (right - left) * double(h) / double(M - 1) : left);
        m_PreviousLevel = right;
        return S_OK;
    });
}

STDMETHODIMP CAudioFade3::Process2(SAFEARRAY** InpArray) { return RunProcess2(InpArray, Process2Result::AlwaysOk); }

STDMETHODIMP CAudioFade3::get_pcAmplifyLeft(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = float(m_LeftLevel * 100);
    return S_OK;
}

STDMETHODIMP CAudioFade3::put_pcAmplifyLeft(float newVal)
{
    // No range is enforced: 50 halves the signal, values above 100 amplify and negative ones
    // invert it.
    m_LeftLevel = double(newVal) / 100;
    return S_OK;
}

STDMETHODIMP CAudioFade3::get_pcAmplifyRight(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = float(m_RightLevel * 100);
    return S_OK;
}

STDMETHODIMP CAudioFade3::put_pcAmplifyRight(float newVal)
{
    m_RightLevel = double(newVal) / 100;
    return S_OK;
}
