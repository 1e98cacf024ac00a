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

// One little-endian PCM sample as its integer value: 8-bit as value - 128, 24-bit as the three bytes
// in the top of a signed 32-bit value; 0 for another size.
inline double ReadPcmSample(const uint8_t* p, int bits)
{
    switch (bits) {
    case 8: return int(p[0]) - 128;
    case 16: return int16_t(GetLE16(p));
    case 24: return int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24);
    case 32: return int32_t(GetLE32(p));
    default: return 0;
    }
}
