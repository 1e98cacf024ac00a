/*
 * Supplies the choices for each output format: sample rates, bitrates, channel layouts, file
 * extensions and save filters. A format number selects the table, and positions in the returned
 * lists are passed back to Bitrates, ChannelMask and Extension. A list and the code that
 * interprets its positions must therefore change together. Apart from constant tables nothing is
 * kept between calls, so the functions can be called in any order.
 */
#include "chimesmith/formats/OutputFormats.h"

#include <bit>

namespace OutputFormats {

namespace {

struct FormatRow {
    int32_t saveType;
    const char* extension;
};
// The format number is the row index, so the order of rows is fixed. Rows 7 and 8 share save type
// 22 and differ only in extension.
constexpr FormatRow kFormats[] = {
    {20, ".wav"}, {2, ".mp3"},  {3, ".mp2"},  {4, ".ogg"},  {16, ".wav"}, {40, ".wma"},
    {5, ".vox"},  {22, ".aac"}, {22, ".m4a"}, {23, ".amr"}, {19, ".wav"}, {12, ".mpc"},
};
constexpr int kFormatCount = int(sizeof kFormats / sizeof kFormats[0]);

// Guards each index into kFormats, negative numbers included.
bool Known(int32_t format) { return format >= 0 && format < kFormatCount; }

QStringList Rates(std::initializer_list<int> hz)
{
    QStringList l;
    for (int r : hz) l << RateText(r);
    return l;
}

QStringList Kbps(const std::vector<int>& row)
{
    QStringList l;
    // Zeros are unused slots and are skipped, so {0, 32, 40} gives two texts and list positions
    // can differ from row positions.
    for (int b : row)
        if (b != 0) l << BitrateText(b);
    return l;
}

}  // namespace

QString RateText(int hz) { return QString::number(hz) + QStringLiteral(" Hz"); }

QString BitrateText(int kbps) { return QString::number(kbps) + QStringLiteral(" Kbps"); }

// Returns the first run of digits as a number, the reverse of RateText and BitrateText. For "AWB
// 16000 Hz" the run spans positions 4 to 8 and gives 16000. A fraction is cut off, so "12.65 Kbps"
// gives 12, and a text without digits gives 0.
int EntryNumber(const QString& text)
{
    const QString t = text.trimmed();
    int end = 0;
    // AMR rate texts start with their band: "AWB 16000 Hz".
    const int digit = int(std::find_if(t.begin(), t.end(), [](QChar c) { return c.isDigit(); }) - t.begin());
    end = digit;
    while (end < t.size() && t[end].isDigit()) ++end;
    return t.mid(digit, end - digit).toInt();
}

int32_t EditorFormatType(int32_t format) { return Known(format) ? kFormats[format].saveType : kDefaultSaveType; }

QString Extension(int32_t format, int amrRatePosition)
{
    if (!Known(format)) return {};
    // AMR has two extensions, chosen by the position in its rate list: 0 is the 8000 Hz entry,
    // anything else is treated as wideband.
    if (format == ofAMR) return amrRatePosition == 0 ? QStringLiteral(".amr") : QStringLiteral(".awb");
    return QString::fromLatin1(kFormats[format].extension);
}

const std::vector<FilterEntry>& SaveFilter()
{
    static const std::vector<FilterEntry> filter = {
        {"WAV Files (GSM, ADPCM, PCM and others) (*.wav)", "*.wav"},
        {"AAC Files (*.aac)", "*.aac"},
        {"M4A Files (*.m4a)", "*.m4a"},
        {"MP3 Files (*.mp3)", "*.mp3"},
        {"WMA Files (*.wma)", "*.wma"},
        {"AMR Narrowband Files (*.amr)", "*.amr"},
        {"AMR Wideband Files (*.awb)", "*.awb"},
    };
    return filter;
}

// Gives the one-based position in SaveFilter, ignoring case: ".M4A" is found at i = 2 and returns
// 3. An extension that is not listed gives -1, except ".mp2", which gives 0.
int FilterIndexOf(const QString& extension)
{
    // Must keep the order of SaveFilter, and the loop bound of 7 must match its length.
    static const char* const kOrder[] = {".wav", ".aac", ".m4a", ".mp3", ".wma", ".amr", ".awb"};
    const QString e = extension.toLower();
    for (int i = 0; i < 7; ++i)
        if (e == QLatin1String(kOrder[i])) return i + 1;
    if (e == QLatin1String(".mp2")) return 0;
    return -1;
}

QStringList SampleRateTexts(int32_t format)
{
    switch (format) {
    case ofWAV: return Rates({8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000});
    case ofMP3:
    case ofOGG:
    case ofVOX: return Rates({8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000});
    case ofMP2: return Rates({22050, 24000, 32000, 44100, 48000});
    case ofWAV4:
    case ofWAV16: return Rates({8000, 11025, 22050, 44100});
    case ofAAC:
    case ofM4A: return Rates({8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000});
    case ofAMR: return {QStringLiteral("AMR 8000 Hz"), QStringLiteral("AWB 16000 Hz")};
    case ofMPC: return Rates({32000, 44100, 48000});
    default: return {};
    }
}

// Returns a position in the SampleRateTexts list, not a rate, so inserting a rate there shifts the
// choice. Position 7 is 48000 Hz for WAV but 44100 Hz for MP3; position 1 is the wideband entry
// for AMR. Formats without a rate list give -1.
int PreselectedSampleRate(int32_t format)
{
    switch (format) {
    case ofWAV:
    case ofMP3:
    case ofOGG:
    case ofVOX: return 7;
    case ofMP2:
    case ofWAV4:
    case ofWAV16: return 3;
    case ofAAC:
    case ofM4A: return 6;
    case ofAMR:
    case ofMPC: return 1;
    default: return -1;
    }
}

// The two lower rates stop at 160 Kbps; any other rate gets the full row.
std::vector<int> Mp2Row(int sampleRate)
{
    if (sampleRate == 24000 || sampleRate == 22050) return {96, 112, 128, 160};
    return {96, 112, 128, 160, 192, 224, 256, 320};
}

std::vector<int> OggRow(int sampleRate, int layoutPosition)
{
    // Position 0 is "Mono" in Layouts; any other position takes the stereo row.
    const bool mono = layoutPosition == 0;
    switch (sampleRate) {
    case 48000:
        return mono ? std::vector<int>{48, 56, 64, 80, 96, 112, 128, 160, 192}
                    : std::vector<int>{48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    case 44100:
        return mono ? std::vector<int>{48, 56, 64, 80, 96, 112, 128}
                    : std::vector<int>{48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256};
    case 32000:
        return mono ? std::vector<int>{48, 56, 64, 80, 96, 112}
                    : std::vector<int>{48, 56, 64, 80, 96, 112, 128, 160, 192};
    case 24000:
    case 22050: return mono ? std::vector<int>{32, 40, 48, 56} : std::vector<int>{48, 56, 64, 80, 96, 112, 128, 160};
    case 16000:
        return mono ? std::vector<int>{48, 56, 64, 80, 96} : std::vector<int>{48, 56, 64, 80, 96, 112, 128, 160, 192};
    case 12000: return mono ? std::vector<int>{40, 48} : std::vector<int>{48, 56, 64, 80, 96};
    case 11025: return mono ? std::vector<int>{48} : std::vector<int>{48, 56, 64};
    case 8000: return mono ? std::vector<int>{16} : std::vector<int>{16, 24, 32, 40, 48};
    default: return {};
    }
}

std::vector<int> AacRow(int layoutPosition)
{
    static const int kBase[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128};
    std::vector<int> row;
    // The base row is scaled by layout position plus one, which equals the channel count of the
    // AAC layouts. Stereo (position 1) runs from 16 to 256 Kbps.
    for (int b : kBase) row.push_back(b * (layoutPosition + 1));
    return row;
}

// Each format uses only some arguments: sampleRate matters for MP2 and OGG, ratePosition for AMR,
// layoutPosition for OGG, AAC and M4A, and mp3Row for MP3. The last number of each result is a
// position in its list, or -1 for none.
BitrateList Bitrates(int32_t format, int sampleRate, int ratePosition, int layoutPosition,
                     const std::vector<int>& mp3Row)
{
    BitrateList l;
    switch (format) {
    case ofWAV:
        return {0,
                {QStringLiteral("8 bit"), QStringLiteral("16 bit"), QStringLiteral("24 bit"), QStringLiteral("32 bit")},
                1};
    case ofMP3: return {1, Kbps(mp3Row), -1};
    case ofMP2: {
        const auto row = Mp2Row(sampleRate);
        return {1, Kbps(row), row.size() > 2 ? 2 : 1};
    }
    case ofOGG: {
        const QStringList e = Kbps(OggRow(sampleRate, layoutPosition));
        // The middle entry is chosen: 44100 Hz stereo has 11 entries, so position 5, 112 Kbps. An
        // unlisted rate gives an empty row and -1.
        return {1, e, e.isEmpty() ? -1 : int(e.size()) / 2};
    }
    case ofWAV4:
    case ofVOX: return {0, {QStringLiteral("4 bit")}, 0};
    case ofWMA: return {-1, {}, -1};
    case ofAAC:
    // Position 9 is 96 Kbps per channel, so stereo gets 192. The five-channel layout uses position
    // 8 instead: 80 * 5 = 400 Kbps.
    case ofM4A: return {1, Kbps(AacRow(layoutPosition)), layoutPosition == 4 ? 8 : 9};
    case ofAMR:
        if (ratePosition == 0)
            return {1,
                    {"4.75 Kbps", "5.15 Kbps", "5.90 Kbps", "6.70 Kbps", "7.40 Kbps", "7.95 Kbps", "10.20 Kbps",
                     "12.20 Kbps"},
                    2};
        return {1, {"6.60 Kbps", "8.85 Kbps", "12.65 Kbps", "14.25 Kbps", "15.85 Kbps", "18.25 Kbps", "19.85 Kbps"}, 2};
    case ofWAV16: return {0, {QStringLiteral("16 bit")}, 0};
    case ofMPC:
        return {2,
                {"pre Telephone 2", "pre Telephone", "Telephone", "Thumb", "Radio", "Standard", "Xtreme", "Insane",
                 "BrainDead", "post BrainDead", "post BrainDead 2"},
                4};
    default: return l;
    }
}

QStringList Layouts(int32_t format)
{
    switch (format) {
    case ofWAV:
        return {"1/0 - mono",           "2/0 - stereo",       "3/0 - 3 front",        "2/1 - surround",
                "3/1 - surround",       "2/2 - quadro",       "3/2 - surround",       "3/4 - surround",
                "1/0+LFE 1.1 mono",     "2/0+LFE 2.1 stereo", "3/0+LFE 3.1 front",    "2/1+LFE 3.1 surround",
                "3/1+LFE 4.1 surround", "2/2+LFE 4.1 quadro", "3/2+LFE 5.1 surround", "3/4+LFE 7.1 surround"};
    case ofMP3:
    case ofMP2:
    case ofOGG:
    case ofWAV4: return {QStringLiteral("Mono"), QStringLiteral("Stereo")};
    case ofAAC:
    case ofM4A:
        return {"1/0 - mono",     "2/0 - stereo",   "3/0 - 3 front",
                "3/1 - surround", "3/2 - surround", "3/2+LFE 5.1 surround"};
    case ofAMR: return {QStringLiteral("Mono")};
    case ofMPC: return {QStringLiteral("Stereo")};
    default: return {};
    }
}

// The excluded formats have at most one layout, so there is nothing to choose.
bool LayoutsEnabled(int32_t format) { return format != ofWMA && format != ofVOX && format != ofAMR && format != ofMPC; }

uint32_t ChannelMask(int32_t format, int layoutPosition)
{
    // Entries start at layout position 2, as mono and stereo are answered before the lookup, and
    // follow the order of Layouts. WAV position 14, "3/2+LFE 5.1 surround", reads index 12 and
    // gives 0x3F.
    static const uint32_t kWav[] = {0x7, 0x103, 0x107, 0x33,  0x37, 0x637, 0x9,
                                    0xB, 0xF,   0x10B, 0x10F, 0x3B, 0x3F,  0x63F};
    static const uint32_t kAac[] = {0x7, 0x107, 0x37, 0x3F};
    if (layoutPosition == 0) return 0x1;
    if (layoutPosition == 1) return 0x3;
    const int i = layoutPosition - 2;
    if (format == ofWAV && i >= 0 && i < 14) return kWav[i];
    if ((format == ofAAC || format == ofM4A) && i >= 0 && i < 4) return kAac[i];
    // Positions outside the table, and other formats beyond position 1, fall back to the stereo
    // mask.
    return 0x3;
}

// Each set bit is one channel, so 0x63F counts as 8. The top bit is masked off and does not count.
int ChannelCount(uint32_t mask) { return std::popcount(mask & 0x7FFFFFFFu); }

}  // namespace OutputFormats
