/*
 * Measures each block's peak and mean in one pass, derives a gain from them, and writes the scaled
 * samples in a second pass. The gain and offset used are kept for the next block, which starts its
 * transition from them. Init has to precede a run, because it marks the next block as having no
 * predecessor to ramp from.
 */
#include "sonoforge/AudioNormalize3.h"

#include <algorithm>
#include <cmath>

extern const char kRgs_AudioNormalize3[];

namespace {
double Limit(double v, double F) { return v > F ? F : (v < -F ? -F : v); }
}  // namespace

OBJECT_ENTRY_AUTO(CLSID_AudioNormalize3, CAudioNormalize3)

HRESULT CAudioNormalize3::UpdateRegistry(bool bRegister)
{
    return UpdateRegistryScript(kRgs_AudioNormalize3, bRegister);
}

STDMETHODIMP CAudioNormalize3::Init()
{
    m_PreviousGain = 100.0;
    m_PreviousOffset = 0;
    m_FirstRun = true;
    StartRun();
    return S_OK;
}

STDMETHODIMP CAudioNormalize3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    auto length = [this](SAFEARRAY* in, ULONG n) { return SmoothLength(in, n); };
    return ProcessSameLength(InpArray, OutArray, length, [&](const double* x, double* y, ULONG N) {
        const uint32_t rate = EffectArray::SampleRate(*InpArray);
        // Largest positive sample value: 16 bits give 2^15 - 1 = 32767.
        const double F = std::ldexp(1.0, int(EffectArray::BitsPerSample(*InpArray)) - 1) - 1;
        // Transition length: rate * ms / 1000 in integers, at most a quarter block.
        const int64_t ramp = int64_t(rate) * std::max<LONG>(m_SmoothTime, 0) / 1000;
        const ULONG R = ULONG(std::min<int64_t>(ramp, N / 4));

        double hi = 0, lo = 0, sum = 0;
        for (ULONG i = 0; i < N; ++i) {
            hi = std::max(hi, x[i]);
            lo = std::min(lo, x[i]);
            sum += x[i];
        }
        const double mean = m_DCBiasAdjust ? sum / double(N) : 0.0;
        const double D = std::trunc(mean);
        double P = std::max(D - lo, hi - D);
        // A silent block has no peak to divide by; full scale stands in, so the gain becomes
        // m_Target. The cap below likewise covers -32768, which exceeds 32767 in size.
        if (P == 0) P = F;
        P = std::min(P, F);
        m_Target = std::clamp(m_Target, 0.0, 1.0);
        double G = double(float(F) / float(P)) * m_Target;

        ULONG k = 0;
        if (m_FirstRun) {
            m_FirstRun = false;
        } else {
            // After a gain of 2, a wanted 5 is held to 3; a falling gain is not held back.
            G = std::min(G, 1.5 * m_PreviousGain);
            const double K = m_PreviousGain, J = m_PreviousOffset;
            for (; k < R; ++k) {
                // Equals K * (x - J) at k = 0 and G * (x - mean) at k = R - 1, so both ends join
                // without a step. R = 1 would divide by zero.
                const double v = R > 1 ? (K + k * (G - K) / (R - 1)) * x[k] - k * (G * mean - J * K) / (R - 1) - J * K
                                       : K * x[k] - J * K;
                y[k] = Limit(v, F);
            }
        }
        // Every block, the first included, has its offset removed and stays within full scale.
        for (; k < N; ++k) y[k] = Limit(G * (x[k] - mean), F);
        m_PreviousOffset = mean;
        m_PreviousGain = G;
        return S_OK;
    });
}

STDMETHODIMP CAudioNormalize3::Process2(SAFEARRAY** InpArray)
{
    return RunProcess2(InpArray, Process2Result::AlwaysOk);
}

STDMETHODIMP CAudioNormalize3::get_pcNormalization(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = float(m_Target * 100);
    return S_OK;
}

STDMETHODIMP CAudioNormalize3::put_pcNormalization(float newVal)
{
    // Stored unclamped: 150 reads back as 150 until the next computed block limits it.
    m_Target = double(newVal) / 100;
    return S_OK;
}

STDMETHODIMP CAudioNormalize3::get_DCBiasAdjust(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_DCBiasAdjust;
    return S_OK;
}

STDMETHODIMP CAudioNormalize3::put_DCBiasAdjust(VARIANT_BOOL newVal)
{
    m_DCBiasAdjust = newVal;
    return S_OK;
}
