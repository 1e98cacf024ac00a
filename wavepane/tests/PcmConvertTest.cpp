/*
 * Feeds small blocks through CPcmConvert and checks the formats it settles on, the sizes it
 * reports and the samples it returns. A converter gets its input and output formats first, then
 * Prepare, then one or more blocks; tests that only ask for formats, masks or sizes leave Prepare
 * out. ConvertAll wraps each conversion and copies the result out. Tests that resample or delay
 * send several blocks through one converter, because its state carries over from block to block.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "wavepane/pcm/PcmConvert.h"

using PCM_CODEC::CPcmConvert;

namespace {

struct Converted {
    std::vector<uint8_t> bytes;
    // True when the converter returned the input pointer itself instead of a block of its own.
    bool inPlace = false;
    int64_t consumed = 0;
};

Converted ConvertAll(CPcmConvert& c, const std::vector<uint8_t>& in)
{
    uint8_t* out = nullptr;
    int64_t n = 0;
    Converted r;
    // The return value is the number of input bytes used, which can be less than the size passed
    // in; n receives the number of output bytes.
    r.consumed = c.Convert(in.data(), &out, static_cast<int64_t>(in.size()), &n);
    r.inPlace = out == in.data();
    r.bytes.assign(out, out + n);
    // The copy above must come first, as the block is gone after this. An in-place result belongs
    // to the input vector and must not be freed.
    if (!r.inPlace) CPcmConvert::FreeBlock(out);
    return r;
}

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& v)
{
    std::vector<uint8_t> b(v.size() * 2);
    std::memcpy(b.data(), v.data(), b.size());
    return b;
}

std::vector<int16_t> Samples16(const std::vector<uint8_t>& b)
{
    // An odd last byte is dropped by the division.
    std::vector<int16_t> v(b.size() / 2);
    std::memcpy(v.data(), b.data(), v.size() * 2);
    return v;
}

TEST(PcmConvert, IdenticalFormatsHandTheInputThrough)
{
    CPcmConvert c;
    c.SetInputFormat(48000, 2, 16, 3);
    c.SetOutputFormat(48000, 2, 16, 3);
    c.Prepare();
    // A stereo 16-bit frame takes 4 bytes, so 4001 bytes hold 1000 frames and one byte that is
    // neither consumed nor returned.
    std::vector<uint8_t> in(4001, 7);
    const Converted r = ConvertAll(c, in);
    EXPECT_TRUE(r.inPlace);
    EXPECT_EQ(r.consumed, 4000);
    EXPECT_EQ(r.bytes.size(), 4000u);
}

TEST(PcmConvert, ConsumesWholeSamples)
{
    CPcmConvert c;
    c.SetInputFormat(44100, 1, 24, 0);
    c.SetOutputFormat(44100, 1, 24, 0);
    c.Prepare();
    std::vector<uint8_t> in(10);
    // A 24-bit mono sample takes 3 bytes: three fit into 10, and the tenth byte stays with the
    // caller.
    EXPECT_EQ(ConvertAll(c, in).consumed, 9);
    EXPECT_EQ(ConvertAll(c, {}).consumed, 0);
}

TEST(PcmConvert, InputFormatDefaultsAndLayouts)
{
    // The settled format can differ from the request. Zero rate and channels and an odd bit depth
    // fall back to 44100, 2 and 16. Without a mask, 4 channels become 3 and 6 become 4, while 6
    // with the full mask 0x3F stay 6.
    struct Case {
        int rate, channels, bits, mask;
        int wantRate, wantChannels, wantBits, wantMask;
    } cases[] = {
        {0, 0, 4, 0, 44100, 2, 16, 3},
        {8000, 1, 8, 0x4, 8000, 1, 8, 3},
        {44100, 4, 16, 0, 44100, 3, 16, 0x7},
        {44100, 6, 16, 0, 44100, 4, 16, 0x33},
        {44100, 6, 16, 0x3F, 44100, 6, 16, 0x3F},
        {44100, 13, 16, 0, 44100, 13, 16, 3},
    };
    for (const Case& c : cases) {
        CPcmConvert p;
        p.SetInputFormat(c.rate, c.channels, c.bits, c.mask);
        EXPECT_EQ(static_cast<int>(p.InputFormat().nSamplesPerSec), c.wantRate);
        EXPECT_EQ(int{p.InputFormat().nChannels}, c.wantChannels) << c.channels;
        EXPECT_EQ(int{p.InputFormat().wBitsPerSample}, c.wantBits);
        EXPECT_EQ(p.InputMask(), c.wantMask) << c.channels;
        // The block size follows the settled channel count: the 4-channel row gives 3 * 16 / 8 = 6
        // bytes, not 8.
        EXPECT_EQ(int{p.InputFormat().nBlockAlign}, c.wantChannels * c.wantBits / 8);
    }
}

TEST(PcmConvert, OutputMasksDefaultByCount)
{
    // A mask is kept when it names as many speakers as there are channels, as 0x60F does for 6.
    // Mask 0x3 names two, so 6 channels get 0x3F instead. Ten channels have no default and give 0.
    // Unlike on the input side, 4 channels without a mask get 0x33.
    struct Case {
        int channels, mask, want;
    } cases[] = {{6, 0x3, 0x3F}, {6, 0x60F, 0x60F}, {1, 0, 1}, {2, 0, 3}, {4, 0, 0x33}, {8, 0, 0x63F}, {10, 0, 0}};
    for (const Case& c : cases) {
        CPcmConvert p;
        p.SetOutputFormat(44100, c.channels, 16, c.mask);
        EXPECT_EQ(p.OutputMask(), c.want) << c.channels;
    }
}

TEST(PcmConvert, ExpectedOutputSizes)
{
    CPcmConvert a;
    a.SetInputFormat(44100, 2, 16, 3);
    a.SetOutputFormat(22050, 1, 8, 0);
    // 17640 bytes are 4410 stereo frames, or 0.1 s: 2205 frames of one byte here, and 4800 frames
    // of four bytes for the second converter.
    EXPECT_EQ(a.GetOutputSize(17640), 2205);
    CPcmConvert b;
    b.SetInputFormat(44100, 2, 16, 3);
    b.SetOutputFormat(48000, 2, 16, 3);
    EXPECT_EQ(b.GetOutputSize(17640), 19200);
}

TEST(PcmConvert, StereoToMonoAveragesAndMonoKeepsItsLevel)
{
    CPcmConvert down;
    down.SetInputFormat(44100, 2, 16, 3);
    down.SetOutputFormat(44100, 1, 16, 0);
    down.Prepare();
    // Each pair is averaged: (1000 + 3000) / 2 = 2000 and (-2000 + 0) / 2 = -1000.
    const Converted r = ConvertAll(down, Pcm16({1000, 3000, -2000, 0}));
    EXPECT_EQ(Samples16(r.bytes), (std::vector<int16_t>{2000, -1000}));

    CPcmConvert mono;
    mono.SetInputFormat(44100, 1, 16, 0);
    mono.SetOutputFormat(22050, 1, 16, 0);
    mono.Prepare();
    std::vector<int16_t> flat(4410, 10000);
    const auto out = Samples16(ConvertAll(mono, Pcm16(flat)).bytes);
    ASSERT_FALSE(out.empty());
    // The first and last samples are left out, as the block's edges may not have reached the
    // steady level.
    for (size_t i = 1; i + 1 < out.size(); ++i) EXPECT_NEAR(out[i], 9990, 2) << i;  // 0.999 of the input
}

TEST(PcmConvert, MonoToStereoCopiesTheChannel)
{
    CPcmConvert up;
    up.SetInputFormat(8000, 1, 16, 0);
    up.SetOutputFormat(8000, 2, 16, 0);
    up.Prepare();
    const Converted r = ConvertAll(up, Pcm16({5, -7, 300}));
    EXPECT_EQ(Samples16(r.bytes), (std::vector<int16_t>{5, 5, -7, -7, 300, 300}));
}

TEST(PcmConvert, UpsamplingKeepsBelowFullScale)
{
    CPcmConvert c;
    c.SetInputFormat(22050, 1, 16, 0);
    c.SetOutputFormat(44100, 1, 16, 0);
    c.Prepare();
    EXPECT_TRUE(c.FirReady());
    std::vector<int16_t> square(2205);
    // A full-scale square wave with edges every 20 samples is the hard case for a resampling
    // filter, which overshoots at edges. The bound of 32734 is 0.999 of 32767.
    for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 20) % 2 ? 32767 : -32768;
    // Repeating the block on one converter also covers the joins, where samples kept from the
    // block before are used.
    for (int block = 0; block < 3; ++block) {
        const auto out = Samples16(ConvertAll(c, Pcm16(square)).bytes);
        ASSERT_GT(out.size(), 4000u);
        for (size_t i = 0; i + 2 < out.size(); ++i) ASSERT_LE(std::abs(out[i]), 32734) << block << " " << i;
    }
}

TEST(PcmConvert, SampleSizesRoundTrip)
{
    struct Case {
        int bits;
    } cases[] = {{8}, {24}, {32}};
    for (const Case& k : cases) {
        CPcmConvert there, back;
        there.SetInputFormat(44100, 2, 16, 3);
        there.SetOutputFormat(44100, 2, k.bits, 3);
        there.Prepare();
        back.SetInputFormat(44100, 2, k.bits, 3);
        back.SetOutputFormat(44100, 2, 16, 3);
        back.Prepare();
        const std::vector<int16_t> x = {0, 256, -256, 32512, -32768, 1024};
        const auto mid = ConvertAll(there, Pcm16(x));
        EXPECT_EQ(mid.bytes.size(), x.size() * k.bits / 8);
        const auto y = Samples16(ConvertAll(back, mid.bytes).bytes);
        ASSERT_EQ(y.size(), x.size());
        // One 8-bit step is 256 in 16 bits, so a round trip through 8 bits may lose about that
        // much; the wider sizes may lose 1.
        for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(y[i], x[i], k.bits == 8 ? 260 : 1) << k.bits << " " << i;
    }
}

TEST(PcmConvert, ResampleStereoKeepsChannelsApart)
{
    for (bool hq : {false, true}) {
        CPcmConvert c;
        c.SetHighQualityResampling(hq);
        c.SetInputFormat(44100, 2, 16, 3);
        c.SetOutputFormat(22050, 2, 16, 3);
        c.Prepare();
        std::vector<int16_t> x(2 * 4410);
        for (size_t f = 0; f < 4410; ++f) {
            // Opposite constants make any mixing of the channels visible, since a leak would pull
            // both towards 0.
            x[2 * f] = 8000;
            x[2 * f + 1] = -8000;
        }
        size_t total = 0;
        std::vector<int16_t> y;
        for (int b = 0; b < 4; ++b) {
            y = Samples16(ConvertAll(c, Pcm16(x)).bytes);
            total += y.size();
        }
        // Four blocks of 4410 frames halve to 2205 frames, or 4410 values, each. The margin covers
        // what the converter holds back.
        EXPECT_NEAR(static_cast<double>(total), 4 * 4410.0, 200) << hq;
        ASSERT_GT(y.size(), 100u);
        // y holds the last block only, so the start of the stream does not count.
        for (size_t f = 10; f + 10 < y.size() / 2; ++f) {
            EXPECT_NEAR(y[2 * f], 8000, 20) << hq << " " << f;
            EXPECT_NEAR(y[2 * f + 1], -8000, 20) << hq << " " << f;
        }
    }
}

TEST(PcmConvert, FiveOneToStereoDropsTheLfe)
{
    CPcmConvert c;
    c.SetInputFormat(48000, 6, 16, 0x3F);
    c.SetOutputFormat(48000, 2, 16, 3);
    c.Prepare();
    // FL FR FC LFE BL BR
    const auto y = Samples16(ConvertAll(c, Pcm16({100, 200, 1000, 5000, 10, 20})).bytes);
    ASSERT_EQ(y.size(), 2u);
    // 100 + 707.1 + 10 truncates to 817 on the left, and the right gives 927. Any share of the
    // LFE's 5000 would stand out clearly.
    EXPECT_EQ(y[0], static_cast<int16_t>(100 + 0.7071067811865476 * 1000 + 10));
    EXPECT_EQ(y[1], static_cast<int16_t>(200 + 0.7071067811865476 * 1000 + 20));
}

}  // namespace

namespace {

TEST(PcmConvert, StereoToFiveOneWithGeneratedLfeAndDelays)
{
    for (int delayPreset : {0, 2}) {
        CPcmConvert c;
        // The mixer options are set ahead of Prepare, like the formats.
        c.SetMixerAsIsEnabled(true);
        c.SetMixerDelayPreset(delayPreset);
        c.SetInputFormat(48000, 2, 16, 3);
        c.SetOutputFormat(48000, 6, 16, 0x3F);
        c.Prepare();
        std::vector<int16_t> x(2 * 4800);
        for (size_t f = 0; f < 4800; ++f) {
            x[2 * f] = 1000;
            x[2 * f + 1] = 3000;
        }
        int64_t frames = 0;
        std::vector<int16_t> y;
        for (int b = 0; b < 5; ++b) {
            y = Samples16(ConvertAll(c, Pcm16(x)).bytes);
            ASSERT_EQ(y.size() % 6, 0u);
            frames += static_cast<int64_t>(y.size() / 6);
        }
        EXPECT_LE(frames, 5 * 4800);
        // The converter may keep back up to 4096 frames over the five blocks, but must not produce
        // more than it was given.
        EXPECT_GE(frames, 5 * 4800 - 4096);
        ASSERT_GT(y.size(), 6u * 2000);
        // Frame 1000 of the last block, where the low-pass and the delays have long settled on the
        // constant input.
        const size_t f = 1000;
        EXPECT_EQ(y[6 * f + 0], 1000) << delayPreset;
        EXPECT_EQ(y[6 * f + 1], 3000);
        // The centre is 0.7071 of the sum of left and right: 0.7071 * 4000 truncates to 2828.
        EXPECT_EQ(y[6 * f + 2], static_cast<int16_t>(0.7071067811865476 * 4000));
        EXPECT_NEAR(y[6 * f + 3], 2000, 60);  // the low-passed mean of the front pair
        EXPECT_EQ(y[6 * f + 4], 1000);  // delayed, but long past the delay
        EXPECT_EQ(y[6 * f + 5], 3000);
    }
}

}  // namespace
