// Output samples an operation's effects returned but the frame could not write yet because
// another channel's effect returned fewer: kept per channel so the channels stay aligned.
#pragma once

#include "platform/com/com.h"

#include <cstdint>
#include <vector>

class CChannelQueue {
public:
    static constexpr int kMaxChannels = 18;

    void Reset(int channels);
    int64_t Pending(int channel) const { return int64_t(m_Samples[channel].size() - m_Start[channel]); }
    // Frames every channel can give.
    int64_t Ready() const;
    // Appends the samples of an effect array; false when there is no memory for them.
    bool Append(int channel, SAFEARRAY* array);
    // Writes the first `frames` pending frames as interleaved PCM and drops them.
    void Store(BYTE* pcm, int64_t frames, int sampleSize, double scale);

private:
    int m_Channels = 0;
    std::vector<double> m_Samples[kMaxChannels];
    size_t m_Start[kMaxChannels] = {};
};
