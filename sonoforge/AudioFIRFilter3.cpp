/*
 * Designs filter taps from three parallel lists of band points and runs them over each block. Init
 * accepts the lists only if their counts agree, and the design itself waits for the next Process,
 * since the sample rate is known only from a block. m_Consistent guards against reading lists of
 * unequal length, and m_Redesign marks the taps as out of date.
 */
#include "sonoforge/AudioFIRFilter3.h"

#include <algorithm>
#include <cmath>

#include "sonoforge/FloatArray.h"
#include "sonoforge/dsp/FirDesign.h"

extern const char kRgs_AudioFIRFilter3[];

OBJECT_ENTRY_AUTO(CLSID_AudioFIRFilter3, CAudioFIRFilter3)

namespace {
constexpr int32_t kDefaultTaps = 50;
}

CAudioFIRFilter3::CAudioFIRFilter3()
{
    m_Filter.SetType(CFilter::kFIR);
    m_Filter.SetTapCount(kDefaultTaps);
}

HRESULT CAudioFIRFilter3::UpdateRegistry(bool bRegister)
{
    return UpdateRegistryScript(kRgs_AudioFIRFilter3, bRegister);
}

STDMETHODIMP CAudioFIRFilter3::Init()
{
    StartRun();
    // Forces a new design at the rate of the next block, even if the lists are unchanged.
    m_Redesign = true;
    if (m_Frequencies.size() != m_Gains.size() || m_Frequencies.size() != m_Weights.size()) {
        m_Consistent = false;
        return InvalidArgument();
    }
    m_BandPoints = int32_t(m_Frequencies.size());
    m_Consistent = true;
    m_Filter.Reset();
    return S_OK;
}

STDMETHODIMP CAudioFIRFilter3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    if (!OutArray) return E_POINTER;
    *OutArray = nullptr;
    // Until an Init has fixed a common count, the lists cannot be read as band points.
    if (!m_Consistent) return InvalidArgument();
    // Both cross-fades at most a tenth of the block.
    auto smoothLength = [this](SAFEARRAY* in, ULONG) {
        // 80 is ten samples of 8 bytes: 48000 data bytes hold 6000 samples and allow a blend of
        // 600.
        const ULONG tenth = (EffectArray::Size(in) - kEffectHeaderBytes) / 80;
        return std::min<int32_t>(CSmooth::Length(EffectArray::SampleRate(in), m_SmoothTime, 0xFFFFFFFFu),
                                 int32_t(tenth));
    };
    return ProcessSameLength(InpArray, OutArray, smoothLength, [&](const double* x, double* y, ULONG N) {
        try {
            if (m_Redesign) {
                const int32_t T = m_Filter.TapCount();
                FirDesign design(T);
                DesignFIR(design, m_Frequencies.data(), m_Gains.data(), m_Weights.data(), m_BandPoints,
                          float(EffectArray::SampleRate(*InpArray)));
                std::copy(design.m_Coefficients, design.m_Coefficients + T, m_Filter.Coefficients());
                // Cleared only after the taps are copied, so a design that runs out of memory is
                // tried again with the next block.
                m_Redesign = false;
            }
            m_Filter.Filter(x, y, int32_t(N));
        } catch (const std::bad_alloc&) {
            return MemoryError();
        }
        return S_OK;
    });
}

STDMETHODIMP CAudioFIRFilter3::Process2(SAFEARRAY** InpArray)
{
    return RunProcess2(InpArray, Process2Result::AlwaysOk);
}

HRESULT CAudioFIRFilter3::PutList(SAFEARRAY* newVal, std::vector<float>& list, bool toLinear)
{
    std::vector<float> values;
    if (!FloatArray::Read(newVal, values)) return InvalidArgument();
    // Gains are held as linear factors, so 20 dB is stored as 10 and -20 dB as 0.1.
    if (toLinear)
        for (float& v : values) v = std::pow(10.0f, v / 20.0f);
    // DesignFIR reads m_BandPoints entries from each list, so a list of another length blocks
    // Process until Init succeeds again. A list of the same length can be replaced during a run.
    if (values.size() != size_t(m_BandPoints)) m_Consistent = false;
    list.swap(values);
    return S_OK;
}

HRESULT CAudioFIRFilter3::GetList(const std::vector<float>& list, SAFEARRAY** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = FloatArray::Create(list);
    return *pVal ? S_OK : MemoryError();
}

STDMETHODIMP CAudioFIRFilter3::get_FreqArray(SAFEARRAY** pVal) { return GetList(m_Frequencies, pVal); }
STDMETHODIMP CAudioFIRFilter3::put_FreqArray(SAFEARRAY* newVal) { return PutList(newVal, m_Frequencies, false); }

STDMETHODIMP CAudioFIRFilter3::get_dbGainArray(SAFEARRAY** pVal) { return GetList(m_Gains, pVal); }

STDMETHODIMP CAudioFIRFilter3::put_dbGainArray(SAFEARRAY* newVal)
{
    HRESULT hr = PutList(newVal, m_Gains, true);
    // New gains reach the taps with the next block. Frequencies and weights are picked up whenever
    // the next design runs.
    if (SUCCEEDED(hr)) m_Redesign = true;
    return hr;
}

STDMETHODIMP CAudioFIRFilter3::get_WeightArray(SAFEARRAY** pVal) { return GetList(m_Weights, pVal); }
STDMETHODIMP CAudioFIRFilter3::put_WeightArray(SAFEARRAY* newVal) { return PutList(newVal, m_Weights, false); }

STDMETHODIMP CAudioFIRFilter3::get_CoefficientCount(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Filter.TapCount();
    return S_OK;
}

STDMETHODIMP CAudioFIRFilter3::put_CoefficientCount(LONG newVal)
{
    // Limits the count to 10..256 and clears the lowest bit to make it even: 5 becomes 10, 51
    // becomes 50 and 300 becomes 256.
    const int32_t T = std::clamp<int32_t>(newVal, 10, 256) & ~1;
    if (!m_Filter.SetTapCount(T)) return MemoryError();
    m_Redesign = true;  // the new taps start empty
    return S_OK;
}
