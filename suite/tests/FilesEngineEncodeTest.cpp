// Encoding through the engine of the audio-file component: every save type from a 30 s stereo
// stream, checked by reopening the file in libavformat; atomic output on failure.
#include <dirent.h>
#include <gtest/gtest.h>

#include "suite/files/AudioWriter.h"
#include "suite/files/Decoder.h"
#include "suite/tests/FilesFixtures.h"

using namespace suitefiles;
using namespace filesfixtures;

namespace {

// 30 s of a 440 Hz tone, 44100 Hz stereo 16-bit, made once.
const std::vector<uint8_t>& SourcePcm()
{
    static const std::vector<uint8_t> pcm = WavData(Tone("enc_src.wav", 44100, 2, 16, 30.0, 440));
    return pcm;
}

// Hands the source to a writer in one-second blocks, as the editor does.
Status Save(const std::string& path, const OutputPlan& plan, const std::vector<uint8_t>& pcm = SourcePcm(),
            PcmFormat format = {44100, 2, 16, 0})
{
    AudioWriter w;
    Status st = w.Open(path, plan);
    if (!st) return st;
    const size_t second = static_cast<size_t>(format.rate) * format.FrameBytes();
    std::vector<uint8_t> block(BlockHeaderSize(format));
    const size_t header = WriteBlockHeader(format, block.data());
    for (size_t at = 0; at < pcm.size(); at += second) {
        const size_t n = std::min(second, pcm.size() - at);
        block.resize(header + n);
        std::copy(pcm.begin() + at, pcm.begin() + at + n, block.begin() + header);
        st = w.WriteBlock(block.data(), block.size());
        if (!st) return st;
    }
    return w.Close();
}

struct SaveCase {
    const char* name;
    int saveType;
    const char* file;
    void (*setup)(FormatSettings&);
    const char* container;  // a name in libavformat's list
    const char* codec;
    int rate, channels;
    int kbps;  // 0: not checked
};

class FilesEncodeSaveTypes : public ::testing::TestWithParam<SaveCase> {};

TEST_P(FilesEncodeSaveTypes, ReopenAsRequested)
{
    const SaveCase c = GetParam();
    FormatSettings s;
    c.setup(s);
    OutputPlan plan;
    const std::string path = Path(c.file);
    ASSERT_TRUE(BuildOutputPlan(c.saveType, path, s, nullptr, &plan));
    const Status st = Save(path, plan);
    ASSERT_TRUE(st) << st.text;
    const Probe p = ProbeFile(path);
    ASSERT_TRUE(p.ok);
    EXPECT_NE(std::string(p.container).find(c.container), std::string::npos) << p.container;
    EXPECT_EQ(p.codec, c.codec);
    EXPECT_EQ(p.rate, c.rate);
    EXPECT_EQ(p.channels, c.channels);
    if (c.kbps > 0) {
        EXPECT_NEAR(p.bitRate / 1000.0, c.kbps, c.kbps * 0.1) << p.bitRate;
    }
    // The audio is there: the decoded tone has the source's frequency and about its length.
    Decoder d;
    ASSERT_TRUE(d.Open(path, {}));
    std::vector<uint8_t> pcm;
    bool end = false;
    while (!end) ASSERT_TRUE(d.Read(c.rate, &pcm, &end));
    const PcmFormat f = d.OutputFormat();
    const double seconds = double(pcm.size()) / f.FrameBytes() / f.rate;
    EXPECT_NEAR(seconds, 30.0, 0.25);
    const std::vector<int32_t> samples = Samples(pcm.data(), pcm.size(), f.bits);
    EXPECT_NEAR(ToneFrequency(samples, f.channels, f.rate), 440.0, 4.4);
}

void Pcm16(FormatSettings& s) { s.wav = {22050, 1, 16, 0}; }
void Pcm24(FormatSettings& s) { s.wav = {48000, 2, 24, 0}; }
void ALaw(FormatSettings& s)
{
    s.wavTag = 6;
    s.wav = {8000, 1, 0, 0};
}
void MuLaw(FormatSettings& s)
{
    s.wavTag = 7;
    s.wav = {8000, 2, 0, 0};
}
void MsAdpcm(FormatSettings& s)
{
    s.wavTag = 2;
    s.wav = {22050, 2, 0, 0};
}
void Ima(FormatSettings& s)
{
    s.imaRate = 11025;
    s.imaChannels = 1;
}
void Gsm(FormatSettings& s) { s.gsmRate = 8000; }
void Mp3Cbr(FormatSettings& s)
{
    s.mp3.sampleRate = 44100;
    s.mp3.channels = 2;
    s.mp3.bitrate = 192;
}
void Mp3Mono(FormatSettings& s)
{
    s.mp3.sampleRate = 22050;
    s.mp3.channels = 1;
    s.mp3.bitrate = 64;
}
void Mp2(FormatSettings& s)
{
    s.mp2Rate = 44100;
    s.mp2Bitrate = 224;
    s.mp2Channels = 2;
}
void Ogg(FormatSettings& s)
{
    s.oggRate = 44100;
    s.oggChannels = 2;
    s.oggBitrate = 128;
}
void Aac(FormatSettings& s)
{
    s.aacRate = 44100;
    s.aacChannels = 2;
    s.aacBitrate = 128;
}
void AacMono(FormatSettings& s)
{
    s.aacRate = 22050;
    s.aacChannels = 1;
    s.aacBitrate = 48;
}
void AmrNb(FormatSettings& s)
{
    s.amrRate = 8000;
    s.amrIndex = 7;
}
void AmrWb(FormatSettings& s)
{
    s.amrRate = 16000;
    s.amrIndex = 2;
}
void Wma(FormatSettings& s) { s.wma = {44100, 2, 128}; }
void WmaMono(FormatSettings& s) { s.wma = {22050, 1, 48}; }
void Nothing(FormatSettings&) {}

INSTANTIATE_TEST_SUITE_P(
    SaveTypes, FilesEncodeSaveTypes,
    ::testing::Values(SaveCase{"wav_blocks", kSaveWavBlocks, "blocks.wav", Nothing, "wav", "pcm_s16le", 44100, 2, 0},
                      SaveCase{"wav_pcm16", kSaveWav, "pcm16.wav", Pcm16, "wav", "pcm_s16le", 22050, 1, 0},
                      SaveCase{"wav_pcm24", kSaveWav, "pcm24.wav", Pcm24, "wav", "pcm_s24le", 48000, 2, 0},
                      SaveCase{"wav_alaw", kSaveWav, "alaw.wav", ALaw, "wav", "pcm_alaw", 8000, 1, 0},
                      SaveCase{"wav_mulaw", kSaveWav, "mulaw.wav", MuLaw, "wav", "pcm_mulaw", 8000, 2, 0},
                      SaveCase{"wav_msadpcm", kSaveWav, "msadpcm.wav", MsAdpcm, "wav", "adpcm_ms", 22050, 2, 0},
                      SaveCase{"wav_ima", kSaveWavIma, "ima.wav", Ima, "wav", "adpcm_ima_wav", 11025, 1, 0},
                      SaveCase{"wav_gsm", kSaveWavGsm, "gsm.wav", Gsm, "wav", "gsm_ms", 8000, 1, 13},
                      SaveCase{"mp3_cbr", kSaveMp3, "cbr.mp3", Mp3Cbr, "mp3", "mp3", 44100, 2, 192},
                      SaveCase{"mp3_mono", kSaveMp3, "mono.mp3", Mp3Mono, "mp3", "mp3", 22050, 1, 64},
                      SaveCase{"mp2", kSaveMp2, "x.mp2", Mp2, "mp3", "mp2", 44100, 2, 224},
                      SaveCase{"ogg", kSaveOgg, "x.ogg", Ogg, "ogg", "vorbis", 44100, 2, 128},
                      SaveCase{"aac", kSaveAac, "x.aac", Aac, "aac", "aac", 44100, 2, 128},
                      SaveCase{"m4a", kSaveAac, "x.m4a", Aac, "mp4", "aac", 44100, 2, 128},
                      SaveCase{"m4a_mono", kSaveAac, "mono.m4a", AacMono, "mp4", "aac", 22050, 1, 48},
                      SaveCase{"amr_nb", kSaveAmr, "x.amr", AmrNb, "amr", "amr_nb", 8000, 1, 0},
                      SaveCase{"amr_wb", kSaveAmr, "x.awb", AmrWb, "amr", "amr_wb", 16000, 1, 0},
                      SaveCase{"wma", kSaveWma, "x.wma", Wma, "asf", "wmav2", 44100, 2, 128},
                      SaveCase{"wma_mono", kSaveWma, "mono.wma", WmaMono, "asf", "wmav2", 22050, 1, 48}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FilesEncode, AmrFilesStartWithTheirMagicLine)
{
    for (const auto& [rate, name, magic] : std::vector<std::tuple<int, std::string, std::string>>{
             {8000, "magic.amr", "#!AMR\n"}, {16000, "magic.awb", "#!AMR-WB\n"}}) {
        FormatSettings s;
        s.amrRate = rate;
        s.amrIndex = 0;
        OutputPlan plan;
        ASSERT_TRUE(BuildOutputPlan(kSaveAmr, Path(name), s, nullptr, &plan));
        ASSERT_TRUE(Save(Path(name), plan));
        const std::vector<uint8_t> d = ReadAll(Path(name));
        ASSERT_GT(d.size(), magic.size());
        EXPECT_EQ(std::string(d.begin(), d.begin() + magic.size()), magic);
    }
}

TEST(FilesEncode, WmaKeepsTheFirstSecond)
{
    // A click train in the first second: the decoded file has it at the same place.
    std::vector<uint8_t> pcm(44100 * 4 * 3, 0);
    for (int i = 0; i < 44100; ++i) {
        const int16_t v =
            static_cast<int16_t>(12000 * std::sin(2 * M_PI * 1000.0 * i / 44100.0) * (i < 22050 ? 1 : 0.5));
        for (int c = 0; c < 2; ++c) {
            pcm[i * 4 + c * 2] = static_cast<uint8_t>(v);
            pcm[i * 4 + c * 2 + 1] = static_cast<uint8_t>(v >> 8);
        }
    }
    FormatSettings s;
    s.wma = {44100, 2, 192};
    OutputPlan plan;
    ASSERT_TRUE(BuildOutputPlan(kSaveWma, Path("first.wma"), s, nullptr, &plan));
    ASSERT_TRUE(Save(Path("first.wma"), plan, pcm));
    const std::vector<int16_t> out = FfmpegDecode(Path("first.wma"));
    ASSERT_GE(out.size(), pcm.size() / 2);
    const std::vector<int32_t> in = Samples(pcm.data(), pcm.size(), 16);
    // Sample-aligned: the error over the first second is small against the signal.
    double err = 0, sig = 0;
    for (int i = 0; i < 44100 * 2; ++i) {
        err += (double(out[i]) - in[i]) * (double(out[i]) - in[i]);
        sig += double(in[i]) * in[i];
    }
    EXPECT_GT(10 * std::log10(sig / err), 15.0);
    // Nothing lost at the end either.
    EXPECT_GE(out.size(), in.size());
}

std::vector<std::string> Siblings(const std::string& name)
{
    std::vector<std::string> found;
    DIR* d = opendir(testsupport::TempDir().c_str());
    while (dirent* e = d ? readdir(d) : nullptr) {
        const std::string n = e->d_name;
        if (n.find(name) != std::string::npos) found.push_back(n);
    }
    if (d) closedir(d);
    return found;
}

TEST(FilesEncode, FailuresLeaveNothingAtTheTarget)
{
    FormatSettings s;
    OutputPlan plan;
    // No encoder for VOX or MPC: refused with text.
    for (int type : {kSaveVox, kSaveMpc}) {
        const Status st = BuildOutputPlan(type, Path("x.vox"), s, nullptr, &plan);
        EXPECT_EQ(st.hr, kErrNoEncoder);
        EXPECT_FALSE(st.text.empty());
    }
    EXPECT_EQ(BuildOutputPlan(77, Path("x.wav"), s, nullptr, &plan).hr, kErrInvalidArg);
    s.amrRate = 11025;
    EXPECT_EQ(BuildOutputPlan(kSaveAmr, Path("x.amr"), s, nullptr, &plan).hr, kErrBadFormat);
    s.mp3.sampleRate = 96000;
    EXPECT_EQ(BuildOutputPlan(kSaveMp3, Path("x.mp3"), s, nullptr, &plan).hr, kErrBadFormat);

    // A writer abandoned halfway, and one fed a bad block, leave neither the target nor a sibling.
    ASSERT_TRUE(BuildOutputPlan(kSaveWavBlocks, Path("gone.wav"), FormatSettings{}, nullptr, &plan));
    {
        AudioWriter w;
        ASSERT_TRUE(w.Open(Path("gone.wav"), plan));
        std::vector<uint8_t> block(18 + 400);
        WriteBlockHeader({44100, 2, 16, 0}, block.data());
        ASSERT_TRUE(w.WriteBlock(block.data(), block.size()));
    }
    EXPECT_TRUE(Siblings("gone.wav").empty());
    // An existing target survives a failed save unchanged.
    WriteAll(Path("keep.wav"), {1, 2, 3});
    {
        AudioWriter w;
        ASSERT_TRUE(w.Open(Path("keep.wav"), plan));
        std::vector<uint8_t> block(18 + 4);
        WriteBlockHeader({44100, 0, 16, 0}, block.data());
        EXPECT_EQ(w.WriteBlock(block.data(), block.size()).hr, kErrBadBlock);
        w.Abort();
    }
    EXPECT_EQ(ReadAll(Path("keep.wav")), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Siblings("keep.wav").size(), 1u);
    // A folder that does not exist: refused at once.
    AudioWriter w;
    EXPECT_FALSE(w.Open(Path("no/such/folder/x.wav"), plan));
}

TEST(FilesEncode, EmptySaveGivesAValidEmptyFile)
{
    FormatSettings s;
    s.wav = {8000, 1, 16, 0};
    OutputPlan plan;
    ASSERT_TRUE(BuildOutputPlan(kSaveWav, Path("empty_out.wav"), s, nullptr, &plan));
    ASSERT_TRUE(Save(Path("empty_out.wav"), plan, {}));
    const Probe p = ProbeFile(Path("empty_out.wav"));
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.rate, 8000);
    EXPECT_TRUE(WavData(Path("empty_out.wav")).empty());
}

struct HeaderCase {
    const char* name;
    std::vector<uint8_t> header;
};

TEST(FilesEncode, RefusesAbsurdBlockHeaders)
{
    auto header = [](int tag, int channels, int rate, int bits, int cb) {
        std::vector<uint8_t> h(18 + 40, 0);
        PutU16(h.data(), tag);
        PutU16(h.data() + 2, channels);
        PutU32(h.data() + 4, rate);
        PutU32(h.data() + 8, rate * channels * bits / 8);
        PutU16(h.data() + 12, channels * bits / 8);
        PutU16(h.data() + 14, bits);
        PutU16(h.data() + 16, cb);
        return h;
    };
    for (const HeaderCase& c :
         {HeaderCase{"channels 0", header(1, 0, 44100, 16, 0)}, HeaderCase{"channels 19", header(1, 19, 44100, 16, 0)},
          HeaderCase{"rate 0", header(1, 2, 0, 16, 0)}, HeaderCase{"cbSize 23", header(0xFFFE, 2, 44100, 16, 23)},
          HeaderCase{"bits 12", header(1, 2, 44100, 12, 0)}, HeaderCase{"tag 85", header(85, 2, 44100, 16, 0)},
          HeaderCase{"short", std::vector<uint8_t>(10, 0)}}) {
        BlockHeader h;
        std::string why;
        EXPECT_FALSE(ParseBlockHeader(c.header.data(), c.header.size(), false, &h, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Channel changes on saving: one level rule for every save type.

// A mono WAV as stereo PCM (left = right) for the writer.
std::vector<uint8_t> StereoFromMonoWav(const std::string& mono, int rate)
{
    const std::string p = mono + ".stereo.wav";
    if (RunTool({"sox", "-D", mono, "-r", std::to_string(rate), "-c", "2", "-b", "16", p}) != 0) return {};
    return WavData(p);
}

// RMS and peak of decoded 16-bit samples, leaving out `skip` samples at each end.
struct Level {
    double rms = 0;
    int peak = 0;
};
Level LevelOf(const std::vector<int16_t>& s, size_t skip)
{
    Level l;
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        l.peak = std::max(l.peak, std::abs(int(s[i])));
        if (i < skip || i + skip >= s.size()) continue;
        sum += double(s[i]) * s[i];
        ++n;
    }
    l.rms = n ? std::sqrt(sum / n) : 0;
    return l;
}

void WavMono(FormatSettings& s) { s.wav = {44100, 1, 16, 0}; }
void Mp2Mono(FormatSettings& s)
{
    s.mp2Rate = 44100;
    s.mp2Bitrate = 128;
    s.mp2Channels = 1;
}
void OggMono(FormatSettings& s)
{
    s.oggRate = 44100;
    s.oggChannels = 1;
    s.oggBitrate = 96;
}

struct MonoCase {
    const char* name;
    int saveType;
    const char* extension;
    void (*setup)(FormatSettings&);
    size_t onset;  // samples at the start left out of the peak check
    double lossDb;  // level a speech codec loses by itself on top of the 0.5 dB allowed
};
// FFmpeg's AAC encoder (its default two-loop coder) overshoots in its first frame when a loud
// tone starts, also for a mono file the ffmpeg tool encodes itself: the peak check starts after
// it. AMR is a speech codec that loses level on a loud pure tone (the opencore coder through sox
// loses as much on the same tone); AMR-NB is also measured against sox's own encoding.
const MonoCase kMonoSaves[] = {
    {"wav", kSaveWav, "wav", WavMono, 0, 0},    {"ima", kSaveWavIma, "wav", Ima, 0, 0},
    {"mp3", kSaveMp3, "mp3", Mp3Mono, 0, 0},    {"mp2", kSaveMp2, "mp2", Mp2Mono, 0, 0},
    {"ogg", kSaveOgg, "ogg", OggMono, 0, 0},    {"aac", kSaveAac, "aac", AacMono, 2048, 0},
    {"m4a", kSaveAac, "m4a", AacMono, 2048, 0}, {"wma", kSaveWma, "wma", WmaMono, 0, 0},
    {"amr_nb", kSaveAmr, "amr", AmrNb, 0, 1.0}, {"amr_wb", kSaveAmr, "awb", AmrWb, 0, 1.0},
};

TEST(FilesEncode, StereoSavedAsMonoHasTheLevelOfTheWavSaveInEveryType)
{
    // A sine at 0.9 of full scale, left = right: (L + R) / 2 is the sine itself.
    const std::string loud = Path("loud.wav");
    ASSERT_TRUE(testsupport::SoxSynth(loud, 44100, 1, 16, 3.0, {"sine", "440"}, "0.9"));
    const std::string speech = SpeechWav();
    if (speech.empty()) GTEST_SKIP() << "alsa-utils' spoken test sounds are needed";
    for (const std::string& source : {loud, speech}) {
        SCOPED_TRACE(source);
        const std::vector<uint8_t> pcm = StereoFromMonoWav(source, 44100);
        ASSERT_FALSE(pcm.empty());
        double reference = 0;
        for (const MonoCase& c : kMonoSaves) {
            SCOPED_TRACE(c.name);
            FormatSettings s;
            c.setup(s);
            OutputPlan plan;
            const std::string path = Path(std::string("mono_") + c.name + "." + c.extension);
            ASSERT_TRUE(BuildOutputPlan(c.saveType, path, s, nullptr, &plan));
            ASSERT_TRUE(Save(path, plan, pcm));
            const Probe p = ProbeFile(path);
            ASSERT_EQ(p.channels, 1);
            std::vector<int16_t> decoded = FfmpegDecode(path);
            const Level l = LevelOf(decoded, size_t(p.rate) / 4);
            if (reference == 0) reference = l.rms;
            const double db = 20 * std::log10(l.rms / reference);
            EXPECT_LE(db, 0.5) << "rms " << l.rms << " against " << reference;
            EXPECT_GE(db, -0.5 - c.lossDb) << "rms " << l.rms << " against " << reference;
            decoded.erase(decoded.begin(), decoded.begin() + long(std::min(c.onset, decoded.size())));
            EXPECT_LT(LevelOf(decoded, 0).peak, 32767) << "full scale reached";
            if (c.saveType == kSaveAmr && p.rate == 8000 && source == loud) {
                // sox's own AMR-NB encoding of the mono WAV save (the same opencore coder; on
                // the tone it writes no pause frames, which ffmpeg's decoder would drop).
                const std::string sox = Path(std::string("sox_") + c.name + ".amr");
                ASSERT_EQ(RunTool({"sox", "-D", Path("mono_wav.wav"), "-r", "8000", "-t", "amr-nb", sox}), 0);
                const double soxRms = LevelOf(FfmpegDecode(sox), size_t(p.rate) / 4).rms;
                EXPECT_NEAR(20 * std::log10(l.rms / soxRms), 0.0, 0.5) << "rms " << l.rms << " against sox " << soxRms;
            }
        }
        if (source == loud) {
            EXPECT_NEAR(reference, 0.9 * 32767 / std::sqrt(2.0), 30) << "the WAV save is (L + R) / 2";
        }
    }
}

TEST(FilesEncode, MonoToStereoAndStereoToSurroundKeepTheFrontLevels)
{
    // One channel spread to a pair feeds both at unit gain; a pair widened to 5.1 keeps its front
    // channels and leaves the others silent.
    const std::string tone = Path("level_tone.wav");
    ASSERT_TRUE(testsupport::SoxSynth(tone, 44100, 1, 16, 1.0, {"sine", "440"}, "0.5"));
    const std::vector<uint8_t> mono = WavData(tone);
    const Level source = LevelOf(FfmpegDecode(tone), 0);
    struct Widen {
        const char* name;
        PcmFormat from, to;
        std::vector<uint8_t> pcm;
        std::vector<double> gains;  // per output channel, against the source
    };
    std::vector<uint8_t> stereo = StereoFromMonoWav(tone, 44100);
    const Widen cases[] = {
        {"mono_to_stereo", {44100, 1, 16, 0}, {44100, 2, 16, 0x3}, mono, {1, 1}},
        {"stereo_to_5.1", {44100, 2, 16, 0}, {44100, 6, 16, 0x3F}, stereo, {1, 1, 0, 0, 0, 0}},
    };
    for (const Widen& c : cases) {
        SCOPED_TRACE(c.name);
        FormatSettings s;
        s.wav = c.to;
        OutputPlan plan;
        const std::string path = Path(std::string(c.name) + ".wav");
        ASSERT_TRUE(BuildOutputPlan(kSaveWav, path, s, nullptr, &plan));
        ASSERT_TRUE(Save(path, plan, c.pcm, c.from));
        const std::vector<int16_t> out = FfmpegDecode(path);
        const size_t channels = c.gains.size();
        ASSERT_EQ(ProbeFile(path).channels, int(channels));
        for (size_t ch = 0; ch < channels; ++ch) {
            std::vector<int16_t> one;
            for (size_t i = ch; i < out.size(); i += channels) one.push_back(out[i]);
            EXPECT_NEAR(LevelOf(one, 0).rms, c.gains[ch] * source.rms, 2.0) << "channel " << ch;
        }
    }
}
