// Equiripple design of linear-phase FIR filters (Remez exchange over a dense frequency grid).
#pragma once

#include <cstdint>
#include <vector>

// One design: T taps in, T coefficients, the result code and the final deviation out.
class FirDesign {
public:
    enum Result : int32_t {
        kConverged = 0,
        kDeviationFell = 1,
        kIterationLimit = 2,
        kSingular = 3,
    };

    explicit FirDesign(int32_t tapCount);
    virtual ~FirDesign();
    FirDesign(const FirDesign&) = delete;
    FirDesign& operator=(const FirDesign&) = delete;

    int32_t m_TapCount;
    double* m_Coefficients;  // m_TapCount values, room for 10 more
    int32_t m_Result = kConverged;
    double m_Deviation = 0;
};

// Bands from parallel arrays of n entries: frequency (Hz), desired linear gain, error weight. An
// entry with a negative frequency separates two bands. Within a band the desired gain and weight
// are interpolated smoothly between the points. Fills design.m_TapCount coefficients.
void DesignFIR(FirDesign& design, const float* frequencies, const float* gains, const float* weights, int32_t n,
               double sampleRate);

// Stop edge of the two-band low-pass for passband edge P at rate fs.
double LowPassStopEdge(double passEdge, double sampleRate);

// Two-band low-pass: passband 0 .. P at gain 1 (weight 1), stopband from the stop edge to
// fs/2 - 1 at gain 0 with weight stopWeight.
void DesignLowPassFIR(FirDesign& design, double passEdge, double sampleRate, double stopWeight);
