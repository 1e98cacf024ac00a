/*
 * Scales one channel by a constant factor held in m_gain, which the percent and the decibel
 * properties both write, so the last one set wins. Init must open each run: it puts the starting
 * gain back to unity and calls StartRun. Process then hands two lambdas to ProcessSameLength, one
 * for the length of the end cross-fade and one that computes the samples.
 */
#include "sonoforge/AudioAmplify3.h"

#include <algorithm>
#include <cmath>

extern const char kRgs_AudioAmplify3[];

OBJECT_ENTRY_AUTO(CLSID_AudioAmplify3, CAudioAmplify3)

HRESULT CAudioAmplify3::UpdateRegistry(bool bRegister) { return UpdateRegistryScript(kRgs_AudioAmplify3, bRegister); }

STDMETHODIMP CAudioAmplify3::Init()
{
    m_previousGain = 1.0;
    StartRun();
    return S_OK;
}

STDMETHODIMP CAudioAmplify3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    // The end cross-fade length is formed in single precision.
    auto tailLength = [this](SAFEARRAY* in, ULONG n) {
        // 44100 Hz and 20 ms give 882 samples. A negative time counts as 0, and a quarter of the
        // block is the upper limit.
        float m = std::floor(float(EffectArray::SampleRate(in)) * float(m_SmoothTime) / 1000.0f);
        return int32_t(std::min<double>(std::max(m, 0.0f), double(n / 4)));
    };
    return ProcessSameLength(
        InpArray, OutArray, tailLength,
        [&](const double* x, double* y, ULONG N) {
            const double gain = m_gain;
            ULONG j = 0;
            if (m_FirstBlock) {
                // Linear ramp from the previous gain over R samples, reaching the gain at R - 1.
                const int32_t rate = int32_t(EffectArray::SampleRate(*InpArray));
                // The product is formed in 64 bits because rate times milliseconds can pass the
                // 32-bit range.
                const int32_t R = std::max<int32_t>(0, int32_t(int64_t(rate) * m_SmoothTime / 1000));
                // Going from 1.0 to 2.0 with R = 5 gives a step of 0.25 and the factors 1.0, 1.25,
                // 1.5, 1.75, 2.0. The test on R keeps the divisor from being 0.
                const double step = R > 1 ? (gain - m_previousGain) / (R - 1) : 0.0;
                const ULONG ramp = std::min<ULONG>(ULONG(R), N);
                for (; j < ramp; ++j) y[j] = x[j] * (m_previousGain + step * double(j));
                m_FirstBlock = 0;
            }
            for (; j < N; ++j) y[j] = x[j] * gain;
            m_previousGain = gain;
            return S_OK;
        },
        HeadBlend::None);
}

STDMETHODIMP CAudioAmplify3::Process2(SAFEARRAY** InpArray) { return RunProcess2(InpArray, Process2Result::AlwaysOk); }

STDMETHODIMP CAudioAmplify3::get_pcAmplify(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = float(m_gain * 100);
    return S_OK;
}

STDMETHODIMP CAudioAmplify3::put_pcAmplify(float newVal)
{
    m_gain = double(newVal) / 100;
    return S_OK;
}

STDMETHODIMP CAudioAmplify3::get_dbAmplify(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = float(20 * std::log10(m_gain));
    return S_OK;
}

STDMETHODIMP CAudioAmplify3::put_dbAmplify(float newVal)
{
    // 20 dB gives a factor of 10, -20 dB gives 0.1.
    m_gain = std::pow(10.0, double(newVal) / 20);
    return S_OK;
}
