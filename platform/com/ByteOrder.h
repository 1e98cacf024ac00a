// Little-endian field access in byte buffers (file headers, block headers), one PCM sample as a
// number, and the effect block exchanged between an effects host and its effects.
#pragma once

#include <cstdint>

// The effect block: a byte SAFEARRAY holding an 18-byte WAVEFORMATEX header whose format tag is
// kEffectBlockTag, then one channel of 64-bit float samples.
constexpr uint16_t kEffectBlockTag = 0x9999;
constexpr uint32_t kEffectBlockHeaderBytes = 18;

inline uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t GetLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void PutLE16(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutLE32(uint8_t* p, uint32_t v)
{
    PutLE16(p, v);
    PutLE16(p + 2, v >> 16);
}

// An 18-byte WAVEFORMATEX block header: `channels` interleaved samples of `bits` at `rate`, format
// tag 1 for a PCM block or kEffectBlockTag for an effect block.
inline void PutBlockHeader(uint8_t* p, uint16_t tag, unsigned channels, uint32_t rate, unsigned bits,
                           uint16_t cbSize = 0)
{
    const unsigned align = channels * (bits / 8);
    PutLE16(p, tag);
    PutLE16(p + 2, channels);
    PutLE32(p + 4, rate);
    PutLE32(p + 8, rate * align);
    PutLE16(p + 12, align);
    PutLE16(p + 14, bits);
    PutLE16(p + 16, cbSize);
}

// One little-endian PCM sample of `Bits` as its integer value: 8-bit as value - 128, 24-bit as the
// three bytes in the top of a signed 32-bit value.
template <int Bits>
inline int32_t PcmSample(const uint8_t* p)
{
    static_assert(Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32);
    if constexpr (Bits == 8)
        return int32_t(p[0]) - 128;
    else if constexpr (Bits == 16)
        return int16_t(GetLE16(p));
    else if constexpr (Bits == 24)
        return int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24);
    else
        return int32_t(GetLE32(p));
}

// A value in PcmSample's form back into its bytes (24-bit: the top three bytes of v).
template <int Bits>
inline void PutPcmSample(uint8_t* p, int32_t v)
{
    static_assert(Bits == 8 || Bits == 16 || Bits == 24 || Bits == 32);
    const uint32_t u = uint32_t(v);
    if constexpr (Bits == 8)
        p[0] = uint8_t(v + 128);
    else if constexpr (Bits == 16)
        PutLE16(p, u);
    else if constexpr (Bits == 24) {
        p[0] = uint8_t(u >> 8);
        PutLE16(p + 1, u >> 16);
    } else
        PutLE32(p, u);
}

// PcmSample for a size known at run time; 0 for another size.
inline double ReadPcmSample(const uint8_t* p, int bits)
{
    switch (bits) {
    case 8: return PcmSample<8>(p);
    case 16: return PcmSample<16>(p);
    case 24: return PcmSample<24>(p);
    case 32: return PcmSample<32>(p);
    default: return 0;
    }
}
