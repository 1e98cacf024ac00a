// Streaming linear interpolation at a fixed step: output k lies at input position k * step of
// the whole stream, so consecutive blocks join without a seam. Outputs that would lie beyond
// the stream's last sample come only from Finish, by the quadratic extrapolation
// y[k] = y[k-3] - 3 y[k-2] + 3 y[k-1].
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CLinearInterpolator {
public:
    // A new stream; step = input samples per output sample (> 0).
    void Reset(double step);
    // A new step from the next output on (the position reached is kept).
    void SetStep(double step);
    double Step() const { return m_Step; }

    // Appends to out every output whose position lies within the samples seen so far.
    void Process(const double* x, int64_t count, std::vector<double>& out);
    // True when the step is whole and the next output falls on a sample: Process then reads the
    // next block only at *first, *first + *step, ... and its last sample.
    bool ReadsEvery(int64_t* first, int64_t* step) const;
    // Appends extrapolated outputs until `total` outputs have been made in the stream.
    void Finish(int64_t total, std::vector<double>& out);

    int64_t Produced() const { return m_Produced; }

private:
    // The last three outputs after the n just appended to out.
    void KeepLast(const std::vector<double>& out, size_t n);

    double m_Step = 1.0;
    // Position of the next output relative to the current block's x[0], as a whole part and a
    // fraction in [0, 1): the fraction evolves the same way however the stream is cut.
    int64_t m_Index = 0;
    double m_Frac = 0.0;
    int64_t m_StepWhole = 1;
    double m_StepFrac = 0.0;
    double m_Prev = 0.0;  // last sample of the previous block (position -1)
    bool m_HavePrev = false;
    int64_t m_Produced = 0;
    double m_Last[3] = {0, 0, 0};  // the last three outputs, oldest first
};
