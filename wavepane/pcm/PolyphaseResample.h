// Band-limited sample-rate conversion of one channel by a polyphase Kaiser-windowed sinc filter:
// 40 zero crossings a side (more when lowering the rate), cutoff at 0.95 of the lower Nyquist
// frequency, Kaiser beta 12 (stopband near -115 dB). Keeps the stream's history between blocks, and Flush gives
// the outputs still due at the end, so a stream of n inputs yields round(n x out / in) outputs.
#pragma once

#include <cstdint>
#include <vector>

namespace PCM_CODEC {

class CPolyphaseResample {
public:
    static constexpr int kZeroCrossings = 40;
    static constexpr int kMaxPhases = 2048;

    CPolyphaseResample(uint32_t inputRate, uint32_t outputRate);

    // Converts `count` samples of `bits` bits (8 unsigned, 16, 24, 32); returns the bytes written.
    // The output must hold count x out / in + 2 samples.
    int64_t Process(const uint8_t* input, uint8_t* output, int64_t count, int bits);
    // The outputs still due for the samples given so far; returns the bytes written, at most
    // MaxFlushSamples() samples.
    int64_t Flush(uint8_t* output, int bits);
    int64_t MaxFlushSamples() const;
    void Reset();

private:
    // Appends outputs for every position whose filter window lies within the history.
    int64_t Produce(uint8_t* output, int bits, bool flushing);
    void BuildTable();

    uint64_t m_Up = 1, m_Down = 1;  // output rate / input rate = m_Up / m_Down (reduced)
    int m_Half = kZeroCrossings;  // taps each side
    double m_Cutoff = 0.5;  // cycles per input sample
    uint64_t m_Phases = 1;  // phases in the table (m_Up, or kMaxPhases interpolated)
    std::vector<float> m_Table;  // (m_Phases + 1) rows of 2 m_Half taps
    std::vector<float> m_History;  // input samples; m_History[m_Half - 1] is input 0 at the start
    uint64_t m_Base = 0;  // input index of m_History[0] + m_Half - 1
    uint64_t m_Inputs = 0, m_Outputs = 0;
};

}  // namespace PCM_CODEC
