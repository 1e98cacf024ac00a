// Sample-rate conversion by block transforms: half-overlapping sine-windowed blocks of Ni input
// samples go to the Hartley domain, their spectrum is cut or padded to No coefficients, and
// they come back as No samples that are overlap-added. Ni/No come from a table of rate pairs.
// The stream carries across blocks; Finish completes it.
#pragma once

#include <cstdint>
#include <vector>

#include "sonoforge/dsp/FFT.h"
#include "sonoforge/dsp/HartleyTransform.h"

class CBlockResampler {
public:
    // The Ni/No pair for two of the listed rates; false when a rate is not listed. Equal rates
    // give Ni = No = 0 (no conversion).
    static bool BlockSizes(uint32_t inputRate, uint32_t outputRate, int* inputSize, int* outputSize);

    // Builds the tables for a listed pair of different rates; false when the pair has no entry.
    bool Setup(uint32_t inputRate, uint32_t outputRate);
    int InputSize() const { return m_Fft.m_InputSize; }
    int OutputSize() const { return m_Fft.m_OutputSize; }

    // Frames every whole block of the stream so far; appends the finished outputs.
    void Process(const double* x, int64_t count, std::vector<double>& out);
    // Ends the stream: the input is padded with silence until the run has given
    // round(total input * No / Ni) outputs.
    void Finish(std::vector<double>& out);

private:
    enum Work { kInWindow, kOutWindow, kTail, kCoefs, kSpectrum, kBack };

    void FrameAt(const double* frame, std::vector<double>& out);

    CFFT<double> m_Fft;
    CHartleyTransform m_Forward, m_Inverse;  // Ni and No points
    std::vector<double> m_Pending;  // input from the next frame's start on
    int64_t m_TotalIn = 0;
    int64_t m_TotalOut = 0;
};
