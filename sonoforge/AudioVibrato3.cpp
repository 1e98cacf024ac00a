/*
 * Scales samples by a sine whose phase is computed from a sample counter instead of being summed
 * step by step, so rounding errors do not build up. Init arms m_PhaseStart, the next Process takes
 * over the start phase, and later blocks continue from m_PhaseCount. Process hands
 * ProcessWholeHeader two lambdas, one for the cross-fade length and one for the samples.
 */
#include "sonoforge/AudioVibrato3.h"

#include <algorithm>
#include <cmath>

extern const char kRgs_AudioVibrato3[];

OBJECT_ENTRY_AUTO(CLSID_AudioVibrato3, CAudioVibrato3)

namespace {
constexpr double kPi = 3.141592653589793;
}

HRESULT CAudioVibrato3::UpdateRegistry(bool bRegister) { return UpdateRegistryScript(kRgs_AudioVibrato3, bRegister); }

STDMETHODIMP CAudioVibrato3::Init()
{
    m_PhaseStart = true;
    StartRun();
    return S_OK;
}

STDMETHODIMP CAudioVibrato3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    // Cross-fade length formed in single precision.
    auto length = [this](SAFEARRAY* in, ULONG n) {
        // At 44100 Hz and 50 ms K is 2205; with n = 4000 the cap of n / 4 wins and the length is
        // 1000.
        const float K =
            std::floor(float(EffectArray::SampleRate(in)) * float(std::max<LONG>(m_SmoothTime, 0)) / 1000.0f);
        return int32_t(std::min<double>(K, double(n / 4)));
    };
    return ProcessWholeHeader(InpArray, OutArray, length, [&](const double* x, double* y, ULONG N) {
        const float R = float(EffectArray::SampleRate(*InpArray));
        const float s = m_SweepFrequency / R;
        const double w = 2 * kPi * s;
        // m_SweepPhase is read only here, so a new value waits for the next Init, while frequency
        // and depth are picked up on each call.
        if (m_PhaseStart) {
            m_PhaseBase = m_SweepPhase;
            m_PhaseStep = w;
            m_PhaseCount = 0;
            m_PhaseStart = false;
        } else if (w != m_PhaseStep) {
            // Carry the phase reached so far, less its whole turns, into a new base.
            const double P = m_PhaseBase + double(m_PhaseCount) * m_PhaseStep;
            // A P of 7 rad becomes about 0.717. Without the new base, the new step would be
            // multiplied by the old count and the phase would jump.
            m_PhaseBase = P - 2 * kPi * std::floor(P / (2 * kPi));
            m_PhaseStep = w;
            m_PhaseCount = 0;
        }
        const double depth = m_SweepDepth;
        const double base = m_PhaseBase;
        const int64_t n0 = m_PhaseCount;
        for (ULONG i = 0; i < N; ++i) y[i] = (std::sin(double(n0 + int64_t(i)) * w + base) * depth + 1) * x[i];
        m_PhaseCount += N;
        return S_OK;
    });
}

STDMETHODIMP CAudioVibrato3::Process2(SAFEARRAY** InpArray)
{
    return RunProcess2(InpArray, Process2Result::ProcessResult);
}

STDMETHODIMP CAudioVibrato3::get_SweepDepth(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_SweepDepth;
    return S_OK;
}

STDMETHODIMP CAudioVibrato3::put_SweepDepth(float newVal)
{
    // The negated test refuses NaN as well as negatives. Values above 100 are accepted: 150 gives
    // a depth of 1.5 and a gain between -0.5 and 2.5, so the signal changes sign during part of
    // the sweep.
    if (!(newVal >= 0)) return InvalidArgument();
    m_SweepDepth = newVal / 100;
    return S_OK;
}

STDMETHODIMP CAudioVibrato3::get_SweepFrequency(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_SweepFrequency;
    return S_OK;
}

STDMETHODIMP CAudioVibrato3::put_SweepFrequency(float newVal)
{
    if (!(newVal >= 0)) return InvalidArgument();
    m_SweepFrequency = newVal;
    return S_OK;
}

STDMETHODIMP CAudioVibrato3::get_SweepPhase(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_SweepPhase;
    return S_OK;
}

STDMETHODIMP CAudioVibrato3::put_SweepPhase(float newVal)
{
    // Degrees become radians without a range check; the sine takes any number of turns.
    m_SweepPhase = float(newVal * 2 * kPi / 360);
    return S_OK;
}

STDMETHODIMP CAudioVibrato3::put_SmoothTime(LONG newVal) { return PutSmoothTimeNotNegative(newVal); }
