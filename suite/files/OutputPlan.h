// The output formats set on an audio-file object, and the output that a save type makes of them.
#pragma once

#include <string>

#include "suite/files/Decoder.h"
#include "suite/files/FileStatus.h"
#include "suite/files/Mp3Settings.h"
#include "suite/files/PcmFormat.h"
#include "suite/files/WmaProfiles.h"

namespace suitefiles {

// Save types (the FormatType of an output file).
enum SaveType : int {
    kSaveWavBlocks = 1,
    kSaveMp3 = 2,
    kSaveMp2 = 3,
    kSaveOgg = 4,
    kSaveVox = 5,
    kSaveMpc = 12,
    kSaveWavIma = 16,
    kSaveWavGsm = 19,
    kSaveWav = 20,
    kSaveAac = 22,
    kSaveAmr = 23,
    kSaveWma = 40,
    kSaveAsOpened = 1000,
};

struct FormatSettings {
    int wavTag = 1;  // codec of the last WAV setter: 1 PCM, 2 MS ADPCM, 6 A-law, 7 mu-law
    PcmFormat wav;  // its values; zeros follow the blocks
    int gsmRate = 8000;
    int imaRate = 0, imaChannels = 0;
    int oggRate = 44100, oggChannels = 2, oggBitrate = 128, oggMin = 0, oggMax = 0, oggQuality = -1;
    int voxRate = 8000;
    int mp2Rate = 44100, mp2Bitrate = 192, mp2Channels = 2;
    Mp3Settings mp3;
    int aacRate = 44100, aacChannels = 2, aacBitrate = 128, aacObjectType = 2;
    uint32_t aacMask = 0;
    int amrRate = 8000, amrIndex = 7;
    WmaProfile wma{44100, 2, 128};
    int mpcRate = 44100, mpcVersion = 2;
    float mpcQuality = 5.0f;
    int lastSaveType = kSaveWav;  // the save type of the format set last (for the format text)
};

enum class OutputKind { Wav, Mp3, Mp2, Ogg, AacAdts, M4a, Wma, AmrNb, AmrWb, Flac, Aiff };

struct OutputPlan {
    OutputKind kind = OutputKind::Wav;
    int wavTag = 1;  // Wav: 1 PCM, 2 MS ADPCM, 6 A-law, 7 mu-law, 17 IMA ADPCM, 49 GSM 6.10
    PcmFormat format;  // zero fields follow the blocks (WAV and the formats of opened files)
    int bitrateKbps = 0;
    int oggMin = 0, oggMax = 0, oggQuality = -1;
    Mp3Settings mp3;
    int amrMode = 0;
    WmaProfile wma{44100, 2, 128};
};

// The output of `saveType` for a file named `target`; `opened` is the file the object read last
// (for kSaveAsOpened), or null.
Status BuildOutputPlan(int saveType, const std::string& target, const FormatSettings& settings,
                       const DecodedInfo* opened, OutputPlan* out);

// The plan with its open fields filled from the format of the blocks.
OutputPlan ResolveOutput(const OutputPlan& plan, const PcmFormat& blocks);

// The text describing an output ("PCM 2 Channels; 44100 Hz; 16 bit", "WMA2 128 kbps, 44100 Hz, Stereo", ...).
std::string DescribeOutput(const OutputPlan& plan);
// The text describing the format set last (`lastSaveType`), also for the formats without an encoder.
std::string DescribeSettings(const FormatSettings& settings);
int OutputFormatTag(const OutputPlan& plan);

}  // namespace suitefiles
