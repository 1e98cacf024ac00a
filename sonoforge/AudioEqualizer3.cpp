/*
 * Turns band gains into a spline over frequency and hands that curve, sampled as a 4096-entry dB
 * table, to an inner FFT filter that does the signal work. Init builds the spline from the held
 * lists, puts the table and then prepares the inner filter, so new bands take effect at the next
 * Init. Process and Process2 first let FollowRate resample the same spline if the block's rate has
 * changed, then forward the block. Smoothing and last-block settings are kept by the inner filter
 * alone.
 */
#include "sonoforge/AudioEqualizer3.h"

#include "sonoforge/FloatArray.h"

#include <new>

extern const char kRgs_AudioEqualizer3[];

OBJECT_ENTRY_AUTO(CLSID_AudioEqualizer3, CAudioEqualizer3)

HRESULT CAudioEqualizer3::UpdateRegistry(bool bRegister)
{
    return UpdateRegistryScript(kRgs_AudioEqualizer3, bRegister);
}

HRESULT CAudioEqualizer3::FinalConstruct()
{
    // Without the inner filter every member that needs it answers its creation failure.
    m_hrFilter = m_pFilter.CoCreateInstance(CLSID_AudioFFTFilter3, nullptr, CLSCTX_INPROC_SERVER);
    // A success code without a pointer is turned into a failure, since the members answer
    // m_hrFilter when the filter is absent.
    if (SUCCEEDED(m_hrFilter) && !m_pFilter) m_hrFilter = E_NOINTERFACE;
    return S_OK;
}

void CAudioEqualizer3::FinalRelease() { m_pFilter.Release(); }

HRESULT CAudioEqualizer3::PutCurve(DWORD sampleRate)
{
    // Entry k acts on the frequency k * rate / 4096; above the highest band frequency the gain is 0 dB.
    SAFEARRAY* psa = SafeArrayCreateVector(VT_R4, 0, kCurvePoints);
    if (!psa) return MemoryError();
    float* db = static_cast<float*>(psa->pvData);
    for (int32_t k = 0; k < kCurvePoints; ++k) {
        // At 44100 Hz entry 100 stands for about 1076.7 Hz. Entries above kCurvePoints / 2 lie
        // over half the rate, and the filter does not read them when it weights a frame.
        const double f = double(k) * double(sampleRate) / kCurvePoints;
        db[k] = (m_pCurve && f <= m_TopFrequency) ? float(m_pCurve->Value(f)) : 0.0f;
    }
    HRESULT hr = m_pFilter->put_FFTArray(psa);
    SafeArrayDestroy(psa);
    // Recorded only on success, so after a failed put the next block still sees a different rate
    // and tries again.
    if (SUCCEEDED(hr)) m_CurveRate = sampleRate;
    return hr;
}

STDMETHODIMP CAudioEqualizer3::Init()
{
    if (!m_pFilter) return m_hrFilter;
    const size_t N = m_pFrequencies ? m_pFrequencies->size() : 0;
    const size_t G = m_pGains ? m_pGains->size() : 0;
    // Unequal counts leave the earlier curve and the inner filter as they were.
    if (N != G) return S_FALSE;
    try {
        std::vector<double> x(N), y(N);
        double top = 0;
        for (size_t k = 0; k < N; ++k) {
            x[k] = (*m_pFrequencies)[k];
            y[k] = (*m_pGains)[k];
        }
        // The last frequency serves as the top of the curve, so the list has to be in ascending
        // order.
        if (N) top = x[N - 1];
        auto curve = std::make_unique<CSpline>(m_CurveType);
        curve->BuildWithEnds(x.data(), y.data(), int32_t(N), 0.0, top, 0.0);
        // The member is replaced only after the build has succeeded; running out of memory keeps
        // the old curve.
        m_pCurve = std::move(curve);
        m_TopFrequency = top;
    } catch (const std::bad_alloc&) {
        return MemoryError();
    }
    // The table must go in before the inner Init, which takes its frame size from the table's
    // length and refuses to prepare without one.
    HRESULT hr = PutCurve(m_CurveRate ? m_CurveRate : kDefaultRate);
    if (FAILED(hr)) return hr;
    return m_pFilter->Init();
}

HRESULT CAudioEqualizer3::FollowRate(SAFEARRAY** InpArray)
{
    // A missing or malformed block is not reported here; the inner filter answers for it.
    if (!m_pCurve || !InpArray || EffectArray::Check(*InpArray) != S_OK) return S_OK;
    if (EffectArray::Size(*InpArray) <= kEffectHeaderBytes) return S_OK;
    const DWORD rate = EffectArray::SampleRate(*InpArray);
    return rate == m_CurveRate ? S_OK : PutCurve(rate);
}

STDMETHODIMP CAudioEqualizer3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    if (!m_pFilter) return m_hrFilter;
    HRESULT hr = FollowRate(InpArray);
    if (FAILED(hr)) return hr;
    return m_pFilter->Process(InpArray, OutArray);
}

STDMETHODIMP CAudioEqualizer3::Process2(SAFEARRAY** InpArray)
{
    if (!m_pFilter) return m_hrFilter;
    HRESULT hr = FollowRate(InpArray);
    if (FAILED(hr)) return hr;
    return m_pFilter->Process2(InpArray);
}

namespace {

HRESULT PutHeld(SAFEARRAY* newVal, std::unique_ptr<std::vector<float>>& held, bool& bad)
{
    bad = false;
    if (!newVal) {
        held.reset();
        return S_OK;
    }
    std::unique_ptr<std::vector<float>> copy(new (std::nothrow) std::vector<float>());
    if (!copy) return E_OUTOFMEMORY;
    // Reading into a copy keeps the held list intact when the array cannot be read.
    if (!FloatArray::Read(newVal, *copy)) {
        bad = true;
        return E_INVALIDARG;
    }
    held = std::move(copy);
    return S_OK;
}

}  // namespace

STDMETHODIMP CAudioEqualizer3::get_dbGainArray(SAFEARRAY** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_pGains ? FloatArray::Create(*m_pGains) : nullptr;
    // A null array with S_OK means nothing was put; null while a list is held means the allocation
    // failed.
    return (m_pGains && !*pVal) ? MemoryError() : S_OK;
}

STDMETHODIMP CAudioEqualizer3::put_dbGainArray(SAFEARRAY* newVal)
{
    bool bad = false;
    HRESULT hr = PutHeld(newVal, m_pGains, bad);
    return bad ? InvalidArgument() : hr == E_OUTOFMEMORY ? MemoryError() : hr;
}

STDMETHODIMP CAudioEqualizer3::get_FrequencyArray(SAFEARRAY** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_pFrequencies ? FloatArray::Create(*m_pFrequencies) : nullptr;
    return (m_pFrequencies && !*pVal) ? MemoryError() : S_OK;
}

STDMETHODIMP CAudioEqualizer3::put_FrequencyArray(SAFEARRAY* newVal)
{
    bool bad = false;
    HRESULT hr = PutHeld(newVal, m_pFrequencies, bad);
    return bad ? InvalidArgument() : hr == E_OUTOFMEMORY ? MemoryError() : hr;
}

STDMETHODIMP CAudioEqualizer3::get_SmoothTime(LONG* pVal)
{
    return m_pFilter ? m_pFilter->get_SmoothTime(pVal) : m_hrFilter;
}
STDMETHODIMP CAudioEqualizer3::put_SmoothTime(LONG newVal)
{
    return m_pFilter ? m_pFilter->put_SmoothTime(newVal) : m_hrFilter;
}
STDMETHODIMP CAudioEqualizer3::get_SmoothEnabled(VARIANT_BOOL* pVal)
{
    return m_pFilter ? m_pFilter->get_SmoothEnabled(pVal) : m_hrFilter;
}
STDMETHODIMP CAudioEqualizer3::put_SmoothEnabled(VARIANT_BOOL newVal)
{
    return m_pFilter ? m_pFilter->put_SmoothEnabled(newVal) : m_hrFilter;
}
STDMETHODIMP CAudioEqualizer3::get_LastArray(VARIANT_BOOL* pVal)
{
    return m_pFilter ? m_pFilter->get_LastArray(pVal) : m_hrFilter;
}
// The flag has to reach the inner filter because that is where samples are held back and released.
STDMETHODIMP CAudioEqualizer3::put_LastArray(VARIANT_BOOL newVal)
{
    return m_pFilter ? m_pFilter->put_LastArray(newVal) : m_hrFilter;
}
