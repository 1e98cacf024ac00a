// High-quality sample-rate conversion of one channel through libresample. Keeps the filter history
// of the stream, carries the input the library did not use, and lowers the output gain for good
// once a converted sample has passed the sample range.
#pragma once

#include <cstdint>
#include <vector>

namespace PCM_CODEC {

class CAudioResample {
public:
    CAudioResample() = default;
    virtual ~CAudioResample();
    CAudioResample(const CAudioResample&) = delete;
    CAudioResample& operator=(const CAudioResample&) = delete;

    // Converts count samples of `bits` bits; returns the bytes written to output, 0 when the
    // library cannot be opened (it is tried again on the next call).
    int64_t Process(const uint8_t* input, uint8_t* output, int64_t count, uint32_t inputRate, uint32_t outputRate,
                    int bits);
    void Reset();
    void TrackPeak(const double* samples, int64_t count, double minimum, double maximum);

    double Gain() const { return m_Gain; }

private:
    void* m_Handle = nullptr;
    bool m_MustOpen = true;
    bool m_HighQuality = true;
    int64_t m_PreviousCount = 0;
    std::vector<float> m_Carried;
    std::vector<float> m_Input;
    std::vector<float> m_Output;
    double m_Gain = 1.0;
    double m_Peak = 0.0;
};

}  // namespace PCM_CODEC
