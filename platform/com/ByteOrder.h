// Little-endian field access in byte buffers (file headers, block headers), and the effect block
// exchanged between an effects host and its effects.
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
