// The PCM formats of the sound devices and the WAVEFORMATEX headers of the blocks they exchange.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace suitedevices {

struct PcmFormat {
    int rate = 0;
    int channels = 0;
    int bits = 0;  // 8 (unsigned), 16, 24 (packed), 32 (signed integer)
    uint32_t mask = 0;  // speaker bits as given; ALSA devices take channels in order

    int SampleBytes() const { return bits / 8; }
    int FrameBytes() const { return channels * (bits / 8); }
    // Rate, channels and sample size agree (the mask does not change the samples).
    bool SameLayout(const PcmFormat& o) const { return rate == o.rate && channels == o.channels && bits == o.bits; }
};

constexpr int kMaxChannels = 32;
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 768000;
constexpr size_t kHeaderBytes = 18;

// Rate, channel count and sample size a device can be asked for; fills `why` on failure.
bool IsPlayableFormat(const PcmFormat& f, std::string* why);

// Parses the header of a block: WAVEFORMATEX (tag 1) or WAVEFORMATEXTENSIBLE with the PCM
// sub-format, 18 + cbSize bytes within `size`, block align matching channels and sample size.
bool ParseBlockHeader(const uint8_t* data, size_t size, PcmFormat* format, size_t* headerBytes, std::string* why);

// The 18-byte header (tag 1, cbSize 0) of a block in `f`.
void WriteBlockHeader(const PcmFormat& f, uint8_t* out);

// Peak of each channel over `frames` frames, on the 16-bit scale 0..32767.
void PeakLevels(const PcmFormat& f, const uint8_t* data, size_t frames, std::vector<int16_t>& peaks);

}  // namespace suitedevices
