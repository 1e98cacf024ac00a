/*
 * Reduces noise in a stream of blocks with a spectral gate that works from a noise profile,
 * learned from a recording or set directly. Process collects input until the gate has a full
 * block, returns part of the result and carries the newest half over, so that the next call can
 * process it again with the samples that follow and crossfade the seams. Setting LastArray makes
 * the next call return everything still held. Init drops the held samples but keeps the profile.
 */
#include "sonoforge/AudioNoiseRemover3.h"

#include "sonoforge/AlignedSamples.h"

#include <algorithm>
#include <cmath>
#include <new>

extern const char kRgs_AudioNoiseRemover3[];

OBJECT_ENTRY_AUTO(CLSID_AudioNoiseRemover3, CAudioNoiseRemover3)

namespace {

constexpr double kPi = 3.141592653589793;
constexpr HRESULT kUnknownError = static_cast<HRESULT>(0x80040002);

// A quarter sine from 0 towards 1 as the crossfade weight; halfway it is about 0.707, and its
// partner is 1 - s, so the two weights sum to 1. With n = 0 the callers' loops don't run, so
// nothing is divided by zero.
double Rise(size_t i, size_t n) { return std::sin(double(i) * kPi / (2.0 * double(n))); }

// Full scale of the header's sample size, as the frames use it.
float FullScale(SAFEARRAY* psa)
{
    // 16 bits give 32767. Sizes outside 2 to 32 give 0, which the callers refuse.
    const int bits = EffectArray::BitsPerSample(psa);
    return bits >= 2 && bits <= 32 ? float(std::ldexp(1.0, bits - 1) - 1.0) : 0.0f;
}

}  // namespace

HRESULT CAudioNoiseRemover3::UpdateRegistry(bool bRegister)
{
    return UpdateRegistryScript(kRgs_AudioNoiseRemover3, bRegister);
}

CAudioNoiseRemover3::CAudioNoiseRemover3()
{
    m_SmoothEnabled = 0;
    m_SmoothTime = 50;
    m_Gate.SetLength(1024);
}

STDMETHODIMP CAudioNoiseRemover3::Init()
{
    // The profile, the parameters and LastArray stay.
    m_Pending.clear();
    m_CarriedRaw.clear();
    m_CarriedDone.clear();
    m_FirstBlock = VARIANT_TRUE;
    m_Gate.ZeroMask();
    return S_OK;
}

STDMETHODIMP CAudioNoiseRemover3::get_SmoothEnabled(VARIANT_BOOL* pVal)
{
    // A null pointer answers S_FALSE in these getters, whereas the profile methods answer
    // E_POINTER.
    if (!pVal) return S_FALSE;
    *pVal = m_SmoothEnabled;
    return S_OK;
}

STDMETHODIMP CAudioNoiseRemover3::get_SmoothTime(LONG* pVal)
{
    if (!pVal) return S_FALSE;
    *pVal = m_SmoothTime;
    return S_OK;
}

STDMETHODIMP CAudioNoiseRemover3::get_LastArray(VARIANT_BOOL* pVal)
{
    if (!pVal) return S_FALSE;
    *pVal = m_LastArray;
    return S_OK;
}

STDMETHODIMP CAudioNoiseRemover3::get_FFTLength(SHORT* pVal)
{
    if (!pVal) return S_FALSE;
    *pVal = SHORT(m_Gate.Length());
    return S_OK;
}

STDMETHODIMP CAudioNoiseRemover3::put_FFTLength(SHORT newVal)
{
    // Powers of two from 2 to 8192 are taken (4 N must fit the 16-bit block length); other
    // values change nothing.
    try {
        m_Gate.SetLength(newVal);
    } catch (const std::bad_alloc&) {
        return MemoryError();
    }
    return S_OK;
}

STDMETHODIMP CAudioNoiseRemover3::get_ReduceLevel(float* pVal)
{
    if (!pVal) return S_FALSE;
    *pVal = m_Gate.ReduceLevel();
    return S_OK;
}

STDMETHODIMP CAudioNoiseRemover3::put_ReduceLevel(float newVal)
{
    m_Gate.SetReduceLevel(newVal);
    return S_OK;
}

// Leaves the result in m_Run, which the next call overwrites, so callers swap or copy it out
// first. x must not point into m_Run, because the resize may move it.
void CAudioNoiseRemover3::RunFrames(const double* x, size_t count)
{
    m_Run.resize(count);
    m_Gate.Run(x, int64_t(count), m_Run.data());
}

HRESULT CAudioNoiseRemover3::Output(SAFEARRAY* like, const double* samples, size_t count, SAFEARRAY** out)
{
    *out = aligned::Create(like, samples, count);
    return *out ? S_OK : MemoryError();
}

// Output lags behind input. With two calls of 1000 samples, each enough for the gate, the first
// returns 500 and carries 500; the second joins those with its own first 500 and returns 1000,
// crossfaded over samples 0 to 249 and 750 to 999.
STDMETHODIMP CAudioNoiseRemover3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    if (!OutArray) return E_POINTER;
    *OutArray = nullptr;
    if (!InpArray || EffectArray::Check(*InpArray) != S_OK) return InvalidArgument();
    SAFEARRAY* in = *InpArray;
    const bool last = m_LastArray != 0;
    const bool holding = !m_Pending.empty() || !m_CarriedRaw.empty();
    // An array without samples is just copied back, unless LastArray is set and samples are held:
    // then it serves to flush them.
    if (EffectArray::Size(in) <= kEffectHeaderBytes && !(last && holding)) {
        *OutArray = EffectArray::Copy(in);
        return *OutArray ? S_OK : ReportError("Unknown Error", kUnknownError);
    }
    if (EffectArray::Size(in) < kEffectHeaderBytes) return InvalidArgument();
    const float F = FullScale(in);
    if (!(F > 0.0f)) return InvalidArgument();
    const uint32_t R = EffectArray::SampleRate(in);

    try {
        m_Gate.SetScale(F);
        aligned::Read(in, m_Tail);
        m_Pending.insert(m_Pending.end(), m_Tail.begin(), m_Tail.end());
        const size_t c = m_Pending.size();
        const size_t half = size_t(m_Gate.Length() / 2);
        const bool first = m_CarriedRaw.empty();

        if (!last) {
            // Too little for the gate yet: the samples stay in m_Pending and the caller gets an
            // array without samples.
            if (c < size_t(m_Gate.BlockLength())) return Output(in, nullptr, 0, OutArray);
            const size_t h = c / 2;
            RunFrames(m_Pending.data(), c);
            m_Whole.swap(m_Run);  // V: the whole pending input, processed
            if (first) {
                m_Out.assign(m_Whole.begin(), m_Whole.begin() + std::ptrdiff_t(h));
            } else {
                // The carried half with the first half of the new input, processed in context.
                const size_t g = m_CarriedRaw.size();
                m_Joined.assign(m_CarriedRaw.begin(), m_CarriedRaw.end());
                m_Joined.insert(m_Joined.end(), m_Pending.begin(), m_Pending.begin() + std::ptrdiff_t(h));
                RunFrames(m_Joined.data(), m_Joined.size());
                m_Out.swap(m_Run);
                const size_t w = g + h;
                const size_t q1 = g / 2;
                // Starts from the carried samples as processed last time, which continue the
                // previous output, and moves over to the version that was processed with its
                // following input.
                for (size_t i = 0; i < q1; ++i) {
                    const double s = Rise(i, q1);
                    m_Out[i] = (1 - s) * m_CarriedDone[i] + s * m_Out[i];
                }
                const size_t q2 = h / 2;
                // Moves over to the result of the whole pending input, because the next call
                // starts from that result's second half, saved below as m_CarriedDone.
                for (size_t i = 0; i < q2; ++i) {
                    const double s = Rise(i, q2);
                    m_Out[w - q2 + i] = s * m_Whole[h - q2 + i] + (1 - s) * m_Out[w - q2 + i];
                }
            }
            m_FirstBlock = 0;
            // Both halves are saved at the same cut h, raw and processed, so they stay aligned;
            // the raw one must be taken before m_Pending is cleared.
            m_CarriedRaw.assign(m_Pending.begin() + std::ptrdiff_t(h), m_Pending.end());
            m_CarriedDone.assign(m_Whole.begin() + std::ptrdiff_t(h), m_Whole.end());
            m_Pending.clear();
            return Output(in, m_Out.data(), m_Out.size(), OutArray);
        }

        // The last block: everything held is processed to its end (silence after it lets the
        // last frames finish) and returned.
        const size_t g = m_CarriedRaw.size();
        m_Joined.assign(m_CarriedRaw.begin(), m_CarriedRaw.end());
        m_Joined.insert(m_Joined.end(), m_Pending.begin(), m_Pending.end());
        const size_t total = m_Joined.size();
        m_Joined.resize(total + half, 0.0);
        RunFrames(m_Joined.data(), m_Joined.size());
        // The added silence is cut off again, so the output ends with the input's last sample.
        m_Out.assign(m_Run.begin(), m_Run.begin() + std::ptrdiff_t(total));
        if (!first) {
            const size_t q1 = g / 2;
            for (size_t i = 0; i < q1; ++i) {
                const double s = Rise(i, q1);
                m_Out[i] = (1 - s) * m_CarriedDone[i] + s * m_Out[i];
            }
        }
        if (m_SmoothEnabled) {
            // The end fades from processed to the dry input.
            const int64_t n = int64_t(std::floor(float(double(std::max<LONG>(m_SmoothTime, 0)) * R / 1000.0)));
            // At most a quarter of the pending samples: 50 ms at 48000 Hz is 2400, but with 4800
            // pending the fade is 1200 long.
            const int64_t m = std::min<int64_t>(int64_t(c / 4), n);
            m_Smooth.SaveTail(m_Pending.data(), uint32_t(c), uint32_t(m));
            m_Smooth.BlendTail(m_Out.data(), uint32_t(m_Out.size()));
        }
        // LastArray holds for one flush only; with the held samples cleared, the next block starts
        // a new stream.
        m_LastArray = 0;
        m_FirstBlock = 0;
        m_Pending.clear();
        m_CarriedRaw.clear();
        m_CarriedDone.clear();
        return Output(in, m_Out.data(), m_Out.size(), OutArray);
    } catch (const std::bad_alloc&) {
        return MemoryError();
    }
}

STDMETHODIMP CAudioNoiseRemover3::Process2(SAFEARRAY** InpArray)
{
    return RunProcess2(InpArray, Process2Result::FalseOnFailure);
}

// Returns the profile as bare 4-byte floats, half the FFT length of them: 512 values, or 2048
// bytes, for a length of 1024.
STDMETHODIMP CAudioNoiseRemover3::GetNoiseProfile(SAFEARRAY** OutBuf)
{
    if (!OutBuf) return E_POINTER;
    const size_t half = size_t(m_Gate.Length() / 2);
    SAFEARRAY* out = EffectArray::Create(ULONG(half * 4));
    if (!out) return MemoryError();
    std::memcpy(EffectArray::Bytes(out), m_Gate.Profile(), half * 4);
    *OutBuf = out;
    return S_OK;
}

STDMETHODIMP CAudioNoiseRemover3::SetNoiseProfile(SAFEARRAY** InpBuf)
{
    if (!InpBuf) return E_POINTER;
    SAFEARRAY* psa = *InpBuf;
    if (!psa || psa->cDims != 1 || (!psa->pvData && psa->rgsabound[0].cElements)) return InvalidArgument();
    // Counted in bytes, so the array's element type doesn't matter. It must supply at least half
    // the current FFT length in floats; what goes beyond kMaxLength values is ignored.
    const size_t bytes = size_t(psa->rgsabound[0].cElements) * psa->cbElements;
    const int count = int(std::min<size_t>(bytes / 4, size_t(CSpectralGate::kMaxLength)));
    if (count < m_Gate.Length() / 2) return InvalidArgument();
    std::vector<float> values(static_cast<size_t>(count));
    std::memcpy(values.data(), psa->pvData, size_t(count) * 4);
    m_Gate.SetProfile(values.data(), count);
    return S_OK;
}

STDMETHODIMP CAudioNoiseRemover3::LoadNoiseFromWave(SAFEARRAY** InpBuf)
{
    if (!InpBuf || EffectArray::Check(*InpBuf) != S_OK) return InvalidArgument();
    SAFEARRAY* in = *InpBuf;
    if (EffectArray::Size(in) <= kEffectHeaderBytes) return InvalidArgument();
    const float F = FullScale(in);
    if (!(F > 0.0f)) return InvalidArgument();
    try {
        std::vector<double> x;
        aligned::Read(in, x);
        // The scale must match this recording's sample size before Learn runs; Process sets it
        // again for its own input.
        m_Gate.SetScale(F);
        // A sample that fills no frame, or only silence, leaves the profile as it was.
        if (!m_Gate.Learn(x.data(), int64_t(x.size()))) return InvalidArgument();
    } catch (const std::bad_alloc&) {
        return MemoryError();
    }
    return S_OK;
}
