// The header of the arrays that Generator and Mix make: one channel of doubles at BaseSampleRate,
// labelled with BaseSampleSize (44100 Hz and 16 bits until set).
#pragma once

#include "sonoforge/AlignedSamples.h"

#include <vector>

namespace baseformat {

inline WAVEFORMATEX Default()
{
    WAVEFORMATEX h{};
    h.wFormatTag = WAVE_FORMAT_DOUBLE_ARRAY;
    h.nChannels = 1;
    h.nSamplesPerSec = 44100;
    h.nAvgBytesPerSec = 88200;
    h.nBlockAlign = 2;
    h.wBitsPerSample = 16;
    h.cbSize = 0;
    return h;
}

inline void SetRate(WAVEFORMATEX& h, LONG rate)
{
    h.nSamplesPerSec = DWORD(rate);
    h.nAvgBytesPerSec = h.nSamplesPerSec * h.nBlockAlign;
}

inline void SetSampleSize(WAVEFORMATEX& h, LONG bits)
{
    h.wBitsPerSample = WORD(bits);
    h.nBlockAlign = WORD(h.wBitsPerSample / 8);
    h.nAvgBytesPerSec = DWORD(h.nBlockAlign) * h.nSamplesPerSec;
}

// A new array of header `h` and the samples `y`; nullptr when out of memory.
inline SAFEARRAY* MakeArray(const WAVEFORMATEX& h, const std::vector<double>& y)
{
    SAFEARRAY* out = EffectArray::Create(ULONG(kEffectHeaderBytes + y.size() * 8));
    if (!out) return nullptr;
    WriteWaveFormatEx(h, EffectArray::Bytes(out));
    aligned::Write(out, y.data(), y.size());
    return out;
}

}  // namespace baseformat
