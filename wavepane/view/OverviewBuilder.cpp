/*
 * Reduces PCM blocks to a coarse minimum and maximum per channel, written into tables that the
 * caller owns. Start fixes the format and the mapping and must come before Add, which picks the
 * loop for the sample size and channel count. That loop walks a block entry by entry, growing the
 * tables when an entry lies beyond them. The filled flags decide whether a range is stored or
 * merged, so an entry split across two blocks still gets one combined range.
 */
#include "wavepane/view/OverviewBuilder.h"

#include "wavepane/view/PeakTable.h"

#include <algorithm>
#include <cmath>

namespace wavepane {

void COverviewBuilder::Start(int channels, int bits, uint64_t capacity, double scale, uint64_t step)
{
    m_Channels = std::clamp(channels, 1, kMaxChannels);
    m_Bits = bits;
    m_FrameBytes = m_Channels * (bits / 8);
    m_Capacity = std::max<uint64_t>(capacity, 1);
    m_Scale = scale;
    // A step of at least 1 keeps the rounding division in AddFrames valid and its loops moving;
    // likewise a capacity of at least 1 keeps capacity - 1 from wrapping.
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

template <int Bits, int Channels>
void COverviewBuilder::AddFrames(const uint8_t* pcm, uint64_t frames, uint64_t position)
{
    constexpr int kBytes = Bits / 8;
    // Mono and stereo with the channel count known to the compiler; 0 for any other count.
    const int channels = Channels > 0 ? Channels : m_Channels;
    const uint64_t last = m_Capacity - 1;
    const uint64_t frameBytes = uint64_t(m_FrameBytes), step = m_Step;
    auto entryOf = [&](uint64_t f) {
        return std::min<uint64_t>(uint64_t(double(position + f * frameBytes) * m_Scale), last);
    };
    int32_t lo[kMaxChannels], hi[kMaxChannels];
    for (uint64_t f = 0; f < frames;) {
        const uint64_t j = entryOf(f);
        // The frames (every step-th) that fall into entry j: estimated, then made exact.
        uint64_t end = frames;
        // With 4-byte frames, scale 1/64, step 3 and position 0, entry 0 ends at byte 64, so the
        // estimate is frame 16, rounded up to 18. Frames 0, 3 .. 15 are read and entry 1 starts at
        // frame 18. The two loops below correct floating-point rounding by asking entryOf itself.
        // The last entry skips this and takes the rest of the block.
        if (j < last && m_Scale > 0) {
            const double boundary = double(j + 1) / m_Scale - double(position);
            const double estimate = std::ceil(std::max(boundary, 0.0) / double(frameBytes));
            // Comparing as doubles first keeps a huge estimate from being converted to an integer
            // it does not fit.
            end = estimate >= double(frames) ? frames : uint64_t(estimate);
            end = f + (end > f ? (end - f + step - 1) / step * step : step);
            while (end - step > f && entryOf(end - step) > j) end -= step;
            while (end < frames && entryOf(end) == j) end += step;
            end = std::min(end, frames);
        }
        const uint8_t* p = pcm + f * frameBytes;
        for (int c = 0; c < channels; ++c) lo[c] = hi[c] = PcmSample<Bits>(p + c * kBytes);
        for (uint64_t g = f + step; g < end; g += step) {
            const uint8_t* q = pcm + g * frameBytes;
            for (int c = 0; c < channels; ++c) {
                const int32_t v = PcmSample<Bits>(q + c * kBytes);
                lo[c] = std::min(lo[c], v);
                hi[c] = std::max(hi[c], v);
            }
        }
        // This must precede the flag test, which indexes the table. entryOf limits j to capacity -
        // 1, so Grow can always make room for it.
        if (j >= m_Filled.size()) Grow(j + 1);
        if (!m_Filled[j]) {
            for (int c = 0; c < channels; ++c) {
                m_Min[c][j] = lo[c];
                m_Max[c][j] = hi[c];
            }
            m_Filled[j] = 1;
        } else {
            for (int c = 0; c < channels; ++c) {
                m_Min[c][j] = std::min(m_Min[c][j], lo[c]);
                m_Max[c][j] = std::max(m_Max[c][j], hi[c]);
            }
        }
        m_Count = std::max(m_Count, j + 1);
        f = std::max(end, f + step);
    }
}

template <int Bits>
void COverviewBuilder::AddFramesOf(const uint8_t* pcm, uint64_t frames, uint64_t position)
{
    if (m_Channels == 1)
        AddFrames<Bits, 1>(pcm, frames, position);
    else if (m_Channels == 2)
        AddFrames<Bits, 2>(pcm, frames, position);
    else
        AddFrames<Bits, 0>(pcm, frames, position);
}

void COverviewBuilder::Add(const uint8_t* pcm, uint64_t bytes, uint64_t position)
{
    // A sample size below 8 bits gives a frame size of 0, which would divide by zero below. Bytes
    // after the last whole frame are ignored.
    if (!pcm || m_FrameBytes <= 0) return;
    const uint64_t frames = bytes / uint64_t(m_FrameBytes);
    switch (m_Bits) {
    case 8: AddFramesOf<8>(pcm, frames, position); break;
    case 16: AddFramesOf<16>(pcm, frames, position); break;
    case 24: AddFramesOf<24>(pcm, frames, position); break;
    case 32: AddFramesOf<32>(pcm, frames, position); break;
    default: break;
    }
}

}  // namespace wavepane
