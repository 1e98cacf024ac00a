#include "wavepane/view/OverviewBuilder.h"

#include "wavepane/view/PeakTable.h"

#include <algorithm>

namespace wavepane {

void COverviewBuilder::Start(int channels, int bits, uint64_t capacity, double scale, uint64_t step)
{
    m_Channels = std::clamp(channels, 1, kMaxChannels);
    m_Bits = bits;
    m_FrameBytes = m_Channels * (bits / 8);
    m_Capacity = std::max<uint64_t>(capacity, 1);
    m_Scale = scale;
    m_Step = std::max<uint64_t>(step, 1);
    m_Count = 0;
    for (int c = 0; c < kMaxChannels; ++c) {
        m_Min[c].clear();
        m_Max[c].clear();
    }
    m_Filled.clear();
}

void COverviewBuilder::Grow(uint64_t entries)
{
    // Doubling keeps the growth cheap; never past the capacity.
    const uint64_t size = std::min(m_Capacity, std::max<uint64_t>(entries, m_Filled.size() * 2));
    for (int c = 0; c < m_Channels; ++c) {
        m_Min[c].resize(size, 0);
        m_Max[c].resize(size, 0);
    }
    m_Filled.resize(size, 0);
}

template <int Bits>
void COverviewBuilder::AddFrames(const uint8_t* pcm, uint64_t frames, uint64_t position)
{
    constexpr int kBytes = Bits / 8;
    const int channels = m_Channels;
    const uint64_t last = m_Capacity - 1;
    for (uint64_t f = 0; f < frames; f += m_Step) {
        const uint64_t offset = f * uint64_t(m_FrameBytes);
        uint64_t j = uint64_t(double(position + offset) * m_Scale);
        j = std::min(j, last);
        if (j >= m_Filled.size()) Grow(j + 1);
        const uint8_t* p = pcm + offset;
        if (!m_Filled[j]) {
            for (int c = 0; c < channels; ++c) m_Min[c][j] = m_Max[c][j] = PeakSample<Bits>(p + c * kBytes);
            m_Filled[j] = 1;
        } else {
            for (int c = 0; c < channels; ++c) {
                const int32_t v = PeakSample<Bits>(p + c * kBytes);
                int32_t& lo = m_Min[c][j];
                int32_t& hi = m_Max[c][j];
                if (v < lo) lo = v;
                if (v > hi) hi = v;
            }
        }
        m_Count = std::max(m_Count, j + 1);
    }
}

void COverviewBuilder::Add(const uint8_t* pcm, uint64_t bytes, uint64_t position)
{
    if (!pcm || m_FrameBytes <= 0) return;
    const uint64_t frames = bytes / uint64_t(m_FrameBytes);
    switch (m_Bits) {
    case 8: AddFrames<8>(pcm, frames, position); break;
    case 16: AddFrames<16>(pcm, frames, position); break;
    case 24: AddFrames<24>(pcm, frames, position); break;
    case 32: AddFrames<32>(pcm, frames, position); break;
    default: break;
    }
}

}  // namespace wavepane
