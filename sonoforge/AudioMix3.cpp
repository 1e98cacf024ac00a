/*
 * Collects blocks per input and mixes them on demand. SetInputArray queues a block's samples
 * together with its gain, and GetOutputArray takes an equal number of samples from each enabled
 * input, sums them and applies an overall gain. Init must come first, since it makes the input
 * records, and again after Count has grown beyond them.
 */
#include "sonoforge/AudioMix3.h"

#include "sonoforge/AlignedSamples.h"
#include "sonoforge/BaseFormat.h"

#include <algorithm>
#include <new>

extern const char kRgs_AudioMix3[];

OBJECT_ENTRY_AUTO(CLSID_AudioMix3, CAudioMix3)

HRESULT CAudioMix3::UpdateRegistry(bool bRegister) { return UpdateRegistryScript(kRgs_AudioMix3, bRegister); }

CAudioMix3::CAudioMix3() { m_Header = baseformat::Default(); }

// The clamp turns number 0 into 1 and a number above Count into Count. If Init ran with Count 2
// there are 12 records, so after Count is raised to 20, number 12 still works and 15 gives null.
CAudioMix3::Input* CAudioMix3::Record(LONG num)
{
    const LONG n = std::clamp<LONG>(num, 1, m_Count);
    if (size_t(n) > m_Inputs.size()) return nullptr;
    return &m_Inputs[size_t(n) - 1];
}

// The new records are built aside and swapped in, so running out of memory leaves the old ones
// intact. Success drops all queued samples and enables the first Count inputs.
STDMETHODIMP CAudioMix3::Init()
{
    try {
        std::vector<Input> inputs(size_t(m_Count) + 10);
        for (LONG i = 0; i < m_Count; ++i) inputs[size_t(i)].enabled = VARIANT_TRUE;
        m_Inputs.swap(inputs);
    } catch (const std::bad_alloc&) {
        return MemoryError();
    }
    m_EnabledCount = m_Count;
    return S_OK;
}

STDMETHODIMP CAudioMix3::SetInputArray(LONG Num, SAFEARRAY** Array, float pcAmplify)
{
    Input* input = Record(Num);
    if (!input) return InvalidArgument();
    if (!Array || EffectArray::Check(*Array) != S_OK) return InvalidArgument();
    SAFEARRAY* in = *Array;
    const ULONG D = EffectArray::SampleCount(in);
    if (D < 1) return S_OK;
    const WAVEFORMATEX h = EffectArray::Header(in);
    if (h.wFormatTag != m_Header.wFormatTag || h.nSamplesPerSec != m_Header.nSamplesPerSec ||
        h.wBitsPerSample != m_Header.wBitsPerSample)
        return S_OK;  // another format: ignored
    try {
        // The gain is kept with the block, so a later call with another gain leaves queued blocks
        // unchanged.
        Block block{{}, pcAmplify, 0};
        aligned::Read(in, block.samples);
        input->queue.push_back(std::move(block));
        // pending must equal the unread samples in the queue: GetOutputArray relies on it and
        // takes the front block without testing for an empty queue.
        input->pending += D;
    } catch (const std::bad_alloc&) {
        return MemoryError();
    }
    return S_OK;
}

STDMETHODIMP CAudioMix3::GetOutputArray(float pcAmplify, SAFEARRAY** Array)
{
    if (!Array) return E_POINTER;
    *Array = nullptr;
    if (m_Inputs.empty() || size_t(m_Count) > m_Inputs.size()) return InvalidArgument();

    int64_t M = -1;
    for (LONG i = 0; i < m_Count; ++i) {
        const Input& in = m_Inputs[size_t(i)];
        // The slowest enabled input sets the length, with -1 standing for none seen yet: 480 and
        // 300 pending samples give 300, and 180 stay queued. A disabled input neither counts nor
        // loses samples.
        if (in.enabled) M = M < 0 ? in.pending : std::min(M, in.pending);
    }
    if (M < 0 || m_EnabledCount <= 0) M = 0;  // nothing enabled: an empty block
    if (M > int64_t((0xFFFFFFFFu - kEffectHeaderBytes) / 8)) M = (0xFFFFFFFFu - kEffectHeaderBytes) / 8;

    try {
        std::vector<double> y(size_t(M), 0.0);
        for (LONG i = 0; i < m_Count && M > 0; ++i) {
            Input& in = m_Inputs[size_t(i)];
            if (!in.enabled) continue;
            // Inputs are added in order, each sample's sum formed input by input.
            int64_t done = 0;
            while (done < M) {
                Block& b = in.queue.front();
                const double gain = double(b.gain) / 100.0;
                // Takes what is left of the block or of the output, whichever is less. For M = 300
                // and two blocks of 200, the first is used up and the second stays in front with
                // read at 100.
                const size_t take = std::min<size_t>(b.samples.size() - b.read, size_t(M - done));
                for (size_t k = 0; k < take; ++k) y[size_t(done) + k] += gain * b.samples[b.read + k];
                b.read += take;
                done += int64_t(take);
                if (b.read == b.samples.size()) in.queue.pop_front();
            }
            in.pending -= M;
        }
        const double scale = double(pcAmplify) / 100.0;
        for (double& v : y) v *= scale;

        SAFEARRAY* out = baseformat::MakeArray(m_Header, y);
        if (!out) return MemoryError();
        *Array = out;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return MemoryError();
    }
}

STDMETHODIMP CAudioMix3::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Count;
    return S_OK;
}

STDMETHODIMP CAudioMix3::put_Count(LONG newVal)
{
    m_Count = std::clamp<LONG>(newVal, 1, 1000);
    return S_OK;
}

STDMETHODIMP CAudioMix3::get_Enabled(LONG Num, VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    Input* input = Record(Num);
    if (!input) return InvalidArgument();
    *pVal = input->enabled;
    return S_OK;
}

STDMETHODIMP CAudioMix3::put_Enabled(LONG Num, VARIANT_BOOL newVal)
{
    Input* input = Record(Num);
    if (!input) return InvalidArgument();
    // Flags are compared as booleans, so the count follows the number of enabled inputs.
    const VARIANT_BOOL value = newVal ? VARIANT_TRUE : VARIANT_FALSE;
    if (value != input->enabled) m_EnabledCount += value ? 1 : -1;
    input->enabled = value;
    return S_OK;
}

STDMETHODIMP CAudioMix3::get_BaseSampleRate(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = LONG(m_Header.nSamplesPerSec);
    return S_OK;
}

STDMETHODIMP CAudioMix3::put_BaseSampleRate(LONG newVal)
{
    baseformat::SetRate(m_Header, newVal);
    return S_OK;
}

STDMETHODIMP CAudioMix3::get_BaseSampleSize(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Header.wBitsPerSample;
    return S_OK;
}

STDMETHODIMP CAudioMix3::put_BaseSampleSize(LONG newVal)
{
    baseformat::SetSampleSize(m_Header, newVal);
    return S_OK;
}
