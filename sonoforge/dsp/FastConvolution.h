// A long FIR filter run as a fast convolution: overlap-save over segments of M samples (a power of
// two, eight times the taps or more), each convolved with the taps by the Hartley transform. The
// outputs equal the direct sums within rounding. One thread; the work arrays are kept per size.
#pragma once

#include <cstdint>
#include <vector>

class CFastConvolution {
public:
    // Takes the taps (h[0] weighs the newest input); the spectrum is rebuilt only when they change.
    void SetTaps(const double* h, int32_t taps);

    // out[i] = sum over j < taps of h[j] * x[i - j], for i = 0 .. count-1, where x[-taps .. -1] are
    // the samples before the block: `x` points at the block inside an array that holds them.
    void Filter(const double* x, int32_t count, double* out);

private:
    int32_t m_Taps = 0;
    int32_t m_Size = 0;  // M
    std::vector<double> m_Taken;  // the taps the spectrum was built from
    std::vector<double> m_Even, m_Odd;  // (H[k] + H[M-k]) / 2M and (H[k] - H[M-k]) / 2M
    std::vector<double> m_Segment;
};
