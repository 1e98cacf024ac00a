/*
 * Validates PCM formats and converts them to and from the little-endian WAVEFORMATEX headers in
 * front of audio blocks. Speaker masks link the parts: a mask counts only if it has one bit per
 * channel, otherwise the default for the count applies, and this decides equality, header size and
 * header content alike. Parsing checks a header fully before it hands anything out.
 */
#include "suite/files/PcmFormat.h"

#include <cstring>

namespace suitefiles {

namespace {
// KSDATAFORMAT_SUBTYPE_PCM {00000001-0000-0010-8000-00AA00389B71}, as stored in a file.
const uint8_t kSubtypePcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
}  // namespace

// Each mask has exactly as many bits as there are channels, which the count checks on masks rely
// on. From 9 to 18 channels the lowest bits are used, so 10 gives 0x3FF; counts outside 1 to 18
// give 0.
uint32_t DefaultChannelMask(int channels)
{
    switch (channels) {
    case 1: return 0x1;
    case 2: return 0x3;
    case 3: return 0x7;
    case 4: return 0x33;
    case 5: return 0x37;
    case 6: return 0x3F;
    case 7: return 0x13F;
    case 8: return 0x63F;
    default: break;
    }
    if (channels <= 0 || channels > kMaxChannels) return 0;
    return (1u << channels) - 1;
}

int CountMaskChannels(uint32_t mask)
{
    int n = 0;
    // Bit 31 is not counted, so 0x80000003 counts as two channels.
    for (int b = 0; b < 31; ++b) n += (mask >> b) & 1;
    return n;
}

// Makes a stereo format with mask 0 equal to one with mask 0x3, since the comparison operators use
// this value.
uint32_t PcmFormat::EffectiveMask() const
{
    if (mask != 0 && CountMaskChannels(mask) == channels) return mask;
    return DefaultChannelMask(channels);
}

bool IsValidPcm(const PcmFormat& f, std::string* why)
{
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return false;
    };
    if (f.channels < 1 || f.channels > kMaxChannels) return fail("The channel count must lie between 1 and 18.");
    if (f.rate < 1 || f.rate > kMaxRate) return fail("The sample rate is out of range.");
    if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32)
        return fail("The sample size must be 8, 16, 24 or 32 bits.");
    return true;
}

// On failure `out` stays untouched and `why`, if given, holds the reason. The average byte rate at
// offset 8 is not checked.
bool ParseBlockHeader(const uint8_t* d, size_t size, bool fixed18, BlockHeader* out, std::string* why)
{
    auto fail = [&](const char* text) {
        if (why) *why = text;
        return false;
    };
    if (d == nullptr || size < 18) return fail("The block is shorter than its 18-byte header.");
    BlockHeader h;
    h.tag = GetU16(d);
    h.format.channels = GetU16(d + 2);
    h.format.rate = static_cast<int>(GetU32(d + 4));
    const uint16_t blockAlign = GetU16(d + 12);
    h.format.bits = GetU16(d + 14);
    const uint16_t cbSize = GetU16(d + 16);
    if (h.tag != 1 && h.tag != 0xFFFE) return fail("The block header does not describe PCM.");
    if (cbSize > 22) return fail("The block header's cbSize is larger than 22.");
    // With cbSize 22 the header takes 40 bytes. The size check that follows must come before the
    // extension is read, as those reads reach up to byte 39.
    h.headerBytes = fixed18 ? 18 : 18u + cbSize;
    if (size < h.headerBytes) return fail("The block is shorter than its header.");
    // With `fixed18` the bytes after 18 are already PCM, so no mask or sub-format is read and the
    // mask stays 0.
    if (h.tag == 0xFFFE && !fixed18) {
        if (cbSize < 22) return fail("The extensible block header is incomplete.");
        h.format.mask = GetU32(d + 20);
        if (std::memcmp(d + 24, kSubtypePcm, 16) != 0) return fail("The block header's sub-format is not PCM.");
        const uint16_t valid = GetU16(d + 18);
        if (valid != 0 && valid > h.format.bits) return fail("The block header's valid bits exceed its sample size.");
    }
    if (!IsValidPcm(h.format, why)) return false;
    if (blockAlign != h.format.FrameBytes())
        return fail("The block header's block alignment does not match its format.");
    // A mask that does not fit the channel count, such as 0x3F for stereo, is dropped instead of
    // failing the block.
    if (h.format.mask != 0 && CountMaskChannels(h.format.mask) != h.format.channels) h.format.mask = 0;
    *out = h;
    return true;
}

// Mono with mask 0x4 needs 40 bytes, because the short header has no field for a mask other than
// the default.
size_t BlockHeaderSize(const PcmFormat& f)
{
    const uint32_t mask = f.EffectiveMask();
    const bool plain = f.channels <= 2 && mask == DefaultChannelMask(f.channels);
    return plain ? 18 : 40;
}

size_t WriteBlockHeader(const PcmFormat& f, uint8_t* out)
{
    const size_t n = BlockHeaderSize(f);
    // Clearing first also sets cbSize to 0 in the 18-byte form, which is not written again below.
    std::memset(out, 0, n);
    PutU16(out, n == 18 ? 1 : 0xFFFE);
    PutU16(out + 2, static_cast<uint32_t>(f.channels));
    PutU32(out + 4, static_cast<uint32_t>(f.rate));
    // For a format that IsValidPcm accepts this is at most 1536000 * 72 = 110592000, well within
    // 32 bits.
    PutU32(out + 8, static_cast<uint32_t>(f.rate) * static_cast<uint32_t>(f.FrameBytes()));
    PutU16(out + 12, static_cast<uint32_t>(f.FrameBytes()));
    PutU16(out + 14, static_cast<uint32_t>(f.bits));
    if (n == 40) {
        PutU16(out + 16, 22);
        PutU16(out + 18, static_cast<uint32_t>(f.bits));
        PutU32(out + 20, f.EffectiveMask());
        std::memcpy(out + 24, kSubtypePcm, 16);
    }
    return n;
}

}  // namespace suitefiles
