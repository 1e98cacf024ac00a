// The requantiser: changes the sample size of interleaved PCM through a normalised value, with
// optional dither noise from a pre-computed table and optional 9-tap error-feedback shaping.
#pragma once

#include <cstdint>
#include <vector>

namespace PCM_CODEC {

class CDitherProcessor {
public:
    static constexpr int kNoiseSize = 32768;

    CDitherProcessor();
    virtual ~CDitherProcessor() = default;
    CDitherProcessor(const CDitherProcessor&) = delete;
    CDitherProcessor& operator=(const CDitherProcessor&) = delete;

    // 0 triangular, 2 uniform, 3 coloured, any other value Gaussian.
    int DitherType() const { return m_DitherType; }
    void SetDitherType(int type) { m_DitherType = type; }
    int InputBits() const { return m_InputBits; }
    void SetInputBits(int bits) { m_InputBits = bits <= 0 ? 16 : bits; }
    int OutputBits() const { return m_OutputBits; }
    void SetOutputBits(int bits) { m_OutputBits = bits <= 0 ? 16 : bits; }
    int SampleRate() const { return m_SampleRate; }
    void SetSampleRate(int rate) { m_SampleRate = rate < 100 ? 100 : rate; }
    bool NoiseShaping() const { return m_NoiseShaping; }
    void SetNoiseShaping(bool on) { m_NoiseShaping = on; }
    int Channels() const { return m_Channels; }
    void SetChannels(int channels);
    bool DitherEnabled() const { return m_DitherEnabled; }
    void SetDitherEnabled(bool on) { m_DitherEnabled = on; }
    // 1 table A, 2 table B; another value keeps the table in use.
    int NoiseShapingType() const { return m_ShapingType; }
    void SetNoiseShapingType(int type) { m_ShapingType = type; }

    void Reset();
    void FillNoiseTable();

    // Requantises bytes of input. *output null: a block of (result + 1024) bytes is allocated with
    // malloc; otherwise the result is written where it points. Returns the bytes written.
    int64_t Process(const uint8_t* input, uint8_t** output, int64_t bytes);

    int NoisePosition() const { return m_NoisePosition; }
    const std::vector<double>& NoiseTable() const { return m_Noise; }
    const double* ShapingTable() const { return m_Table; }

    static const double kTableA[9];
    static const double kTableB[9];

private:
    int m_DitherType = 0;
    int m_InputBits = 16;
    int m_OutputBits = 8;
    int m_SampleRate = 44100;
    bool m_NoiseShaping = false;
    int m_Channels = 2;
    bool m_DitherEnabled = true;
    int m_ShapingType = 1;
    std::vector<double> m_Noise;
    int m_NoisePosition = 0;
    std::vector<double> m_Errors;  // 9 per channel; empty until the next reset rebuilds them
    const double* m_Table = kTableA;
};

}  // namespace PCM_CODEC
