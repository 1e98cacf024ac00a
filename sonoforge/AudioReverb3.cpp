/*
 * Builds the wet signal by averaging parallel feedback combs, low-passing the mean and sending it
 * through two all-passes in series, then mixes it with the dry input. Compute does this per block
 * and keeps line contents, positions and filter history in members, so the sound runs on across
 * block borders. Property changes are picked up at the next block: a new delay length or a tap
 * without a line rebuilds all lines from zero, and a new frequency or sample rate redesigns the
 * low-pass. Init drops everything and restarts the sample count.
 */
#include "sonoforge/AudioReverb3.h"

#include <algorithm>
#include <cmath>

extern const char kRgs_AudioReverb3[];

OBJECT_ENTRY_AUTO(CLSID_AudioReverb3, CAudioReverb3)

namespace {
// Added to the all-pass lines only. Their positions wrap at L, so the loop does not reach these
// cells.
constexpr int32_t kSpareCells = 8;
constexpr ULONG kTile = 256;  // samples whose tap sums are formed together
}  // namespace

HRESULT CAudioReverb3::UpdateRegistry(bool bRegister) { return UpdateRegistryScript(kRgs_AudioReverb3, bRegister); }

STDMETHODIMP CAudioReverb3::Init()
{
    FreeLines();
    // The frequency setter refuses negative values, so -1 forces a design at the next block.
    m_DesignedFrequency = -1;
    m_DesignedRate = -1;
    m_SinceInit = 0;
    m_PosA = m_PosB = 0;
    StartRun();
    return S_OK;
}

void CAudioReverb3::FreeLines()
{
    m_AllPassA.Free();
    m_AllPassB.Free();
    // Frees every slot, not just the first m_nTapDelay, because the count may have been lowered
    // since the lines were made.
    for (auto& t : m_Taps) t.Free();
    m_LineLength = 0;
}

// Fresh zeroed lines of length L for the all-passes and the current taps; false (all freed) when
// memory is short.
bool CAudioReverb3::MakeLines(int32_t L, uint32_t rate)
{
    FreeLines();
    if (L <= 0) return true;  // no lines: the wet path stays 0
    if (L > INT32_MAX - kSpareCells) return false;
    if (!m_AllPassA.Allocate(size_t(L) + kSpareCells) || !m_AllPassB.Allocate(size_t(L) + kSpareCells)) {
        FreeLines();
        return false;
    }
    const LONG n = m_nTapDelay;
    for (LONG t = 0; t < n; ++t) {
        if (!m_Taps[t].Allocate(size_t(L))) {
            FreeLines();
            return false;
        }
        // Staggered starts; every tap is a comb of delay L whatever its start, so the start is
        // taken modulo L to stay inside the line.
        const double back = std::trunc((t + 1) * double(m_DelayTime) / (n + 1) * double(rate) / 1000);
        // With 50 ms at 44100 Hz, L is 2205; of four taps the first goes back 441 cells and starts
        // at 1764, the second at 1323. The remainder is negative when back exceeds L, hence the
        // correction below.
        int64_t p = (int64_t(L) - ClampToInt<int32_t>(back)) % L;
        if (p < 0) p += L;
        m_TapPos[t] = int32_t(p);
    }
    m_LineLength = L;
    // Positions outside fresh lines would run past them.
    m_PosA = m_PosB = 0;
    return true;
}

STDMETHODIMP CAudioReverb3::Process(SAFEARRAY** InpArray, SAFEARRAY** OutArray)
{
    return ProcessAtRate(InpArray, OutArray, &CAudioReverb3::Compute);
}

HRESULT CAudioReverb3::Compute(const double* x, double* y, ULONG N, uint32_t rate)
{
    // The low-pass cannot lie above half the sample rate: 6000 Hz at a rate of 8000 becomes 4000.
    // The lowered value is written back, so the property returns it from then on.
    if (double(rate / 2) < double(m_ReverbrationFrequency)) m_ReverbrationFrequency = float(rate * 0.5);
    const float m = m_MixDepth;
    const float dry = 1.0f - m;
    const float Rf = float(rate);
    const int32_t L = ClampToInt<int32_t>(std::trunc(double(Rf * m_DelayTime / 1000.0f)));
    const LONG n = m_nTapDelay;

    // Raising the tap count can leave slots without a line although L is unchanged. Lowering it
    // needs no rebuild.
    bool tapsMissing = false;
    for (LONG t = 0; t < n; ++t) tapsMissing = tapsMissing || m_Taps[t].Empty();
    if (L != m_LineLength || (L > 0 && tapsMissing)) {
        if (!MakeLines(L, rate)) return MemoryError();
    }

    if (m_ReverbrationFrequency != m_DesignedFrequency || int32_t(rate) != m_DesignedRate) {
        m_LowPass.Design(CFilter::kLowPass, -20, m_ReverbrationFrequency, rate, 50);
        // The history is reseeded only with new coefficients; otherwise it continues from the
        // previous block.
        m_X1 = m_X2 = m_Y1 = m_Y2 = N ? x[0] : 0.0;
        m_DesignedFrequency = m_ReverbrationFrequency;
        m_DesignedRate = int32_t(rate);
    }

    const double b0 = m_LowPass.B0(), b1 = m_LowPass.B1(), b2 = m_LowPass.B2();
    const double a1 = m_LowPass.A1(), a2 = m_LowPass.A2();
    const double rg = CDelayLine::LimitFeedback(m_ReverbrationGain);
    const double g = CDelayLine::LimitFeedback(m_FeedBackGain);
    const bool lines = L > 0;
    const bool combs = lines && n > 0;
    double x1 = m_X1, x2 = m_X2, y1 = m_Y1, y2 = m_Y2;
    int32_t pa = m_PosA, pb = m_PosB;
    double* A = m_AllPassA.Data();
    double* B = m_AllPassB.Data();
    // Stays 0 without lines, which leaves just the dry share in the output.
    double G = 0;

    double M[kTile];
    for (ULONG i0 = 0; i0 < N; i0 += kTile) {
        const ULONG len = std::min(kTile, N - i0);
        // Tap mean of each sample, read before the comb writes at the same cell. Within a stretch
        // shorter than L every cell is visited once, so the samples are independent.
        std::fill(M, M + len, 0.0);
        if (combs) {
            for (ULONG j0 = 0; j0 < len;) {
                ULONG C = len - j0;
                // C ends where the first tap reaches the end of its line, so the inner loop needs
                // no wrap test. With L = 100 and taps at 0 and 60, the stretches are 40, then 60
                // samples.
                for (LONG t = 0; t < n; ++t) C = std::min<ULONG>(C, ULONG(L - m_TapPos[t]));
                const double* xi = x + i0 + j0;
                double* Mi = M + j0;
                for (LONG t = 0; t < n; ++t) {
                    double* cell = m_Taps[t].Data() + m_TapPos[t];
                    for (ULONG j = 0; j < C; ++j) {
                        Mi[j] += cell[j];
                        // The cell is read L samples later: at rg = 0.5 a single 1 comes back as
                        // 1, then 0.5, then 0.25, at intervals of L.
                        cell[j] = rg * cell[j] + xi[j];
                    }
                    m_TapPos[t] += int32_t(C);
                    if (m_TapPos[t] == L) m_TapPos[t] = 0;
                }
                j0 += C;
            }
            for (ULONG j = 0; j < len; ++j) M[j] /= double(n);
        }
        for (ULONG j = 0; j < len; ++j) {
            const ULONG i = i0 + j;
            // Second-order recursive low-pass on the tap mean; x1, x2 hold its last two inputs and
            // y1, y2 its last two outputs.
            const double F = b0 * M[j] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = M[j];
            y2 = y1;
            y1 = F;
            if (lines) {
                // All-pass step: the old cell must be read before it is overwritten, and the
                // output uses the new content. For g = 0.5, an input of 1 into an empty line gives
                // -0.5 at once, 0.75 after L samples and 0.375 after 2 L. The second line repeats
                // this on the first one's output.
                const double a = A[pa];
                A[pa] = F + g * a;
                const double u = a - g * A[pa];
                if (++pa == L) pa = 0;
                const double b = B[pb];
                B[pb] = u + g * b;
                G = b - g * B[pb];
                if (++pb == L) pb = 0;
            }
            // The first L samples after Init pass at full level, since no echo has come out of the
            // combs yet. From then on the dry part drops to its share: with L = 2205, sample 2205
            // is the first one mixed.
            y[i] = m_SinceInit + int64_t(i) < L ? x[i] : dry * x[i] + m * G;
        }
    }
    m_X1 = x1;
    m_X2 = x2;
    m_Y1 = y1;
    m_Y2 = y2;
    // The next block resumes both lines here; m_TapPos was already advanced in place.
    m_PosA = pa;
    m_PosB = pb;
    m_SinceInit += N;
    return S_OK;
}

STDMETHODIMP CAudioReverb3::Process2(SAFEARRAY** InpArray)
{
    return RunProcess2(InpArray, Process2Result::ProcessResult);
}

STDMETHODIMP CAudioReverb3::get_DelayTime(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_DelayTime;
    return S_OK;
}

STDMETHODIMP CAudioReverb3::put_DelayTime(float newVal)
{
    if (!(newVal >= 0)) return InvalidArgument();
    // Only a change in whole samples rebuilds the lines: at 44100 Hz, 50 and 50.01 ms both give
    // 2205 and keep the echoes.
    m_DelayTime = newVal;
    return S_OK;
}

STDMETHODIMP CAudioReverb3::get_MixDepth(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_MixDepth;
    return S_OK;
}

STDMETHODIMP CAudioReverb3::put_MixDepth(float newVal)
{
    const float v = newVal / 100;
    // Written as a negated range test so that NaN is refused too. The input is in percent, the
    // stored value a share: 30 becomes 0.3.
    if (!(v >= 0 && v <= 1)) return InvalidArgument();
    m_MixDepth = v;
    return S_OK;
}

STDMETHODIMP CAudioReverb3::get_FeedBackGain(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_FeedBackGain;
    return S_OK;
}

STDMETHODIMP CAudioReverb3::put_FeedBackGain(float newVal)
{
    const float v = newVal / 100;
    // No upper limit here; Compute passes the gain through LimitFeedback before use.
    if (!(v >= 0)) return InvalidArgument();
    m_FeedBackGain = v;
    return S_OK;
}

STDMETHODIMP CAudioReverb3::get_ReverbrationGain(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_ReverbrationGain;
    return S_OK;
}

STDMETHODIMP CAudioReverb3::put_ReverbrationGain(float newVal)
{
    const float v = newVal / 100;
    if (!(v >= 0 && v <= 1)) return InvalidArgument();
    m_ReverbrationGain = v;
    return S_OK;
}

STDMETHODIMP CAudioReverb3::get_ReverbrationFrequency(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_ReverbrationFrequency;
    return S_OK;
}

STDMETHODIMP CAudioReverb3::put_ReverbrationFrequency(float newVal)
{
    if (!(newVal >= 0)) return InvalidArgument();
    m_ReverbrationFrequency = newVal;
    return S_OK;
}

STDMETHODIMP CAudioReverb3::get_nTapDelay(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_nTapDelay;
    return S_OK;
}

STDMETHODIMP CAudioReverb3::put_nTapDelay(LONG newVal)
{
    // At most one comb per tap slot.
    if (newVal < 0 || newVal > kMaxTaps) return InvalidArgument();
    // Zero is accepted: the combs are skipped and the low-pass receives zeros.
    m_nTapDelay = newVal;
    return S_OK;
}

STDMETHODIMP CAudioReverb3::put_SmoothTime(LONG newVal) { return PutSmoothTimeNotNegative(newVal); }
