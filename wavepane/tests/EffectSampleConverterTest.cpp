/*
 * Checks the conversion between interleaved PCM bytes and one array of doubles per channel, in
 * both directions: direction 1 reads PCM into the arrays and direction 2 writes the arrays out as
 * PCM. Layout describes the PCM side and Arrays owns the double side, so a test fills one,
 * converts, and inspects the other, often through LoadSample. The last test keeps one CPluginCarry
 * through four calls, each depending on the samples the previous one left behind.
 */
#include "wavepane/transform/EffectSampleConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using wavepane::CEffectSampleConverter;
using wavepane::CPluginCarry;
using wavepane::SampleLayout;

// Each array holds 18 bytes ahead of its doubles, so sample i starts at byte 18 + 8 * i; sample 1
// is at byte 26. Channels past the requested count stay null, which the destructor relies on.
struct Arrays {
    explicit Arrays(int channels, ULONG samples)
    {
        for (int c = 0; c < channels; ++c) a[c] = SafeArrayCreateVector(VT_UI1, 0, 18 + 8 * samples);
    }
    ~Arrays()
    {
        for (auto* p : a)
            if (p) SafeArrayDestroy(p);
    }
    // Copies bytes instead of dereferencing a double pointer, because an offset of 18 is not a
    // multiple of 8 and leaves the doubles misaligned in an aligned block.
    double Get(int c, int i) const
    {
        double v;
        std::memcpy(&v, static_cast<BYTE*>(a[c]->pvData) + 18 + 8 * i, 8);
        return v;
    }
    void Set(int c, int i, double v) { std::memcpy(static_cast<BYTE*>(a[c]->pvData) + 18 + 8 * i, &v, 8); }
    SAFEARRAY* a[18] = {};
};

SampleLayout Layout(int channels, int bits, const SHORT* op = nullptr, int preview = 0, bool stereo = false)
{
    SampleLayout l;
    l.channels = channels;
    l.sampleSize = bits;
    l.operation = op;
    l.previewMode = preview;
    l.stereoMode = stereo;
    return l;
}

TEST(ConvertSamples, RoundTripsEveryChannelCountAndSize)
{
    for (int bits : {8, 16, 24, 32}) {
        for (int channels = 1; channels <= 18; ++channels) {
            const int bps = bits / 8, frames = 37;
            std::vector<BYTE> pcm(size_t(frames * channels * bps));
            // The step 37 is odd, so the pattern runs through all 256 byte values before it
            // repeats, covering both signs and the extremes.
            for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = BYTE(i * 37 + 11);
            // Keep the values writable: 16-bit -32768 and 32-bit INT_MIN are clamped by one.
            for (size_t i = bps - 1; i < pcm.size(); i += bps)
                if (bits > 8 && pcm[i] == 0x80) pcm[i] = 0x81;
            Arrays arr(channels, frames);
            const SampleLayout l = Layout(channels, bits);
            CEffectSampleConverter::ConvertSamples(l, pcm.data(), frames, arr.a, 1, 0);
            // Prefilled so that a byte the second conversion skips shows up as a difference from
            // the pattern.
            std::vector<BYTE> back(pcm.size(), 0xEE);
            CEffectSampleConverter::ConvertSamples(l, back.data(), frames, arr.a, 2, 0);
            ASSERT_EQ(back, pcm) << bits << " bits, " << channels << " channels";
        }
    }
}

TEST(ConvertSamples, SingleValues)
{
    struct Case {
        int bits;
        double x, scale;
        std::vector<BYTE> bytes;
    };
    // Expected bytes are little-endian. 8-bit samples are offset by 128 before the fraction is
    // dropped, so -0.9 becomes 127.1 and then 127, while 16-bit truncates toward zero and -1.9
    // gives -1. Out-of-range values saturate and NaN stores 0. With scale 65536, 65537.0 / 65536
    // stores 65536, not 65537: its fraction is lost.
    const Case writes[] = {
        {8, 127.9, 0, {255}},
        {8, -0.9, 0, {127}},
        {8, -200, 0, {0}},
        {8, 1e300, 0, {255}},
        {16, -32768, 0, {0x01, 0x80}},
        {16, 1.9, 0, {1, 0}},
        {16, -1.9, 0, {0xff, 0xff}},
        {16, 1e9, 0, {0xff, 0x7f}},
        {24, 256, 0, {1, 0, 0}},
        {24, 1, 256, {1, 0, 0}},
        {24, -8388608, 256, {0, 0, 0x80}},
        {24, 8388607, 256, {0xff, 0xff, 0x7f}},
        {32, 65537.0 / 65536, 65536, {0, 0, 1, 0}},
        {32, -3e12, 0, {1, 0, 0, 0x80}},
        {16, std::nan(""), 0, {0, 0}},
    };
    for (const Case& c : writes) {
        std::vector<BYTE> out(c.bytes.size());
        CEffectSampleConverter::StoreSample(out.data(), c.bits, c.x, c.scale);
        EXPECT_EQ(out, c.bytes) << c.bits << " bits, x = " << c.x;
    }
    // A 24-bit sample counts as the upper three bytes of a 32-bit value, so 1 loads as 256
    // unscaled and as 1 when divided by scale 256. Loading does not clamp: -32768 comes back
    // exactly, though StoreSample writes it as -32767.
    const BYTE s24[] = {1, 0, 0}, n24[] = {0, 0, 0x80}, s16[] = {0, 0x80}, s32[] = {1, 0, 1, 0};
    EXPECT_EQ(CEffectSampleConverter::LoadSample(s24, 24, 0), 256.0);
    EXPECT_EQ(CEffectSampleConverter::LoadSample(s24, 24, 256), 1.0);
    EXPECT_EQ(CEffectSampleConverter::LoadSample(n24, 24, 256), -8388608.0);
    EXPECT_EQ(CEffectSampleConverter::LoadSample(s16, 16, 0), -32768.0);
    EXPECT_NEAR(CEffectSampleConverter::LoadSample(s32, 32, 65536), 65537.0 / 65536, 1e-12);
}

TEST(ConvertSamples, PreviewModeTwoPlacesChannels)
{
    // The zero entry leaves channel 0 out and the -1 entry lets channel 1 take part.
    const SHORT op[18] = {0, -1};
    for (int bits : {8, 16}) {
        Arrays arr(2, 3);
        for (int i = 0; i < 3; ++i) {
            arr.Set(0, i, 5);
            arr.Set(1, i, 7);
        }
        const int bps = bits / 8;
        // The 0x55 fill is not silence in either size, so reading 0.0 later proves that silence
        // was written.
        std::vector<BYTE> pcm(size_t(3 * 2 * bps), 0x55);
        CEffectSampleConverter::ConvertSamples(Layout(2, bits, op, 2, false), pcm.data(), 3, arr.a, 2, 0);
        for (int j = 0; j < 3; ++j) {
            const double ch0 = CEffectSampleConverter::LoadSample(&pcm[size_t(j * 2 * bps)], bits, 0);
            const double ch1 = CEffectSampleConverter::LoadSample(&pcm[size_t(j * 2 * bps + bps)], bits, 0);
            EXPECT_EQ(ch0, 0.0) << "silence in the channel that takes no part";
            EXPECT_EQ(ch1, 7.0);
        }
        std::vector<BYTE> packed(size_t(3 * 2 * bps), 0x55);
        CEffectSampleConverter::ConvertSamples(Layout(2, bits, op, 2, true), packed.data(), 3, arr.a, 2, 0);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(CEffectSampleConverter::LoadSample(&packed[size_t(j * bps)], bits, 0), 7.0);
        EXPECT_EQ(packed[size_t(3 * bps)], 0x55) << "a packed block is one channel wide";

        // Direction 1 leaves the arrays of other channels untouched.
        arr.Set(0, 0, 99);
        // The PCM holds silence for channel 0, so a stray write to its array would replace the 99
        // with 0.
        CEffectSampleConverter::ConvertSamples(Layout(2, bits, op, 2, false), pcm.data(), 3, arr.a, 1, 0);
        EXPECT_EQ(arr.Get(0, 0), 99.0);
    }
}

TEST(ConvertSamples, NothingForNoFramesOrUnknownSizes)
{
    Arrays arr(1, 2);
    BYTE pcm[4] = {9, 9, 9, 9};
    CEffectSampleConverter::ConvertSamples(Layout(1, 16), pcm, 0, arr.a, 2, 0);
    // Two 16-bit frames would fill all four bytes, but a 12-bit size must write nothing.
    CEffectSampleConverter::ConvertSamples(Layout(1, 12), pcm, 2, arr.a, 2, 0);
    CEffectSampleConverter::ConvertSamples(Layout(1, 16), pcm, -3, arr.a, 2, 0);
    for (BYTE b : pcm) EXPECT_EQ(b, 9);
}

TEST(ConvertSamplesForPlugin, CarriesSurplusAcrossCalls)
{
    CPluginCarry carry;
    carry.Reset();
    const SampleLayout l = Layout(1, 16);
    // First call: 541 new samples, 441 frames written, 100 carried.
    Arrays first(1, 541);
    for (int i = 0; i < 541; ++i) first.Set(0, i, i);
    // The count is the total on hand, carried plus new samples, and is set before each Convert;
    // what exceeds the frames is carried on, here 541 - 441 = 100.
    carry.SetAvailable(0, 541);
    std::vector<BYTE> pcm(441 * 2);
    carry.Convert(l, pcm.data(), 441, first.a, 2, 0);
    EXPECT_EQ(carry.Carried(0), 100);
    EXPECT_EQ(CEffectSampleConverter::LoadSample(&pcm[440 * 2], 16, 0), 440.0);

    // Carried 100, frames 441, a new array of 441: frames 0..99 from the carry, 100..440 from
    // new samples 0..340, and new samples 341..440 become the next carry.
    Arrays second(1, 441);
    for (int i = 0; i < 441; ++i) second.Set(0, i, 1000 + i);
    carry.SetAvailable(0, 100 + 441);
    carry.Convert(l, pcm.data(), 441, second.a, 2, 0);
    EXPECT_EQ(CEffectSampleConverter::LoadSample(&pcm[0], 16, 0), 441.0);
    EXPECT_EQ(CEffectSampleConverter::LoadSample(&pcm[99 * 2], 16, 0), 540.0);
    EXPECT_EQ(CEffectSampleConverter::LoadSample(&pcm[100 * 2], 16, 0), 1000.0);
    EXPECT_EQ(CEffectSampleConverter::LoadSample(&pcm[440 * 2], 16, 0), 1340.0);
    EXPECT_EQ(carry.Carried(0), 100);

    // More carried than frames: the carry shrinks from the front and the new samples go behind it.
    Arrays third(1, 10);
    for (int i = 0; i < 10; ++i) third.Set(0, i, 2000 + i);
    // The carry holds 1341 to 1440. Sixty frames take 1341 to 1400, leaving 40 old samples
    // followed by the 10 new ones, so 110 - 60 = 50 are carried.
    carry.SetAvailable(0, 110);
    std::vector<BYTE> small(60 * 2);
    carry.Convert(l, small.data(), 60, third.a, 2, 0);
    EXPECT_EQ(CEffectSampleConverter::LoadSample(&small[0], 16, 0), 1341.0);
    EXPECT_EQ(CEffectSampleConverter::LoadSample(&small[59 * 2], 16, 0), 1400.0);
    EXPECT_EQ(carry.Carried(0), 50);
    // With no new samples the block comes from the carry alone and empties it.
    Arrays none(1, 0);
    carry.SetAvailable(0, 50);
    std::vector<BYTE> rest(50 * 2);
    carry.Convert(l, rest.data(), 50, none.a, 2, 0);
    EXPECT_EQ(CEffectSampleConverter::LoadSample(&rest[0], 16, 0), 1401.0);
    EXPECT_EQ(CEffectSampleConverter::LoadSample(&rest[39 * 2], 16, 0), 1440.0);
    EXPECT_EQ(CEffectSampleConverter::LoadSample(&rest[40 * 2], 16, 0), 2000.0);
    EXPECT_EQ(CEffectSampleConverter::LoadSample(&rest[49 * 2], 16, 0), 2009.0);
    EXPECT_EQ(carry.Carried(0), 0);
}

}  // namespace
