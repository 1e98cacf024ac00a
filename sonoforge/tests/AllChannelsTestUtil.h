// Blocks for the effects that take all channels in one call.
#pragma once

#include "EffectTestUtil.h"

#include <vector>

namespace allch {

// One effect array per channel, each header naming `channels` channels.
inline std::vector<SAFEARRAY*> MakeBlock(const std::vector<std::vector<double>>& data, DWORD rate = 44100,
                                         WORD bits = 16, WORD channels = 0)
{
    std::vector<SAFEARRAY*> arrays;
    for (const auto& ch : data) {
        SAFEARRAY* a = fxtest::MakeArray(ch, rate, bits);
        WAVEFORMATEX h = EffectArray::Header(a);
        h.nChannels = channels ? channels : WORD(data.size());
        WriteWaveFormatEx(h, EffectArray::Bytes(a));
        arrays.push_back(a);
    }
    return arrays;
}

inline void Destroy(std::vector<SAFEARRAY*>& arrays)
{
    for (SAFEARRAY* a : arrays) SafeArrayDestroy(a);
    arrays.clear();
}

// Runs one block; returns the outputs' samples per channel (the arrays are destroyed).
template <class Effect>
std::vector<std::vector<double>> Run(Effect* fx, const std::vector<std::vector<double>>& data, HRESULT* hr = nullptr,
                                     DWORD rate = 44100)
{
    auto in = MakeBlock(data, rate);
    std::vector<SAFEARRAY*> out(data.size(), nullptr);
    HRESULT r = fx->Process(in.data(), out.data());
    if (hr) *hr = r;
    std::vector<std::vector<double>> y;
    for (SAFEARRAY* o : out) {
        y.push_back(fxtest::Samples(o));
        SafeArrayDestroy(o);
    }
    Destroy(in);
    return y;
}

// c channels of n samples of `quiet`, channel `loudChannel` set to `loud` over [from, to).
inline std::vector<std::vector<double>> Channels(int c, size_t n, double quiet, int loudChannel, size_t from, size_t to,
                                                 double loud)
{
    std::vector<std::vector<double>> d(size_t(c), std::vector<double>(n, quiet));
    for (size_t i = from; i < to && i < n; ++i) d[size_t(loudChannel)][i] = (i % 2 ? -loud : loud);
    return d;
}

}  // namespace allch
