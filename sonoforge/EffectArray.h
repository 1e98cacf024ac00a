// The effect array: a 1-D byte SAFEARRAY (lower bound 0) holding an 18-byte WAVEFORMATEX header and
// then one channel of 64-bit float samples.
#pragma once

#include "platform/com/com.h"
#include "platform/com/ByteOrder.h"

#include <cmath>
#include <cstring>
#include <vector>

constexpr WORD WAVE_FORMAT_DOUBLE_ARRAY = kEffectBlockTag;
constexpr ULONG kEffectHeaderBytes = kEffectBlockHeaderBytes;

class EffectArray {
public:
    // Checks the array's shape (1-D VT_UI1, lower bound 0) and, when it holds samples, a non-zero
    // sample rate. S_OK or E_INVALIDARG.
    static HRESULT Check(SAFEARRAY* psa);
    // Size in bytes S of a checked array.
    static ULONG Size(SAFEARRAY* psa) { return psa->rgsabound[0].cElements; }
    static BYTE* Bytes(SAFEARRAY* psa) { return static_cast<BYTE*>(psa->pvData); }
    // Sample count N = (S - 18) / 8 (0 when S <= 18).
    static ULONG SampleCount(SAFEARRAY* psa)
    {
        ULONG s = Size(psa);
        return s > kEffectHeaderBytes ? (s - kEffectHeaderBytes) / 8 : 0;
    }
    // The samples start at byte 18, so they are not 8-byte aligned: never address them as doubles.
    // Copy them out with Read and back with Write.
    static BYTE* SampleBytes(SAFEARRAY* psa) { return Bytes(psa) + kEffectHeaderBytes; }
    // A non-finite sample (NaN, an infinity) reads as 0, so none enters an effect's state.
    static void Read(SAFEARRAY* psa, double* dst, ULONG count)
    {
        std::memcpy(dst, SampleBytes(psa), size_t(count) * 8);
        for (ULONG i = 0; i < count; ++i)
            if (!std::isfinite(dst[i])) dst[i] = 0.0;
    }
    static void Write(SAFEARRAY* psa, const double* src, ULONG count)
    {
        std::memcpy(SampleBytes(psa), src, size_t(count) * 8);
    }
    // All samples of the array.
    static std::vector<double> ToVector(SAFEARRAY* psa);
    static WAVEFORMATEX Header(SAFEARRAY* psa);
    static DWORD SampleRate(SAFEARRAY* psa) { return Header(psa).nSamplesPerSec; }
    static WORD BitsPerSample(SAFEARRAY* psa) { return Header(psa).wBitsPerSample; }

    // A new byte array of `bytes` bytes (nullptr when out of memory).
    static SAFEARRAY* Create(ULONG bytes) { return SafeArrayCreateVector(VT_UI1, 0, bytes); }
    // A new array with the input's 18 header bytes and room for `samples` samples.
    static SAFEARRAY* CreateLike(SAFEARRAY* header, ULONG samples);
    // A byte-for-byte copy.
    static SAFEARRAY* Copy(SAFEARRAY* psa);
    // A new array with the given header (format tag 0x9999, one channel) and samples.
    static SAFEARRAY* Build(DWORD sampleRate, WORD bitsPerSample, const double* samples, ULONG count);
};
