// Converts interleaved or planar samples between sample formats, rates and channel layouts
// (libswresample), with packed 24-bit samples on either side.
#pragma once

#include <cstdint>
#include <vector>

#include "suite/files/FileStatus.h"

struct SwrContext;

namespace suitefiles {

struct AudioSide {
    int rate = 0;
    int channels = 0;
    uint32_t mask = 0;  // 0: the default layout of the count
    int sampleFormat = 0;  // an AVSampleFormat
    bool packed24 = false;  // 3-byte samples; sampleFormat is then AV_SAMPLE_FMT_S32
};

class SampleConverter {
public:
    SampleConverter() = default;
    ~SampleConverter();
    SampleConverter(const SampleConverter&) = delete;
    SampleConverter& operator=(const SampleConverter&) = delete;

    Status Open(const AudioSide& in, const AudioSide& out);
    void Close();
    bool IsOpen() const { return m_open; }
    const AudioSide& Input() const { return m_in; }
    const AudioSide& Output() const { return m_out; }
    int OutputPlanes() const;
    int OutputBytesPerFrame() const;  // per plane

    // Converts `frames` input frames and appends the result to `out` (one vector per output plane).
    Status Convert(const uint8_t* const* in, int frames, std::vector<uint8_t>* out);
    // Appends what the resampler still holds.
    Status Drain(std::vector<uint8_t>* out);

    // A sample format for a PCM sample size: 8 u8, 16 s16, 24 and 32 s32 (interleaved).
    static int SampleFormatForBits(int bits);

private:
    // The channel matrix of a change of channel count, set before the converter starts.
    void SetChannelRule(int inChannels, int outChannels);
    Status Run(const uint8_t* const* in, int frames, std::vector<uint8_t>* out);

    SwrContext* m_swr = nullptr;
    AudioSide m_in;
    AudioSide m_out;
    bool m_open = false;
    bool m_identity = false;
    std::vector<uint8_t> m_unpacked;  // 24-bit input widened to 32
    std::vector<uint8_t> m_wide;  // 32-bit output before packing to 24
};

// Fills an AVChannelLayout (passed as void* to keep FFmpeg out of this header) for a count and mask.
void MakeChannelLayout(int channels, uint32_t mask, void* avChannelLayout);
// The speaker mask of an FFmpeg layout (mono counts as 0x1).
uint32_t MaskOfLayout(const void* avChannelLayout);

}  // namespace suitefiles
