/*
 * Feeds each block to the stretcher, whose output goes straight through the interpolator into
 * m_Out, the queue of finished samples. A block may therefore return fewer or more samples than it
 * brought, and m_TotalIn and m_Emitted keep the account that the last block settles. Init starts
 * the stretcher and zeroes that account, so it comes before the first block of a run.
 */
#include "sonoforge/AudioPitchShift3.h"

#include "sonoforge/AlignedSamples.h"

#include <algorithm>
#include <cmath>
#include <new>

extern const char kRgs_AudioPitchShift3[];

OBJECT_ENTRY_AUTO(CLSID_AudioPitchShift3, CAudioPitchShift3)

HRESULT CAudioPitchShift3::UpdateRegistry(bool bRegister)
{
    return UpdateRegistryScript(kRgs_AudioPitchShift3, bRegister);
}

STDMETHODIMP CAudioPitchShift3::Init()
{
    StartRun();
    m_Stretcher.Start();
    m_Interpolator.Reset(100.0 / m_Rate);
    // No block with samples passes for rate 0, so the first one configures the stretcher.
    m_ConfiguredRate = 0;
    m_Fed = false;
    m_TotalIn = 0;
    m_Emitted = 0;
    m_HeadSaved = false;
    m_Out.clear();
    return S_OK;
}

STDMETHODIMP CAudioPitchShift3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    if (!OutArray) return E_POINTER;
    *OutArray = nullptr;
    if (!InpArray || EffectArray::Check(*InpArray) != S_OK) return InvalidArgument();
    SAFEARRAY* in = *InpArray;
    const ULONG S = EffectArray::Size(in);
    const ULONG N = EffectArray::SampleCount(in);
    const bool last = m_LastArray != 0;
    // An array without samples is still processed when it ends a run that was fed, since the
    // stretcher's remainder has to come out.
    if (!m_Stretcher.Started() || (S <= kEffectHeaderBytes && !(last && m_Fed))) {
        *OutArray = EffectArray::Copy(in);
        return *OutArray ? S_OK : MemoryError();
    }
    try {
        const auto sink = [this](const double* s, int64_t n) { m_Interpolator.Process(s, n, m_Out); };
        aligned::Read(in, m_In);
        const double* x = m_In.data();
        if (N > 0) {
            const uint32_t rate = EffectArray::SampleRate(in);
            if (rate != m_ConfiguredRate) {
                // The stretcher takes a change in percent. Rate 50 gives -50, half the tempo and
                // twice the samples; the step 100 / 50 = 2 then restores the duration at double
                // pitch.
                m_Stretcher.Configure(rate, m_Rate - 100.0);
                m_Interpolator.SetStep(100.0 / m_Rate);
                m_ConfiguredRate = rate;
            }
            // The start cross-fade keeps the run's first n dry samples.
            if (m_FirstBlock && !m_HeadSaved) {
                const int64_t byTime = int64_t(rate) * std::max<LONG>(m_SmoothTime, 0) / 1000;
                const int64_t n = std::min<int64_t>(N / 4, byTime);
                m_Smooth.SaveHead(x, uint32_t(N), uint32_t(n));
                // Several blocks can pass before any output appears, so m_FirstBlock alone would
                // let a later block overwrite the saved head.
                m_HeadSaved = true;
            }
            m_Stretcher.Feed(x, N, sink);
            m_TotalIn += N;
            m_Fed = true;
        }
        if (last) {
            m_Stretcher.Flush(sink);
            m_Interpolator.Finish(m_TotalIn, m_Out);
            // With 1000 samples in and 940 handed out, m_Out is cut, or filled with zeros, to
            // exactly 60.
            const int64_t owed = m_TotalIn - m_Emitted;
            m_Out.resize(size_t(std::max<int64_t>(owed, 0)));
            m_Fed = false;
        }
        // Output waits until the start cross-fade can act on the run's first samples.
        size_t give = m_Out.size();
        if (m_FirstBlock) {
            // With a head of 100, a block yielding 40 returns no samples; if the next adds 80, all
            // 120 go out blended. A last block goes out even when too short to blend.
            const size_t head = size_t(m_Smooth.HeadCount());
            if (give >= head || last) {
                if (give >= head) m_Smooth.BlendHead(m_Out.data(), uint32_t(give));
                m_FirstBlock = 0;
            } else {
                give = 0;
            }
        }
        SAFEARRAY* out = aligned::Create(in, m_Out.data(), give);
        if (!out) return MemoryError();
        // Dropped only once the output array exists, so a failed allocation leaves the queue
        // whole.
        m_Out.erase(m_Out.begin(), m_Out.begin() + std::ptrdiff_t(give));
        m_Emitted += int64_t(give);
        *OutArray = out;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return MemoryError();
    }
}

STDMETHODIMP CAudioPitchShift3::Process2(SAFEARRAY** InpArray)
{
    return RunProcess2(InpArray, Process2Result::AlwaysOk);
}

STDMETHODIMP CAudioPitchShift3::get_Rate(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = float(m_Rate);
    return S_OK;
}

STDMETHODIMP CAudioPitchShift3::put_Rate(float newVal)
{
    // The tempo is Rate / 100 and the interpolation step 100 / Rate: both need Rate > 0.
    if (!(newVal > 0.0f) || !std::isfinite(newVal)) return InvalidArgument();
    m_Rate = newVal;
    // Makes the next block with samples reconfigure both stages, even in mid-run.
    m_ConfiguredRate = 0;
    return S_OK;
}
