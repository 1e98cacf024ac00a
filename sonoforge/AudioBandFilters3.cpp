/*
 * Runs one channel through a single biquad whose coefficients follow the properties. The setters
 * only store values; Process compares them and the block's rate with the values of the last design
 * and calls Redesign when one differs. Redesign also decides whether the result may run, and
 * Process copies the input unchanged when it may not. Init invalidates the remembered design, so
 * the first block of a run starts with a new one.
 */
#include "sonoforge/AudioBandFilters3.h"

#include <algorithm>
#include <cmath>

extern const char kRgs_AudioBandFilters3[];

OBJECT_ENTRY_AUTO(CLSID_AudioBandFilters3, CAudioBandFilters3)

namespace {

// Poles on or inside the unit circle, all coefficients finite.
bool IsStable(const CFilter& f)
{
    const double c[] = {f.B0(), f.B1(), f.B2(), f.A1(), f.A2()};
    // The pole test below looks only at A1 and A2, so a NaN or infinite B coefficient has to be
    // caught here.
    for (double v : c)
        if (!std::isfinite(v)) return false;
    // For the denominator 1 + A1/z + A2/z^2 these two bounds enclose the stable coefficients. A1 =
    // -1.8 with A2 = 0.81 passes, since 1.8 <= 1.81; A1 = -1.9 with the same A2 fails.
    return std::fabs(f.A2()) <= 1 && std::fabs(f.A1()) <= 1 + f.A2();
}

}  // namespace

HRESULT CAudioBandFilters3::UpdateRegistry(bool bRegister)
{
    return UpdateRegistryScript(kRgs_AudioBandFilters3, bRegister);
}

STDMETHODIMP CAudioBandFilters3::Init()
{
    StartRun();
    // No block can have a rate of -1, so the comparison in Process is bound to fail and Redesign
    // clears the filter history left by the previous run.
    m_DesignedRate = m_DesignedFrequency = m_DesignedSteepness = -1;
    m_DesignedGain = 0;
    m_DesignedType = 1;
    return S_OK;
}

void CAudioBandFilters3::Redesign(float rate)
{
    struct Shape {
        int32_t type;
        bool gain;
    };
    // Indexed by FilterType - 1, so the order of the rows defines the public type numbers 1 to 7.
    // The flag tells whether the shape uses dbGain; the others are designed with 0 dB.
    static const Shape kShapes[] = {
        {CFilter::kLowPass, false},       {CFilter::kHighPass, false}, {CFilter::kNotch, false},
        {CFilter::kBandPassSkirt, false}, {CFilter::kLowShelf, true},  {CFilter::kHighShelf, true},
        {CFilter::kPeakingEQ, true},
    };
    m_Filter.Reset();
    if (m_FilterType >= 1 && m_FilterType <= 7) {
        const Shape& s = kShapes[m_FilterType - 1];
        m_Filter.Design(s.type, s.gain ? m_dbGain : 0.0, m_Frequency, rate, m_Steepness);
        m_Stable = IsStable(m_Filter);
    }
    // Another type designs nothing: the filter keeps its previous design.
    m_DesignedRate = rate;
    // The values are recorded for an unknown type too. Otherwise each block would see a difference
    // and reset the filter again.
    m_DesignedFrequency = m_Frequency;
    m_DesignedSteepness = m_Steepness;
    m_DesignedGain = m_dbGain;
    m_DesignedType = m_FilterType;
}

STDMETHODIMP CAudioBandFilters3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    // Both cross-fades are limited to a tenth of the block.
    auto length = [this](SAFEARRAY* in, ULONG) {
        const double m =
            std::floor(double(EffectArray::SampleRate(in)) * double(std::max<LONG>(m_SmoothTime, 0)) / 1000.0);
        // 80 is ten samples of 8 bytes. At 44100 Hz, 50 ms would be 2205 samples, but a block of
        // 10000 samples limits the fade to 1000.
        return int32_t(std::min(m, double((EffectArray::Size(in) - kEffectHeaderBytes) / 80)));
    };
    return ProcessSameLength(InpArray, OutArray, length, [&](const double* x, double* y, ULONG N) {
        const float r = float(EffectArray::SampleRate(*InpArray));
        // The limit of half the sample rate is written back to the property: 30000 Hz on a 44100
        // Hz block becomes 22050 and stays so for later blocks.
        if (m_Frequency > r / 2) m_Frequency = r / 2;
        if (r != m_DesignedRate || m_Frequency != m_DesignedFrequency || m_Steepness != m_DesignedSteepness ||
            m_dbGain != m_DesignedGain || m_FilterType != m_DesignedType)
            Redesign(r);
        if (m_Stable)
            m_Filter.Filter(x, y, int32_t(N));
        else
            std::copy(x, x + N, y);  // a design that would grow without bound is not run
        return S_OK;
    });
}

STDMETHODIMP CAudioBandFilters3::Process2(SAFEARRAY** InpArray)
{
    return RunProcess2(InpArray, Process2Result::AlwaysOk);
}

STDMETHODIMP CAudioBandFilters3::get_Frequency(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Frequency;
    return S_OK;
}

STDMETHODIMP CAudioBandFilters3::put_Frequency(float newVal)
{
    m_Frequency = newVal;
    return S_OK;
}

STDMETHODIMP CAudioBandFilters3::get_Steepness(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Steepness;
    return S_OK;
}

STDMETHODIMP CAudioBandFilters3::put_Steepness(float newVal)
{
    m_Steepness = newVal;
    return S_OK;
}

STDMETHODIMP CAudioBandFilters3::get_FilterType(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_FilterType;
    return S_OK;
}

STDMETHODIMP CAudioBandFilters3::put_FilterType(LONG newVal)
{
    m_FilterType = newVal;
    return S_OK;
}

STDMETHODIMP CAudioBandFilters3::get_dbGain(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_dbGain;
    return S_OK;
}

STDMETHODIMP CAudioBandFilters3::put_dbGain(float newVal)
{
    m_dbGain = newVal;
    return S_OK;
}
