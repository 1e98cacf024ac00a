// Knotwillow's coded stream modes through IAudioCompress, against the ffmpeg tool's own coding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "interfaces/suite_files.h"
#include "suite/files/FileStatus.h"
#include "suite/files/PcmFormat.h"
#include "suite/tests/FilesFixtures.h"

using namespace filesfixtures;

namespace {

// Gives each test its own codec object and the helpers to drive it. Write and Read push a whole
// signal through OpenStream, repeated Convert calls and Finish, cutting it into blocks of a chosen
// size, so the tests can show that the result does not depend on where the cuts fall.
class Knotwillow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class has to be registered before CoCreateInstance can find it. The ASSERT forms
        // stop here, as the tests use codec without checking it.
        ASSERT_EQ(testsupport::RegisterServer("libsuite.so"), S_OK);
        CComPtr<IUnknown> unk;
        ASSERT_EQ(
            CoCreateInstance(CLSID_AudioCompress, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unk.p)),
            S_OK);
        ASSERT_EQ(unk->QueryInterface(IID_IAudioCompress, reinterpret_cast<void**>(&codec.p)), S_OK);
    }

    // Copies the bytes into a new array that the caller must destroy.
    static SAFEARRAY* Array(const uint8_t* p, size_t n)
    {
        SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, ULONG(n));
        if (n) std::memcpy(a->pvData, p, n);
        return a;
    }
    // Takes over the array and destroys it after copying. Null, meaning no output, becomes an
    // empty vector.
    static std::vector<uint8_t> Take(SAFEARRAY* a)
    {
        std::vector<uint8_t> d;
        if (!a) return d;
        const uint8_t* p = static_cast<const uint8_t*>(a->pvData);
        d.assign(p, p + a->rgsabound[0].cElements);
        SafeArrayDestroy(a);
        return d;
    }
    // A write stream in `mode` of 16-bit samples in blocks of `frames` frames: the host's bytes.
    std::vector<uint8_t> Write(LONG mode, const std::vector<int16_t>& s, int rate, int channels, size_t frames = 4000,
                               int bits = 16)
    {
        std::vector<uint8_t> host;
        // A refused mode shows up as an empty result, which the callers' comparisons then catch.
        if (codec->OpenStream(mode) != S_OK) return host;
        const size_t total = s.size() / size_t(channels);
        for (size_t at = 0; at < total; at += frames) {
            const size_t n = std::min(frames, total - at);
            // Each block carries its own 18-byte format header ahead of the samples.
            std::vector<uint8_t> block(18);
            suitefiles::WriteBlockHeader({rate, channels, bits, 0}, block.data());
            for (size_t i = at * size_t(channels); i < (at + n) * size_t(channels); ++i) {
                const uint16_t u = uint16_t(s[i]);
                // 8-bit PCM is unsigned with its middle at 128: -32768 becomes 0, 0 becomes 128
                // and 32767 becomes 255.
                if (bits == 8) block.push_back(uint8_t((s[i] >> 8) + 128));
                // A zero low byte goes first in little-endian order, so the 24-bit sample is the
                // 16-bit one times 256.
                if (bits == 24) block.push_back(0);
                if (bits >= 16) block.insert(block.end(), {uint8_t(u), uint8_t(u >> 8)});
            }
            SAFEARRAY* in = Array(block.data(), block.size());
            SAFEARRAY* out = nullptr;
            EXPECT_EQ(codec->Convert(&in, &out), S_OK);
            SafeArrayDestroy(in);
            const std::vector<uint8_t> d = Take(out);
            host.insert(host.end(), d.begin(), d.end());
        }
        // Whatever the codec still holds back, such as an unfilled frame, comes out of Finish and
        // belongs to the stream.
        SAFEARRAY* tail = nullptr;
        EXPECT_EQ(codec->Finish(&tail), S_OK);
        const std::vector<uint8_t> d = Take(tail);
        host.insert(host.end(), d.begin(), d.end());
        return host;
    }
    // A read stream in `mode` of the host's bytes in blocks of `chunk`: 16-bit samples.
    std::vector<int16_t> Read(LONG mode, const std::vector<uint8_t>& host, int rate, int channels, size_t chunk = 1000)
    {
        std::vector<int16_t> s;
        // The PCM format and the coded mode are set before the stream opens; OpenStream gets 20
        // for every coded mode read here.
        EXPECT_EQ(codec->SetPCMFormat(rate, channels, 16, 0), S_OK);
        EXPECT_EQ(codec->SetReadMode(mode), S_OK);
        EXPECT_EQ(codec->OpenStream(20), S_OK);
        auto append = [&](SAFEARRAY* out) {
            const std::vector<uint8_t> d = Take(out);
            WAVEFORMATEX wf{};
            // A call may yield no samples when its input completes no frame, so short or empty
            // output is skipped.
            if (d.size() < 18 || !ReadWaveFormatEx(d.data(), d.size(), &wf)) return;
            EXPECT_EQ(int(wf.nSamplesPerSec), rate);
            EXPECT_EQ(wf.nChannels, channels);
            // Samples start after the header and its cbSize extra bytes. The bound i + 1 keeps an
            // odd last byte from being read as a sample.
            for (size_t i = 18u + wf.cbSize; i + 1 < d.size(); i += 2) s.push_back(int16_t(d[i] | (d[i + 1] << 8)));
        };
        for (size_t at = 0; at < host.size(); at += chunk) {
            SAFEARRAY* in = Array(host.data() + at, std::min(chunk, host.size() - at));
            SAFEARRAY* out = nullptr;
            EXPECT_EQ(codec->Convert(&in, &out), S_OK);
            SafeArrayDestroy(in);
            append(out);
        }
        SAFEARRAY* tail = nullptr;
        EXPECT_EQ(codec->Finish(&tail), S_OK);
        append(tail);
        return s;
    }
    // Channel c carries (c + 1) times the frequency, so 300 Hz in stereo gives 300 and 600 Hz, and
    // swapped channels would not compare equal.
    static std::vector<int16_t> Sine(int rate, int channels, double seconds, double freq, double amplitude)
    {
        std::vector<int16_t> s;
        for (int i = 0; i < int(rate * seconds); ++i)
            for (int c = 0; c < channels; ++c)
                s.push_back(int16_t(std::lrint(amplitude * std::sin(2 * M_PI * freq * (c + 1) * i / rate))));
        return s;
    }
    static std::vector<uint8_t> Le16(const std::vector<int16_t>& s)
    {
        std::vector<uint8_t> d;
        // Low byte first: -2 is 0xFFFE and becomes FE, FF.
        for (int16_t v : s) d.insert(d.end(), {uint8_t(uint16_t(v)), uint8_t(uint16_t(v) >> 8)});
        return d;
    }

    CComPtr<IAudioCompress> codec;
};

// G.711 turns each sample into one byte with no state between samples, so the codec and ffmpeg can
// be compared byte for byte in both directions.
TEST_F(Knotwillow, G711CodesAsFfmpegDoesBothWays)
{
    const std::vector<int16_t> s = Sine(8000, 2, 1.0, 300, 30000);
    const std::string raw = Path("g711.s16");
    WriteAll(raw, Le16(s));
    for (const auto& [mode, format] : {std::pair<LONG, std::string>{6, "alaw"}, {7, "mulaw"}}) {
        SCOPED_TRACE(format);
        const std::string coded = Path("g711." + format);
        ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-y", "-f", "s16le", "-ar", "8000", "-ac", "2", "-i", raw, "-f",
                           format, coded}),
                  0);
        const std::vector<uint8_t> reference = ReadAll(coded);
        EXPECT_EQ(Write(mode, s, 8000, 2), reference);
        // The PCM side may be 8 or 24 bits: the same codes from the same top bits.
        const std::vector<uint8_t> wide = Write(mode, s, 8000, 2, 777, 24);
        // Blocks of 777 frames, against 4000 before, also show that the block size leaves no trace
        // in the codes.
        EXPECT_EQ(wide, reference);
        const std::string decoded = Path("g711-" + format + ".s16");
        ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-y", "-f", format, "-ar", "8000", "-ac", "2", "-i", coded, "-f",
                           "s16le", decoded}),
                  0);
        const std::vector<uint8_t> pcm = ReadAll(decoded);
        std::vector<int16_t> expected(pcm.size() / 2);
        for (size_t i = 0; i < expected.size(); ++i) expected[i] = int16_t(pcm[2 * i] | (pcm[2 * i + 1] << 8));
        // Blocks that end inside a stereo frame: the half frame waits.
        EXPECT_EQ(Read(mode, reference, 8000, 2, 333), expected);
    }
}

// Checks the coder by wrapping its raw blocks in a hand-made WAV file that ffmpeg decodes. Our own
// decoder must then give the same samples, and these must stay close to the original tone.
TEST_F(Knotwillow, ImaAdpcmBlocksDecodeAsFfmpegDecodesThem)
{
    const int rate = 22050, channels = 2;
    const std::vector<int16_t> s = Sine(rate, channels, 1.3, 440, 20000);
    const std::vector<uint8_t> host = Write(16, s, rate, channels, 3000);
    // Each channel has 256 bytes a block: a 4-byte header holding one sample, then 252 bytes of
    // two codes each, so 1 + 504 = 505 frames. In stereo the block is 512 bytes.
    const size_t block = 256 * channels;
    EXPECT_GT(host.size(), 0u);
    // The blocks wrapped in a WAV file of IMA ADPCM (tag 0x11, 505 frames a block).
    std::vector<uint8_t> wav = {
        'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 20, 0, 0, 0, 0x11, 0, uint8_t(channels),
        0};
    auto le32 = [&](uint32_t v) {
        wav.insert(wav.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    };
    auto le16 = [&](uint32_t v) { wav.insert(wav.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    le32(rate);
    // Average bytes a second, multiplied before dividing to keep precision: 22050 * 512 / 505
    // gives 22355.
    le32(uint32_t(rate * block / 505));
    le16(uint32_t(block));
    le16(4);
    // Two extra bytes follow the basic format fields, holding the frames per block; with them the
    // chunk is the 20 bytes declared above.
    le16(2);
    le16(505);
    // A short last block is left out of the file, so the reference can end before our own decoding
    // does.
    const size_t whole = host.size() / block * block;
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    le32(uint32_t(whole));
    wav.insert(wav.end(), host.begin(), host.begin() + long(whole));
    // The RIFF size leaves out the tag and the size field itself, and is known only once the data
    // is in place.
    const uint32_t riff = uint32_t(wav.size() - 8);
    std::memcpy(wav.data() + 4, &riff, 4);
    const std::string file = Path("ima.wav");
    WriteAll(file, wav);
    const std::vector<int16_t> reference = FfmpegDecode(file);
    ASSERT_EQ(reference.size(), whole / block * 505 * channels);

    const std::vector<int16_t> ours = Read(16, host, rate, channels, 700);
    // An ASSERT, since the error loop below reads ours at every index of s.
    ASSERT_GE(ours.size(), s.size());
    // After the header sample, codes come in groups of eight per channel, so a short last block
    // can add up to seven frames of padding.
    EXPECT_LE(ours.size(), s.size() + 7 * channels);
    EXPECT_TRUE(std::equal(reference.begin(), reference.end(), ours.begin()));
    // Four bits a sample keep the tone: error well below the signal.
    double error = 0, power = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        error += std::pow(double(ours[i]) - s[i], 2);
        power += double(s[i]) * s[i];
    }
    // 20 dB means the signal has more than 100 times the power of the error.
    EXPECT_GT(10 * std::log10(power / error), 20.0);
}

// MP3 is lossy, so this looks at what must hold anyway: libavformat recognises the stream, length
// and pitch survive, and our decoder agrees closely with ffmpeg's on the same bytes.
TEST_F(Knotwillow, Mp3FramesRoundTripAndAreWhatLibavformatReads)
{
    const int rate = 44100;
    const std::vector<int16_t> s = Sine(rate, 2, 2.0, 1000, 16000);
    const std::vector<uint8_t> host = Write(2, s, rate, 2, 4410);
    const std::string file = Path("stream.mp3");
    WriteAll(file, host);
    const Probe p = ProbeFile(file);
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.codec, "mp3");
    EXPECT_EQ(p.rate, rate);
    EXPECT_EQ(p.channels, 2);

    // Chunks of 999 bytes cut across MP3 frames, so the decoder has to join the pieces between
    // calls.
    const std::vector<int16_t> back = Read(2, host, rate, 2, 999);
    // The decoder's output: the input's length plus the codec's priming and padding.
    EXPECT_GE(back.size(), s.size());
    // Allows four extra frames of 1152 samples in each of two channels, 9216 samples in all.
    EXPECT_LE(back.size(), s.size() + 2 * 4 * 1152);
    EXPECT_NEAR(ToneFrequency(back, 2, rate), 1000, 2);
    const std::vector<int16_t> reference = FfmpegDecode(file);
    ASSERT_GE(reference.size(), s.size());
    // ffmpeg's float decoder and the fixed-point one agree to a few steps, sample by sample.
    const size_t n = std::min(reference.size(), back.size());
    int worst = 0;
    for (size_t i = 0; i < n; ++i) worst = std::max(worst, std::abs(int(reference[i]) - int(back[i])));
    EXPECT_LE(worst, 8);
    // A stream of other channels than its PCM format is refused.
    EXPECT_EQ(codec->SetPCMFormat(rate, 1, 16, 0), S_OK);
    EXPECT_EQ(codec->SetReadMode(2), S_OK);
    EXPECT_EQ(codec->OpenStream(20), S_OK);
    SAFEARRAY* in = Array(host.data(), host.size());
    SAFEARRAY* out = nullptr;
    EXPECT_EQ(codec->Convert(&in, &out), suitefiles::kErrBadBlock);
    // A failed Convert must leave no array behind for the caller to free.
    EXPECT_EQ(out, nullptr);
    SafeArrayDestroy(in);
}

TEST_F(Knotwillow, UnknownModesAreRefused)
{
    EXPECT_EQ(codec->OpenStream(99), suitefiles::kErrNoEncoder);
    EXPECT_EQ(codec->SetReadMode(-1), E_INVALIDARG);
    // Opening succeeds because the channel count is not known yet; it arrives with the first
    // block, so the refusal has to come from Convert.
    EXPECT_EQ(codec->OpenStream(2), S_OK);
    // An MP3 write stream of more than two channels.
    std::vector<uint8_t> block(40);
    suitefiles::WriteBlockHeader({44100, 3, 16, 0}, block.data());
    // 100 frames of three 16-bit samples, 6 bytes each, after the 18-byte header.
    block.resize(18 + 6 * 100);
    // Sets the cbSize field at byte 16 to zero, so the samples count as starting right at byte 18.
    suitefiles::PutU16(block.data() + 16, 0);
    SAFEARRAY* in = Array(block.data(), block.size());
    SAFEARRAY* out = nullptr;
    EXPECT_EQ(codec->Convert(&in, &out), suitefiles::kErrBadFormat);
    SafeArrayDestroy(in);
}

}  // namespace
