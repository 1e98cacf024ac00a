// Tone synthesis of a dial string: one pair of sines per symbol, silences between symbols and for
// the pause character, as mono PCM of a given sample size.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace suitedtmf {

struct DtmfSettings {
    int rate = 8000;  // Hz
    int bits = 16;  // 8 (signed), 16, 24 or 32
    int amplitudePercent = 50;  // peak of a tone, percent of full scale
    int toneMs = 70;
    int breakMs = 50;  // silence between two symbols
    int pauseMs = 500;  // the pause character's silence
    char16_t pauseCharacter = u',';
    // Low and high frequency of each symbol in index order.
    std::array<std::array<double, 2>, 16> pairs{};
};

// The standard pairs.
std::array<std::array<double, 2>, 16> StandardPairs();

// Samples of a whole dial string as little-endian PCM (8-bit signed). Returns false when the
// result would exceed `maxBytes`.
bool SynthesizeDialString(const DtmfSettings& s, const std::u16string& dial, std::vector<uint8_t>& pcm,
                          size_t maxBytes);

}  // namespace suitedtmf
