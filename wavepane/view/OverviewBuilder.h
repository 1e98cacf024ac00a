// Fills the whole-document overview from blocks of PCM: entry trunc(byte position x scale) of
// every channel takes the lowest and highest sample of every step-th frame of a block (8-bit as
// value - 128, 24-bit in the top of 32 bits). The tables grow with the data they are given, up to
// a fixed number of entries, so their size follows what was decoded, not what a file claims.
#pragma once

#include <cstdint>
#include <vector>

namespace wavepane {

class COverviewBuilder {
public:
    static constexpr int kMaxChannels = 18;

    COverviewBuilder(std::vector<int32_t>* mins, std::vector<int32_t>* maxs, std::vector<uint8_t>& filled)
        : m_Min(mins), m_Max(maxs), m_Filled(filled)
    {
    }

    // Empties the tables; at most `capacity` entries (at least 1), `scale` entries per byte.
    void Start(int channels, int bits, uint64_t capacity, double scale, uint64_t step);
    // One block of whole frames starting at byte `position` of the document.
    void Add(const uint8_t* pcm, uint64_t bytes, uint64_t position);
    // Entries up to the last one that got a sample.
    uint64_t Count() const { return m_Count; }

private:
    template <int Bits>
    void AddFramesOf(const uint8_t* pcm, uint64_t frames, uint64_t position);
    template <int Bits, int Channels>
    void AddFrames(const uint8_t* pcm, uint64_t frames, uint64_t position);
    void Grow(uint64_t entries);

    std::vector<int32_t>* m_Min;
    std::vector<int32_t>* m_Max;
    std::vector<uint8_t>& m_Filled;
    int m_Channels = 0;
    int m_Bits = 16;
    int m_FrameBytes = 2;
    uint64_t m_Capacity = 1;
    double m_Scale = 0;
    uint64_t m_Step = 1;
    uint64_t m_Count = 0;
};

}  // namespace wavepane
