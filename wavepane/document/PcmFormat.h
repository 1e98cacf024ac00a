// A PCM format: samples per second, channels, bits per sample, speaker mask.
#pragma once

namespace wavepane {

struct SPcmFormat {
    int rate = 0;
    int channels = 0;
    int bits = 0;
    int mask = 0;
    // Bytes of one frame (one sample of every channel).
    int FrameBytes() const { return channels * (bits / 8); }
};

}  // namespace wavepane
