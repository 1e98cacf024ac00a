// Tags and markers through the engine of the audio-information component.
#include <gtest/gtest.h>

#include "suite/files/MarkerText.h"
#include "suite/files/RiffMarkers.h"
#include "suite/files/TagStore.h"
#include "suite/tests/FilesFixtures.h"

using namespace suitefiles;
using namespace filesfixtures;

namespace {

// Writes tags and markers into freshly made audio files with one TagStore and reads them back with
// another, so that what is compared comes from the file and not from memory. SampleTags() and
// FiveMarkers() return equal values on each call and so serve both as input and as expected
// result. Most tests go through tag versions 1 and 2 in that order. Others check that the audio is
// unchanged, that unusable files are refused, that permissions survive, and that the text form of
// a marker can be decoded again.
TagValues SampleTags()
{
    TagValues t;
    t.album = "Album Ä";
    t.artist = "Artist ö";
    t.comments = "Comment";
    t.copyright = "(c) Someone";
    t.title = "Title ß";
    t.year = 2021;
    t.url = "https://example.org/x";
    t.track = 7;
    t.encodedBy = "Encoder";
    t.composer = "Composer";
    t.genre = "Rock";
    t.originalArtist = "Original";
    return t;
}

// Returns the path of a two-second stereo file of the given type, or an empty string when a tool
// failed. The extension, with its dot, is the key into the codec table, and one that is not there
// makes at() throw.
std::string Fixture(const std::string& ext)
{
    const std::string wav = Tone("tags_src" + ext + ".wav", 44100, 2, 16, 2.0, 440);
    if (ext == ".wav") return wav;
    const std::map<std::string, std::vector<std::string>> codecs = {{".mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
                                                                    {".ogg", {"-c:a", "libvorbis"}},
                                                                    {".m4a", {"-c:a", "aac"}},
                                                                    {".wma", {"-c:a", "wmav2"}},
                                                                    {".flac", {"-c:a", "flac"}},
                                                                    {".aiff", {"-c:a", "pcm_s16be"}}};
    return Ffmpeg(wav, "tags" + ext, codecs.at(ext));
}

class FilesTagsRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(FilesTagsRoundTrip, KeepsTheTwelveTags)
{
    const std::string file = Fixture(GetParam());
    ASSERT_FALSE(file.empty());
    TagStore out;
    out.tags = SampleTags();
    for (int version : {1, 2}) {
        const Status st = out.Write(file, version);
        ASSERT_TRUE(st) << st.text;
    }
    // One store takes both reads, so the final values are what remains after version 2 was read on
    // top of version 1.
    TagStore in;
    for (int version : {1, 2}) ASSERT_TRUE(in.Read(file, version));
    EXPECT_EQ(in.tags, SampleTags());
    // The audio is untouched: ffmpeg still decodes it in full.
    EXPECT_NEAR(FfmpegDecode(file).size() / 2.0 / 44100.0, 2.0, 0.1);
}

// The name generator skips the dot, because gtest allows just letters, digits and underscores in a
// test name: ".mp3" becomes "mp3".
INSTANTIATE_TEST_SUITE_P(Formats, FilesTagsRoundTrip,
                         ::testing::Values(".wav", ".mp3", ".ogg", ".m4a", ".wma", ".flac"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST(FilesTags, Id3VersionsAreSeparate)
{
    const std::string file = Fixture(".mp3");
    TagStore v1;
    v1.tags.title = "Short";
    v1.tags.artist = "One";
    ASSERT_TRUE(v1.Write(file, 1));
    TagStore v2;
    // The title is longer than 30 bytes on purpose: if the version 2 write also went into the old
    // tag, or a read took the wrong one, the two titles would show it.
    v2.tags.title = "A longer title than ID3v1 can hold in its thirty bytes";
    ASSERT_TRUE(v2.Write(file, 2));
    // Reading twice into one store shows how results combine: the second read replaces the title
    // but leaves the artist, for which the second tag has no value.
    TagStore r;
    ASSERT_TRUE(r.Read(file, 1));
    EXPECT_EQ(r.tags.title, "Short");
    ASSERT_TRUE(r.Read(file, 2));
    EXPECT_EQ(r.tags.title, v2.tags.title);
    EXPECT_EQ(r.tags.artist, "One");  // only in ID3v1
}

// Builds markers that cover the edge cases by index. Marker 0 has length 0, and marker 2 has
// position 70000, length 2 * 1234 = 2468, an empty note and "Color:510". The other notes hold a
// non-ASCII letter, and the parameter text ends in spaces that must survive as well.
std::vector<MarkerRecord> FiveMarkers()
{
    std::vector<MarkerRecord> v;
    // Not sorted by position: the stored order is kept.
    const int32_t pos[5] = {44100, 1000, 70000, 5, 20000};
    for (int i = 0; i < 5; ++i) {
        MarkerRecord m;
        m.position = pos[i];
        m.length = i * 1234;
        m.label = "Label " + std::to_string(i);
        m.note = i == 2 ? "" : "Note é " + std::to_string(i);
        m.SetParam(TagStore::kMarkerText,
                   "Color:" + std::to_string(255 * i) + "      Play:" + std::to_string(i) + "       ");
        v.push_back(m);
    }
    return v;
}

class FilesMarkersRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(FilesMarkersRoundTrip, KeepsFiveMarkersInOrder)
{
    const std::string file = Fixture(GetParam());
    ASSERT_FALSE(file.empty());
    TagStore out;
    out.markers = FiveMarkers();
    for (int version : {1, 2}) ASSERT_TRUE(out.Write(file, version));
    TagStore in;
    for (int version : {1, 2}) ASSERT_TRUE(in.Read(file, version));
    const std::vector<MarkerRecord> expect = FiveMarkers();
    // This must stop the test on a mismatch, since the loop below indexes both lists up to the
    // expected size.
    ASSERT_EQ(in.markers.size(), expect.size());
    for (size_t i = 0; i < expect.size(); ++i) {
        EXPECT_EQ(in.markers[i].position, expect[i].position) << i;
        EXPECT_EQ(in.markers[i].length, expect[i].length) << i;
        EXPECT_EQ(in.markers[i].label, expect[i].label) << i;
        EXPECT_EQ(in.markers[i].note, expect[i].note) << i;
        ASSERT_NE(in.markers[i].Param(TagStore::kMarkerText), nullptr) << i;
        EXPECT_EQ(*in.markers[i].Param(TagStore::kMarkerText), *expect[i].Param(TagStore::kMarkerText)) << i;
    }
    // Writing fewer markers replaces them.
    out.markers.resize(2);
    for (int version : {1, 2}) ASSERT_TRUE(out.Write(file, version));
    // The store still holds five markers here and is read twice, so a count of 2 also proves that
    // Read replaces the list. Appending would give 5 + 2 + 2 = 9.
    for (int version : {1, 2}) ASSERT_TRUE(in.Read(file, version));
    EXPECT_EQ(in.markers.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Formats, FilesMarkersRoundTrip,
                         ::testing::Values(".wav", ".mp3", ".ogg", ".flac", ".m4a", ".wma", ".aiff"),
                         [](const auto& info) { return std::string(info.param + 1); });

TEST(FilesMarkers, WavWithMarkersDecodesIdentically)
{
    const std::string file = Fixture(".wav");
    // Decoded before anything is written, as the reference for the sample-by-sample comparison.
    const std::vector<int16_t> before = FfmpegDecode(file);
    TagStore out;
    out.tags = SampleTags();
    out.markers = FiveMarkers();
    for (int version : {1, 2}) ASSERT_TRUE(out.Write(file, version));
    EXPECT_EQ(FfmpegDecode(file), before);
    // The cue points are read past TagStore, straight from the file, so a mistake shared by its
    // writer and reader would not hide here.
    std::vector<CuePoint> cues;
    ASSERT_TRUE(RiffMarkers::Read(file, &cues));
    EXPECT_EQ(cues.size(), 5u);
    // sox reads it as a WAV as well.
    EXPECT_EQ(RunTool({"sox", file, "-n", "stat"}), 0);
}

// A failed read of a missing file empties the marker list but leaves the tags as they were, so a
// caller must not expect the store to be either fully reset or fully kept.
TEST(FilesTags, BadFilesFailCleanly)
{
    TagStore s;
    s.tags.title = "kept";
    s.markers.push_back({});
    EXPECT_EQ(s.Read(Path("nothing.mp3"), 2).hr, kErrFileNotFound);
    EXPECT_TRUE(s.markers.empty());
    EXPECT_EQ(s.tags.title, "kept");
    const std::string junk = Path("junk.wav");
    // A hundred letters "A" have a .wav name but no RIFF header. The write has to notice that
    // before it touches the file, which is compared byte for byte afterwards.
    WriteAll(junk, std::vector<uint8_t>(100, 0x41));
    EXPECT_FALSE(s.Read(junk, 2));
    EXPECT_FALSE(s.Write(junk, 2));
    EXPECT_EQ(ReadAll(junk), std::vector<uint8_t>(100, 0x41));
    const std::string amr = Path("tags.amr");
    // Here the content fits the extension, and the refusal has its own code because the format
    // takes no tags.
    WriteAll(amr, {'#', '!', 'A', 'M', 'R', '\n'});
    EXPECT_EQ(s.Write(amr, 2).hr, kErrNoTags);
}

TEST(FilesTags, RewritingKeepsThePermissions)
{
    const std::string file = Fixture(".wav");
    // The mode is set before the write and differs from the usual 0644 of a new file, so a rewrite
    // that swaps in a new file without copying the mode is caught.
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    TagStore s;
    s.tags.title = "x";
    ASSERT_TRUE(s.Write(file, 2));
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace

// The text form is a row of name=value pairs joined by "&", with "%" starting a hex escape. The
// label therefore contains all three of these characters, and the note a line break, to prove that
// they are escaped on the way out and restored on the way in.
TEST(FilesMarkers, MarkerTextsKeepEveryCharacterAndRefuseGarbage)
{
    MarkerRecord m;
    m.position = 8000;
    m.length = 400;
    m.label = "Intro & verse = 100% ü";
    m.note = "line one\nline two";
    m.SetParam(TagStore::kMarkerText, "Color:255      Play:2       ");
    MarkerRecord back;
    size_t index = 0;
    ASSERT_TRUE(DecodeMarkerText(EncodeMarkerText(m, 3), &back, &index));
    EXPECT_EQ(index, 3u);
    EXPECT_EQ(back.position, 8000);
    EXPECT_EQ(back.length, 400);
    EXPECT_EQ(back.label, m.label);
    EXPECT_EQ(back.note, m.note);
    ASSERT_NE(back.Param(TagStore::kMarkerText), nullptr);
    EXPECT_EQ(*back.Param(TagStore::kMarkerText), *m.Param(TagStore::kMarkerText));
    // In order: nothing at all, no pairs, no position, an index that is no number, a negative
    // position, a position beyond 32 bits, an escape with a non-hex digit, and an escape cut off
    // after one digit.
    for (const char* bad :
         {"", "just words", "index=1", "index=x&position=5", "index=1&position=-5", "index=1&position=99999999999",
          "index=1&position=5&label=%G1", "index=1&position=5&label=%4"})
        EXPECT_FALSE(DecodeMarkerText(bad, &back, &index)) << bad;
}
