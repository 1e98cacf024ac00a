// The sound devices' block headers, level meter, format conversion and buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "suite/devices/BlockConverter.h"
#include "suite/devices/ByteFifo.h"
#include "suite/devices/PcmFormat.h"
#include "suite/devices/RecentRing.h"

using namespace suitedevices;

namespace {

// Builds an 18-byte WAVEFORMATEX, low byte first. Bytes 8 to 11, the average bytes per second,
// stay zero, so the cases that pass also show that the parser does not insist on them. align and
// bits are given separately so that a test can make a header that contradicts itself.
std::vector<uint8_t> Header(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits, uint16_t cb)
{
    std::vector<uint8_t> h(18, 0);
    // Takes a 32-bit value so that either half of the rate can be passed as it is. 44100 is 0xAC44
    // and is stored as 44 AC.
    auto put16 = [&](size_t at, uint32_t v) {
        h[at] = uint8_t(v);
        h[at + 1] = uint8_t(v >> 8);
    };
    put16(0, tag);
    put16(2, channels);
    put16(4, rate & 0xFFFF);
    put16(6, rate >> 16);
    put16(12, align);
    put16(14, bits);
    put16(16, cb);
    return h;
}

// Extends the plain header to the 40 bytes of the extensible form. The cbSize of 22 is what
// follows the first 18 bytes: valid bits at 18, channel mask at 20, sub-format at 24.
std::vector<uint8_t> Extensible(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t mask, bool pcm)
{
    // The block align follows from the other arguments: 6 channels of 24 bits give 6 * 24 / 8 = 18
    // bytes.
    std::vector<uint8_t> h = Header(0xFFFE, channels, rate, uint16_t(channels * bits / 8), bits, 22);
    h.resize(40, 0);
    // Only the low byte is set; the high byte is already zero from the resize.
    h[18] = uint8_t(bits);
    for (int i = 0; i < 4; ++i) h[20 + i] = uint8_t(mask >> (8 * i));
    const uint8_t sub[16] = {
        pcm ? uint8_t(1) : uint8_t(3), 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    std::memcpy(h.data() + 24, sub, 16);
    return h;
}

// Unsigned 8-bit samples rest at 128, so the amplitude has to stay at or below 127 or the cast
// wraps. An amplitude of 100 gives values from 28 to 228.
std::vector<uint8_t> Sine8(size_t frames, int rate, double freq, double amplitude)
{
    std::vector<uint8_t> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = uint8_t(std::lround(128 + amplitude * std::sin(2 * M_PI * freq * double(i) / rate)));
    return out;
}

// Amplitude and relative residual of the best fit of a sine of `freq` to 16-bit mono samples.
void FitSine(const std::vector<uint8_t>& pcm, size_t skip, int rate, double freq, double* amplitude, double* residual)
{
    const size_t n = pcm.size() / 2;
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    std::vector<double> y(n);
    // Joins the bytes low first; the cast to int16_t restores the sign, so 00 80 becomes -32768.
    for (size_t i = 0; i < n; ++i) y[i] = int16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8));
    // Gathers the sums of the least-squares equations. The first `skip` samples are left out,
    // since a resampler's start would spoil the fit; skip must be smaller than n.
    for (size_t i = skip; i < n; ++i) {
        const double s = std::sin(2 * M_PI * freq * double(i) / rate), c = std::cos(2 * M_PI * freq * double(i) / rate);
        ss += s * s, sc += s * c, cc += c * c, ys += y[i] * s, yc += y[i] * c;
    }
    // Solves the two equations for a sine part a and a cosine part b. Fitting both finds the tone
    // at whatever phase it has, so a delay in the converter does not count as an error.
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double err = 0;
    // Whatever the fitted tone does not explain is summed as squares. The root of its mean,
    // divided by the amplitude, gives a residual that does not depend on loudness.
    for (size_t i = skip; i < n; ++i) {
        const double fit =
            a * std::sin(2 * M_PI * freq * double(i) / rate) + b * std::cos(2 * M_PI * freq * double(i) / rate);
        err += (y[i] - fit) * (y[i] - fit);
    }
    *amplitude = std::hypot(a, b);
    *residual = std::sqrt(err / double(n - skip)) / *amplitude;
}

}  // namespace

TEST(DeviceBlockHeader, AcceptsPcmAndExtensibleAndRefusesTheRest)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        size_t header;
    };
    // cbSize is 2 but the vector has 24 bytes. The expected header size of 20 is 18 + 2, so the
    // last four bytes must count as data and not as header.
    std::vector<uint8_t> withExtra = Header(1, 2, 44100, 4, 16, 2);
    withExtra.resize(24, 0);
    // An accepted header is 18 + cbSize bytes long, 40 for the extensible form. The header size of
    // 0 in the refused rows is a filler that is not compared.
    const Case cases[] = {
        {"PCM", Header(1, 2, 44100, 4, 16, 0), true, 18},
        {"PCM with extra bytes", withExtra, true, 20},
        {"extensible PCM", Extensible(6, 48000, 24, 0x3F, true), true, 40},
        {"extensible float", Extensible(2, 48000, 32, 3, false), false, 0},
        {"float tag", Header(3, 2, 44100, 8, 32, 0), false, 0},
        {"12-bit samples", Header(1, 1, 44100, 2, 12, 0), false, 0},
        {"no channels", Header(1, 0, 44100, 0, 16, 0), false, 0},
        {"wrong block align", Header(1, 2, 44100, 2, 16, 0), false, 0},
        {"rate 0", Header(1, 2, 0, 4, 16, 0), false, 0},
        {"cbSize past the end", Header(1, 2, 44100, 4, 16, 100), false, 0},
        {"shorter than a header", std::vector<uint8_t>(17, 0), false, 0},
    };
    for (const Case& c : cases) {
        PcmFormat f;
        size_t header = 0;
        // A refusal has to give a reason, so the text is checked for content but not for its
        // wording.
        std::string why;
        EXPECT_EQ(ParseBlockHeader(c.bytes.data(), c.bytes.size(), &f, &header, &why), c.ok) << c.what;
        if (c.ok)
            EXPECT_EQ(header, c.header) << c.what;
        else
            EXPECT_FALSE(why.empty()) << c.what;
    }
    // The loop above checks only acceptance and header size. This second parse checks the fields,
    // and passes nullptr to show that the reason is optional.
    PcmFormat f;
    size_t header;
    const std::vector<uint8_t> ext = Extensible(6, 48000, 24, 0x3F, true);
    ASSERT_TRUE(ParseBlockHeader(ext.data(), ext.size(), &f, &header, nullptr));
    EXPECT_EQ(f.rate, 48000);
    EXPECT_EQ(f.channels, 6);
    EXPECT_EQ(f.bits, 24);
    EXPECT_EQ(f.mask, 0x3Fu);
}

TEST(DeviceBlockHeader, WrittenHeadersReadBack)
{
    // The second format carries a mask of 3, for which an 18-byte header has no field. The layout
    // comparison must therefore hold without the mask being stored.
    for (PcmFormat f : {PcmFormat{8000, 1, 8, 0}, PcmFormat{44100, 2, 16, 3}, PcmFormat{96000, 6, 24, 0},
                        PcmFormat{48000, 2, 32, 0}}) {
        uint8_t h[18];
        WriteBlockHeader(f, h);
        PcmFormat back;
        size_t header;
        ASSERT_TRUE(ParseBlockHeader(h, sizeof h, &back, &header, nullptr));
        EXPECT_TRUE(back.SameLayout(f));
        EXPECT_EQ(header, 18u);
        // The parser does not report the byte rate, so it is read straight from bytes 8 to 11. For
        // 44100 Hz 16-bit stereo it is 44100 * 4 = 176400.
        EXPECT_EQ(uint32_t(h[8] | (h[9] << 8) | (h[10] << 16) | (h[11] << 24)), uint32_t(f.rate * f.FrameBytes()));
    }
}

TEST(DeviceLevels, PeaksPerChannelOnTheSixteenBitScale)
{
    struct Case {
        PcmFormat f;
        std::vector<uint8_t> frames;
        std::vector<int16_t> peaks;
    };
    // Samples are interleaved and the peak is the largest magnitude. In the 8-bit row the left
    // channel holds 128, 200, 64, which is 0, 72, -64 around the centre, so 72 * 256. The right
    // channel's 0 is -128, whose 32768 does not fit and is held at 32767. The 24-bit and 32-bit
    // rows use the top 16 bits: 0xC00000 becomes -16384, and 0xE0000000 becomes -8192.
    const Case cases[] = {
        {{8000, 2, 8, 0}, {128, 0, 200, 255, 64, 128}, {int16_t(72 * 256), 32767}},
        {{8000, 2, 16, 0}, {0x00, 0x80, 0x10, 0x00, 0xFF, 0x7F, 0xF0, 0xFF}, {32767, 16}},
        {{8000, 1, 24, 0}, {0xFF, 0xFF, 0x7F, 0x00, 0x00, 0xC0}, {16384 * 2 - 1}},
        {{8000, 1, 32, 0}, {0, 0, 0x00, 0x40, 0, 0, 0x00, 0xE0}, {16384}},
    };
    for (const Case& c : cases) {
        std::vector<int16_t> peaks;
        PeakLevels(c.f, c.frames.data(), c.frames.size() / size_t(c.f.FrameBytes()), peaks);
        EXPECT_EQ(peaks, c.peaks) << c.f.bits << "-bit";
    }
}

TEST(DeviceBlockConverter, SameLayoutPassesUnchanged)
{
    BlockConverter conv;
    const std::vector<uint8_t> in = {1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> out;
    // The masks 0 and 4 differ on purpose: a difference in the mask alone must not set off a
    // conversion. Two 24-bit mono frames are the six bytes.
    ASSERT_TRUE(conv.Convert({44100, 1, 24, 0}, in.data(), 2, {44100, 1, 24, 4}, out, nullptr));
    EXPECT_EQ(out, in);
}

TEST(DeviceBlockConverter, HalfRateEightBitBecomesTheSameToneAtTheDeviceFormat)
{
    // 1 s of 441 Hz at 22050 Hz 8-bit, in ten blocks, into 44100 Hz 16-bit.
    const std::vector<uint8_t> tone = Sine8(22050, 22050, 441, 100);
    BlockConverter conv;
    std::vector<uint8_t> out;
    // Each call appends to the same `out`, so the ten results join into one stream that can be
    // fitted as a whole.
    for (size_t at = 0; at < tone.size(); at += 2205)
        ASSERT_TRUE(conv.Convert({22050, 1, 8, 0}, tone.data() + at, 2205, {44100, 1, 16, 0}, out, nullptr));
    const size_t frames = out.size() / 2;
    EXPECT_NEAR(double(frames), 44100.0, 100.0) << "twice the frames, less the resampler's delay";
    double amplitude, residual;
    FitSine(out, 200, 44100, 441, &amplitude, &residual);
    // One 8-bit step is 256 steps at 16 bits, so an amplitude of 100 becomes 25600, with 2 percent
    // allowed.
    EXPECT_NEAR(amplitude, 100.0 * 256, 100.0 * 256 * 0.02);
    EXPECT_LT(residual, 0.01) << "a clean tone, not noise";
}

TEST(DeviceBlockConverter, StateCarriesAcrossBlocksOfOneFormat)
{
    // 22050 to 48000 Hz is a ratio of 147 to 320, so 1000 input frames do not give a whole number
    // of output frames. State lost at a block's edge would change the bytes that follow.
    const std::vector<uint8_t> tone = Sine8(8000, 22050, 1000, 90);
    // Two converters are needed because each carries the state of its own stream.
    BlockConverter whole, split;
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(whole.Convert({22050, 1, 8, 0}, tone.data(), tone.size(), {48000, 1, 16, 0}, a, nullptr));
    for (size_t at = 0; at < tone.size(); at += 1000)
        ASSERT_TRUE(split.Convert({22050, 1, 8, 0}, tone.data() + at, 1000, {48000, 1, 16, 0}, b, nullptr));
    EXPECT_EQ(a, b) << "blocks convert as one stream";
}

TEST(DeviceBlockConverter, SampleSizesConvertExactlyAtOneRate)
{
    // 24-bit to 32-bit keeps the bytes in the top three; 16-bit to 24-bit puts a zero byte below.
    const std::vector<uint8_t> s24 = {0x11, 0x22, 0x33, 0xFF, 0xFF, 0xFF};
    BlockConverter conv;
    std::vector<uint8_t> out;
    // The sample 0x332211 becomes 0x33221100, and -1 becomes 0xFFFFFF00. The new low byte comes
    // first in memory.
    ASSERT_TRUE(conv.Convert({44100, 1, 24, 0}, s24.data(), 2, {44100, 1, 32, 0}, out, nullptr));
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0x11, 0x22, 0x33, 0, 0xFF, 0xFF, 0xFF}));
    const std::vector<uint8_t> s16 = {0x34, 0x12, 0x00, 0x80};
    // Cleared because Convert appends. The converter itself is reused, so a change of formats must
    // not bring anything over from the earlier pair.
    out.clear();
    ASSERT_TRUE(conv.Convert({44100, 1, 16, 0}, s16.data(), 2, {44100, 1, 24, 0}, out, nullptr));
    EXPECT_EQ(out, (std::vector<uint8_t>{0, 0x34, 0x12, 0, 0x00, 0x80}));
}

TEST(DeviceBuffers, RecentRingKeepsTheTailAcrossTheWrap)
{
    RecentRing ring(8);
    std::vector<uint8_t> out;
    EXPECT_EQ(ring.CopyTail(4, out), 0u);
    const uint8_t a[] = {1, 2, 3, 4, 5, 6};
    ring.Write(a, 6);
    // Twelve bytes have now gone into eight places, so the oldest four are overwritten and the
    // contents run over the ring's end.
    ring.Write(a, 6);  // holds 5 6 1 2 3 4 5 6
    // Asking for more than the ring holds gives what there is, and the return value tells how
    // much.
    EXPECT_EQ(ring.CopyTail(100, out), 8u);
    EXPECT_EQ(out, (std::vector<uint8_t>{5, 6, 1, 2, 3, 4, 5, 6}));
    out.clear();
    EXPECT_EQ(ring.CopyTail(3, out), 3u);
    EXPECT_EQ(out, (std::vector<uint8_t>{4, 5, 6}));
    const uint8_t big[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    // One write longer than the whole ring: only its last eight bytes, 12 to 19, may remain.
    ring.Write(big, 10);
    out.clear();
    ring.CopyTail(8, out);
    EXPECT_EQ(out, (std::vector<uint8_t>{12, 13, 14, 15, 16, 17, 18, 19}));
}

TEST(DeviceBuffers, FifoKeepsOrderAndDropsWhatDoesNotFit)
{
    ByteFifo fifo(5);
    const uint8_t a[] = {1, 2, 3, 4};
    EXPECT_EQ(fifo.Write(a, 4), 4u);
    std::vector<uint8_t> out;
    EXPECT_EQ(fifo.Read(3, out), 3u);
    // One byte, the 4, is still waiting, so four more fill the capacity of five exactly.
    EXPECT_EQ(fifo.Write(a, 4), 4u);  // wraps
    EXPECT_EQ(fifo.Write(a, 4), 0u) << "full: new bytes are dropped";
    EXPECT_EQ(fifo.Size(), 5u);
    // Counts the bytes accepted so far, 4 + 4. Reading does not lower it and the dropped write
    // does not raise it.
    EXPECT_EQ(fifo.TotalStored(), 8u);
    EXPECT_EQ(fifo.Read(10, out), 5u);
    // Both reads append to `out`: 1 2 3 from the first, then 4 1 2 3 4 from the second.
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4}));
}
