/*
 * Filters each block through a second-order section whose coefficients Design recomputes as the
 * sweep moves. Init clears the filter memory and the sample count and must precede each new run;
 * Process then carries both over from block to block, so the sweep and the filter continue across
 * block borders. The property setters only store values: most reach the sound at the next Design
 * call, the LFO frequency at the next Process and the start phase at the next Init.
 */
#include "sonoforge/AudioWahWah3.h"

#include <algorithm>
#include <cmath>
#include <new>

extern const char kRgs_AudioWahWah3[];

OBJECT_ENTRY_AUTO(CLSID_AudioWahWah3, CAudioWahWah3)

namespace {
constexpr double kPi = 3.141592653589793;
// Counted in samples, so at 44100 Hz the filter holds one cut-off for about 0.68 ms.
constexpr uint64_t kDesignInterval = 30;
}  // namespace

HRESULT CAudioWahWah3::UpdateRegistry(bool bRegister) { return UpdateRegistryScript(kRgs_AudioWahWah3, bRegister); }

STDMETHODIMP CAudioWahWah3::Init()
{
    m_Count = 0;
    m_X1 = m_X2 = m_Y1 = m_Y2 = 0;
    // The zero in m_A0 is not divided by: with m_Count at 0, Process calls Design before it
    // filters the first sample.
    m_B0 = m_B1 = m_B2 = m_A0 = m_A1 = m_A2 = 0;
    m_LfoPhase = m_LFOStartPhase;
    // A new run starts without the end mark of the last one.
    m_LastArray = 0;
    return S_OK;
}

// Coefficients for the sample that follows count c.
void CAudioWahWah3::Design(uint64_t c)
{
    const double m = m_WahFreqOffset;
    // The LFO position comes straight from the count since Init, so it gathers no rounding error
    // over a long run.
    const double l = std::cos(m_LfoPhase + m_LfoStep * double(c + 1));
    // theta is the cut-off as an angle, where pi is half the sample rate. (l + 1) / 2 runs from 0
    // to 1, and as offset and depth are at most 1 the exponent never exceeds 0, which keeps theta
    // at or below pi. With offset 0.3 and depth 0.7 the exponent swings from -4.2 to -1.26, which
    // at 44100 Hz is about 331 Hz to 6255 Hz.
    const double theta = kPi * std::exp(6 * (m + (l + 1) / 2 * m_Depth * (1 - m) - 1));
    const double alpha = std::sin(theta) / (2 * m_Resonance);
    const double cs = std::cos(theta);
    m_B0 = m_B2 = (1 - cs) / 2;
    m_B1 = 1 - cs;
    // The coefficients are left unnormalised; the filter loop in Process divides by m_A0.
    m_A0 = 1 + alpha;
    m_A1 = -2 * cs;
    m_A2 = 1 - alpha;
}

STDMETHODIMP CAudioWahWah3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    // OutArray is cleared before the input is checked, so a call that fails later leaves a null
    // array there.
    if (!OutArray) return E_INVALIDARG;
    *OutArray = nullptr;
    if (!InpArray || EffectArray::Check(*InpArray) != S_OK) return E_INVALIDARG;
    SAFEARRAY* in = *InpArray;
    const ULONG S = EffectArray::Size(in);
    SAFEARRAY* out = EffectArray::Create(S);
    if (!out) return E_OUTOFMEMORY;
    // With no samples behind the header the bytes are returned as they came, and neither the
    // filter state nor the count moves.
    if (S <= kEffectHeaderBytes) {
        if (S) std::memcpy(EffectArray::Bytes(out), EffectArray::Bytes(in), S);
        *OutArray = out;
        return S_OK;
    }
    std::memcpy(EffectArray::Bytes(out), EffectArray::Bytes(in), S);  // header and any odd trailing bytes
    const uint32_t R = EffectArray::SampleRate(in);
    // R cannot be 0 here, because Check refuses a zero rate once the array is longer than its
    // header.
    m_LfoStep = 2 * kPi * m_LFOFrequency / R;
    const ULONG D = EffectArray::SampleCount(in);
    // The samples sit at byte 18: work on aligned copies.
    if (m_blockIn.size() < D) {
        try {
            m_blockIn.resize(D);
            m_blockOut.resize(D);
        } catch (const std::bad_alloc&) {
            // The new array has not reached the caller yet, so it must be released here.
            SafeArrayDestroy(out);
            return E_OUTOFMEMORY;
        }
    }
    double* x = m_blockIn.data();
    double* y = m_blockOut.data();
    EffectArray::Read(in, x, D);

    double x1 = m_X1, x2 = m_X2, y1 = m_Y1, y2 = m_Y2;
    for (ULONG i = 0; i < D; ++i) {
        const uint64_t c = m_Count++;
        // m_Count runs on between blocks, so the renewal points do not depend on how the audio is
        // split up.
        if (c % kDesignInterval == 0) Design(c);
        // The feedback terms take the pure filter output F, not the half-dry mix written to y;
        // feeding back the mix would change the filter's response.
        const double F = (m_B0 * x[i] + m_B1 * x1 + m_B2 * x2 - m_A1 * y1 - m_A2 * y2) / m_A0;
        x2 = x1;
        x1 = x[i];
        y2 = y1;
        y1 = F;
        y[i] = 0.5 * (F + x[i]);
    }
    m_X1 = x1;
    m_X2 = x2;
    m_Y1 = y1;
    m_Y2 = y2;

    if (Ending()) {
        const double K = std::floor(double(R) * double(m_SmoothTime) / 1000.0);
        // The fade takes at most a quarter of the block: 50 ms at 44100 Hz is 2205 samples, but a
        // block of 4000 gets 1000. SaveTail is given the dry input and has to run before BlendTail
        // works on the output.
        const int32_t n = int32_t(std::min(K, double(D / 4)));
        const uint32_t blockSamples = uint32_t(D);
        m_Smooth.SaveTail(x, blockSamples, uint32_t(n));
        m_Smooth.BlendTail(y, blockSamples);
    }
    EffectArray::Write(out, y, D);
    *OutArray = out;
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::Process2(SAFEARRAY** InpArray)
{
    if (!InpArray) return E_INVALIDARG;
    return RunProcess2(InpArray, Process2Result::FalseOnFailure);
}

STDMETHODIMP CAudioWahWah3::get_SmoothEnabled(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = m_SmoothEnabled;
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::get_SmoothTime(LONG* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = m_SmoothTime;
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::put_SmoothTime(LONG newVal)
{
    if (newVal < 0) return E_INVALIDARG;
    m_SmoothTime = newVal;
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::get_LastArray(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = m_LastArray;
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::get_ClippingData(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = m_ClippingData;
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::put_ClippingData(VARIANT_BOOL newVal)
{
    m_ClippingData = newVal;
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::get_Depth(BYTE* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = BYTE(std::trunc(m_Depth * 100));
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::put_Depth(BYTE newVal)
{
    if (newVal > 100) return E_INVALIDARG;
    m_Depth = newVal / 100.0;
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::get_LFOFrequency(float* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = float(m_LFOFrequency);
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::put_LFOFrequency(float newVal)
{
    // NaN fails both comparisons and is refused along with values out of range.
    if (!(newVal >= 0 && newVal <= 40)) return E_INVALIDARG;
    m_LFOFrequency = newVal;
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::get_LFOStartPhase(SHORT* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = SHORT(std::trunc(m_LFOStartPhase * 180 / kPi));
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::put_LFOStartPhase(SHORT newVal)
{
    // The cast turns a negative value into a large one, -1 into 65535, so one comparison guards
    // both ends.
    if (USHORT(newVal) > 359) return E_INVALIDARG;
    m_LFOStartPhase = newVal * kPi / 180;
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::get_Resonance(float* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = float(std::trunc(m_Resonance));
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::put_Resonance(float newVal)
{
    // Zero has to be refused because Design divides by m_Resonance.
    if (!(newVal > 0 && newVal <= 100)) return E_INVALIDARG;
    m_Resonance = newVal;
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::get_WahFreqOffset(BYTE* pVal)
{
    if (!pVal) return E_INVALIDARG;
    *pVal = BYTE(std::trunc(m_WahFreqOffset * 100));
    return S_OK;
}

STDMETHODIMP CAudioWahWah3::put_WahFreqOffset(BYTE newVal)
{
    if (newVal > 100) return E_INVALIDARG;
    m_WahFreqOffset = newVal / 100.0;
    return S_OK;
}
