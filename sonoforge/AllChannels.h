// The all-channels effect call of Trim and DeleteSilence: InpArray points to the first of C
// consecutive effect arrays (C = channel 0's nChannels), OutArray to the first of C slots.
#pragma once

#include "sonoforge/EffectArray.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace allchannels {

constexpr WORD kMaxChannels = 18;

struct Block {
    WORD channels = 0;
    DWORD rate = 0;
    WORD bits = 0;
    ULONG samples = 0;  // n, from channel 0
    std::vector<std::vector<double>> data;  // per channel, n samples each
};

enum class Read { Ok, HeaderOnly, Bad };

// Reads and checks the block: every channel an effect array with at least channel 0's n samples,
// at most kMaxChannels channels. HeaderOnly when channel 0 holds no samples.
inline Read ReadBlock(SAFEARRAY** in, Block& block)
{
    if (!in || EffectArray::Check(in[0]) != S_OK) return Read::Bad;
    if (EffectArray::Size(in[0]) <= kEffectHeaderBytes) return Read::HeaderOnly;
    const WAVEFORMATEX h = EffectArray::Header(in[0]);
    block.channels = h.nChannels;
    block.rate = h.nSamplesPerSec;
    block.bits = h.wBitsPerSample;
    block.samples = EffectArray::SampleCount(in[0]);
    if (block.channels < 1 || block.channels > kMaxChannels) return Read::Bad;
    block.data.resize(block.channels);
    for (WORD c = 0; c < block.channels; ++c) {
        SAFEARRAY* a = in[c];
        if (EffectArray::Check(a) != S_OK || EffectArray::SampleCount(a) < block.samples) return Read::Bad;
        block.data[c].resize(block.samples);
        if (block.samples) EffectArray::Read(a, block.data[c].data(), block.samples);
    }
    return Read::Ok;
}

// A new array for channel c: its input's header, then m samples from `from`.
inline SAFEARRAY* Output(SAFEARRAY* like, const double* from, ULONG m)
{
    SAFEARRAY* out = EffectArray::CreateLike(like, m);
    if (out && m) EffectArray::Write(out, from, m);
    return out;
}

// Hands out one array per channel; on a failed creation destroys those made and answers false.
template <class Fill>
bool Outputs(SAFEARRAY** in, SAFEARRAY** out, WORD channels, Fill&& fill)
{
    for (WORD c = 0; c < channels; ++c) {
        out[c] = fill(c, in[c]);
        if (!out[c]) {
            for (WORD k = 0; k < c; ++k) {
                SafeArrayDestroy(out[k]);
                out[k] = nullptr;
            }
            return false;
        }
    }
    return true;
}

// Header-only input: channel 0's slot gets a copy of its array; when its header is readable, the
// other channels' slots get their own headers with no samples. False when memory runs out.
inline bool HeaderOnlyOutputs(SAFEARRAY** in, SAFEARRAY** out)
{
    out[0] = EffectArray::Copy(in[0]);
    if (!out[0]) return false;
    if (EffectArray::Size(in[0]) < kEffectHeaderBytes) return true;
    const WORD channels = EffectArray::Header(in[0]).nChannels;
    if (channels > kMaxChannels) return true;
    for (WORD c = 1; c < channels; ++c)
        if (EffectArray::Check(in[c]) != S_OK || EffectArray::Size(in[c]) < kEffectHeaderBytes) return true;
    const WORD others = channels > 0 ? WORD(channels - 1) : 0;
    if (Outputs(in + 1, out + 1, others, [](WORD, SAFEARRAY* like) { return EffectArray::CreateLike(like, 0); }))
        return true;
    SafeArrayDestroy(out[0]);
    out[0] = nullptr;
    return false;
}

// Threshold T = 10^(dB / 20) * (2^(b - 1) - 1), in double, held as a float.
inline float Threshold(float db, WORD bits)
{
    const double F = bits >= 1 ? std::ldexp(1.0, bits - 1) - 1.0 : 0.0;
    return float(std::pow(10.0, double(db) / 20.0) * F);
}

// A time in ms as a sample count at `rate`: trunc(ms * rate / 1000), at least 1 sample (rates
// below 1000 Hz).
inline int64_t Samples(float ms, DWORD rate)
{
    const int64_t n = int64_t(std::trunc(double(ms * float(rate)) / 1000.0));
    return std::clamp<int64_t>(n, 1, INT32_MAX);
}

}  // namespace allchannels
