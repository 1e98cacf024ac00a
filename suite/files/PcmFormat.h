// Interleaved PCM formats and the WAVEFORMATEX block headers the components exchange.
#pragma once

#include "platform/com/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace suitefiles {

struct PcmFormat {
    int rate = 0;
    int channels = 0;
    int bits = 0;  // 8 (unsigned), 16, 24 (packed), 32 (signed integer)
    uint32_t mask = 0;  // WAVEFORMATEXTENSIBLE speaker bits; 0 = the default for the count

    int FrameBytes() const { return channels * (bits / 8); }
    bool operator==(const PcmFormat& o) const
    {
        return rate == o.rate && channels == o.channels && bits == o.bits && EffectiveMask() == o.EffectiveMask();
    }
    bool operator!=(const PcmFormat& o) const { return !(*this == o); }
    uint32_t EffectiveMask() const;
};

constexpr int kMaxChannels = 18;
constexpr int kMaxRate = 1536000;

// Speaker mask of the usual layout of a channel count (mono 0x4 is reported as 0x1, as callers expect).
uint32_t DefaultChannelMask(int channels);
int CountMaskChannels(uint32_t mask);

// Checks rate, channel count and sample size; fills `why` on failure.
bool IsValidPcm(const PcmFormat& f, std::string* why = nullptr);

// Parses the header of a block: WAVEFORMATEX with 18 + cbSize bytes (cbSize at most 22; tag 1, or
// 0xFFFE with the PCM sub-format). With `fixed18` the PCM starts after 18 bytes whatever cbSize says.
struct BlockHeader {
    PcmFormat format;
    uint16_t tag = 0;
    size_t headerBytes = 0;
};
bool ParseBlockHeader(const uint8_t* data, size_t size, bool fixed18, BlockHeader* out, std::string* why);

// Writes the header of a block for `f`: 18 bytes (tag 1) for up to two channels with the default
// mask, else the 40-byte WAVEFORMATEXTENSIBLE. Returns the bytes written (out holds 40).
size_t WriteBlockHeader(const PcmFormat& f, uint8_t* out);
size_t BlockHeaderSize(const PcmFormat& f);

// Little-endian helpers.
constexpr auto GetU16 = GetLE16;
constexpr auto GetU32 = GetLE32;
constexpr auto PutU16 = PutLE16;
constexpr auto PutU32 = PutLE32;

}  // namespace suitefiles
