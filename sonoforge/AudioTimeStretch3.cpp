/*
 * Feeds blocks to a tempo stretcher and returns whatever output it has ready, so a block may come
 * back longer, shorter or empty. Init starts a run and clears its counters; until then Process
 * returns copies. The double m_Expected and the count m_Emitted run side by side through a run,
 * and the last block uses their difference to give the run its exact length.
 */
#include "sonoforge/AudioTimeStretch3.h"

#include "sonoforge/AlignedSamples.h"

#include <cmath>
#include <new>

extern const char kRgs_AudioTimeStretch3[];

OBJECT_ENTRY_AUTO(CLSID_AudioTimeStretch3, CAudioTimeStretch3)

HRESULT CAudioTimeStretch3::UpdateRegistry(bool bRegister)
{
    return UpdateRegistryScript(kRgs_AudioTimeStretch3, bRegister);
}

STDMETHODIMP CAudioTimeStretch3::Init()
{
    StartRun();
    m_Stretcher.Start();
    m_ConfiguredRate = 0;
    m_Fed = false;
    m_Expected = 0;
    m_Emitted = 0;
    return S_OK;
}

STDMETHODIMP CAudioTimeStretch3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    if (!OutArray) return E_POINTER;
    *OutArray = nullptr;
    if (!InpArray || EffectArray::Check(*InpArray) != S_OK) return InvalidArgument();
    SAFEARRAY* in = *InpArray;
    const ULONG S = EffectArray::Size(in);
    const ULONG N = EffectArray::SampleCount(in);
    const bool last = m_LastArray != 0;
    // Before Init, and for header-only arrays that end nothing, the input comes back as it is.
    if (!m_Stretcher.Started() || (S <= kEffectHeaderBytes && !(last && m_Fed))) {
        *OutArray = EffectArray::Copy(in);
        return *OutArray ? S_OK : MemoryError();
    }
    try {
        m_Out.clear();
        const auto sink = [this](const double* s, int64_t n) { m_Out.insert(m_Out.end(), s, s + n); };
        // N is 0 when a header-only array ends the run; the block then only flushes.
        if (N > 0) {
            const uint32_t rate = EffectArray::SampleRate(in);
            if (rate != m_ConfiguredRate) {
                // Configure takes the change in percent: Rate 150 gives 50 and Rate 100 gives 0.
                m_Stretcher.Configure(rate, double(m_Rate) - 100.0);
                m_ConfiguredRate = rate;
            }
            aligned::Read(in, m_In);
            m_Stretcher.Feed(m_In.data(), N, sink);
            // Added block by block, so each counts at its own Rate: 1000 samples at 200 add 500,
            // and 1000 more at 50 add 2000.
            m_Expected += double(N) * 100.0 / m_Rate;
            m_Fed = true;
        }
        if (last) {
            m_Stretcher.Flush(sink);
            // The run totals round(sum of N * 100 / Rate).
            const int64_t owed = std::llround(m_Expected) - m_Emitted;
            // Cuts a surplus or pads with zeros: with 1500.4 expected and 1200 emitted, the last
            // block has 300 samples.
            m_Out.resize(size_t(owed > 0 ? owed : 0), 0.0);
            m_Fed = false;
        }
        SAFEARRAY* out = aligned::Create(in, m_Out.data(), m_Out.size());
        if (!out) return MemoryError();
        // Counted once the array exists, so a failed allocation adds nothing.
        m_Emitted += int64_t(m_Out.size());
        *OutArray = out;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return MemoryError();
    }
}

STDMETHODIMP CAudioTimeStretch3::Process2(SAFEARRAY** InpArray)
{
    return RunProcess2(InpArray, Process2Result::AlwaysOk);
}

STDMETHODIMP CAudioTimeStretch3::get_Rate(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Rate;
    return S_OK;
}

STDMETHODIMP CAudioTimeStretch3::put_Rate(float newVal)
{
    // Limited to 5 .. 4000 (a NaN counts as the lower limit).
    m_Rate = newVal >= 5.0f ? (newVal <= 4000.0f ? newVal : 4000.0f) : 5.0f;
    m_ConfiguredRate = 0;
    return S_OK;
}
