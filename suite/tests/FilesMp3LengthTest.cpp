// MP3 files carry their encoder delay and padding: ffmpeg decodes exactly the frames saved.
#include <gtest/gtest.h>

#include "suite/files/AudioWriter.h"
#include "suite/tests/FilesFixtures.h"

using namespace suitefiles;
using namespace filesfixtures;

// Saves tones as MP3 at several sample rates, channel counts and coding methods, decodes them with
// ffmpeg and expects the exact number of frames that went in. An MP3 stream consists of whole
// codec frames, so this works out only if the file tells the decoder how much to cut at the start
// and end.
TEST(FilesMp3Length, FfmpegDecodesExactlyTheSavedFramesAtEveryRateAndMode)
{
    struct Case {
        int rate, channels, vbrMethod, kbps;
    };
    const Case cases[] = {
        {8000, 1, -1, 8},    {8000, 1, -1, 16},  {8000, 2, -1, 24},  {11025, 1, -1, 32},
        {16000, 2, -1, 64},  {22050, 1, -1, 64}, {24000, 2, 4, 96},  {32000, 2, -1, 128},
        {44100, 2, -1, 192}, {44100, 1, 3, 128}, {48000, 2, 0, 160},
    };
    for (const Case& c : cases) {
        const std::string name =
            std::to_string(c.rate) + "_" + std::to_string(c.channels) + "_" + std::to_string(c.vbrMethod);
        // At 8000 Hz this is 48123 frames, or 83.5 codec frames of 576 samples, so the last one
        // needs padding.
        const int64_t frames = int64_t(c.rate) * 6 + 123;  // 6 s and a part of a codec frame
        const std::string src = Tone("len_" + name + ".wav", c.rate, c.channels, 16, double(frames) / c.rate, 440);
        ASSERT_FALSE(src.empty());
        const std::vector<uint8_t> pcm = WavData(src);
        // Checks the source first, at 2 bytes per sample, so that a wrong length from sox is not
        // blamed on the encoder.
        ASSERT_EQ(int64_t(pcm.size()), frames * 2 * c.channels) << name;

        FormatSettings settings;
        settings.mp3.sampleRate = c.rate;
        settings.mp3.channels = c.channels;
        settings.mp3.bitrate = c.kbps;
        settings.mp3.abrBitrate = c.kbps;
        settings.mp3.vbrCodingMethod = c.vbrMethod;
        const std::string out = Path("len_" + name + ".mp3");
        OutputPlan plan;
        ASSERT_TRUE(BuildOutputPlan(kSaveMp3, out, settings, nullptr, &plan)) << name;
        const PcmFormat format{c.rate, c.channels, 16, 0};
        AudioWriter w;
        ASSERT_TRUE(w.Open(out, plan)) << name;
        std::vector<uint8_t> block(BlockHeaderSize(format));
        WriteBlockHeader(format, block.data());
        block.insert(block.end(), pcm.begin(), pcm.end());
        ASSERT_TRUE(w.WriteBlock(block.data(), block.size())) << name;
        ASSERT_TRUE(w.Close()) << name;

        // The samples are interleaved, so dividing by the channels gives frames.
        EXPECT_EQ(int64_t(FfmpegDecode(out).size()) / c.channels, frames) << name;
    }
}
