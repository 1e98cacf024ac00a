/*
 * Checks the output-format tables without a window or an encoder: save types, extensions, filter
 * positions, sample rates, bitrates and channel layouts. Most tests walk a table of cases and
 * print the format number when one fails. The functions depend on one another through list
 * positions: a sample-rate position can decide the extension, and a layout position decides the
 * bitrate row and the channel mask. A reordered list therefore shows up in several tests.
 */
#include <gtest/gtest.h>

#include "chimesmith/formats/OutputFormats.h"

using namespace OutputFormats;

TEST(OutputFormats, SaveTypesExtensionsAndFilterPositions)
{
    struct Case {
        int32_t format;
        int32_t saveType;
        const char* extension;
        int filter;
    };
    // Filter positions count from 1, so MP3 at position 4 is SaveFilter()[3]. MP2 gives 0, while
    // an extension without a filter gives -1. The unknown formats 42 and -1 get save type 1 and an
    // empty extension.
    const Case cases[] = {
        {ofWAV, 20, ".wav", 1},  {ofMP3, 2, ".mp3", 4},  {ofMP2, 3, ".mp2", 0},    {ofOGG, 4, ".ogg", -1},
        {ofWAV4, 16, ".wav", 1}, {ofWMA, 40, ".wma", 5}, {ofVOX, 5, ".vox", -1},   {ofAAC, 22, ".aac", 2},
        {ofM4A, 22, ".m4a", 3},  {ofAMR, 23, ".amr", 6}, {ofWAV16, 19, ".wav", 1}, {ofMPC, 12, ".mpc", -1},
        {42, 1, "", -1},         {-1, 1, "", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EditorFormatType(c.format), c.saveType) << c.format;
        EXPECT_EQ(Extension(c.format, 0), QString::fromLatin1(c.extension)) << c.format;
        EXPECT_EQ(FilterIndexOf(Extension(c.format, 0)), c.filter) << c.format;
    }
    // The second argument is the sample-rate position: AMR at position 1, 16000 Hz, is saved as
    // .awb and has a filter of its own.
    EXPECT_EQ(Extension(ofAMR, 1), QStringLiteral(".awb"));
    EXPECT_EQ(FilterIndexOf(QStringLiteral(".AWB")), 7);
    ASSERT_EQ(SaveFilter().size(), 7u);
    EXPECT_STREQ(SaveFilter()[3].description, "MP3 Files (*.mp3)");
}

TEST(OutputFormats, SampleRatesAndTheirPreselection)
{
    struct Case {
        int32_t format;
        int count;
        int preselected;
        const char* preselectedText;
    };
    const Case cases[] = {
        {ofWAV, 11, 7, "48000 Hz"}, {ofMP3, 9, 7, "44100 Hz"},     {ofOGG, 9, 7, "44100 Hz"},
        {ofMP2, 5, 3, "44100 Hz"},  {ofWAV4, 4, 3, "44100 Hz"},    {ofAAC, 8, 6, "44100 Hz"},
        {ofM4A, 8, 6, "44100 Hz"},  {ofAMR, 2, 1, "AWB 16000 Hz"}, {ofMPC, 3, 1, "44100 Hz"},
    };
    for (const Case& c : cases) {
        const QStringList rates = SampleRateTexts(c.format);
        // Must stop the test on a wrong size, because the preselected position is used as an index
        // below.
        ASSERT_EQ(rates.size(), c.count) << c.format;
        EXPECT_EQ(PreselectedSampleRate(c.format), c.preselected) << c.format;
        EXPECT_EQ(rates[c.preselected], QString::fromLatin1(c.preselectedText)) << c.format;
    }
    EXPECT_TRUE(SampleRateTexts(ofWMA).isEmpty());
    // The number is found behind leading text as well as at the start of the entry.
    EXPECT_EQ(EntryNumber(QStringLiteral("AWB 16000 Hz")), 16000);
    EXPECT_EQ(EntryNumber(QStringLiteral("128 Kbps")), 128);
    EXPECT_EQ(EntryNumber(QStringLiteral("24 bit")), 24);
}

TEST(OutputFormats, BitrateRows)
{
    auto texts = [](std::initializer_list<int> kbps) {
        QStringList l;
        for (int k : kbps) l << BitrateText(k);
        return l;
    };
    struct Case {
        int32_t format;
        int rate, ratePosition, layout;
        QStringList entries;
        int preselected;
    };
    // The AAC and M4A rows grow with the channel count. Layout 4 has five channels and starts at 5
    // x 8 = 40, the stereo row at 2 x 8 = 16, and they end at 5 x 128 = 640 and 2 x 128 = 256. A
    // rate without a row, such as 7350 for Ogg, gives an empty list and -1.
    const Case cases[] = {
        {ofOGG, 8000, 0, 0, texts({16}), 0},
        {ofOGG, 12000, 0, 0, texts({40, 48}), 1},
        {ofOGG, 44100, 0, 1, texts({48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256}), 5},
        {ofOGG, 7350, 0, 1, {}, -1},
        {ofMP2, 24000, 0, 1, texts({96, 112, 128, 160}), 2},
        {ofMP2, 11025, 0, 1, texts({96, 112, 128, 160, 192, 224, 256, 320}), 2},
        {ofAAC, 44100, 6, 4, texts({40, 80, 120, 160, 200, 240, 280, 320, 400, 480, 560, 640}), 8},
        {ofM4A, 44100, 6, 1, texts({16, 32, 48, 64, 80, 96, 112, 128, 160, 192, 224, 256}), 9},
        {ofWAV, 44100, 6, 1, {"8 bit", "16 bit", "24 bit", "32 bit"}, 1},
        {ofAMR,
         0,
         1,
         0,
         {"6.60 Kbps", "8.85 Kbps", "12.65 Kbps", "14.25 Kbps", "15.85 Kbps", "18.25 Kbps", "19.85 Kbps"},
         2},
    };
    for (const Case& c : cases) {
        const BitrateList l = Bitrates(c.format, c.rate, c.ratePosition, c.layout, {});
        EXPECT_EQ(l.entries, c.entries) << c.format << " " << c.rate;
        EXPECT_EQ(l.preselected, c.preselected) << c.format << " " << c.rate;
    }
    EXPECT_EQ(Bitrates(ofAAC, 44100, 6, 4, {}).entries[8], QStringLiteral("400 Kbps"));
    // For MP3 the entries come from the list passed in, not from a table chosen by rate.
    EXPECT_EQ(Bitrates(ofMP3, 44100, 7, 1, {64, 128}).entries, texts({64, 128}));
}

TEST(OutputFormats, LayoutsMasksAndChannelCounts)
{
    EXPECT_EQ(Layouts(ofWAV).size(), 16);
    EXPECT_EQ(Layouts(ofAAC).size(), 6);
    EXPECT_EQ(Layouts(ofMP3), (QStringList{"Mono", "Stereo"}));
    EXPECT_TRUE(Layouts(ofWMA).isEmpty());
    EXPECT_FALSE(LayoutsEnabled(ofAMR));
    EXPECT_TRUE(LayoutsEnabled(ofWAV16));
    struct Case {
        int32_t format;
        int position;
        uint32_t mask;
        int channels;
    };
    // The channel count is the number of set bits: 0x63F has six in 0x3F and two in 0x600, so 8.
    // MP3 position 7 lies beyond its two layouts and still gives stereo.
    const Case cases[] = {
        {ofWAV, 4, 0x107, 4}, {ofWAV, 15, 0x63F, 8}, {ofWAV, 7, 0x637, 7}, {ofAAC, 4, 0x37, 5}, {ofM4A, 5, 0x3F, 6},
        {ofMP3, 1, 0x3, 2},   {ofAAC, 1, 0x3, 2},    {ofWAV, 1, 0x3, 2},   {ofAMR, 0, 0x1, 1},  {ofMP3, 7, 0x3, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChannelMask(c.format, c.position), c.mask) << c.format << " " << c.position;
        EXPECT_EQ(ChannelCount(c.mask), c.channels);
    }
}
