// Corrupted files fed to the decoder and the tag reader: each ends in an error or a clean short
// decode, none crashes (run it under the sanitizers too).
#include <gtest/gtest.h>

#include <random>

#include "suite/files/Decoder.h"
#include "suite/files/TagStore.h"
#include "suite/tests/FilesFixtures.h"

using namespace suitefiles;
using namespace filesfixtures;

namespace {

// Makes one short sine tone in eight audio formats, damages copies of them in 200 rounds and feeds
// each damaged file to the decoder and then to the tag reader. Sources() builds the undamaged
// files once, and the test picks the format and the kind of damage from the round number. A round
// counts as an error when opening is refused and as a decode when it is accepted, even if a later
// read fails.
struct Source {
    std::string ext;
    std::vector<std::string> codec;
};

std::vector<std::pair<std::string, std::vector<uint8_t>>> Sources()
{
    const std::string wav = Tone("fuzz_src.wav", 22050, 2, 16, 1.0, 440);
    const std::vector<Source> list = {{".wav", {}},
                                      {".mp3", {"-c:a", "libmp3lame"}},
                                      {".mp2", {"-c:a", "mp2"}},
                                      {".ogg", {"-c:a", "libvorbis"}},
                                      {".m4a", {"-c:a", "aac"}},
                                      {".aac", {"-c:a", "aac"}},
                                      {".wma", {"-c:a", "wmav2"}},
                                      {".flac", {"-c:a", "flac"}}};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
    for (const Source& s : list) {
        const std::string file = s.codec.empty() ? wav : Ffmpeg(wav, "fuzz_src" + s.ext, s.codec);
        if (!file.empty()) out.emplace_back(s.ext, ReadAll(file));
    }
    return out;
}

TEST(FilesFuzz, CorruptedFilesEndInAnErrorOrAShortDecode)
{
    const auto sources = Sources();
    // A format that could not be encoded is missing from the list, so this stops the test before
    // it runs with fewer formats than intended.
    ASSERT_EQ(sources.size(), 8u);
    // The seed is fixed so that a failing round comes back with the same damage on the next run.
    std::mt19937 rng(20240611);
    int errors = 0, decodes = 0;
    for (int i = 0; i < 200; ++i) {
        const auto& [ext, original] = sources[static_cast<size_t>(i) % sources.size()];
        std::vector<uint8_t> d = original;
        switch (i % 4) {
        case 0:  // truncated
            // The new length is 0 to size - 1, so at least one byte goes and the file may end up
            // empty.
            d.resize(std::uniform_int_distribution<size_t>(0, d.size() - 1)(rng));
            break;
        case 1:  // bits flipped all over
            // The round number sets the number of flips: round 37 makes 1 + 37 = 38 of them, with
            // the bit position cycling through 0 to 7.
            for (int k = 0; k < 1 + i % 40; ++k)
                d[std::uniform_int_distribution<size_t>(0, d.size() - 1)(rng)] ^= 1u << (k % 8);
            break;
        case 2:  // the header area overwritten
            for (size_t k = 0; k < std::min<size_t>(d.size(), 64); ++k)
                if (rng() % 3 == 0) d[k] = static_cast<uint8_t>(rng());
            break;
        default:  // random bytes of the same size
            for (auto& b : d) b = static_cast<uint8_t>(rng());
            break;
        }
        const std::string path = Path("fuzz" + std::to_string(i) + ext);
        WriteAll(path, d);
        Decoder dec;
        const Status st = dec.Open(path, {});
        if (!st) {
            EXPECT_FALSE(st.text.empty());
            ++errors;
        } else {
            const PcmFormat f = dec.OutputFormat();
            std::vector<uint8_t> pcm;
            bool end = false;
            int blocks = 0;
            Status r;
            // The limit turns a decoder that never reports the end into a failure below instead of
            // a hang.
            while (!end && blocks < 1000) {
                pcm.clear();
                r = dec.Read(f.rate, &pcm, &end);
                if (!r) break;
                EXPECT_EQ(pcm.size() % f.FrameBytes(), 0u) << path;
                ++blocks;
            }
            EXPECT_TRUE(end || !r) << path;
            ++decodes;
        }
        TagStore tags;
        tags.Read(path, 2);  // any answer, but no crash
        unlink(path.c_str());
    }
    // Both outcomes must occur, otherwise a decoder that refuses everything, or accepts
    // everything, would pass.
    EXPECT_GT(errors, 0);
    EXPECT_GT(decodes, 0);
}

}  // namespace
