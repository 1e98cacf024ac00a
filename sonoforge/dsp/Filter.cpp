/*
 * Filters blocks of doubles through a biquad or a caller-supplied FIR, keeping state so that
 * consecutive blocks join without a seam. Design or SetTapCount sets the section up, then Filter
 * or FilterEvery runs it. Both FIR paths put the stored history ahead of the block in m_Work, sum
 * from there and save the newest inputs last. After Reset, the first FIR block with nonzero output
 * fixes an output scale that holds until the next Reset, so taps belong in place before filtering
 * starts.
 */
#include "sonoforge/dsp/Filter.h"

#include "sonoforge/dsp/FirRows.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {
constexpr double kPi = 3.141592653589793;
constexpr int32_t kSpare = 10;
constexpr int32_t kFirTile = 64;
constexpr int32_t kFastTaps = 64;  // from here on a long block is filtered by fast convolution
}  // namespace

CFilter::CFilter() : m_Coefs(m_TapCount + kSpare, 0.0), m_History(m_TapCount + kSpare, 0.0) {}

CFilter::~CFilter() = default;

void CFilter::Reset()
{
    m_X1 = m_X2 = m_Y1 = m_Y2 = 0;
    std::fill(m_History.begin(), m_History.begin() + m_TapCount, 0.0);
    m_FirGain = 1.0;
    m_InputPeak = 0;
    m_NormalisePending = true;
}

bool CFilter::SetTapCount(int32_t count)
{
    count = std::max<int32_t>(count, 0);
    try {
        // Both vectors are complete before either swap, so a failed allocation leaves the old taps
        // and history in place.
        std::vector<double> coefs(size_t(count) + kSpare, 0.0);
        std::vector<double> history(size_t(count) + kSpare, 0.0);
        m_Coefs.swap(coefs);
        m_History.swap(history);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_TapCount = count;
    Reset();
    return true;
}

void CFilter::Design(int32_t type, double gainDb, double frequency, double sampleRate, double qPercent)
{
    m_Type = type;
    // Other types are only stored; the biquad coefficients keep their previous values.
    if (type < kLowPass || type > kHighShelf) return;

    // A is the square root of the linear gain: 6 dB gives A = 1.41, and the peaking and shelf
    // formulas reach A * A = 2.0.
    const double A = std::pow(10.0, gainDb / 40.0);
    const double w0 = 2.0 * kPi * frequency / sampleRate;
    const double s = std::sin(w0);
    const double c = std::cos(w0);
    const double Q = (qPercent == 0 ? 1.0 : qPercent) / 100.0;
    const double alpha = s / (2.0 * Q);

    double b0 = 0, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (type) {
    case kLowPass:
        b0 = (1 - c) / 2;
        b1 = 1 - c;
        b2 = (1 - c) / 2;
        a0 = 1 + alpha;
        a1 = -2 * c;
        a2 = 1 - alpha;
        break;
    case kHighPass:
        b0 = (1 + c) / 2;
        b1 = -(1 + c);
        b2 = (1 + c) / 2;
        a0 = 1 + alpha;
        a1 = -2 * c;
        a2 = 1 - alpha;
        break;
    case kBandPassSkirt:
        b0 = Q * alpha;
        b1 = 0;
        b2 = -Q * alpha;
        a0 = 1 + alpha;
        a1 = -2 * c;
        a2 = 1 - alpha;
        break;
    case kBandPassPeak:
        b0 = alpha;
        b1 = 0;
        b2 = -alpha;
        a0 = 1 + alpha;
        a1 = -2 * c;
        a2 = 1 - alpha;
        break;
    case kNotch:
        b0 = 1;
        b1 = -2 * c;
        b2 = 1;
        a0 = 1 + alpha;
        a1 = -2 * c;
        a2 = 1 - alpha;
        break;
    case kPeakingEQ:
        b0 = 1 + alpha * A;
        b1 = -2 * c;
        b2 = 1 - alpha * A;
        a0 = 1 + alpha / A;
        a1 = -2 * c;
        a2 = 1 - alpha / A;
        break;
    case kLowShelf: {
        // The root is real while Q <= (A * A + 1) / (A - 1)^2, which holds at any gain for slopes
        // from 1 to 100 percent.
        const double beta = s * std::sqrt((A * A + 1) / Q - (A - 1) * (A - 1));
        b0 = A * ((A + 1) - (A - 1) * c + beta);
        b1 = 2 * A * ((A - 1) - (A + 1) * c);
        b2 = A * ((A + 1) - (A - 1) * c - beta);
        a0 = (A + 1) + (A - 1) * c + beta;
        a1 = -2 * ((A - 1) + (A + 1) * c);
        a2 = (A + 1) + (A - 1) * c - beta;
        break;
    }
    case kHighShelf: {
        const double beta = s * std::sqrt((A * A + 1) / Q - (A - 1) * (A - 1));
        b0 = A * ((A + 1) + (A - 1) * c + beta);
        b1 = -2 * A * ((A - 1) + (A + 1) * c);
        b2 = A * ((A + 1) + (A - 1) * c - beta);
        a0 = (A + 1) - (A - 1) * c + beta;
        a1 = 2 * ((A - 1) - (A + 1) * c);
        a2 = (A + 1) - (A - 1) * c - beta;
        break;
    }
    }
    m_A0 = a0;
    m_B0 = b0 / a0;
    m_B1 = b1 / a0;
    m_B2 = b2 / a0;
    m_A1 = a1 / a0;
    m_A2 = a2 / a0;
}

bool CFilter::Filter(const double* input, double* output, int32_t count)
{
    if (count <= 0) return true;
    // Types below kLowPass also run as biquads on the stored coefficients, while types above kFIR
    // leave output as it is.
    if (m_Type < kFIR)
        FilterBiquad(input, output, count);
    else if (m_Type == kFIR)
        return FilterFir(input, output, count);
    return true;
}

void CFilter::FilterBiquad(const double* input, double* output, int32_t count)
{
    const double b0 = m_B0, b1 = m_B1, b2 = m_B2, a1 = m_A1, a2 = m_A2;
    double x1 = m_X1, x2 = m_X2, y1 = m_Y1, y2 = m_Y2;
    for (int32_t n = 0; n < count; ++n) {
        // Reading input[n] before output[n] is written lets the block be filtered in place.
        const double x = input[n];
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        output[n] = y;
    }
    m_X1 = x1;
    m_X2 = x2;
    m_Y1 = y1;
    m_Y2 = y2;
}

bool CFilter::LoadWork(const double* input, int32_t count)
{
    const int32_t T = m_TapCount;
    // Copied first so output may alias input.
    const size_t need = size_t(T) + size_t(count);
    if (m_Work.size() < need) {
        try {
            m_Work.resize(need);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    std::copy(m_History.begin(), m_History.begin() + T, m_Work.data());
    std::copy(input, input + count, m_Work.data() + T);
    return true;
}

void CFilter::KeepHistory(int32_t count)
{
    // With 80 taps and a block of 16 this keeps 64 older inputs and the 16 new ones, so blocks
    // shorter than the filter work too.
    std::copy(m_Work.data() + count, m_Work.data() + count + m_TapCount, m_History.begin());
}

bool CFilter::FilterFir(const double* input, double* output, int32_t count)
{
    const int32_t T = m_TapCount;
    if (!LoadWork(input, count)) return false;
    double* work = m_Work.data();

    double peak = m_InputPeak;
    // The peak has to be taken before the loops below write output, which may be the same array.
    for (int32_t i = 0; i < count; ++i) peak = std::max(peak, std::fabs(input[i]));
    m_InputPeak = peak;

    const double* h = m_Coefs.data();
    const double gain = m_FirGain;
    double maxSum = 0;
    if (T >= kFastTaps && count >= 4 * T) {
        // Long filters over long blocks: the same sums by fast convolution.
        try {
            // Callers can rewrite the taps through Coefficients() between blocks, so they are
            // handed over again here.
            m_Fast.SetTaps(h, T);
        } catch (const std::bad_alloc&) {
            return false;
        }
        m_Fast.Filter(work + T, count, output);
        for (int32_t i = 0; i < count; ++i) {
            maxSum = std::max(maxSum, std::fabs(output[i]));
            output[i] *= gain;
        }
    } else {
        // In a tile of 64 outputs, one tap at a time is applied to a run of adjacent samples. base
        // - j reaches back no further than work[1], so T samples of history are enough.
        for (int32_t i0 = 0; i0 < count; i0 += kFirTile) {
            const int32_t len = std::min(kFirTile, count - i0);
            double acc[kFirTile] = {};
            const double* base = work + T + i0;  // base[i] is input[i0 + i]
            if (len == kFirTile) {
                for (int32_t j = 0; j < T; ++j) {
                    const double hj = h[j];
                    const double* src = base - j;
                    for (int32_t i = 0; i < kFirTile; ++i) acc[i] += hj * src[i];
                }
            } else {
                for (int32_t j = 0; j < T; ++j) {
                    const double hj = h[j];
                    const double* src = base - j;
                    for (int32_t i = 0; i < len; ++i) acc[i] += hj * src[i];
                }
            }
            for (int32_t i = 0; i < len; ++i) {
                maxSum = std::max(maxSum, std::fabs(acc[i]));
                output[i0 + i] = acc[i] * gain;
            }
        }
    }

    KeepHistory(count);

    // m_FirGain is still 1 while the scale is pending, so output holds the plain sums. An input
    // peak of 0.5 and a largest sum of 0.8 give 0.625; the min keeps weak output from being
    // raised. A silent block leaves the scale pending.
    if (m_NormalisePending && maxSum > 0 && m_InputPeak > 0) {
        m_FirGain = std::min(1.0, m_InputPeak / maxSum);
        for (int32_t i = 0; i < count; ++i) output[i] *= m_FirGain;
        m_NormalisePending = false;
    }
    return true;
}

bool CFilter::FilterEvery(const double* input, double* output, int32_t count, int32_t first, int32_t step)
{
    if (count <= 0) return true;
    // Setting the scale needs the largest sum over the whole block, so a pending FIR cannot skip
    // outputs.
    if (m_Type != kFIR || m_NormalisePending || step <= 1 || first < 0) return Filter(input, output, count);
    const int32_t T = m_TapCount;
    // A block of 100 with first = 0 and step = 4 gives 25 outputs, the last at 96, and output 99
    // is then summed separately below. With first past the block there are none.
    const int32_t chosen = first < count ? (count - 1 - first) / step + 1 : 0;
    // Phase r holds work[r], work[r + step], ...: the samples one tap weighs for consecutive
    // chosen outputs lie side by side in one phase.
    const int32_t length = (T + count + step - 1) / step;
    // Allocation comes before output or history is touched, so a failure leaves the stream where
    // it was.
    try {
        m_Phases.resize(size_t(step) * size_t(length));
        m_TapRows.resize(size_t(T));
        m_Chosen.resize(size_t(chosen));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!LoadWork(input, count)) return false;
    const double* work = m_Work.data();
    for (int32_t r = 0; r < step; ++r) {
        double* phase = m_Phases.data() + size_t(r) * size_t(length);
        for (int32_t m = 0, i = r; i < T + count; ++m, i += step) phase[m] = work[i];
    }
    // Output first + k * step weighs work[T + first + k * step - j] by tap j.
    for (int32_t j = 0; j < T; ++j) {
        const int32_t at = T + first - j;
        // With T = 80, first = 3 and step = 4, tap 5 starts at work[78], which is entry 19 of
        // phase 2; the next output takes entry 20, work[82].
        m_TapRows[size_t(j)] = m_Phases.data() + size_t(at % step) * size_t(length) + size_t(at / step);
    }
    FirRows(m_Coefs.data(), T, m_TapRows.data(), chosen, m_FirGain, m_Chosen.data());
    for (int32_t k = 0; k < chosen; ++k) output[first + k * step] = m_Chosen[size_t(k)];
    if (chosen == 0 || first + (chosen - 1) * step != count - 1) {
        const double* newest = work + T + count - 1;
        double acc = 0;
        for (int32_t j = 0; j < T; ++j) acc += m_Coefs[size_t(j)] * newest[-j];
        output[count - 1] = acc * m_FirGain;
    }
    // History advances by the whole block, so Filter and FilterEvery can be mixed on one stream.
    KeepHistory(count);
    return true;
}
