// Files that lie about their size, opened by the control: a clear error or the short document
// they really hold, never memory sized from the claim; and corrupted files through OpenFile.
#include "DocumentFixture.h"
#include "wavepane/document/AudioEditor3Position.h"

#include <sys/resource.h>

#include <random>

using namespace editortest;
using namespace doctest;

namespace {

class DocumentLyingFiles : public EditorTest {
protected:
    // TotalSamples counts frames, not single channel values: one second of 22050 Hz stereo gives
    // 22050.
    static LONGLONG Total(IAudioEditor3* e)
    {
        CComPtr<IAudioEditor3Position> pos;
        e->get_Position(&pos);
        LONGLONG v = -1;
        pos->get_TotalSamples(&v);
        return v;
    }
    static void Write(const std::string& path, const std::vector<uint8_t>& d)
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(d.data(), 1, d.size(), f);
        std::fclose(f);
    }
};

// Peak resident memory of the process so far, in bytes.
int64_t PeakMemory()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Linux reports this figure in kilobytes. It is a high-water mark that does not fall when
    // memory is freed, so even a short-lived large buffer shows up.
    return int64_t(u.ru_maxrss) * 1024;
}

size_t FindChunk(const std::vector<uint8_t>& d, const char* id)
{
    // Starts after the 12 bytes of the RIFF header and tries every byte offset. The result points
    // at the chunk's name, so its size is at +4 and its contents at +8. A missing chunk gives
    // d.size(), which the patches do not test for, so their source must contain it.
    for (size_t i = 12; i + 8 <= d.size(); ++i)
        if (std::memcmp(&d[i], id, 4) == 0) return i;
    return d.size();
}

void Put32(std::vector<uint8_t>& d, size_t at, uint32_t v, bool bigEndian)
{
    // WAV fields are little-endian, the MP3 and M4A ones big-endian. 0xFFFFFFF0 is stored as F0 FF
    // FF FF in the first case and FF FF FF F0 in the second. Four bytes must exist at the given
    // offset.
    for (int i = 0; i < 4; ++i) d[at + size_t(i)] = uint8_t(v >> (bigEndian ? 24 - 8 * i : 8 * i));
}

// An empty codec list means the WAV source is used as it is; otherwise ffmpeg encodes it first.
// The patch then edits the bytes in memory, so the source file stays intact.
struct Lie {
    const char* name;
    std::string ext;
    std::vector<std::string> codec;
    void (*patch)(std::vector<uint8_t>&);
};

}  // namespace

TEST_F(DocumentLyingFiles, AClaimedSizeNeverSizesTheDocumentOrItsOverview)
{
    const std::string wav = Tone("lying-src.wav", 22050, 2, 16, 1.0);
    const LONGLONG real = 22050;
    const std::vector<Lie> lies = {
        {"FLAC of 2^36 - 1 frames",
         ".flac",
         {"-c:a", "flac"},
         [](std::vector<uint8_t>& d) {
             // The upper half of this byte belongs to another field and has to survive, hence the
             // OR instead of an assignment.
             d[21] |= 0x0F;  // the 36-bit sample count of STREAMINFO, all ones
             for (size_t i = 22; i < 26; ++i) d[i] = 0xFF;
         }},
        {"WAV data chunk of 4 GB",
         ".wav",
         {},
         [](std::vector<uint8_t>& d) { Put32(d, FindChunk(d, "data") + 4, 0xFFFFFFF0u, false); }},
        {"WAV of 18 channels claimed", ".wav", {}, [](std::vector<uint8_t>& d) { d[FindChunk(d, "fmt ") + 10] = 18; }},
        {"WAV at 400 MHz",
         ".wav",
         {},
         [](std::vector<uint8_t>& d) { Put32(d, FindChunk(d, "fmt ") + 12, 400000000u, false); }},
        {"MP3 whose Xing header claims 2^31 frames",
         ".mp3",
         {"-c:a", "libmp3lame", "-b:a", "64k"},
         [](std::vector<uint8_t>& d) {
             // A file of constant bit rate carries the name Info in place of Xing, with the same
             // layout. Four bytes of flags follow the name, so the frame count is at +8.
             for (size_t i = 0; i + 12 < d.size() && i < 4096; ++i)
                 if (std::memcmp(&d[i], "Xing", 4) == 0 || std::memcmp(&d[i], "Info", 4) == 0) {
                     Put32(d, i + 8, 0x7FFFFFFFu, true);
                     break;
                 }
         }},
        {"M4A whose header claims days",
         ".m4a",
         {"-c:a", "aac"},
         [](std::vector<uint8_t>& d) {
             for (size_t i = 0; i + 28 < d.size(); ++i)
                 if (std::memcmp(&d[i], "mdhd", 4) == 0) {
                     Put32(d, i + 20, 0x7FFFFFFFu, true);  // version 0: duration after time scale
                     break;
                 }
         }},
        {"OGG cut after its headers",
         ".ogg",
         {"-c:a", "libvorbis"},
         [](std::vector<uint8_t>& d) { d.resize(d.size() / 3); }},
    };
    // Taken once before the loop, so the limit below covers the growth over all the files
    // together.
    const int64_t before = PeakMemory();
    for (const Lie& lie : lies) {
        const std::string src = lie.codec.empty() ? wav : Ffmpeg(wav, std::string("lying-src") + lie.ext, lie.codec);
        ASSERT_FALSE(src.empty()) << lie.name;
        std::vector<uint8_t> d = ReadAll(src);
        lie.patch(d);
        const std::string path = Path(std::string("lying") + lie.ext);
        Write(path, d);
        // A fresh editor for each file keeps one result from depending on the file before it.
        auto e = NewEditor();
        const HRESULT hr = e->OpenFile(B(path));
        if (SUCCEEDED(hr)) {
            // The slack of 2048 frames leaves room for padding that lossy codecs add around the
            // sound.
            EXPECT_LE(Total(e), real + 2048) << lie.name << ": the document holds what was decoded";
        } else {
            IErrorInfo* info = nullptr;
            // GetErrorInfo returns S_OK only when an error object is waiting, and hands its
            // reference over. The object and the description string both have to be released here.
            ASSERT_EQ(GetErrorInfo(0, &info), S_OK) << lie.name;
            BSTR text = nullptr;
            info->GetDescription(&text);
            EXPECT_FALSE(BstrToUtf8(text).empty()) << lie.name;
            SysFreeString(text);
            info->Release();
        }
        EXPECT_LT(PeakMemory() - before, int64_t(100) << 20) << lie.name;
    }
}

TEST_F(DocumentLyingFiles, CorruptedFilesThroughOpenFileEndInAnErrorOrADocument)
{
    const std::string wav = Tone("corrupt-src.wav", 8000, 1, 16, 0.5);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> sources = {{".wav", ReadAll(wav)}};
    for (const auto& [ext, codec] :
         std::vector<std::pair<std::string, std::vector<std::string>>>{{".mp3", {"-c:a", "libmp3lame"}},
                                                                       {".flac", {"-c:a", "flac"}},
                                                                       {".m4a", {"-c:a", "aac"}},
                                                                       {".ogg", {"-c:a", "libvorbis"}}})
        sources.emplace_back(ext, ReadAll(Ffmpeg(wav, "corrupt-src" + ext, codec)));
    // The fixed seed repeats the same damage on each run, so a failing file can be produced again.
    std::mt19937 rng(19);
    // One editor opens all 60 files in turn, so a failed open also has to leave it fit for the
    // next.
    auto e = NewEditor();
    for (int i = 0; i < 60; ++i) {
        const auto& [ext, original] = sources[size_t(i) % sources.size()];
        // Besides catching a failed encoding, this keeps d.size() - 1 below from wrapping around.
        ASSERT_FALSE(original.empty()) << ext;
        std::vector<uint8_t> d = original;
        // Every third file is cut, possibly to nothing; the others get 1 + i % 30 bit flips, two
        // for i = 1 and 30 for i = 29. As five formats take turns, each one meets both kinds of
        // damage.
        if (i % 3 == 0)
            d.resize(std::uniform_int_distribution<size_t>(0, d.size() - 1)(rng));
        else
            for (int k = 0; k < 1 + i % 30; ++k)
                d[std::uniform_int_distribution<size_t>(0, d.size() - 1)(rng)] ^= uint8_t(1u << (k % 8));
        const std::string path = Path("corrupt" + std::to_string(i) + ext);
        Write(path, d);
        const HRESULT hr = e->OpenFile(B(path));
        // The source holds 4000 frames, so damage may stretch the result somewhat, but not beyond
        // 4 s.
        if (SUCCEEDED(hr)) EXPECT_LE(Total(e), 8000 * 4) << path;
        LONG status = -1;
        e->get_Status(&status);
        EXPECT_EQ(status, 0) << path;
    }
}
