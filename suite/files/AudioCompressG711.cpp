/*
 * Maps samples to 8-bit codes and back one by one, without state between them, so there is nothing
 * to hold back at the end of a stream. A code holds a sign bit, a 3-bit segment and a 4-bit step
 * within it, and is stored with some or all bits inverted.
 */
#include "suite/files/AudioCompressG711.h"

namespace suitefiles {

namespace {

constexpr int kSignBit = 0x80;
constexpr int kQuantMask = 0x0F;
constexpr int kSegShift = 4;
constexpr int kSegMask = 0x70;
constexpr int kMuBias = 0x84;
constexpr int kMuClip = 8159;
constexpr int16_t kALawSegmentEnds[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
constexpr int16_t kMuLawSegmentEnds[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};

// The first end not below `value` gives its segment; 8 means it lies above them all.
int Segment(int value, const int16_t* ends)
{
    for (int i = 0; i < 8; ++i)
        if (value <= ends[i]) return i;
    return 8;
}

}  // namespace

uint8_t AudioCompressG711::EncodeALaw(int16_t sample)
{
    int value = sample >> 3;  // 13 bits
    int mask = 0xD5;
    if (value < 0) {
        mask = 0x55;
        // Maps -1 to 0 and -4096 to 4095, so negative values stay within the last segment.
        value = -value - 1;
    }
    const int seg = Segment(value, kALawSegmentEnds);
    if (seg >= 8) return uint8_t(0x7F ^ mask);
    int code = seg << kSegShift;
    // Sample 1000 is 125 here: segment 2, step 15, 0x2F before the mask and 0xFA after it.
    // DecodeALaw turns that into 1008. Segments 0 and 1 share one step width.
    code |= seg < 2 ? (value >> 1) & kQuantMask : (value >> seg) & kQuantMask;
    return uint8_t(code ^ mask);
}

uint8_t AudioCompressG711::EncodeMuLaw(int16_t sample)
{
    int value = sample >> 2;  // 14 bits
    int mask = 0xFF;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    }
    if (value > kMuClip) value = kMuClip;
    // A clipped value becomes 8159 + 33 = 8192, one above the last end, and takes the seg >= 8
    // branch.
    value += kMuBias >> 2;
    const int seg = Segment(value, kMuLawSegmentEnds);
    if (seg >= 8) return uint8_t(0x7F ^ mask);
    return uint8_t(((seg << 4) | ((value >> (seg + 1)) & 0xF)) ^ mask);
}

int16_t AudioCompressG711::DecodeALaw(uint8_t code)
{
    const int a = code ^ 0x55;
    int t = a & kQuantMask;
    const int seg = (a & kSegMask) >> kSegShift;
    t = seg ? (t + t + 1 + 32) << (seg + 2) : (t + t + 1) << 3;
    return int16_t((a & kSignBit) ? t : -t);
}

int16_t AudioCompressG711::DecodeMuLaw(uint8_t code)
{
    const int u = ~code & 0xFF;
    // Sample 1000 was coded as 0xCE; inverted it is 0x31, so (8 + 132) << 3 = 1120, less the bias
    // 988.
    int t = ((u & kQuantMask) << 3) + kMuBias;
    t <<= (u & kSegMask) >> kSegShift;
    return int16_t((u & kSignBit) ? kMuBias - t : t - kMuBias);
}

Status AudioCompressG711::Encode(int, int channels, const int16_t* samples, size_t frames, std::vector<uint8_t>* out)
{
    const size_t n = frames * size_t(channels);
    out->reserve(out->size() + n);
    for (size_t i = 0; i < n; ++i) out->push_back(m_aLaw ? EncodeALaw(samples[i]) : EncodeMuLaw(samples[i]));
    return Status::Ok();
}

Status AudioCompressG711::Decode(int, int, const uint8_t* data, size_t size, std::vector<int16_t>* out)
{
    out->reserve(out->size() + size);
    // Channels don't matter, as the samples keep their interleaved order. A chunk may end within a
    // frame.
    for (size_t i = 0; i < size; ++i) out->push_back(m_aLaw ? DecodeALaw(data[i]) : DecodeMuLaw(data[i]));
    return Status::Ok();
}

}  // namespace suitefiles
