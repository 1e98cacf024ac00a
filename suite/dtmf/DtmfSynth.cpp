/*
 * Renders a dial string in two passes over its characters: the first adds up the length and
 * refuses a result that is too long, the second writes tones and silences. Both passes must skip
 * the same characters and place breaks alike, or the reserved size no longer fits what is written.
 */
#include "suite/dtmf/DtmfSynth.h"

#include "suite/dtmf/DtmfTones.h"

#include <algorithm>
#include <cmath>

namespace suitedtmf {

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// Rounds down and takes a negative duration as 0. The product is 64-bit because 600000 ms at 8000
// Hz already overflows an int.
int64_t Frames(int ms, int rate) { return int64_t(std::max(ms, 0)) * rate / 1000; }

void PutSample(std::vector<uint8_t>& out, int bits, int64_t v)
{
    const int bytes = bits / 8;
    // The low byte goes first, and the unsigned conversion keeps the two's complement bits of a
    // negative value: -2 in 16 bits is written as FE FF.
    for (int b = 0; b < bytes; ++b) out.push_back(uint8_t(uint64_t(v) >> (8 * b)));
}

}  // namespace

std::array<std::array<double, 2>, 16> StandardPairs()
{
    std::array<std::array<double, 2>, 16> p{};
    // Symbol 5 lies in row 1, column 1 and gets 770 and 1336 Hz.
    for (int i = 0; i < kSymbolCount; ++i)
        p[size_t(i)] = {kRowHz[size_t(kSymbolRow[size_t(i)])], kColumnHz[size_t(kSymbolColumn[size_t(i)])]};
    return p;
}

bool SynthesizeDialString(const DtmfSettings& s, const std::u16string& dial, std::vector<uint8_t>& pcm, size_t maxBytes)
{
    pcm.clear();
    const int bytes = s.bits / 8;
    const double fullScale = std::ldexp(1.0, s.bits - 1) - 1.0;
    // Each sine gets half the peak, so their sum stays within the asked amplitude: 50 percent at
    // 16 bits gives 8191.75 each.
    const double half = std::clamp(s.amplitudePercent, 0, 100) / 100.0 * fullScale / 2.0;
    const int64_t toneFrames = Frames(s.toneMs, s.rate);
    const int64_t breakFrames = Frames(s.breakMs, s.rate);
    const int64_t pauseFrames = Frames(s.pauseMs, s.rate);

    // The length first, so a string too long for one array is refused before any work.
    int64_t total = 0;
    bool first = true;
    for (char16_t c : dial) {
        int64_t n = 0;
        // The pause character is tested first and wins over a symbol, so a digit chosen as pause
        // is silent.
        if (c == s.pauseCharacter)
            n = pauseFrames;
        else if (SymbolIndex(c) >= 0)
            n = toneFrames;
        else
            continue;
        // A break comes before each part but the first: with the defaults, 1,2 takes 560 + 400 +
        // 4000 + 400 + 560 = 5920 frames.
        total += (first ? 0 : breakFrames) + n;
        first = false;
        if (uint64_t(total) * uint64_t(bytes) > maxBytes) return false;
    }
    pcm.reserve(size_t(total) * size_t(bytes));

    first = true;
    for (char16_t c : dial) {
        const int symbol = SymbolIndex(c);
        const bool pause = c == s.pauseCharacter;
        if (!pause && symbol < 0) continue;
        if (!first) pcm.insert(pcm.end(), size_t(breakFrames) * size_t(bytes), uint8_t(0));
        first = false;
        if (pause) {
            pcm.insert(pcm.end(), size_t(pauseFrames) * size_t(bytes), uint8_t(0));
            continue;
        }
        const double w0 = kTwoPi * s.pairs[size_t(symbol)][0] / s.rate;
        const double w1 = kTwoPi * s.pairs[size_t(symbol)][1] / s.rate;
        for (int64_t j = 0; j < toneFrames; ++j) {
            // Counting from 0 for each symbol starts both sines at zero level.
            const double x = half * (std::sin(w0 * double(j)) + std::sin(w1 * double(j)));
            PutSample(pcm, s.bits, int64_t(std::lround(std::clamp(x, -fullScale, fullScale))));
        }
    }
    return true;
}

}  // namespace suitedtmf
