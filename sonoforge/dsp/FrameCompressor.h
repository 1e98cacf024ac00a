// Frame-wise level control of one channel: half-overlapping frames of n samples, each scaled by
// a gain from its peak, joined by a squared-sine overlap-add. A sample in the first half of the
// frame at p gets the weight w(i)^2 g(p) + w(i + h)^2 g(p - h) (h = n / 2, i = its place in the
// frame, w(i) = sin(pi i / n)); the squared windows sum to one, so unit gains give the input
// back. It is formed as 1 - (1 - g(p - h)) w(i + h)^2 - (1 - g(p)) w(i)^2, which is exactly 1
// then. Before the first frame stands a frame of gain 1. Samples are carried until the frames
// that cover them are done; the last block completes them.
#pragma once

#include <cstdint>
#include <vector>

class CFrameCompressor {
public:
    struct Settings {
        float threshold;  // frames whose peak is above it are scaled
        int32_t type;  // 1 compressor: g = 1 - (1 - T/P) rate; 2 expander: g = 1 - rate
        double rate;  // fraction 0 .. 0.999
    };

    // A new run with frames of n samples (even, at least 2).
    void Start(int n);
    int FrameLength() const { return m_N; }

    // Appends the finished samples of the stream so far; with last set, all of them.
    void Process(const double* x, int64_t count, const Settings& settings, bool last, std::vector<double>& out);

private:
    double FrameGain(const double* frame, const Settings& settings) const;

    int m_N = 0;
    std::vector<double> m_Square;  // w(i)^2
    std::vector<double> m_Raw;  // stream samples from the next output on
    double m_PreviousGain = 1.0;
};
