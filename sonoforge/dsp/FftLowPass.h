// Block low-pass in the Hartley domain: sine-windowed frames of n samples, hop n/2, overlap-add.
#pragma once

#include <vector>

#include "sonoforge/dsp/FFT.h"

class CFftLowPass {
public:
    static constexpr int kSize = 2048;

    struct Point {
        float frequency;
        float level;  // dB
    };

    CFftLowPass();
    virtual ~CFftLowPass();
    CFftLowPass(const CFftLowPass&) = delete;
    CFftLowPass& operator=(const CFftLowPass&) = delete;

    // Starts a new stream; rebuilds the gain table when the upper frequency (half the sample rate)
    // or the cutoff changed.
    void Prepare(float upperFrequency);
    // New cutoff in Hz, used from the next Prepare.
    void SetCutoff(float cutoff) { m_Cutoff = cutoff; }
    float Cutoff() const { return m_Cutoff; }

    // Filters the next count samples of the stream. The output lags the input: finished samples go to
    // output (room for count + kSize values) and their number to outputCount. The input is not written.
    void Process(const double* samples, int count, double* output, int* outputCount);

    // Gain of Hartley coefficient k (and n - k), k <= n/2.
    float Gain(int k) const { return m_Gains[k]; }

private:
    void BuildGains();

    std::vector<double> m_Stream;  // carried samples followed by the new ones
    std::vector<double> m_Frame;
    std::vector<double> m_Window;
    std::vector<double> m_RawHalf;
    std::vector<double> m_Tail;
    std::vector<double> m_Carry;
    int m_CarryCount = 0;
    CFFT<double> m_Fft;
    float m_Lower = 0;
    float m_Upper = 22050;
    float m_Cutoff = 200;
    float m_PassLevel = 0;
    float m_StopLevel = -50;
    Point m_Points[4] = {};
    float m_TableUpper = -1;
    float m_TableCutoff = -1;
    int m_N = kSize;
    std::vector<float> m_Gains;
};
