/*
 * Reduces the level of loud passages by passing each block through CFrameCompressor, whose output
 * can be shorter or longer than the block because samples are carried between calls. Process reads
 * the input, fixes the frame length on the first block of a run, converts the threshold to sample
 * units, and cross-fades the run's start and end with the dry signal. The last block flushes the
 * carried samples and ends the run. Init also ends a run, so the next block chooses a new frame
 * length.
 */
#include "sonoforge/AudioCompressor3.h"

#include "sonoforge/AlignedSamples.h"

#include <algorithm>
#include <cmath>
#include <new>

extern const char kRgs_AudioCompressor3[];

OBJECT_ENTRY_AUTO(CLSID_AudioCompressor3, CAudioCompressor3)

HRESULT CAudioCompressor3::UpdateRegistry(bool bRegister)
{
    return UpdateRegistryScript(kRgs_AudioCompressor3, bRegister);
}

STDMETHODIMP CAudioCompressor3::Init()
{
    StartRun();
    m_Running = false;
    return S_OK;
}

int CAudioCompressor3::FrameLength(uint32_t rate, ULONG samples) const
{
    // C = trunc(R * RMSTime / 1000), 2 when below 1; rounded down to even; at most D / 12.
    int c = ClampToInt<int32_t>(std::trunc(double(rate) * m_RMSTime / 1000.0));
    if (c < 1) c = 2;
    int n = c & ~1;
    const int limit = int(samples / 12);
    if (limit < n) n = limit & ~1;
    // A block of fewer than 24 samples would bring the limit to 0, so 2 is the floor.
    return std::max(n, 2);
}

STDMETHODIMP CAudioCompressor3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    if (!OutArray) return E_POINTER;
    *OutArray = nullptr;
    if (!InpArray || EffectArray::Check(*InpArray) != S_OK) return InvalidArgument();
    SAFEARRAY* in = *InpArray;
    if (EffectArray::Size(in) < kEffectHeaderBytes) return InvalidArgument();
    const ULONG D = EffectArray::SampleCount(in);
    const uint32_t R = EffectArray::SampleRate(in);
    const int bits = EffectArray::BitsPerSample(in);
    // Growing the buffers can throw, and an exception must not leave a COM method; it is turned
    // into the memory error below.
    try {
        aligned::Read(in, m_In);
        const double* x = m_In.data();
        // Done once per run: the frames hold samples from earlier blocks, so a length recomputed
        // from a later block's size would not fit them.
        if (!m_Running) {
            m_Frames.Start(FrameLength(R, D));
            m_Running = true;
        }

        // Threshold T = 10^(dB / 20) * F in single precision, limited to 0 .. F.
        const float F = bits >= 1 ? float(std::ldexp(1.0, bits - 1) - 1.0) : 0.0f;
        float T = float(std::pow(10.0, m_dbThreshold / 20.0) * F);
        if (!(T <= F)) T = F;  // a NaN threshold leaves everything as it is
        if (T < 0.0f) T = 0.0f;

        const bool ending = Ending();
        const int64_t byTime = int64_t(std::floor(double(std::max<LONG>(m_SmoothTime, 0)) * R / 1000.0));
        if (ending) {
            const int64_t m = std::min<int64_t>(D / 4, byTime);
            // The tail is taken from the dry input now and blended into the compressed output
            // further down.
            m_Smooth.SaveTail(x, uint32_t(D), uint32_t(m));
        }
        if (m_FirstBlock) {
            // At 44100 Hz and 20 ms the fade needs 882 samples, so a block under 8820 samples goes
            // without it. Clearing the flag also skips the blend below.
            if (int64_t(D / 10) < byTime)
                m_FirstBlock = 0;  // too short a block for it
            else
                m_Smooth.SaveHead(x, uint32_t(D), uint32_t(byTime));
        }

        m_Out.clear();
        const CFrameCompressor::Settings settings{T, m_TypeEffect, m_Rate};
        m_Frames.Process(x, D, settings, m_LastArray != 0, m_Out);
        // The count to return is what the frames delivered, which need not be D.
        const ULONG p = ULONG(m_Out.size());

        if (m_FirstBlock && p > 0) {
            // The blend needs the whole saved head, so a shorter output is left as it is.
            if (p >= ULONG(m_Smooth.HeadCount())) m_Smooth.BlendHead(m_Out.data(), uint32_t(p));
            m_FirstBlock = 0;
        }
        if (ending) m_Smooth.BlendTail(m_Out.data(), uint32_t(p));
        // The next block belongs to a new run and fixes its own frame length.
        if (m_LastArray) m_Running = false;

        SAFEARRAY* out = aligned::Create(in, m_Out.data(), p);
        if (!out) return MemoryError();
        *OutArray = out;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return MemoryError();
    }
}

STDMETHODIMP CAudioCompressor3::Process2(SAFEARRAY** InpArray)
{
    return RunProcess2(InpArray, Process2Result::ProcessResult);
}

STDMETHODIMP CAudioCompressor3::get_dbThreshold(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = float(m_dbThreshold);
    return S_OK;
}

STDMETHODIMP CAudioCompressor3::put_dbThreshold(float newVal)
{
    m_dbThreshold = newVal;
    return S_OK;
}

STDMETHODIMP CAudioCompressor3::get_Rate(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = float(m_Rate * 100);
    return S_OK;
}

STDMETHODIMP CAudioCompressor3::put_Rate(float newVal)
{
    // Written as a negated comparison so that NaN is refused along with negative values.
    if (!(newVal >= 0.0f)) return InvalidArgument();
    // Percent is kept as a fraction: 50 becomes 0.5, and 100 or more becomes 0.999, which keeps it
    // below 1.
    m_Rate = (newVal >= 100.0f ? 99.9 : double(newVal)) / 100;
    return S_OK;
}

STDMETHODIMP CAudioCompressor3::get_RMSTime(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = float(m_RMSTime);
    return S_OK;
}

STDMETHODIMP CAudioCompressor3::put_RMSTime(float newVal)
{
    if (!(newVal >= 0.0f)) return InvalidArgument();
    m_RMSTime = newVal;
    return S_OK;
}

STDMETHODIMP CAudioCompressor3::get_TypeEffect(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_TypeEffect;
    return S_OK;
}

STDMETHODIMP CAudioCompressor3::put_TypeEffect(LONG newVal)
{
    if (newVal != 1 && newVal != 2) return InvalidArgument();
    m_TypeEffect = newVal;
    return S_OK;
}

STDMETHODIMP CAudioCompressor3::get_dbPostAmplify(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = float(m_dbPostAmplify);
    return S_OK;
}

STDMETHODIMP CAudioCompressor3::put_dbPostAmplify(float newVal)
{
    m_dbPostAmplify = newVal;
    return S_OK;
}

STDMETHODIMP CAudioCompressor3::put_SmoothTime(LONG newVal) { return PutSmoothTimeNotNegative(newVal); }
