/*
 * Delays one channel through a circular buffer that feeds part of its output back, and mixes the
 * result with the dry input. Process passes Compute to ProcessAtRate; Compute sizes the line from
 * the delay time and the block's rate, then runs the sample loop. The line, its position and the
 * count of samples passed survive between blocks, so an echo continues across block borders. Init
 * drops the line, which silences what a previous run left in it.
 */
#include "sonoforge/AudioDelay3.h"

#include <cmath>

extern const char kRgs_AudioDelay3[];

OBJECT_ENTRY_AUTO(CLSID_AudioDelay3, CAudioDelay3)

namespace {
// Allocated beyond the delay length. With a delay of 0 samples the loop still uses cell 0, which
// exists thanks to these.
constexpr int32_t kSpareCells = 8;
}

HRESULT CAudioDelay3::UpdateRegistry(bool bRegister) { return UpdateRegistryScript(kRgs_AudioDelay3, bRegister); }

STDMETHODIMP CAudioDelay3::Init()
{
    m_Line.Free();
    m_LineLength = -1;
    StartRun();
    return S_OK;
}

STDMETHODIMP CAudioDelay3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    // No head blend is requested here because Compute does its own.
    return ProcessAtRate(InpArray, OutArray, &CAudioDelay3::Compute, HeadBlend::None);
}

HRESULT CAudioDelay3::Compute(const double* x, double* y, ULONG N, uint32_t rate)
{
    if (m_TypeEffect != 1 && m_TypeEffect != 2) return InvalidArgument();
    const float m = m_MixDepth;
    const float dry = 1.0f - m;

    // 250 ms at 44100 Hz give 11025 cells.
    const int32_t c = ClampToInt<int32_t>(std::trunc(double(m_DelayTime) * rate / 1000.0));
    if (c != m_LineLength) {
        m_Line.Free();
        // -1 matches no valid length, so after a failed allocation the next call tries again
        // instead of using a freed line.
        m_LineLength = -1;
        if (c > INT32_MAX - kSpareCells || !m_Line.Allocate(size_t(c) + kSpareCells)) return MemoryError();
        m_LineLength = c;
        m_Position = 0;
        m_SinceMade = 0;
    }

    // The start cross-fade covers the smoothing time, unless the block is shorter.
    const uint32_t blockSamples = uint32_t(N);
    bool head = m_FirstBlock != 0;
    if (head) {
        const double K = std::floor(double(rate) * double(std::max<LONG>(m_SmoothTime, 0)) / 1000.0);
        // A fade longer than the block is dropped entirely, not shortened.
        if (K > double(N)) {
            m_FirstBlock = 0;
            head = false;
        } else {
            m_Smooth.SaveHead(x, blockSamples, uint32_t(K));
        }
    }

    const double f = CDelayLine::LimitFeedback(m_FeedBackGain);
    double* line = m_Line.Data();
    int32_t pos = m_Position;
    for (ULONG i = 0; i < N; ++i) {
        // The cell at pos holds the value written c samples ago. For type 1 with c = 2, f = 0.5, m
        // = 0.5 and a line of zeros, the input 1, 0, 0, 0, 0 gives 1, 0, 0.5, 0, 0.25.
        const double old = line[pos];
        const double v = f * old + x[i];
        line[pos] = v;
        const double w = m_TypeEffect == 1 ? dry * x[i] + m * old : m * (old - f * v) + dry * x[i];
        if (++pos >= c) pos = 0;
        // Until c samples have gone through the line there is nothing delayed to mix, so the input
        // passes at full level instead of being scaled by dry.
        y[i] = m_SinceMade + int64_t(i) < c ? x[i] : w;
    }
    m_Position = pos;
    m_SinceMade += N;

    if (head) {
        m_Smooth.BlendHead(y, blockSamples);
        m_FirstBlock = 0;
    }
    return S_OK;
}

STDMETHODIMP CAudioDelay3::Process2(SAFEARRAY** InpArray)
{
    return RunProcess2(InpArray, Process2Result::ProcessResult);
}

STDMETHODIMP CAudioDelay3::get_DelayTime(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_DelayTime;
    return S_OK;
}

STDMETHODIMP CAudioDelay3::put_DelayTime(float newVal)
{
    // The negated test also refuses NaN.
    if (!(newVal >= 0)) return InvalidArgument();
    m_DelayTime = newVal;
    return S_OK;
}

STDMETHODIMP CAudioDelay3::get_MixDepth(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_MixDepth;
    return S_OK;
}

STDMETHODIMP CAudioDelay3::put_MixDepth(float newVal)
{
    if (!(newVal >= 0 && newVal <= 100)) return InvalidArgument();
    m_MixDepth = newVal / 100;
    return S_OK;
}

STDMETHODIMP CAudioDelay3::get_FeedBackGain(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_FeedBackGain;
    return S_OK;
}

STDMETHODIMP CAudioDelay3::put_FeedBackGain(float newVal)
{
    // Stored without a range check; Compute passes the value through LimitFeedback before use.
    m_FeedBackGain = newVal / 100;
    return S_OK;
}

STDMETHODIMP CAudioDelay3::get_TypeEffect(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_TypeEffect;
    return S_OK;
}

STDMETHODIMP CAudioDelay3::put_TypeEffect(LONG newVal)
{
    if (newVal != 1 && newVal != 2) return InvalidArgument();
    m_TypeEffect = newVal;
    return S_OK;
}

STDMETHODIMP CAudioDelay3::put_SmoothTime(LONG newVal) { return PutSmoothTimeNotNegative(newVal); }
