/*
 * Moves samples between interleaved integer PCM and one array of doubles per channel.
 * ConvertSamples checks the layout, then handles one channel at a time, with ForSize turning the
 * sample size into a Pcm type once per row so that the row loops need no size test. CPluginCarry
 * hands input and packed output to ConvertSamples; for other output it writes the samples kept
 * from the previous call first, then new ones, and keeps the surplus for the next call.
 */
#include "wavepane/transform/EffectSampleConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wavepane {
namespace {

bool Supported(int sampleSize) { return sampleSize == 8 || sampleSize == 16 || sampleSize == 24 || sampleSize == 32; }

// trunc(x) into 64 bits; NaN becomes 0 and the range is clamped before the conversion.
int64_t Trunc(double x)
{
    if (!(x == x)) return 0;
    // Just below 2^63 (about 9.22e18), so the casts stay in range; converting a double outside it
    // is undefined.
    constexpr double kLimit = 9.2e18;
    if (x >= kLimit) return int64_t(kLimit);
    if (x <= -kLimit) return -int64_t(kLimit);
    return int64_t(x);
}

// The doubles start 18 bytes into the array data and may be unaligned, so they are copied bytewise
// instead of dereferenced.
double ReadDouble(const double* base, int64_t i)
{
    double v;
    std::memcpy(&v, reinterpret_cast<const BYTE*>(base) + i * 8, 8);
    return v;
}

void WriteDouble(double* base, int64_t i, double v) { std::memcpy(reinterpret_cast<BYTE*>(base) + i * 8, &v, 8); }

// A null flag array counts as no operation channels.
int CountOperationChannels(const SampleLayout& l)
{
    int n = 0;
    for (int c = 0; c < l.channels; ++c) n += (l.operation && l.operation[c]) ? 1 : 0;
    return n;
}

bool IsOperation(const SampleLayout& l, int c) { return l.operation && l.operation[c]; }

// 8-bit PCM is unsigned with its middle at 128; the wider sizes are signed around 0.
void WriteSilence(BYTE* at, int sampleSize) { std::memset(at, sampleSize == 8 ? 128 : 0, size_t(sampleSize / 8)); }

// x truncated toward zero and clamped to [lo, hi] (integers), NaN as 0: the same value as clamping
// Trunc(x), without the 64-bit conversion.
int32_t TruncClamped(double x, double lo, double hi)
{
    double v = x == x ? x : 0.0;
    v = v < lo ? lo : v;
    v = v > hi ? hi : v;
    return int32_t(v);
}

// One sample size's load and store, inlined into the row loops.
template <int Bits>
struct Pcm {
    static double Load(const BYTE* at, double scale)
    {
        const double v = PcmSample<Bits>(at);
        // A scale of 0 means unscaled, and 8- and 16-bit samples ignore the scale.
        return (Bits == 24 || Bits == 32) && scale > 0 ? v / scale : v;
    }
    static void Store(BYTE* at, double x, double scale)
    {
        if constexpr (Bits == 8) {
            // The offset goes in before truncation, so negative fractions round down: -0.5 becomes
            // 127.5 and is stored as 127, not 128.
            at[0] = BYTE(TruncClamped(x + 128.0, 0, 255));
        } else if constexpr (Bits == 16) {
            // The range is symmetric, so a loaded -32768 is stored back as -32767.
            PutPcmSample<16>(at, TruncClamped(x, -32767, 32767));
        } else {
            int64_t i = Trunc(x);
            // The fraction is dropped before scaling: 1.9 at scale 256 gives 256, not 486. The
            // second Trunc also keeps a large product within 64 bits.
            if (scale > 0) i = Trunc(double(i) * scale);
            PutPcmSample<Bits>(at, int32_t(std::clamp<int64_t>(i, -2147483647, 2147483647)));
        }
    }
};

// Calls f(Pcm<bits>{}) for a supported sample size.
template <class F>
void ForSize(int sampleSize, F&& f)
{
    switch (sampleSize) {
    case 8: f(Pcm<8>{}); break;
    case 16: f(Pcm<16>{}); break;
    case 24: f(Pcm<24>{}); break;
    case 32: f(Pcm<32>{}); break;
    }
}

// One channel of `frames` samples between PCM `stride` bytes apart and an array's doubles.
template <class P>
void LoadRow(P, const BYTE* in, int stride, int64_t frames, double* out, double scale)
{
    for (int64_t j = 0; j < frames; ++j) WriteDouble(out, j, P::Load(in + j * stride, scale));
}

template <class P>
void StoreRow(P, const double* in, int64_t frames, BYTE* out, int stride, double scale)
{
    for (int64_t j = 0; j < frames; ++j) P::Store(out + j * stride, ReadDouble(in, j), scale);
}

}  // namespace

double* CEffectSampleConverter::Samples(SAFEARRAY* array)
{
    return reinterpret_cast<double*>(static_cast<BYTE*>(array->pvData) + kEffectHeaderSize);
}

// Trailing bytes short of a whole double are not counted, and an array no longer than its header
// gives 0.
ULONG CEffectSampleConverter::SampleCount(SAFEARRAY* array)
{
    const ULONGLONG n = SafeArrayElementCount(array);
    return n > kEffectHeaderSize ? ULONG((n - kEffectHeaderSize) / 8) : 0;
}

double CEffectSampleConverter::LoadSample(const BYTE* at, int sampleSize, double scale)
{
    double v = 0;
    ForSize(sampleSize, [&](auto p) { v = p.Load(at, scale); });
    return v;
}

void CEffectSampleConverter::StoreSample(BYTE* at, int sampleSize, double x, double scale)
{
    ForSize(sampleSize, [&](auto p) { p.Store(at, x, scale); });
}

void CEffectSampleConverter::ConvertSamples(const SampleLayout& l, BYTE* pcm, int64_t frames, SAFEARRAY* const* arrays,
                                            int direction, double scale)
{
    if (frames <= 0 || !pcm || !arrays || !Supported(l.sampleSize) || l.channels < 1 || l.channels > kMaxChannels)
        return;
    const int bps = l.sampleSize / 8;
    const int frameBytes = bps * l.channels;
    if (direction == 1) {
        for (int c = 0; c < l.channels; ++c) {
            // The arrays of skipped channels keep their previous contents.
            if (l.previewMode == 2 && !IsOperation(l, c)) continue;
            if (!arrays[c]) continue;
            double* out = Samples(arrays[c]);
            const BYTE* in = pcm + c * bps;
            ForSize(l.sampleSize, [&](auto p) { LoadRow(p, in, frameBytes, frames, out, scale); });
        }
        return;
    }
    if (direction != 2) return;
    const int nOp = CountOperationChannels(l);
    // The output frame shrinks to nOp samples here: with only channel 1 of a stereo document
    // marked, its samples are written as mono from the start of pcm. With no channel marked,
    // nothing is written.
    if (l.previewMode == 2 && l.stereoMode && nOp <= 2) {
        // Packed: the operation channels only, side by side.
        int k = 0;
        for (int c = 0; c < l.channels; ++c) {
            if (!IsOperation(l, c)) continue;
            if (arrays[c]) {
                const double* in = Samples(arrays[c]);
                BYTE* out = pcm + k * bps;
                ForSize(l.sampleSize, [&](auto p) { StoreRow(p, in, frames, out, nOp * bps, scale); });
            }
            // Counts a channel without an array too, so the next one keeps its place in the frame.
            ++k;
        }
        return;
    }
    for (int c = 0; c < l.channels; ++c) {
        BYTE* out = pcm + c * bps;
        if (l.previewMode == 2 && !IsOperation(l, c)) {
            for (int64_t j = 0; j < frames; ++j) WriteSilence(out + j * frameBytes, l.sampleSize);
            continue;
        }
        // Without an array the channel's PCM bytes stay as they were.
        if (!arrays[c]) continue;
        const double* in = Samples(arrays[c]);
        ForSize(l.sampleSize, [&](auto p) { StoreRow(p, in, frames, out, frameBytes, scale); });
    }
}

// The buffers keep their memory; with the counts at 0 their old contents are not read.
void CPluginCarry::Reset()
{
    std::fill(std::begin(m_Carried), std::end(m_Carried), 0);
    std::fill(std::begin(m_Available), std::end(m_Available), 0);
}

void CPluginCarry::Convert(const SampleLayout& l, BYTE* pcm, int64_t frames, SAFEARRAY* const* arrays, int direction,
                           double scale)
{
    if (direction != 2) {
        CEffectSampleConverter::ConvertSamples(l, pcm, frames, arrays, direction, scale);
        return;
    }
    if (frames <= 0 || !pcm || !arrays || !Supported(l.sampleSize) || l.channels < 1 || l.channels > kMaxChannels)
        return;
    const int nOp = CountOperationChannels(l);
    // Packed output neither uses nor changes the carried samples.
    if (l.previewMode == 2 && l.stereoMode && nOp <= 2) {
        CEffectSampleConverter::ConvertSamples(l, pcm, frames, arrays, direction, scale);
        return;
    }
    const int bps = l.sampleSize / 8;
    const int frameBytes = bps * l.channels;
    const int64_t F = frames;
    for (int c = 0; c < l.channels; ++c) {
        BYTE* out = pcm + c * bps;
        if (l.previewMode == 2 && !IsOperation(l, c)) {
            for (int64_t j = 0; j < F; ++j) WriteSilence(out + j * frameBytes, l.sampleSize);
            continue;
        }
        if (!arrays[c]) continue;
        std::vector<double>& carry = m_Buffer[c];
        const int64_t C = m_Carried[c];
        const int64_t A = m_Available[c];
        const int64_t fromCarry = std::min(C, F);
        const double* fresh = CEffectSampleConverter::Samples(arrays[c]);
        const int64_t freshCount = int64_t(CEffectSampleConverter::SampleCount(arrays[c]));
        for (int64_t j = 0; j < fromCarry; ++j)
            CEffectSampleConverter::StoreSample(out + j * frameBytes, l.sampleSize, carry[size_t(j)], scale);
        // The call is filled from the carry alone, and the unwritten rest moves to the front: with
        // 500 carried and 300 frames, 200 move.
        if (C > F) std::copy(carry.begin() + F, carry.begin() + C, carry.begin());
        // If carry and new samples together fall short, the remaining frames keep their PCM bytes.
        for (int64_t j = fromCarry, k = 0; j < F && k < freshCount; ++j, ++k)
            CEffectSampleConverter::StoreSample(out + j * frameBytes, l.sampleSize, ReadDouble(fresh, k), scale);
        // With 100 carried, 400 new and 300 frames, A is 500 and 200 are kept.
        const int64_t keep = std::max<int64_t>(0, A - F);
        if (int64_t(carry.size()) < keep) carry.resize(size_t(keep));
        // The carry is used up, so what is kept starts after the new samples just written: in that
        // example at index 300 - 100 = 200.
        if (C <= F) {
            for (int64_t k = 0; k < keep && F - C + k < freshCount; ++k)
                carry[size_t(k)] = ReadDouble(fresh, F - C + k);
        } else {
            // New samples queue behind the moved rest: with 500 carried, 400 new and 300 frames,
            // they go to indexes 200 to 599.
            for (int64_t k = 0; k < A - C && k < freshCount; ++k) carry[size_t(C - F + k)] = ReadDouble(fresh, k);
        }
        m_Carried[c] = keep;
    }
}

}  // namespace wavepane
