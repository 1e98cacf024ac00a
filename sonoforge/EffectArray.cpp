/*
 * Validates, reads and builds the byte arrays that carry a header and samples between effects.
 * Check comes first for an array from outside, since the other functions use its pointer and
 * bounds untested. The functions that make an array return nullptr on failure, and the caller owns
 * the result.
 */
#include "sonoforge/EffectArray.h"

HRESULT EffectArray::Check(SAFEARRAY* psa)
{
    if (!psa || psa->cDims != 1 || psa->vt != VT_UI1 || psa->cbElements != 1 || psa->rgsabound[0].lLbound != 0)
        return E_INVALIDARG;
    if (!psa->pvData && psa->rgsabound[0].cElements) return E_INVALIDARG;
    // The rate is tested last because Header reads the bytes that the tests above have vouched
    // for. Header-only and empty arrays pass without a rate.
    if (Size(psa) > kEffectHeaderBytes && Header(psa).nSamplesPerSec == 0) return E_INVALIDARG;
    return S_OK;
}

WAVEFORMATEX EffectArray::Header(SAFEARRAY* psa)
{
    WAVEFORMATEX wf{};
    if (Size(psa) >= kEffectHeaderBytes) ReadWaveFormatEx(Bytes(psa), kEffectHeaderBytes, &wf);
    return wf;
}

SAFEARRAY* EffectArray::CreateLike(SAFEARRAY* header, ULONG samples)
{
    // Guards the 32-bit byte count: 536870912 samples times 8 would wrap to 0 and leave room for
    // the header alone.
    if (samples > (0xFFFFFFFFu - kEffectHeaderBytes) / 8) return nullptr;
    SAFEARRAY* out = Create(kEffectHeaderBytes + samples * 8);
    if (out) std::memcpy(Bytes(out), Bytes(header), kEffectHeaderBytes);
    return out;
}

SAFEARRAY* EffectArray::Copy(SAFEARRAY* psa)
{
    SAFEARRAY* out = Create(Size(psa));
    if (out && Size(psa)) std::memcpy(Bytes(out), Bytes(psa), Size(psa));
    return out;
}

SAFEARRAY* EffectArray::Build(DWORD sampleRate, WORD bitsPerSample, const double* samples, ULONG count)
{
    if (count > (0xFFFFFFFFu - kEffectHeaderBytes) / 8) return nullptr;
    SAFEARRAY* out = Create(kEffectHeaderBytes + count * 8);
    if (!out) return nullptr;
    WAVEFORMATEX wf{};
    wf.wFormatTag = WAVE_FORMAT_DOUBLE_ARRAY;
    wf.nChannels = 1;
    wf.nSamplesPerSec = sampleRate;
    wf.wBitsPerSample = bitsPerSample;
    // Block size and byte rate follow the nominal bit depth, rounded up to whole bytes, not the 8
    // bytes stored per sample: 12 bits give 2.
    wf.nBlockAlign = WORD((bitsPerSample + 7) / 8);
    wf.nAvgBytesPerSec = sampleRate * wf.nBlockAlign;
    wf.cbSize = 0;
    WriteWaveFormatEx(wf, Bytes(out));
    if (count) Write(out, samples, count);
    return out;
}

std::vector<double> EffectArray::ToVector(SAFEARRAY* psa)
{
    // Unlike the array makers, this can throw std::bad_alloc.
    std::vector<double> v(SampleCount(psa));
    if (!v.empty()) Read(psa, v.data(), ULONG(v.size()));
    return v;
}
