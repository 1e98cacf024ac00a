// One filter section: a biquad designed from the audio-equaliser cookbook, or an FIR whose
// taps are written by the caller. The history carries over from one block to the next.
#pragma once

#include <cstdint>
#include <vector>

#include "sonoforge/dsp/FastConvolution.h"

class CFilter {
public:
    // Filter kinds; 1 .. 8 are biquads, 9 is the FIR.
    enum : int32_t {
        kLowPass = 1,
        kHighPass = 2,
        kBandPassSkirt = 3,  // constant skirt gain, peak gain Q
        kBandPassPeak = 4,  // constant 0 dB peak
        kNotch = 5,
        kPeakingEQ = 6,
        kLowShelf = 7,
        kHighShelf = 8,
        kFIR = 9,
    };

    CFilter();
    virtual ~CFilter();
    CFilter(const CFilter&) = delete;
    CFilter& operator=(const CFilter&) = delete;

    // Clears the history and the FIR output scale; coefficients and type stay.
    void Reset();

    // Stores the type; for the biquad types computes b0, b1, b2, a1, a2 (divided by a0).
    // qPercent is Q (the slope for the shelves) in percent; 0 is taken as 1.
    void Design(int32_t type, double gainDb, double frequency, double sampleRate, double qPercent);

    // Filters count samples; output may be the input array. False (output and state untouched)
    // when the FIR's work memory cannot be had.
    bool Filter(const double* input, double* output, int32_t count);
    // The same filter over the block, computing only the outputs at first, first + step, ...
    // (first >= 0) and the last one, output[count - 1]; the other outputs are left as they are.
    // The first block of an FIR (which sets its output scale) and a biquad are filtered whole.
    bool FilterEvery(const double* input, double* output, int32_t count, int32_t first, int32_t step);

    int32_t Type() const { return m_Type; }
    void SetType(int32_t type) { m_Type = type; }

    // FIR taps: TapCount values written directly by the designers' users.
    int32_t TapCount() const { return m_TapCount; }
    // New tap count: coefficients zeroed and history reset. False (nothing changed) when memory fails.
    bool SetTapCount(int32_t count);
    double* Coefficients() { return m_Coefs.data(); }
    const double* Coefficients() const { return m_Coefs.data(); }
    double FirGain() const { return m_FirGain; }

    double A0() const { return m_A0; }
    double A1() const { return m_A1; }
    double A2() const { return m_A2; }
    double B0() const { return m_B0; }
    double B1() const { return m_B1; }
    double B2() const { return m_B2; }

private:
    void FilterBiquad(const double* input, double* output, int32_t count);
    bool FilterFir(const double* input, double* output, int32_t count);
    // m_Work = the last m_TapCount inputs of earlier blocks, then this block.
    bool LoadWork(const double* input, int32_t count);
    void KeepHistory(int32_t count);

    int32_t m_TapCount = 80;
    std::vector<double> m_Coefs;
    double m_A0 = 0, m_A1 = 0, m_A2 = 0;
    double m_B0 = 0, m_B1 = 0, m_B2 = 0;
    std::vector<double> m_History;  // last m_TapCount inputs, oldest first
    double m_X1 = 0, m_X2 = 0, m_Y1 = 0, m_Y2 = 0;
    int32_t m_Type = kFIR;
    double m_FirGain = 1.0;
    double m_InputPeak = 0;
    bool m_NormalisePending = true;
    std::vector<double> m_Work;  // FIR: history followed by the block
    // FilterEvery: the work split into step phases, each tap's run of samples, the outputs.
    std::vector<double> m_Phases;
    std::vector<const double*> m_TapRows;
    std::vector<double> m_Chosen;
    CFastConvolution m_Fast;
};
