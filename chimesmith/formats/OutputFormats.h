// The output formats of the save dialog: identifiers, extensions, the editor's save types, the
// browse dialog's filter, and per format the sample-rate, bitrate and channel-layout choices with
// their preselected positions and channel masks. Constant data; any thread.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

enum TOutputFormatId : int32_t {
    ofWAV = 0,
    ofMP3 = 1,
    ofMP2 = 2,
    ofOGG = 3,
    ofWAV4 = 4,  // WAV with 4-bit samples
    ofWMA = 5,
    ofVOX = 6,
    ofAAC = 7,
    ofM4A = 8,
    ofAMR = 9,
    ofWAV16 = 10,  // WAV with 16-bit samples
    ofMPC = 11,
};

namespace OutputFormats {

constexpr int32_t kDefaultSaveType = 1;

// The editor's SaveFile format type of a format; 1 for an unknown identifier.
int32_t EditorFormatType(int32_t format);
// ".wav", ".mp3", ...; AMR gives ".amr" at rate position 0 and ".awb" otherwise; empty for an
// unknown identifier.
QString Extension(int32_t format, int amrRatePosition);

struct FilterEntry {
    const char* description;
    const char* pattern;
};
const std::vector<FilterEntry>& SaveFilter();
// The browse dialog's filter position (1-based; 0 for ".mp2") of an extension, or -1 when the
// extension leaves the filter as it is.
int FilterIndexOf(const QString& extension);
constexpr int kInitialFilterIndex = 4;

// Sample-rate list entries ("44100 Hz"; AMR: "AMR 8000 Hz", "AWB 16000 Hz") and the preselected
// position (-1 without a list).
QStringList SampleRateTexts(int32_t format);
int PreselectedSampleRate(int32_t format);

// The bitrate list of a format for a rate and layout position: the header caption (0 "Sample
// size", 1 "Bitrate", 2 "Quality"; -1 keeps the header), the entries and the preselected position.
// MP3 takes its row from `mp3Row` (the MP3 dialog's row of the rate).
struct BitrateList {
    int caption = -1;
    QStringList entries;
    int preselected = -1;
};
BitrateList Bitrates(int32_t format, int sampleRate, int ratePosition, int layoutPosition,
                     const std::vector<int>& mp3Row);

// The bitrate rows in kbit/s.
std::vector<int> Mp2Row(int sampleRate);
std::vector<int> OggRow(int sampleRate, int layoutPosition);
std::vector<int> AacRow(int layoutPosition);

// The layout list's entries, and whether the list is enabled.
QStringList Layouts(int32_t format);
bool LayoutsEnabled(int32_t format);
// WAVEFORMATEXTENSIBLE speaker mask of a layout position, and its channel count.
uint32_t ChannelMask(int32_t format, int layoutPosition);
int ChannelCount(uint32_t mask);

// The number in an entry text ("44100 Hz", "128 Kbps", "16 bit"); 0 for none.
int EntryNumber(const QString& text);
QString RateText(int hz);
QString BitrateText(int kbps);

}  // namespace OutputFormats
