/*
 * Keeps each channel's samples in a vector with a start index. Append adds at the end, Store takes
 * the same number of frames from every channel and moves the start indexes on, and the next Append
 * to a channel erases what was taken. Reset sets the channel count; while it is 0, Ready gives 0
 * and Store writes nothing.
 */
#include "wavepane/transform/ChannelQueue.h"

#include "wavepane/transform/EffectSampleConverter.h"

#include <algorithm>
#include <cstring>

using wavepane::CEffectSampleConverter;

void CChannelQueue::Reset(int channels)
{
    m_Channels = std::clamp(channels, 0, kMaxChannels);
    for (int c = 0; c < kMaxChannels; ++c) {
        m_Samples[c].clear();
        m_Start[c] = 0;
    }
}

int64_t CChannelQueue::Ready() const
{
    if (m_Channels == 0) return 0;
    int64_t n = Pending(0);
    for (int c = 1; c < m_Channels; ++c) n = std::min(n, Pending(c));
    return n;
}

bool CChannelQueue::Append(int channel, SAFEARRAY* array)
{
    std::vector<double>& q = m_Samples[channel];
    if (m_Start[channel] > 0) {
        q.erase(q.begin(), q.begin() + long(m_Start[channel]));
        m_Start[channel] = 0;
    }
    const size_t n = array ? CEffectSampleConverter::SampleCount(array) : 0;
    if (n == 0) return true;
    const size_t at = q.size();
    // A failed resize leaves the samples already queued as they were.
    try {
        q.resize(at + n);
    } catch (const std::exception&) {
        return false;
    }
    std::memcpy(q.data() + at, CEffectSampleConverter::Samples(array), n * sizeof(double));
    return true;
}

void CChannelQueue::Store(BYTE* pcm, int64_t frames, int sampleSize, double scale)
{
    const int bps = sampleSize / 8;
    const int frameBytes = bps * m_Channels;
    // The shortest channel sets the limit: with 500 and 300 pending and 400 asked for, 300 frames
    // are written and the first channel keeps 200.
    frames = std::min(frames, Ready());
    for (int c = 0; c < m_Channels; ++c) {
        const double* in = m_Samples[c].data() + m_Start[c];
        BYTE* out = pcm + c * bps;
        for (int64_t j = 0; j < frames; ++j)
            CEffectSampleConverter::StoreSample(out + j * frameBytes, sampleSize, in[j], scale);
        m_Start[c] += size_t(frames);
    }
}
