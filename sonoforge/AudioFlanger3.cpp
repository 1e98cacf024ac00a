/*
 * Mixes the input with a copy of itself whose delay is swept by a sine, feeding part of the
 * delayed signal back into the line. Compute derives the delay from the settings and the block's
 * rate, and builds the ring buffer when its length changes. The write index and the sample count
 * since Init persist between blocks, so the echo and the sweep continue without a break.
 */
#include "sonoforge/AudioFlanger3.h"

#include <cmath>

extern const char kRgs_AudioFlanger3[];

OBJECT_ENTRY_AUTO(CLSID_AudioFlanger3, CAudioFlanger3)

namespace {
constexpr double kPi = 3.141592653589793;
constexpr int32_t kExtraCells = 2;  // delay 0 .. d needs d + 1 past samples besides the cell being written
}  // namespace

HRESULT CAudioFlanger3::UpdateRegistry(bool bRegister) { return UpdateRegistryScript(kRgs_AudioFlanger3, bRegister); }

STDMETHODIMP CAudioFlanger3::Init()
{
    // Dropping the line makes the next block allocate one for its own rate.
    m_Line.Free();
    m_LineLength = 0;
    m_WriteIndex = 0;
    m_SinceInit = 0;
    StartRun();
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    return ProcessAtRate(InpArray, OutArray, &CAudioFlanger3::Compute);
}

HRESULT CAudioFlanger3::Compute(const double* x, double* y, ULONG N, uint32_t rate)
{
    if (m_TypeEffect != 1 && m_TypeEffect != 2) return InvalidArgument();
    const float m = m_MixDepth;
    const float dry = 1.0f - m;

    // For settings from 0 to 100, type 1 spans 1 to 10 ms and type 2 spans 30 to 50 ms. Type 1 at
    // 50 gives 5.5 ms, which is 242 samples at 44100 Hz.
    const double ms = m_TypeEffect == 1 ? double(m_DelayRate) * 9 / 100 + 1 : double(m_DelayRate) * 20 / 100 + 30;
    const int32_t d = ClampToInt<int32_t>(std::trunc(ms * rate / 1000));
    // Another delay setting, type or sample rate can change the length; the old line's contents
    // are then discarded.
    if (d != m_LineLength || m_Line.Empty()) {
        m_Line.Free();
        m_LineLength = 0;
        if (d > INT32_MAX - kExtraCells || !m_Line.Allocate(size_t(d) + kExtraCells)) return MemoryError();
        m_LineLength = d;
        m_WriteIndex = 0;
    }
    const int32_t ring = d + kExtraCells;

    // Sweep speed in cycles per sample: settings 0 to 100 mean 0.1 to 3 Hz.
    const float s = float((double(m_SweepRate) * 2.9 / 100 + 0.1) / rate);
    // The sweep's width in samples. It cannot pass d because put_SweepDepth stops at 100; with d =
    // 242, a depth of 50 gives 121.
    const float A = float(double(m_SweepDepth) * d / 100);
    const double f = CDelayLine::LimitFeedback(m_FeedBackGain);
    double* line = m_Line.Data();
    int32_t w = m_WriteIndex;

    for (ULONG i = 0; i < N; ++i) {
        // Counting from Init rather than from the block start keeps the sine continuous across
        // blocks.
        const int64_t t = m_SinceInit + int64_t(i);
        const float v = float((std::sin(double(t) * 2 * kPi * s + m_SweepPhase) + 1) * A / 2);
        // Linear interpolation between the delays floor(v) and floor(v) + 1; delay 0 is the
        // current input, delay k >= 1 the value written k samples ago.
        const int32_t k = int32_t(std::min(double(v), double(d)));
        const double q = double(v) - std::trunc(double(v));
        auto tap = [&](int32_t delay) {
            if (delay == 0) return x[i];
            // The delay is at most d + 1, one less than the ring, so one wrap is enough and the
            // cell about to be written is never read.
            int32_t r = w - delay;
            if (r < 0) r += ring;
            return line[r];
        };
        const double lo = tap(k), hi = tap(k + 1);
        // For v = 2.25 this is 0.75 of the sample at delay 2 plus 0.25 of the one at delay 3.
        const double G = hi + (1 - q) * (lo - hi);
        line[w] = G * f + x[i];
        if (++w == ring) w = 0;
        // The first d samples after Init pass unmixed, while the line is still filling.
        y[i] = t < d ? x[i] : dry * x[i] + m * G;
    }
    m_WriteIndex = w;
    m_SinceInit += N;
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::Process2(SAFEARRAY** InpArray)
{
    return RunProcess2(InpArray, Process2Result::ProcessResult);
}

STDMETHODIMP CAudioFlanger3::get_DelayRate(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_DelayRate;
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::put_DelayRate(float newVal)
{
    // Written as a negated comparison so that NaN is rejected too.
    if (!(newVal >= 0)) return InvalidArgument();
    m_DelayRate = newVal;
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::get_MixDepth(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_MixDepth;
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::put_MixDepth(float newVal)
{
    const float v = newVal / 100;
    if (!(v >= 0 && v <= 1)) return InvalidArgument();
    m_MixDepth = v;
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::get_FeedBackGain(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_FeedBackGain;
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::put_FeedBackGain(float newVal)
{
    // Stored without a check; Compute passes it through LimitFeedback for each block.
    m_FeedBackGain = newVal / 100;
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::get_SweepDepth(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_SweepDepth;
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::put_SweepDepth(float newVal)
{
    if (!(newVal >= 0 && newVal <= 100)) return InvalidArgument();
    m_SweepDepth = newVal;
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::get_SweepRate(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_SweepRate;
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::put_SweepRate(float newVal)
{
    if (!(newVal >= 0)) return InvalidArgument();
    m_SweepRate = newVal;
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::get_SweepPhase(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_SweepPhase;
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::put_SweepPhase(float newVal)
{
    // Degrees to radians: 90 becomes about 1.571, which starts the sweep at its widest delay.
    m_SweepPhase = float(newVal * 2 * kPi / 360);
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::get_TypeEffect(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_TypeEffect;
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::put_TypeEffect(LONG newVal)
{
    if (newVal != 1 && newVal != 2) return InvalidArgument();
    // The two types give different delays for the same setting, so switching normally rebuilds the
    // line at the next block.
    m_TypeEffect = newVal;
    return S_OK;
}

STDMETHODIMP CAudioFlanger3::put_SmoothTime(LONG newVal) { return PutSmoothTimeNotNegative(newVal); }
