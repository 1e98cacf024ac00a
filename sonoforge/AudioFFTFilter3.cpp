/*
 * Filters a stream by transforming half-overlapping frames, scaling their coefficients and adding
 * the results back together. put_FFTArray fixes the frame size, Init then allocates the buffers,
 * and Process refuses blocks until that has happened. Each Process call joins the carried samples
 * and the new block in m_Stream, and RunFrames overwrites that buffer in place with finished
 * output. Between blocks m_Carry keeps the raw samples still needed, while m_Tail keeps the half
 * frame of output that waits for its second overlap.
 */
#include "sonoforge/AudioFFTFilter3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sonoforge/FloatArray.h"
#include "sonoforge/dsp/FastHartleyTransform.h"

extern const char kRgs_AudioFFTFilter3[];

OBJECT_ENTRY_AUTO(CLSID_AudioFFTFilter3, CAudioFFTFilter3)

namespace {

constexpr double kPi = 3.141592653589793;

// A power of two shares no bit with its predecessor: 4096 & 4095 is 0, but 6 & 5 is 4.
bool ValidFrameSize(int32_t n) { return n >= 4 && (n & (n - 1)) == 0; }

double GainFromDb(float db)
{
    // NaN counts as unity gain, and the cap at 300 dB limits the factor to 1e15. For example, -20
    // dB gives 0.1.
    if (std::isnan(db)) return 1.0;
    return std::pow(10.0, std::min(double(db), 300.0) / 20.0);
}

}  // namespace

HRESULT CAudioFFTFilter3::UpdateRegistry(bool bRegister)
{
    return UpdateRegistryScript(kRgs_AudioFFTFilter3, bRegister);
}

void CAudioFFTFilter3::FreeBuffers()
{
    // Swapping with an empty vector gives the memory back, which clear() need not do. The gains
    // and m_N stay, so Init can be called again without a new put.
    std::vector<double>().swap(m_Window);
    std::vector<double>().swap(m_ScaledWindow);
    std::vector<double>().swap(m_Frame);
    std::vector<double>().swap(m_RawHalf);
    std::vector<double>().swap(m_Tail);
    std::vector<double>().swap(m_Carry);
    std::vector<double>().swap(m_Stream);
    m_CarryCount = 0;
    m_PendingDrop = 0;
    m_Prepared = false;
}

// The stream starts with half a frame of zeros, so its first samples get the full overlap of two
// frames; they are dropped from the output again.
void CAudioFFTFilter3::StartStream()
{
    std::fill(m_RawHalf.begin(), m_RawHalf.end(), 0.0);
    std::fill(m_Tail.begin(), m_Tail.end(), 0.0);
    std::fill(m_Carry.begin(), m_Carry.end(), 0.0);
    m_CarryCount = m_N / 2;
    m_PendingDrop = m_N / 2;
}

STDMETHODIMP CAudioFFTFilter3::Init()
{
    FreeBuffers();
    // The buffers are already freed here, so a failed Init leaves the filter unprepared.
    if (!ValidFrameSize(m_N) || m_Gains.size() != size_t(m_N)) return InvalidArgument();
    const size_t n = size_t(m_N);
    try {
        m_Window.assign(n, 0.0);
        m_ScaledWindow.assign(n, 0.0);
        m_Frame.assign(n, 0.0);
        m_RawHalf.assign(n / 2, 0.0);
        m_Tail.assign(n / 2, 0.0);
        m_Carry.assign(2 * n + 8, 0.0);
    } catch (const std::bad_alloc&) {
        FreeBuffers();
        return MemoryError();
    }
    for (size_t i = 0; i < n; ++i) {
        // The window is applied before and after the transforms, so each sample is weighted by sin
        // squared. Half a frame further on the sine becomes a cosine, and the two squares add up
        // to 1, which makes overlapping frames sum to the plain signal.
        m_Window[i] = std::sin(kPi * double(i) / double(n));
        m_ScaledWindow[i] = m_Window[i] / double(n);
    }
    StartStream();
    StartRun();
    m_Prepared = true;
    return S_OK;
}

int32_t CAudioFFTFilter3::RunFrames(int32_t len)
{
    const int32_t n = m_N, half = n / 2;
    double* B = m_Stream.data();
    double* frame = m_Frame.data();
    double* raw = m_RawHalf.data();
    const double* w = m_Window.data();
    const double* ws = m_ScaledWindow.data();
    const double* g = m_Gains.data();

    // The first half of the stream is still raw input, but its place is needed for the previous
    // frame's output tail. The raw samples move aside first, as the next frame needs them too.
    std::copy(B, B + half, raw);
    std::copy(m_Tail.begin(), m_Tail.end(), B);
    int32_t f = 0;
    // Stops with more than half a frame and at most a whole frame left, so the remainder fits
    // m_Carry and includes the raw half saved below.
    for (; f < len - n; f += half) {
        std::copy(raw, raw + half, frame);
        std::copy(B + f + half, B + f + n, frame + half);
        for (int32_t i = 0; i < n; ++i) frame[i] *= w[i];
        FastHartleyTransform(frame, n);
        // Coefficient k and n - k stand for k * rate / n; coefficient n/2 (half the rate) takes its
        // own entry, so a flat curve is a flat gain.
        frame[0] *= g[0];
        // Both coefficients of a pair get the same factor, which changes the level of that
        // frequency but not its phase.
        for (int32_t k = 1; k < half; ++k) {
            frame[k] *= g[k];
            frame[n - k] *= g[k];
        }
        frame[half] *= g[half];
        FastHartleyTransform(frame, n);
        // Dividing by n (a power of two) is exact, so w / n gives the same products.
        for (int32_t i = 0; i < n; ++i) frame[i] *= ws[i];
        // The raw second half must be saved before the frame is written back over it, because the
        // next frame starts with it.
        std::copy(B + f + half, B + f + n, raw);
        for (int32_t i = 0; i < half; ++i) frame[i] += B[f + i];
        std::copy(frame, frame + n, B + f);
    }
    std::copy(B + f, B + f + half, m_Tail.begin());
    std::copy(raw, raw + half, m_Carry.begin());
    std::copy(B + f + half, B + len, m_Carry.begin() + half);
    m_CarryCount = len - f;
    return f;
}

STDMETHODIMP CAudioFFTFilter3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    if (!OutArray) return E_POINTER;
    *OutArray = nullptr;
    if (!InpArray || EffectArray::Check(*InpArray) != S_OK) return InvalidArgument();
    if (!m_Prepared) return InvalidArgument();
    SAFEARRAY* in = *InpArray;
    const ULONG S = EffectArray::Size(in);
    if (S <= kEffectHeaderBytes) {
        SAFEARRAY* copy = EffectArray::Copy(in);
        if (!copy) return MemoryError();
        *OutArray = copy;
        return S_OK;
    }
    const int32_t n = m_N;
    const ULONG N = EffectArray::SampleCount(in);
    // Leaves room in 32 bits for the carried samples, the closing frame and the rounding added to
    // N below.
    if (N > ULONG(INT32_MAX - 4 * n)) return InvalidArgument();
    const bool flush = m_LastArray != 0;
    const int32_t c = m_CarryCount;
    const int32_t len = c + int32_t(N);

    if (!flush && len <= n) {  // not a whole frame yet: carry everything, answer no samples
        SAFEARRAY* out = EffectArray::CreateLike(in, 0);
        if (!out) return MemoryError();
        EffectArray::Read(in, m_Carry.data() + c, N);
        m_CarryCount = len;
        *OutArray = out;
        return S_OK;
    }

    // The stream: carried samples, the block and, on the last block, a frame of zeros that lets
    // every real sample be finished.
    const int32_t padded = flush ? len + n : len;
    try {
        if (m_Stream.size() < size_t(padded)) m_Stream.resize(size_t(padded));
    } catch (const std::bad_alloc&) {
        return MemoryError();
    }
    double* B = m_Stream.data();
    std::copy(m_Carry.begin(), m_Carry.begin() + c, B);
    EffectArray::Read(in, B + c, N);
    const double* x = B + c;
    if (flush) std::fill(B + len, B + padded, 0.0);

    // Finished samples: up to the first unprocessed frame start, or all real ones on the last block.
    const int32_t half = n / 2;
    // Rounds up to a whole number of half frames, matching where RunFrames stops. With n = 4096, a
    // first block of 5000 gives padded = 2048 + 5000 = 7048 and u = 4096; after dropping 2048
    // zeros, 2048 samples go out and 2952 stay carried.
    const int32_t u = padded > n ? ((padded - n) + half - 1) / half * half : 0;
    const int32_t end = flush ? len : u;
    const int32_t drop = std::min(m_PendingDrop, end);
    const int32_t count = end - drop;

    // Allocated before RunFrames, so a failure here leaves the carry and the overlap tail
    // untouched.
    SAFEARRAY* out = EffectArray::CreateLike(in, ULONG(count));
    if (!out) return MemoryError();

    // The first-block flag stays set through blocks that yield no samples, so the opening blend
    // falls on the first real output.
    const bool head = m_FirstBlock != 0 && count > 0;
    const bool ending = Ending();
    const int32_t m = CSmooth::Length(EffectArray::SampleRate(in), m_SmoothTime, N);
    // The unfiltered samples have to be saved now, because RunFrames overwrites the stream with
    // filtered ones.
    if (head) m_Smooth.SaveHead(B + drop, uint32_t(count), uint32_t(std::min(m, count)));
    if (ending) m_Smooth.SaveTail(x, uint32_t(N), uint32_t(std::min(m, count)));

    RunFrames(padded);

    double* y = B + drop;  // the output, blended in place before it is written
    m_PendingDrop -= drop;
    if (head) {
        m_Smooth.BlendHead(y, uint32_t(count));
        m_FirstBlock = 0;
    }
    if (ending && count > 0) m_Smooth.BlendTail(y, uint32_t(count));
    EffectArray::Write(out, y, ULONG(count));
    if (flush) StartStream();  // a following block starts a new stream
    *OutArray = out;
    return S_OK;
}

STDMETHODIMP CAudioFFTFilter3::Process2(SAFEARRAY** InpArray)
{
    return RunProcess2(InpArray, Process2Result::AlwaysOk);
}

STDMETHODIMP CAudioFFTFilter3::get_FFTArray(SAFEARRAY** pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = SafeArrayCreateVector(VT_R4, 0, ULONG(m_Gains.size()));
    if (!*pVal) return MemoryError();
    float* values = static_cast<float*>((*pVal)->pvData);
    for (size_t i = 0; i < m_Gains.size(); ++i) values[i] = float(m_Gains[i]);
    return S_OK;
}

STDMETHODIMP CAudioFFTFilter3::put_FFTArray(SAFEARRAY* newVal)
{
    std::vector<float> db;
    if (!FloatArray::Read(newVal, db)) return InvalidArgument();
    // The frame size may change only while unprepared; afterwards the buffers are sized for m_N,
    // and only a list of that length replaces the gains, even in the middle of a run.
    if (!m_Prepared) {
        try {
            m_Gains.assign(db.size(), 1.0);
        } catch (const std::bad_alloc&) {
            return MemoryError();
        }
        m_N = int32_t(db.size());
    }
    if (db.size() == size_t(m_N) && m_N > 0)
        for (int32_t i = 0; i < m_N; ++i) m_Gains[i] = GainFromDb(db[i]);
    return S_OK;
}

STDMETHODIMP CAudioFFTFilter3::SetAdditionalParam(BSTR ParamName, VARIANT)
{
    static const char16_t kDeInit[] = u"DeInit";
    // The name must match exactly, including case; other names are accepted without effect. After
    // DeInit a new Init is needed before Process, and a gain list of another length can be put.
    if (ParamName && SysStringLen(ParamName) == 6 && std::memcmp(ParamName, kDeInit, 6 * sizeof(char16_t)) == 0)
        FreeBuffers();
    return S_OK;
}
