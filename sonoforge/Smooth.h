// Edge cross-fades of a run: dry-to-wet over the start of the first block, wet-to-dry over the end
// of the last one. Keeps the dry samples the blends need.
#pragma once

#include <cstdint>

class CSmooth {
public:
    CSmooth() = default;
    CSmooth(const CSmooth&) = delete;
    CSmooth& operator=(const CSmooth&) = delete;
    virtual ~CSmooth();

    // Lengths in samples (doubles). A failed allocation leaves that end without a cross-fade (count 0).
    bool SaveHead(const double* source, uint32_t blockSamples, uint32_t lengthSamples);
    bool SaveTail(const double* source, uint32_t blockSamples, uint32_t lengthSamples);
    bool BlendHead(double* output, uint32_t blockSamples);
    bool BlendTail(double* output, uint32_t blockSamples);

    uint32_t HeadCount() const { return m_headCount; }
    uint32_t TailCount() const { return m_tailCount; }

    // Cross-fade length: min(floor(rate * ms / 1000), samples / 4), the quotient in double.
    static int32_t Length(uint32_t sampleRate, int32_t smoothTimeMs, uint32_t samples);

private:
    double* m_head = nullptr;
    double* m_tail = nullptr;
    uint32_t m_headCount = 0;
    uint32_t m_tailCount = 0;
};
