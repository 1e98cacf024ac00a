// Decoding through the engine of the audio-file component: fixtures of every format made by sox and
// ffmpeg, lossless ones compared sample by sample, lossy ones by length and tone.
#include <gtest/gtest.h>

#include "suite/files/AudioWriter.h"
#include "suite/files/Decoder.h"
#include "suite/tests/FilesFixtures.h"

using namespace suitefiles;
using namespace filesfixtures;

namespace {

// `format` describes the samples in pcm and `info` the file itself. The two differ once a target
// format has been asked for. After a failure only the members filled up to that point mean
// anything.
struct Decoded {
    Status status;
    DecodedInfo info;
    std::vector<uint8_t> pcm;
    PcmFormat format;
};

// Leaving out the target keeps the format of the file, and leaving out raw opens a file that
// describes itself. An error at any step comes back in status, so callers check that first.
Decoded DecodeAll(const std::string& path, const PcmFormat& target = {}, const RawInput& raw = {})
{
    Decoded r;
    Decoder d;
    r.status = d.Open(path, raw);
    if (!r.status) return r;
    r.info = d.Info();
    // One value other than 0 is enough to ask for a conversion.
    if (target.rate || target.channels || target.bits) {
        r.status = d.SetTarget(target);
        if (!r.status) return r;
    }
    // Read after the target is set, because the target changes what comes out. Its rate is used as
    // the block size, so each read asks for one second.
    r.format = d.OutputFormat();
    bool end = false;
    // The guard stops a decoder that never reports the end.
    for (int guard = 0; !end && guard < 100000; ++guard) {
        // Read appends to the vector and does not replace its contents, so the whole file gathers
        // in r.pcm.
        r.status = d.Read(r.format.rate, &r.pcm, &end);
        if (!r.status) return r;
    }
    return r;
}

struct LosslessCase {
    const char* name;
    int rate, channels, bits;
    const char* ext;
    // The speaker mask expected for the file: 0x1 for mono, 0x3 for stereo and 0x3F for six
    // channels.
    uint32_t mask;
};

class FilesDecodeLossless : public ::testing::TestWithParam<LosslessCase> {};

TEST_P(FilesDecodeLossless, IsSampleExact)
{
    const LosslessCase c = GetParam();
    const std::string wav = Tone(std::string(c.name) + "_src.wav", c.rate, c.channels, c.bits, 1.3, 1000);
    ASSERT_FALSE(wav.empty());
    std::string file = wav;
    // For other extensions sox converts the same WAV file without loss, so the WAV data stays the
    // reference for every format in the table.
    if (std::string(c.ext) != ".wav") {
        file = Path(std::string(c.name) + c.ext);
        ASSERT_EQ(RunTool({"sox", wav, file}), 0);
    }
    const Decoded d = DecodeAll(file);
    ASSERT_TRUE(d.status) << d.status.text;
    EXPECT_EQ(d.info.format.rate, c.rate);
    EXPECT_EQ(d.info.format.channels, c.channels);
    EXPECT_EQ(d.info.format.bits, c.bits);
    EXPECT_EQ(d.info.format.mask, c.mask);
    // FLAC reports its own format tag, while WAV and AIFF both count as plain PCM with tag 1.
    EXPECT_EQ(d.info.formatTag, std::string(c.ext) == ".flac" ? 0xF1AC : 1);
    const std::vector<uint8_t> expect = WavData(wav);
    ASSERT_EQ(d.pcm.size(), expect.size());
    // Compared as a plain truth value, so a mismatch does not print two large buffers.
    EXPECT_TRUE(d.pcm == expect);
    // The length announced at the open must match what was decoded. For w16s that is 57330 frames
    // * 2 channels * 2 bytes = 229320.
    EXPECT_EQ(d.info.totalFrames * c.channels * (c.bits / 8), static_cast<int64_t>(expect.size()));
}

// The name of a case is used for its fixture files as well as for the test, so two cases may not
// share one.
INSTANTIATE_TEST_SUITE_P(Formats, FilesDecodeLossless,
                         ::testing::Values(LosslessCase{"w8m", 8000, 1, 8, ".wav", 0x1},
                                           LosslessCase{"w16s", 44100, 2, 16, ".wav", 0x3},
                                           LosslessCase{"w24s", 48000, 2, 24, ".wav", 0x3},
                                           LosslessCase{"w32m", 22050, 1, 32, ".wav", 0x1},
                                           LosslessCase{"w16x6", 44100, 6, 16, ".wav", 0x3F},
                                           LosslessCase{"w24x6", 48000, 6, 24, ".wav", 0x3F},
                                           LosslessCase{"f16s", 44100, 2, 16, ".flac", 0x3},
                                           LosslessCase{"f24m", 96000, 1, 24, ".flac", 0x1},
                                           LosslessCase{"a16s", 44100, 2, 16, ".aiff", 0x3}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LossyCase {
    const char* name;
    const char* ext;
    std::vector<std::string> args;  // ffmpeg codec arguments; empty: AMR through the component's own writer
    int rate, channels;
    // Also the largest accepted difference in length. It is 1 for A-law and mu-law, which code
    // each sample on its own.
    int frame;  // codec frame in samples
    int tag;
};

class FilesDecodeLossy : public ::testing::TestWithParam<LossyCase> {};

TEST_P(FilesDecodeLossy, KeepsLengthAndTone)
{
    const LossyCase c = GetParam();
    const double seconds = 2.0;
    const int64_t frames = static_cast<int64_t>(seconds * c.rate);
    std::string file;
    // Empty codec arguments mark the AMR cases. There the rate alone decides between narrowband at
    // 8000 Hz and wideband at 16000 Hz.
    if (c.args.empty()) {
        // Neither tool writes AMR here: the component's own encoder makes the fixture.
        const std::string src = Tone(std::string(c.name) + "_src.wav", c.rate, 1, 16, seconds, 440);
        file = Path(std::string(c.name) + c.ext);
        OutputPlan plan;
        plan.kind = c.rate == 8000 ? OutputKind::AmrNb : OutputKind::AmrWb;
        plan.format = {c.rate, 1, 16, 1};
        plan.amrMode = 7;
        AudioWriter w;
        ASSERT_TRUE(w.Open(file, plan));
        // 18 bytes are enough for the header of mono 16-bit PCM. The two seconds follow in a
        // single block, so the encoder has to split them into its 20 ms frames itself.
        std::vector<uint8_t> block(18);
        WriteBlockHeader({c.rate, 1, 16, 0}, block.data());
        const std::vector<uint8_t> pcm = WavData(src);
        block.insert(block.end(), pcm.begin(), pcm.end());
        ASSERT_TRUE(w.WriteBlock(block.data(), block.size()));
        // The file must be closed before it is decoded, since only a successful close means that
        // the output is complete.
        ASSERT_TRUE(w.Close());
    } else {
        const std::string src = Tone(std::string(c.name) + "_src.wav", c.rate, c.channels, 16, seconds, 440);
        file = Ffmpeg(src, std::string(c.name) + c.ext, c.args);
    }
    ASSERT_FALSE(file.empty());
    const Decoded d = DecodeAll(file);
    ASSERT_TRUE(d.status) << d.status.text;
    EXPECT_EQ(d.info.format.rate, c.rate);
    EXPECT_EQ(d.info.format.channels, c.channels);
    EXPECT_EQ(d.info.format.bits, 16);
    EXPECT_EQ(d.info.formatTag, c.tag);
    EXPECT_FALSE(d.info.formatText.empty());
    const int64_t got = static_cast<int64_t>(d.pcm.size()) / (2 * c.channels);
    // A lossy codec works in whole frames, so the length may be off by one of them: for mp3s 88200
    // samples, give or take 1152.
    EXPECT_LE(std::llabs(got - frames), c.frame) << "decoded " << got << " of " << frames;
    const std::vector<int32_t> s = Samples(d.pcm.data(), d.pcm.size(), 16);
    // One percent is 4.4 Hz. A wrong sample rate or mixed-up channels would move the tone much
    // further.
    EXPECT_NEAR(ToneFrequency(s, c.channels, c.rate), 440.0, 440.0 * 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FilesDecodeLossy,
    ::testing::Values(LossyCase{"mp3s", ".mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}, 44100, 2, 1152, 0x55},
                      LossyCase{"mp3m", ".mp3", {"-c:a", "libmp3lame", "-b:a", "64k"}, 22050, 1, 576, 0x55},
                      LossyCase{"mp2s", ".mp2", {"-c:a", "mp2", "-b:a", "192k"}, 44100, 2, 1152, 0x50},
                      LossyCase{"oggs", ".ogg", {"-c:a", "libvorbis", "-q:a", "4"}, 44100, 2, 2048, 0x674F},
                      LossyCase{"wmas", ".wma", {"-c:a", "wmav2", "-b:a", "128k"}, 44100, 2, 2048, 0x161},
                      LossyCase{"aacs", ".aac", {"-c:a", "aac", "-b:a", "128k"}, 44100, 2, 1024, 0xFF},
                      LossyCase{"m4as", ".m4a", {"-c:a", "aac", "-b:a", "128k"}, 48000, 2, 1024, 0xFF},
                      LossyCase{"aac6", ".m4a", {"-c:a", "aac", "-b:a", "384k"}, 48000, 6, 1024, 0xFF},
                      LossyCase{"amrnb", ".amr", {}, 8000, 1, 160, 0x57},
                      LossyCase{"amrwb", ".awb", {}, 16000, 1, 320, 0x58},
                      LossyCase{"alaw", ".wav", {"-c:a", "pcm_alaw"}, 8000, 1, 1, 6},
                      LossyCase{"ulaw", ".wav", {"-c:a", "pcm_mulaw"}, 8000, 2, 1, 7},
                      LossyCase{"msadpcm", ".wav", {"-c:a", "adpcm_ms"}, 22050, 2, 1024, 2},
                      LossyCase{"imaadpcm", ".wav", {"-c:a", "adpcm_ima_wav"}, 22050, 1, 1024, 17},
                      LossyCase{"gsm", ".wav", {"-c:a", "libgsm_ms"}, 8000, 1, 320, 49}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilesDecode, DeliversTheRequestedFormat)
{
    const std::string wav = Tone("conv_src.wav", 44100, 2, 16, 1.0, 1000);
    const Decoded d = DecodeAll(wav, PcmFormat{22050, 1, 24, 0});
    ASSERT_TRUE(d.status) << d.status.text;
    EXPECT_EQ(d.format.rate, 22050);
    EXPECT_EQ(d.format.channels, 1);
    EXPECT_EQ(d.format.bits, 24);
    // Mono at 24 bits takes 3 bytes per frame.
    const int64_t frames = static_cast<int64_t>(d.pcm.size()) / 3;
    EXPECT_NEAR(static_cast<double>(frames), 22050.0, 16.0);
    const std::vector<int32_t> s = Samples(d.pcm.data(), d.pcm.size(), 24);
    // The tone keeps its pitch only if the samples were resampled. Stereo samples at 44100 Hz that
    // were merely relabelled would give another frequency.
    EXPECT_NEAR(ToneFrequency(s, 1, 22050), 1000.0, 5.0);
    // The info keeps describing the file.
    EXPECT_EQ(d.info.format.rate, 44100);
    EXPECT_EQ(d.info.format.channels, 2);
}

TEST(FilesDecode, BlocksHoldAtMostTheAskedFrames)
{
    const std::string wav = Tone("blocks.wav", 8000, 1, 16, 1.0);
    Decoder d;
    ASSERT_TRUE(d.Open(wav, {}));
    std::vector<uint8_t> block;
    bool end = false;
    int blocks = 0;
    size_t total = 0;
    while (!end) {
        // Read appends, so without this the size check would see the sum of all the blocks so far.
        block.clear();
        ASSERT_TRUE(d.Read(3000, &block, &end));
        EXPECT_LE(block.size(), 6000u);
        total += block.size();
        ++blocks;
    }
    EXPECT_EQ(total, 16000u);
    // 8000 frames come as 3000, 3000 and 2000. The end is reported together with the last data, so
    // there is no fourth, empty block.
    EXPECT_EQ(blocks, 3);
    EXPECT_EQ(d.BytesDecoded(), 16000);
}

struct RawCase {
    const char* name;
    RawInput raw;
    std::vector<std::string> soxType;  // sox output options for the fixture
};

TEST(FilesDecode, ReadsRawData)
{
    const std::string wav = Tone("raw_src.wav", 8000, 1, 16, 1.0, 500);
    // Raw PCM: the data chunk of a WAV file as it is.
    const std::string raw = Path("raw_pcm.raw");
    // Without its header the file says nothing about its format. The rate, channels and bits set
    // below are all the decoder has to go by.
    WriteAll(raw, WavData(wav));
    RawInput in;
    in.kind = RawInput::Pcm;
    in.pcm = {8000, 1, 16, 0};
    const Decoded d = DecodeAll(raw, {}, in);
    ASSERT_TRUE(d.status) << d.status.text;
    EXPECT_TRUE(d.pcm == WavData(wav));
    // Raw A-law, mu-law and GSM from sox.
    for (const auto& [tag, ext] : std::vector<std::pair<int, std::string>>{{6, ".al"}, {7, ".ul"}, {49, ".gsm"}}) {
        const std::string file = Path("raw" + ext);
        ASSERT_EQ(RunTool({"sox", wav, file}), 0);
        RawInput c;
        c.kind = RawInput::Compressed;
        // Raw coded data needs its format tag from the caller, while `pcm` still gives the rate
        // and the channel count.
        c.formatTag = tag;
        c.pcm = {8000, 1, 16, 0};
        const Decoded e = DecodeAll(file, {}, c);
        ASSERT_TRUE(e.status) << tag << ": " << e.status.text;
        const std::vector<int32_t> s = Samples(e.pcm.data(), e.pcm.size(), 16);
        // One second is 8000 samples; 160 of them, 20 ms, are allowed for codecs that work in
        // whole frames.
        EXPECT_NEAR(static_cast<double>(s.size()), 8000.0, 160.0) << tag;
        EXPECT_NEAR(ToneFrequency(s, 1, 8000), 500.0, 5.0) << tag;
    }
    RawInput bad;
    bad.kind = RawInput::Compressed;
    // 85 is the tag of MP3, which is not accepted as raw coded data. The error must concern the
    // format and not the file, which exists and is readable.
    bad.formatTag = 85;
    bad.pcm = {8000, 1, 16, 0};
    EXPECT_EQ(DecodeAll(raw, {}, bad).status.hr, kErrBadFormat);
}

TEST(FilesDecode, RefusesBadFilesWithText)
{
    const std::string wav = Tone("bad_src.wav", 8000, 1, 16, 0.5);
    const std::string empty = Path("empty.wav");
    WriteAll(empty, {});
    const std::string text = Path("text.wav");
    const std::string words = "This is not a WAV file at all, only some words.";
    WriteAll(text, std::vector<uint8_t>(words.begin(), words.end()));
    struct Case {
        std::string path;
        int32_t hr;
    };
    // A missing file has its own code, while an empty one and one without audio share
    // "unreadable". In each case there must be text for the user, and the decoder must stay
    // closed.
    for (const Case& c :
         {Case{Path("missing.wav"), kErrFileNotFound}, Case{empty, kErrUnreadable}, Case{text, kErrUnreadable}}) {
        Decoder d;
        const Status st = d.Open(c.path, {});
        EXPECT_EQ(st.hr, c.hr) << c.path;
        EXPECT_FALSE(st.text.empty());
        EXPECT_FALSE(d.IsOpen());
    }
}

TEST(FilesDecode, OpensByContentWhateverTheExtensionSays)
{
    const std::string wav = Tone("content_src.wav", 22050, 2, 16, 0.5, 1000);
    struct Case {
        const char* name;
        std::vector<std::string> codec;
        const char* container;  // the demuxer that must have read it
    };
    for (const Case& c :
         {Case{"wav_called.mp3", {}, "wav"}, Case{"aac_called.mp3", {"-c:a", "aac", "-f", "adts"}, "aac"},
          Case{"flac_called.aiff", {"-c:a", "flac", "-f", "flac"}, "flac"},
          Case{"ogg_called.wav", {"-c:a", "libvorbis", "-f", "ogg"}, "ogg"}}) {
        const std::string path = Path(c.name);
        // Without codec arguments the WAV file is copied byte for byte under the wrong name. The
        // other cases give ffmpeg "-f", since it would otherwise choose the container by the
        // extension.
        if (c.codec.empty())
            WriteAll(path, ReadAll(wav));
        else
            ASSERT_FALSE(Ffmpeg(wav, c.name, c.codec).empty()) << c.name;
        const Decoded r = DecodeAll(path);
        ASSERT_TRUE(r.status) << c.name << ": " << r.status.text;
        EXPECT_EQ(r.info.container, c.container) << c.name;
        // Half a second at 22050 Hz is 11025 frames. A tenth is allowed, because the lossy formats
        // may add or drop some at the ends.
        EXPECT_NEAR(double(r.pcm.size()) / r.format.FrameBytes(), 11025, 1100) << c.name;
    }
}

TEST(FilesDecode, TruncatedWavGivesAShortCleanDecode)
{
    const std::string wav = Tone("trunc_src.wav", 8000, 2, 16, 1.0);
    std::vector<uint8_t> d = ReadAll(wav);
    // The header still announces 32000 data bytes. With a header of 44 bytes, 15979 bytes of data
    // remain: 3994 whole frames and 3 bytes of the next one.
    d.resize(d.size() / 2 + 1);  // cut inside a frame
    const std::string cut = Path("trunc.wav");
    WriteAll(cut, d);
    const Decoded r = DecodeAll(cut);
    ASSERT_TRUE(r.status) << r.status.text;
    EXPECT_GT(r.pcm.size(), 0u);
    EXPECT_LT(r.pcm.size(), 32000u);
    // The incomplete frame at the cut must be dropped. Passing it on would shift the channels for
    // whoever appends more data.
    EXPECT_EQ(r.pcm.size() % 4, 0u);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// AMR: every frame is 20 ms of audio, pauses included.

// The frame types of an AMR file with its magic line, in file order.
std::vector<int> AmrFrameTypes(const std::vector<uint8_t>& file, bool wideband)
{
    // Bytes per frame by frame type, the one-byte frame header included. A type with size 1 is a
    // header alone, such as the no-data type 15. No entry is 0, so the walk below always moves on.
    static const int nb[16] = {13, 14, 16, 18, 20, 21, 27, 32, 6, 1, 1, 1, 1, 1, 1, 1};
    static const int wb[16] = {18, 24, 33, 37, 41, 47, 51, 59, 61, 6, 1, 1, 1, 1, 1, 1};
    std::vector<int> types;
    // Starts after the magic line, which is 6 bytes long for narrowband and 9 for wideband.
    for (size_t at = wideband ? 9 : 6; at < file.size();) {
        // The type is in bits 3 to 6 of the header: 0x7C gives 15 and 0x4C gives 9.
        const int t = (file[at] >> 3) & 0x0F;
        types.push_back(t);
        at += size_t((wideband ? wb : nb)[t]);
    }
    return types;
}

// Near 1 when both signals have the same shape, whatever their volume, and near 0 when they are
// unrelated. It starts at `from` and stops at the end of the shorter one. If either is silent the
// result is 0, which avoids a division by zero.
double Correlation(const std::vector<int32_t>& a, const std::vector<int32_t>& b, size_t from)
{
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = from; i < a.size() && i < b.size(); ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

TEST(FilesDecode, AmrNbPausesKeepTheirLengthAsSoxDecodesThem)
{
    const std::string speech = SpeechWav();
    if (speech.empty()) GTEST_SKIP() << "alsa-utils' spoken test sounds are needed";
    const std::string dtx = Path("dtx.amr");
    ASSERT_EQ(RunTool({"sox", "-D", speech, "-r", "8000", "-c", "1", "-t", "amr-nb", dtx}), 0);
    const std::vector<int> types = AmrFrameTypes(ReadAll(dtx), false);
    // In narrowband, type 8 is comfort noise and 15 is no data. Without both in the fixture the
    // test would pass without having met a pause.
    ASSERT_GT(std::count(types.begin(), types.end(), 8), 0) << "sox writes comfort-noise frames";
    ASSERT_GT(std::count(types.begin(), types.end(), 15), 0) << "and no-data frames";
    const std::string soxWav = Path("dtx_sox.wav");
    ASSERT_EQ(RunTool({"sox", "-D", dtx, "-b", "16", soxWav}), 0);
    const std::vector<uint8_t> soxPcm = WavData(soxWav);
    // 160 samples of 2 bytes for each frame, pauses included, so sox's length can serve as the
    // reference.
    ASSERT_EQ(soxPcm.size(), types.size() * 160 * 2) << "sox decodes 20 ms per frame";

    const Decoded d = DecodeAll(dtx);
    ASSERT_TRUE(d.status) << d.status.text;
    // A decoder that skipped the no-data frames would come out shorter and move all the speech
    // after a pause forward.
    EXPECT_EQ(d.info.totalFrames, int64_t(types.size()) * 160);
    EXPECT_EQ(d.pcm.size(), soxPcm.size());
    // Speech lines up with sox's decode (another decoder; pauses are silent here, comfort noise there).
    EXPECT_GE(Correlation(Samples(d.pcm.data(), d.pcm.size(), 16), Samples(soxPcm.data(), soxPcm.size(), 16), 160),
              0.9);
}

TEST(FilesDecode, AmrWbPausesBecomeSilenceOfTheirLength)
{
    // The component's own AMR-WB file with no-data and comfort-noise frames put in after frame 20.
    const std::string src = Tone("wbpause_src.wav", 16000, 1, 16, 1.0, 440);
    const std::string plain = Path("wbpause.awb");
    OutputPlan plan;
    plan.kind = OutputKind::AmrWb;
    plan.format = {16000, 1, 16, 1};
    plan.amrMode = 2;
    AudioWriter w;
    ASSERT_TRUE(w.Open(plain, plan));
    std::vector<uint8_t> block(18);
    WriteBlockHeader({16000, 1, 16, 0}, block.data());
    const std::vector<uint8_t> pcm = WavData(src);
    block.insert(block.end(), pcm.begin(), pcm.end());
    ASSERT_TRUE(w.WriteBlock(block.data(), block.size()));
    ASSERT_TRUE(w.Close());
    std::vector<uint8_t> file = ReadAll(plain);
    const std::vector<int> types = AmrFrameTypes(file, true);
    // One second in frames of 20 ms. The position computed below relies on these frames all having
    // the same size.
    ASSERT_EQ(types.size(), 50u);
    // 9 + 660 = 669, the first byte of frame 21. Inserting anywhere else would break up a frame.
    const size_t at = 9 + 20 * 33;  // mode 2 frames are 33 bytes
    // Ten bytes but five frames: the comfort-noise frame takes 6, its header and five bytes of
    // data.
    const std::vector<uint8_t> pause = {0x7C, 0x7C, 0x7C, 0x4C, 0, 0, 0, 0, 0, 0x7C};  // 3 no-data, a SID, no-data
    file.insert(file.begin() + long(at), pause.begin(), pause.end());
    const std::string paused = Path("wbpause_in.awb");
    WriteAll(paused, file);
    // Walks the changed file again. 55 shows that the inserted bytes landed on a frame boundary.
    ASSERT_EQ(AmrFrameTypes(file, true).size(), 55u);

    const Decoded a = DecodeAll(plain), b = DecodeAll(paused);
    ASSERT_TRUE(a.status && b.status);
    EXPECT_EQ(b.info.totalFrames, 55 * 320);
    ASSERT_EQ(b.pcm.size(), 55u * 320 * 2);
    const std::vector<int32_t> x = Samples(a.pcm.data(), a.pcm.size(), 16), y = Samples(b.pcm.data(), b.pcm.size(), 16);
    // Up to the pause both files hold the same frames, so the samples must be identical.
    for (size_t i = 0; i < 20 * 320; ++i) ASSERT_EQ(y[i], x[i]) << i;
    // Five frames of 320 samples are 1600 samples, or 100 ms, and every one of them must be
    // exactly 0.
    for (size_t i = 20 * 320; i < 25 * 320; ++i) ASSERT_EQ(y[i], 0) << i;
    // After the pause the tone goes on, 100 ms later.
    EXPECT_NEAR(ToneFrequency(std::vector<int32_t>(y.begin() + 25 * 320, y.end()), 1, 16000), 440.0, 4.4);
}
