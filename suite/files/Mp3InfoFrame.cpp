/*
 * Builds a silent Layer III frame that carries the stream's counts, seek table, encoder delay and
 * padding. Version, sample rate and channel mode come from the first audio frame's header, and the
 * smallest bitrate whose frame holds all the fields is chosen. The checksum is computed last
 * because it covers the bytes written before it.
 */
#include "suite/files/Mp3InfoFrame.h"

#include <algorithm>
#include <cstring>

namespace suitefiles {

namespace {

// Kilobits per second by header bitrate index; index 0 means free format, so the search below
// starts at 1.
constexpr int kBitratesMpeg1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kBitratesMpeg2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr int kRatesMpeg1[3] = {44100, 48000, 32000};
constexpr int kTocEntries = 100;
constexpr int kLameExtensionBytes = 36;
constexpr uint32_t kInfoFlags = 0x0F;  // frames, bytes, seek table and quality present

void PutBig32(uint8_t* p, uint32_t v)
{
    for (int i = 3; i >= 0; --i, v >>= 8) p[i] = uint8_t(v);
}

// CRC-16 with the polynomial 0x8005, bits reflected, starting at 0 (the tag's checksum).
uint16_t Crc16(const uint8_t* p, size_t n)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // 0xA001 is 0x8005 with its bits reversed, matching the shift towards the low bit.
        for (int b = 0; b < 8; ++b) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
}

}  // namespace

std::vector<uint8_t> BuildMp3InfoFrame(const Mp3InfoFacts& f)
{
    const uint8_t* h = f.firstHeader;
    // Requires the eleven sync bits and the layer value 1, which stands for Layer III.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0 || ((h[1] >> 1) & 3) != 1) return {};
    const int version = (h[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || rateIndex == 3) return {};
    const bool mpeg1 = version == 3;
    // MPEG-2 halves the base rate and MPEG-2.5 quarters it: 32000 becomes 16000 or 8000.
    const int rate = kRatesMpeg1[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const bool mono = (h[3] >> 6) == 3;
    const int sideInfo = mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    // Decoders look for the tag right after the side information, whose size depends on version
    // and channel mode.
    const int tagOffset = 4 + sideInfo;
    const int needed = tagOffset + 4 + 4 + 4 + 4 + kTocEntries + 4 + kLameExtensionBytes;
    const int* bitrates = mpeg1 ? kBitratesMpeg1 : kBitratesMpeg2;
    const int slotFactor = mpeg1 ? 144000 : 72000;
    int index = 1, bytes = 0;
    for (; index < 15; ++index) {
        // For 8000 Hz mono `needed` is 169: 16 kbit/s gives 72000 * 16 / 8000 = 144 bytes, too
        // few, so 24 kbit/s with 216 is taken.
        bytes = slotFactor * bitrates[index] / rate;
        if (bytes >= needed) break;
    }
    if (index == 15) return {};

    std::vector<uint8_t> frame(size_t(bytes), 0);
    uint8_t* p = frame.data();
    p[0] = 0xFF;
    // Without a CRC the side information follows the 4-byte header directly, as `tagOffset`
    // assumes.
    p[1] = uint8_t(h[1] | 0x01);  // no CRC
    p[2] = uint8_t((index << 4) | (rateIndex << 2));  // no padding bit, no private bit
    p[3] = h[3];
    uint8_t* t = p + tagOffset;
    std::memcpy(t, "Info", 4);
    PutBig32(t + 4, kInfoFlags);
    PutBig32(t + 8, f.audioFrames);
    PutBig32(t + 12, f.audioBytes + uint32_t(bytes));
    // At a constant bitrate, position grows evenly with time, so entry 50 is 128, half of 256.
    for (int i = 0; i < kTocEntries; ++i) t[16 + i] = uint8_t(i * 256 / kTocEntries);
    PutBig32(t + 16 + kTocEntries, 0);  // quality: not given
    uint8_t* lame = t + 20 + kTocEntries;
    std::memcpy(lame, "LAME3.100", 9);
    lame[9] = 0x01;  // revision 0, constant bitrate
    lame[20] = uint8_t(std::clamp(f.kbps, 0, 255));
    const int delay = std::clamp(f.encoderDelay, 0, 4095), padding = std::clamp(f.encoderPadding, 0, 4095);
    // Two 12-bit values share three bytes: delay 576 (0x240) and padding 1000 (0x3E8) give 0x24,
    // 0x03, 0xE8.
    lame[21] = uint8_t(delay >> 4);
    lame[22] = uint8_t(((delay & 0x0F) << 4) | (padding >> 8));
    lame[23] = uint8_t(padding);
    PutBig32(lame + 28, f.audioBytes + uint32_t(bytes));  // the music length counts the whole file
    // The checksum fills the last two of the extension's 36 bytes.
    const size_t crcAt = size_t(lame - p) + 34;
    const uint16_t crc = Crc16(p, crcAt);
    p[crcAt] = uint8_t(crc >> 8);
    p[crcAt + 1] = uint8_t(crc);
    return frame;
}

}  // namespace suitefiles
