/*
 * Runs a long FIR filter by multiplying spectra instead of summing taps. SetTaps prepares the
 * scaled spectrum and has to come before Filter, which overwrites one shared segment buffer for
 * each stretch of the block.
 */
#include "sonoforge/dsp/FastConvolution.h"

#include <algorithm>

#include "sonoforge/dsp/FastHartleyTransform.h"

namespace {
constexpr int32_t kMinSize = 512;
}

void CFastConvolution::SetTaps(const double* h, int32_t taps)
{
    if (taps == m_Taps && std::equal(h, h + taps, m_Taken.begin())) return;
    // 100 taps need at least 800 points, which gives 1024.
    int32_t size = kMinSize;
    while (size < 8 * taps) size *= 2;
    m_Taps = taps;
    m_Size = size;
    m_Taken.assign(h, h + taps);
    m_Segment.assign(size_t(size), 0.0);
    std::vector<double> H(size_t(size), 0.0);
    std::copy(h, h + taps, H.begin());
    FastHartleyTransform(H.data(), size);
    m_Even.assign(size_t(size), 0.0);
    m_Odd.assign(size_t(size), 0.0);
    const double scale = 0.5 / size;
    for (int32_t k = 0; k < size; ++k) {
        // The mask wraps k = 0 back to index 0.
        const double a = H[size_t(k)], b = H[size_t((size - k) & (size - 1))];
        m_Even[size_t(k)] = (a + b) * scale;
        m_Odd[size_t(k)] = (a - b) * scale;
    }
}

void CFastConvolution::Filter(const double* x, int32_t count, double* out)
{
    // The first T - 1 results of a segment are spoiled by cyclic wraparound, leaving L good ones:
    // 925 for M = 1024 and T = 100. Since later segments reread earlier input, out must not
    // overlap x.
    const int32_t M = m_Size, T = m_Taps, L = M - T + 1;
    double* s = m_Segment.data();
    const double* even = m_Even.data();
    const double* odd = m_Odd.data();
    for (int32_t i0 = 0; i0 < count; i0 += L) {
        // The segment starts T - 1 samples before its first output; past the block it is silence.
        const int32_t len = std::min(M, count - i0 + T - 1);
        std::copy(x + i0 - (T - 1), x + i0 - (T - 1) + len, s);
        std::fill(s + len, s + M, 0.0);
        FastHartleyTransform(s, M);
        // The transform of the cyclic convolution: Z[k] = S[k] E[k] + S[M-k] O[k], O odd in k.
        s[0] *= even[0];
        // Indices 0 and M / 2 are their own mirror, so their odd part is zero.
        s[M / 2] *= even[M / 2];
        for (int32_t k = 1; k < M / 2; ++k) {
            const double a = s[k], b = s[M - k];
            s[k] = a * even[k] + b * odd[k];
            s[M - k] = b * even[k] - a * odd[k];
        }
        FastHartleyTransform(s, M);
        const int32_t n = std::min(L, count - i0);
        std::copy(s + T - 1, s + T - 1 + n, out + i0);
    }
}
