// Files whose headers claim more than they hold: the announced length is bounded by the file and
// the decode delivers what is really there.
#include <gtest/gtest.h>

#include "suite/files/Decoder.h"
#include "suite/tests/FilesFixtures.h"

using namespace suitefiles;
using namespace filesfixtures;

namespace {

// Patches the length fields of valid files to huge values and checks that the decoder limits what
// it announces and still delivers the 22050 frames that exist. Each entry of the table carries a
// function that edits the file's bytes in memory; the result is written under a new name, opened
// and read to the end.
void PutBigEndian(std::vector<uint8_t>& d, size_t at, uint64_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i, v >>= 8) d[at + size_t(i)] = uint8_t(v & 0xFF);
}

void PutLittleEndian32(std::vector<uint8_t>& d, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i, v >>= 8) d[at + size_t(i)] = uint8_t(v & 0xFF);
}

// Starts behind the 12 bytes of the RIFF header and tries each byte offset instead of stepping
// from chunk to chunk, so it does not depend on chunk sizes.
size_t FindChunk(const std::vector<uint8_t>& d, const char* id)
{
    for (size_t i = 12; i + 8 <= d.size(); ++i)
        if (std::memcmp(&d[i], id, 4) == 0) return i;
    return std::string::npos;
}

// An empty codec list means that the WAV source itself is patched.
struct Lie {
    const char* name;
    std::string ext;
    std::vector<std::string> codec;
    void (*patch)(std::vector<uint8_t>&);
};

}  // namespace

TEST(FilesLyingSizes, AClaimedLengthIsBoundedByTheFileAndTheDecodeIsWhatIsThere)
{
    const std::string wav = Tone("lie_src.wav", 22050, 2, 16, 1.0, 440);
    const int64_t realFrames = 22050;
    const std::vector<Lie> lies = {
        // STREAMINFO's 36-bit sample count (bytes 21..25 after "fLaC" and the block header) all ones.
        {"FLAC of 2^36 - 1 frames",
         ".flac",
         {"-c:a", "flac"},
         [](std::vector<uint8_t>& d) {
             // The eight bytes from offset 18 hold 28 bits of other stream properties and then the
             // 36-bit count. Setting the low 36 bits with OR leaves the sample rate and channel
             // count intact.
             uint64_t v = 0;
             for (int i = 0; i < 8; ++i) v = (v << 8) | d[18 + size_t(i)];
             v |= (uint64_t(1) << 36) - 1;
             PutBigEndian(d, 18, v, 8);
         }},
        // The data chunk claims 4 GB.
        {"WAV data chunk of 4 GB",
         ".wav",
         {},
         [](std::vector<uint8_t>& d) { PutLittleEndian32(d, FindChunk(d, "data") + 4, 0xFFFFFFF0u); }},
        {"WAV RIFF and data of 4 GB",
         ".wav",
         {},
         [](std::vector<uint8_t>& d) {
             PutLittleEndian32(d, 4, 0xFFFFFFF0u);
             PutLittleEndian32(d, FindChunk(d, "data") + 4, 0xFFFFFFF0u);
         }},
    };
    for (const Lie& lie : lies) {
        const std::string src = lie.codec.empty() ? wav : Ffmpeg(wav, std::string("lie_src") + lie.ext, lie.codec);
        ASSERT_FALSE(src.empty()) << lie.name;
        std::vector<uint8_t> d = ReadAll(src);
        lie.patch(d);
        const std::string path = Path(std::string("lie") + lie.ext);
        WriteAll(path, d);

        Decoder dec;
        ASSERT_TRUE(dec.Open(path, RawInput{})) << lie.name;
        const int64_t fileBytes = int64_t(d.size());
        // The WAV has about 88,200 bytes, which allows some 361 million frames, while the patched
        // size claims 0xFFFFFFF0 / 4 = 1,073,741,820.
        EXPECT_LE(dec.Info().totalFrames, fileBytes * 4096) << lie.name;
        EXPECT_LE(dec.Info().dataBytes, fileBytes * 4096 * 4) << lie.name;
        bool end = false;
        std::vector<uint8_t> pcm;  // Read appends
        // The guard ends the loop if the end is never reported.
        for (int guard = 0; !end && guard < 1000; ++guard) ASSERT_TRUE(dec.Read(22050, &pcm, &end)) << lie.name;
        EXPECT_EQ(int64_t(pcm.size()) / dec.OutputFormat().FrameBytes(), realFrames) << lie.name;
    }
}
