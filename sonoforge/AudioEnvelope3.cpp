/*
 * Applies a gain curve over time to one channel. The setters hold copies of the time and percent
 * points, and Init turns them into a CSpline chosen by SplineType; a change to the points, type,
 * steepness or duration therefore takes effect only at the next Init. Process evaluates the curve
 * at each sample's time, counted from the start of the run in m_SamplesDone, and multiplies.
 * Blocks must therefore arrive in order.
 */
#include "sonoforge/AudioEnvelope3.h"

#include <algorithm>
#include <new>

#include "sonoforge/FloatArray.h"

extern const char kRgs_AudioEnvelope3[];

OBJECT_ENTRY_AUTO(CLSID_AudioEnvelope3, CAudioEnvelope3)

HRESULT CAudioEnvelope3::UpdateRegistry(bool bRegister) { return UpdateRegistryScript(kRgs_AudioEnvelope3, bRegister); }

// Replaces each inner point by S points on a curve from the midpoint before it to the midpoint
// after it, and keeps the first and last points. The result has 2 + (n - 2) * S points;
// neighbouring corners meet at a shared midpoint, which thus appears twice.
void CAudioEnvelope3::RoundCorners(const std::vector<float>& t, const std::vector<float>& g, int32_t steepness,
                                   std::vector<float>& outT, std::vector<float>& outG)
{
    const size_t n = std::min(t.size(), g.size());
    outT.clear();
    outG.clear();
    // Without an inner point there is no corner to round.
    if (n < 3) {
        outT.assign(t.begin(), t.begin() + n);
        outG.assign(g.begin(), g.begin() + n);
        return;
    }
    // At least 2, because u below divides by S - 1.
    const int32_t S = std::max<int32_t>(steepness, 2);
    auto lerp = [](float a, float b, float u) { return a + u * (b - a); };
    // Cubic Bezier M0, P, P, M1 by repeated linear interpolation.
    auto bezier = [&](float m0, float p, float m1, float u) {
        // The point itself serves as both middle control points, which pulls the curve towards it
        // without reaching it. For gains 0, 100, 0 both midpoints are 50; at u = 0.5, a and c are
        // 75, b is 100, and the result is 87.5.
        const float a = lerp(m0, p, u), b = lerp(p, p, u), c = lerp(p, m1, u);
        return lerp(lerp(a, b, u), lerp(b, c, u), u);
    };
    outT.push_back(t[0]);
    outG.push_back(g[0]);
    for (size_t j = 1; j + 1 < n; ++j) {
        const float t0 = (t[j - 1] + t[j]) * 0.5f, t1 = (t[j] + t[j + 1]) * 0.5f;
        const float g0 = (g[j - 1] + g[j]) * 0.5f, g1 = (g[j] + g[j + 1]) * 0.5f;
        for (int32_t i = 0; i < S; ++i) {
            const float u = float(i) / float(S - 1);
            outT.push_back(bezier(t0, t[j], t1, u));
            outG.push_back(bezier(g0, g[j], g1, u));
        }
    }
    outT.push_back(t[n - 1]);
    outG.push_back(g[n - 1]);
}

STDMETHODIMP CAudioEnvelope3::Init()
{
    StartRun();
    // Time starts again at 0 for the new run.
    m_SamplesDone = 0;
    std::vector<float> t, g;
    if (m_pTimes && m_pGains) {
        // Arrays of unequal length are cut to the shorter one. Working on copies leaves the held
        // points untouched when a case below rounds or clears them.
        const size_t n = std::min(m_pTimes->size(), m_pGains->size());
        t.assign(m_pTimes->begin(), m_pTimes->begin() + n);
        g.assign(m_pGains->begin(), m_pGains->begin() + n);
    }
    try {
        std::unique_ptr<CSpline> curve;
        switch (m_SplineType) {
        case 0: curve = std::make_unique<CSpline>(CSpline::kLinear); break;
        case 1: {
            std::vector<float> rt, rg;
            RoundCorners(t, g, m_Steepness, rt, rg);
            t.swap(rt);
            g.swap(rg);
            curve = std::make_unique<CSpline>(CSpline::kFlatHermite);
            break;
        }
        case 2:  // no points: the curve is the end value, 100 %
            t.clear();
            g.clear();
            curve = std::make_unique<CSpline>(CSpline::kFlatHermite);
            break;
        // Other types map to the spline kind one lower, so 3 selects kind 2. The lower bound keeps
        // the subtraction from overflowing for the smallest LONG.
        default: curve = std::make_unique<CSpline>(int32_t(std::max<LONG>(m_SplineType, INT32_MIN + 1) - 1)); break;
        }
        curve->BuildWithEnds(t.data(), g.data(), int32_t(t.size()), 0.0f, m_Duration, 100.0f);
        // Replaced only once the new curve is complete, so running out of memory while building it
        // leaves the former one in place.
        m_pCurve = std::move(curve);
    } catch (const std::bad_alloc&) {
        return MemoryError();
    }
    return S_OK;
}

STDMETHODIMP CAudioEnvelope3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    if (!OutArray) return E_POINTER;
    *OutArray = nullptr;
    if (!InpArray || EffectArray::Check(*InpArray) != S_OK || EffectArray::Size(*InpArray) < kEffectHeaderBytes)
        return InvalidArgument();
    // Both cross-fades cover at most a tenth of the block.
    auto smoothLength = [this](SAFEARRAY* in, ULONG n) {
        // The length from the smoothing time is cut to n / 10: a block of 4410 samples allows at
        // most 441.
        return std::min<int32_t>(CSmooth::Length(EffectArray::SampleRate(in), m_SmoothTime, 0xFFFFFFFFu),
                                 int32_t(n / 10));
    };
    const HRESULT hr = ProcessSameLength(InpArray, OutArray, smoothLength, [&](const double* x, double* y, ULONG N) {
        const double R = double(EffectArray::SampleRate(*InpArray));
        m_SampleRate = R;
        if (!m_pCurve) {  // no curve before Init: unity gain
            std::copy(x, x + N, y);
        } else {
            // Time in double milliseconds: a float would lose whole samples after some minutes.
            for (ULONG i = 0; i < N; ++i) {
                // The count runs on across blocks: at 44100 Hz, sample 44100 lies at 1000 ms
                // whichever block holds it.
                const double t = double(m_SamplesDone + i) * 1000.0 / R;
                // Curve values are percent, so 50 halves the sample.
                const float gain = float(m_pCurve->Value(t)) / 100.0f;
                y[i] = double(gain) * x[i];
            }
        }
        // Advanced without a curve too, so the position always matches the samples received.
        m_SamplesDone += N;
        return S_OK;
    });
    return hr;
}

STDMETHODIMP CAudioEnvelope3::Process2(SAFEARRAY** InpArray)
{
    return RunProcess2(InpArray, Process2Result::ProcessResult);
}

// A null array removes the held points. Otherwise the data is read into a new vector that replaces
// the held one only on success, so a rejected array leaves the earlier points valid.
HRESULT CAudioEnvelope3::PutArray(SAFEARRAY* newVal, std::unique_ptr<std::vector<float>>& held)
{
    if (!newVal) {
        held.reset();
        return S_OK;
    }
    // The nothrow form reports a failed allocation as null, handled on the next line.
    std::unique_ptr<std::vector<float>> copy(new (std::nothrow) std::vector<float>());
    if (!copy) return MemoryError();
    if (!FloatArray::Read(newVal, *copy)) return InvalidArgument();
    held = std::move(copy);
    return S_OK;
}

HRESULT CAudioEnvelope3::GetArray(const std::unique_ptr<std::vector<float>>& held, SAFEARRAY** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = nullptr;
    // Points that were never set are not an error: the caller gets S_OK with a null array.
    if (!held) return S_OK;
    *pVal = FloatArray::Create(*held);
    return *pVal ? S_OK : MemoryError();
}

STDMETHODIMP CAudioEnvelope3::get_TimeArray(SAFEARRAY** pVal) { return GetArray(m_pTimes, pVal); }
STDMETHODIMP CAudioEnvelope3::put_TimeArray(SAFEARRAY* newVal) { return PutArray(newVal, m_pTimes); }
STDMETHODIMP CAudioEnvelope3::get_pcAmplifyArray(SAFEARRAY** pVal) { return GetArray(m_pGains, pVal); }
STDMETHODIMP CAudioEnvelope3::put_pcAmplifyArray(SAFEARRAY* newVal) { return PutArray(newVal, m_pGains); }

STDMETHODIMP CAudioEnvelope3::get_SplineType(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_SplineType;
    return S_OK;
}

STDMETHODIMP CAudioEnvelope3::put_SplineType(LONG newVal)
{
    m_SplineType = newVal;
    return S_OK;
}

STDMETHODIMP CAudioEnvelope3::get_Steepness(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Steepness;
    return S_OK;
}

STDMETHODIMP CAudioEnvelope3::put_Steepness(LONG newVal)
{
    // The lower bound matches the one in RoundCorners; the upper one limits each corner to 100
    // points, so 500 is stored as 100.
    m_Steepness = std::clamp<LONG>(newVal, 2, 100);
    return S_OK;
}

STDMETHODIMP CAudioEnvelope3::get_Duration(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Duration;
    return S_OK;
}

STDMETHODIMP CAudioEnvelope3::put_Duration(float newVal)
{
    // Init passes this to the curve as its end time, in the same milliseconds that Process uses.
    m_Duration = newVal;
    return S_OK;
}
