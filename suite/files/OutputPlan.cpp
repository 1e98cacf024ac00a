/*
 * Turns a save type and the stored format settings into one output plan, and turns plans into
 * format tags and display texts. BuildOutputPlan picks the container, codec and format and refuses
 * unusable values; fields it leaves at zero mean "take this from the audio blocks". ResolveOutput
 * fills those fields once the block format is known, so it has to run on a built plan before the
 * format is used for encoding. The describing functions also accept unresolved plans, and
 * DescribeSettings builds a temporary plan just to get its text.
 */
#include "suite/files/OutputPlan.h"

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace suitefiles {

namespace {

// Returns the extension in lower case with its dot, so "/a/x.AAC" gives ".aac". A dot before the
// last slash belongs to a directory: "/a.b/file" gives an empty string.
std::string LowerExt(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string e = path.substr(dot);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

std::string Layout(int channels)
{
    if (channels == 1) return "Mono";
    if (channels == 2) return "Stereo";
    return std::to_string(channels) + " Channels";
}

// An AMR mode is an index into one of these tables, so their order and length must stay as they
// are. BuildOutputPlan, NearestAmrMode and DescribeOutput repeat the lengths 8 and 9 as plain
// numbers.
const double kAmrNbKbps[8] = {4.75, 5.15, 5.90, 6.70, 7.40, 7.95, 10.20, 12.20};
const double kAmrWbKbps[9] = {6.60, 8.85, 12.65, 14.25, 15.85, 18.25, 19.85, 23.05, 23.85};

// Picks the mode whose rate lies closest to a measured bitrate in bit/s. For narrow band and 7000,
// mode 3 (6700, off by 300) beats mode 4 (7400, off by 400). A bitrate of 0 gives mode 0, and on a
// tie the lower mode stays because the comparison is strict.
int NearestAmrMode(bool wide, int64_t bitRate)
{
    const double* table = wide ? kAmrWbKbps : kAmrNbKbps;
    const int n = wide ? 9 : 8;
    int best = n - 1;
    double bestDiff = 1e9;
    for (int i = 0; i < n; ++i) {
        const double d = std::abs(table[i] * 1000 - static_cast<double>(bitRate));
        if (d < bestDiff) {
            bestDiff = d;
            best = i;
        }
    }
    return best;
}

// Checks the codec tag before the block format is known. A channel count of 0 passes here even for
// ADPCM, because ResolveOutput later limits the count taken from the blocks to two; only an
// explicit count above two is refused.
Status CheckWavCodec(const OutputPlan& s)
{
    const int ch = s.format.channels;
    switch (s.wavTag) {
    case 1: return Status::Ok();
    case 2:
    case 17:
        if (ch > 2) return Status::Fail(kErrBadFormat, "ADPCM is written with one or two channels only.");
        return Status::Ok();
    case 6:
    case 7: return Status::Ok();
    case 49: return Status::Ok();
    default: return Status::Fail(kErrBadFormat, "The WAV codec is not supported.");
    }
}

}  // namespace

// Each save type fills its own part of a local plan, and the checks shared by all of them follow
// the switch. `out` is written only on success, so after a failure the caller's plan is unchanged.
Status BuildOutputPlan(int saveType, const std::string& target, const FormatSettings& s, const DecodedInfo* opened,
                       OutputPlan* out)
{
    OutputPlan plan;
    switch (saveType) {
    // The format stays all zero with tag 1, so the file becomes PCM in exactly the format of the
    // blocks.
    case kSaveWavBlocks: plan.kind = OutputKind::Wav; break;
    case kSaveWav:
        plan.kind = OutputKind::Wav;
        plan.wavTag = s.wavTag;
        plan.format = s.wav;
        // The codec fixes the sample size here, so the PCM size from the settings is dropped.
        // ResolveOutput then puts in 8 for tags 6 and 7, 4 for tags 2 and 17, and 16 for tag 49.
        if (s.wavTag != 1) plan.format.bits = 0;
        break;
    case kSaveWavIma:
        plan.kind = OutputKind::Wav;
        plan.wavTag = 17;
        plan.format.rate = s.imaRate;
        plan.format.channels = s.imaChannels;
        break;
    case kSaveWavGsm:
        // GSM 6.10 is defined at 8000 Hz mono: other rates are resampled.
        plan.kind = OutputKind::Wav;
        plan.wavTag = 49;
        plan.format.rate = 8000;
        plan.format.channels = 1;
        break;
    case kSaveMp3:
        plan.kind = OutputKind::Mp3;
        plan.mp3 = s.mp3;
        // The rate and channels are checked here because they come straight from the settings,
        // where a caller can set them without using a preset.
        if (!IsMp3SampleRate(plan.mp3.sampleRate))
            return Status::Fail(kErrBadFormat,
                                "MP3 cannot be written at " + std::to_string(plan.mp3.sampleRate) + " Hz.");
        if (plan.mp3.channels != 1 && plan.mp3.channels != 2)
            return Status::Fail(kErrBadFormat, "MP3 is written with one or two channels.");
        // The encoder settings and the plan's format must agree on rate and channels, so the
        // format is derived from the MP3 values. The mask stays 0 and ResolveOutput supplies the
        // default one.
        plan.format = {plan.mp3.sampleRate, plan.mp3.channels, 16, 0};
        plan.bitrateKbps = plan.mp3.bitrate;
        break;
    case kSaveMp2:
        plan.kind = OutputKind::Mp2;
        plan.format = {s.mp2Rate, s.mp2Channels, 16, 0};
        plan.bitrateKbps = s.mp2Bitrate;
        if (s.mp2Channels != 1 && s.mp2Channels != 2)
            return Status::Fail(kErrBadFormat, "MP2 is written with one or two channels.");
        break;
    case kSaveOgg:
        plan.kind = OutputKind::Ogg;
        plan.format = {s.oggRate, s.oggChannels, 16, 0};
        plan.bitrateKbps = s.oggBitrate;
        plan.oggMin = s.oggMin;
        plan.oggMax = s.oggMax;
        plan.oggQuality = s.oggQuality;
        break;
    case kSaveAac:
        // The target's extension alone chooses between a raw ADTS stream and an MP4 container;
        // anything but ".aac", including no extension, gives M4a.
        plan.kind = LowerExt(target) == ".aac" ? OutputKind::AacAdts : OutputKind::M4a;
        plan.format = {s.aacRate, s.aacChannels, 16, s.aacMask};
        plan.bitrateKbps = s.aacBitrate;
        if (s.aacChannels < 1 || s.aacChannels > 8)
            return Status::Fail(kErrBadFormat, "AAC is written with one to eight channels.");
        break;
    case kSaveAmr:
        // The sample rate selects the codec, and with it the valid index range: 0 to 7 at 8000 Hz,
        // 0 to 8 at 16000 Hz. The kind must therefore be set before the index is checked.
        if (s.amrRate == 8000) {
            plan.kind = OutputKind::AmrNb;
        } else if (s.amrRate == 16000) {
            plan.kind = OutputKind::AmrWb;
        } else {
            return Status::Fail(kErrBadFormat, "AMR is written at 8000 Hz (narrow band) or 16000 Hz (wide band).");
        }
        plan.format = {s.amrRate, 1, 16, 0x1};
        plan.amrMode = s.amrIndex;
        if (s.amrIndex < 0 || s.amrIndex >= (plan.kind == OutputKind::AmrWb ? 9 : 8))
            return Status::Fail(kErrBadFormat, "The AMR bitrate position is out of range.");
        break;
    case kSaveWma:
        plan.kind = OutputKind::Wma;
        plan.wma = s.wma;
        plan.format = {s.wma.rate, s.wma.channels, 16, 0};
        plan.bitrateKbps = s.wma.kbps;
        break;
    case kSaveVox: return Status::Fail(kErrNoEncoder, "VOX files cannot be written: there is no VOX encoder.");
    case kSaveMpc: return Status::Fail(kErrNoEncoder, "MPC files cannot be written: there is no Musepack encoder.");
    case kSaveAsOpened: {
        // With no file read yet there is nothing to imitate, so the plan falls back to PCM WAV in
        // the format of the blocks.
        if (opened == nullptr) {
            plan.kind = OutputKind::Wav;
            break;
        }
        const auto codec = static_cast<AVCodecID>(opened->codecId);
        const std::string& c = opened->container;
        // Rounds bit/s to the nearest kbit/s: 127600 becomes 128 and 127400 becomes 127. An
        // unknown bitrate of 0 stays 0, which the branches below replace with a default of their
        // own.
        const int kbps = static_cast<int>((opened->bitRate + 500) / 1000);
        // The sample size is left at 0 so that it follows the blocks; rate, channels and mask come
        // from the opened file unless a branch below replaces them.
        plan.format = {opened->format.rate, opened->format.channels, 0, opened->format.mask};
        // The container is tested before the codec, so a WAV file stays a WAV file whatever codec
        // it holds. Its codec and format come from the WAV settings, except that opened tags 17
        // and 49 keep their own codec.
        if (c == "wav") {
            plan.kind = OutputKind::Wav;
            plan.wavTag = s.wavTag;
            plan.format = s.wavTag == 1 ? s.wav : PcmFormat{s.wav.rate, s.wav.channels, 0, s.wav.mask};
            if (opened->formatTag == 17) {
                plan.wavTag = 17;
                plan.format = {s.imaRate, s.imaChannels, 0, 0};
            } else if (opened->formatTag == 49) {
                plan.wavTag = 49;
                plan.format = {8000, 1, 0, 0x1};
            }
        } else if (codec == AV_CODEC_ID_MP3) {
            plan.kind = OutputKind::Mp3;
            // Starts from default MP3 settings, not the stored ones, so the result is constant
            // bitrate at the opened file's rate. Channels above two are cut in both the MP3 values
            // and the format to keep them equal.
            plan.mp3 = Mp3Settings{};
            plan.mp3.sampleRate = plan.format.rate;
            plan.mp3.channels = std::min(plan.format.channels, 2);
            plan.mp3.bitrate = kbps > 0 ? kbps : 128;
            plan.format.channels = plan.mp3.channels;
            if (!IsMp3SampleRate(plan.format.rate))
                return Status::Fail(kErrBadFormat, "MP3 cannot be written at this sample rate.");
        } else if (codec == AV_CODEC_ID_MP2) {
            plan.kind = OutputKind::Mp2;
            plan.bitrateKbps = kbps > 0 ? kbps : 192;
            plan.format.channels = std::min(plan.format.channels, 2);
        } else if (codec == AV_CODEC_ID_VORBIS) {
            plan.kind = OutputKind::Ogg;
            plan.bitrateKbps = kbps > 0 ? kbps : 128;
        } else if (codec == AV_CODEC_ID_AAC) {
            // The opened container decides here, not the target's extension as in kSaveAac.
            plan.kind = c == "aac" ? OutputKind::AacAdts : OutputKind::M4a;
            plan.bitrateKbps = kbps > 0 ? kbps : 128;
        } else if (codec == AV_CODEC_ID_WMAV2 || codec == AV_CODEC_ID_WMAV1) {
            plan.kind = OutputKind::Wma;
            plan.wma = {plan.format.rate, std::min(plan.format.channels, 2), kbps > 0 ? kbps : 128};
            plan.format.channels = plan.wma.channels;
            plan.bitrateKbps = plan.wma.kbps;
        } else if (codec == AV_CODEC_ID_AMR_NB || codec == AV_CODEC_ID_AMR_WB) {
            const bool wide = codec == AV_CODEC_ID_AMR_WB;
            plan.kind = wide ? OutputKind::AmrWb : OutputKind::AmrNb;
            // The opened file gives only a bitrate, so the closest mode of the matching table
            // stands in for it.
            plan.amrMode = NearestAmrMode(wide, opened->bitRate);
            plan.format = {wide ? 16000 : 8000, 1, 16, 0x1};
        } else if (codec == AV_CODEC_ID_FLAC) {
            plan.kind = OutputKind::Flac;
        } else if (c == "aiff") {
            plan.kind = OutputKind::Aiff;
        } else {
            // For any other source the format copied above is discarded, and the output is PCM WAV
            // that follows the blocks entirely.
            plan.kind = OutputKind::Wav;
            plan.format = PcmFormat{};
        }
        break;
    }
    default: return Status::Fail(kErrInvalidArg, "The save type " + std::to_string(saveType) + " is unknown.");
    }
    // Runs after the switch so that it covers every path that ends in WAV, including an opened
    // file whose tag comes from the settings.
    if (plan.kind == OutputKind::Wav) {
        Status st = CheckWavCodec(plan);
        if (!st) return st;
    }
    // Zero is allowed because it means "follow the blocks"; only negative or too large values
    // fail.
    if (plan.format.channels < 0 || plan.format.channels > kMaxChannels || plan.format.rate < 0 ||
        plan.format.rate > kMaxRate)
        return Status::Fail(kErrBadFormat, "The output format is out of range.");
    *out = plan;
    return Status::Ok();
}

// Fills the zero fields and leaves explicit ones, apart from codec limits. The order matters:
// channels are filled before they are limited, and the mask is settled last because limiting can
// change the count. Blocks with 6 channels and mask 0x3F going to Wma become 2 channels, and as
// the mask then has 6 bits it is replaced by 0x3.
OutputPlan ResolveOutput(const OutputPlan& plan, const PcmFormat& blocks)
{
    OutputPlan r = plan;
    PcmFormat& f = r.format;
    if (f.rate <= 0) f.rate = blocks.rate;
    if (f.channels <= 0) {
        f.channels = blocks.channels;
        // The block mask is taken only along with the block channel count; for an explicit count
        // it could describe a different layout.
        if (f.mask == 0) f.mask = blocks.mask;
    }
    if (r.kind == OutputKind::Wav && (r.wavTag == 2 || r.wavTag == 17)) f.channels = std::min(f.channels, 2);
    if (r.kind == OutputKind::Mp2 || r.kind == OutputKind::Wma) f.channels = std::min(f.channels, 2);
    if (f.bits <= 0) {
        if (r.kind == OutputKind::Wav && r.wavTag == 1)
            f.bits = blocks.bits;
        else if (r.kind == OutputKind::Flac || r.kind == OutputKind::Aiff)
            f.bits = blocks.bits == 8 ? 16 : blocks.bits;
        else
            f.bits = 16;
    }
    // These sizes belong to the codec and override even an explicit value.
    if (r.kind == OutputKind::Wav && (r.wavTag == 6 || r.wavTag == 7)) f.bits = 8;
    if (r.kind == OutputKind::Wav && (r.wavTag == 2 || r.wavTag == 17)) f.bits = 4;
    if (CountMaskChannels(f.mask) != f.channels) f.mask = DefaultChannelMask(f.channels);
    return r;
}

// The tag does not identify the kind by itself: AacAdts and M4a share one, and Aiff returns 1 just
// as PCM WAV does.
int OutputFormatTag(const OutputPlan& s)
{
    switch (s.kind) {
    case OutputKind::Wav: return s.wavTag;
    case OutputKind::Mp3: return 0x55;
    case OutputKind::Mp2: return 0x50;
    case OutputKind::Ogg: return 0x674F;
    case OutputKind::AacAdts:
    case OutputKind::M4a: return 0xFF;
    case OutputKind::Wma: return 0x161;
    case OutputKind::AmrNb: return 0x57;
    case OutputKind::AmrWb: return 0x58;
    case OutputKind::Flac: return 0xF1AC;
    case OutputKind::Aiff: return 1;
    }
    return 0;
}

// Formats into a fixed buffer, where snprintf cuts a longer text instead of overrunning it. Wma
// returns its profile's own name directly.
std::string DescribeOutput(const OutputPlan& s)
{
    char t[160];
    const PcmFormat& f = s.format;
    switch (s.kind) {
    case OutputKind::Wav:
        switch (s.wavTag) {
        case 1:
            // An unresolved plan still has zeros here, so the text is just "PCM" until the format
            // is known.
            if (f.channels > 0 && f.rate > 0 && f.bits > 0)
                snprintf(t, sizeof t, "PCM %d Channels; %d Hz; %d bit", f.channels, f.rate, f.bits);
            else
                snprintf(t, sizeof t, "PCM");
            break;
        case 2: snprintf(t, sizeof t, "Microsoft ADPCM; %d Hz; %s", f.rate, Layout(f.channels).c_str()); break;
        case 6: snprintf(t, sizeof t, "A-Law; %d Hz; %s", f.rate, Layout(f.channels).c_str()); break;
        case 7: snprintf(t, sizeof t, "u-Law; %d Hz; %s", f.rate, Layout(f.channels).c_str()); break;
        case 17: snprintf(t, sizeof t, "IMA ADPCM; %d Hz; %s", f.rate, Layout(f.channels).c_str()); break;
        case 49: snprintf(t, sizeof t, "GSM 6.10; 8000 Hz; Mono"); break;
        default: snprintf(t, sizeof t, "WAV"); break;
        }
        break;
    case OutputKind::Mp3:
        // Method 4 must be tested before the general case, since it is also >= 0. With the R3Mix
        // preset the second branch gives "MP3 VBR quality 1, 96-224 kbps; 44100 Hz; Stereo".
        if (s.mp3.vbrCodingMethod == 4)
            snprintf(t, sizeof t, "MP3 ABR %d kbps; %d Hz; %s", s.mp3.abrBitrate, f.rate, Layout(f.channels).c_str());
        else if (s.mp3.vbrCodingMethod >= 0)
            snprintf(t, sizeof t, "MP3 VBR quality %d, %d-%d kbps; %d Hz; %s", s.mp3.vbrQuality, s.mp3.bitrate,
                     s.mp3.vbrBitrate, f.rate, Layout(f.channels).c_str());
        else
            snprintf(t, sizeof t, "MP3 %d kbps; %d Hz; %s", s.mp3.bitrate, f.rate, Layout(f.channels).c_str());
        break;
    case OutputKind::Mp2:
        snprintf(t, sizeof t, "MP2 %d kbps; %d Hz; %s", s.bitrateKbps, f.rate, Layout(f.channels).c_str());
        break;
    case OutputKind::Ogg:
        // The quality is stored in hundredths, so 450 is shown as 4.5; a negative value means that
        // the bitrate rules instead.
        if (s.oggQuality >= 0)
            snprintf(t, sizeof t, "OGG Vorbis quality %.1f; %d Hz; %s", s.oggQuality / 100.0, f.rate,
                     Layout(f.channels).c_str());
        else
            snprintf(t, sizeof t, "OGG Vorbis %d kbps; %d Hz; %s", s.bitrateKbps, f.rate, Layout(f.channels).c_str());
        break;
    case OutputKind::AacAdts:
    case OutputKind::M4a:
        snprintf(t, sizeof t, "AAC %d kbps; %d Hz; %s", s.bitrateKbps, f.rate, Layout(f.channels).c_str());
        break;
    case OutputKind::Wma: return s.wma.Name();
    case OutputKind::AmrNb:
        // The clamp keeps the table index in range for a plan that was not checked by
        // BuildOutputPlan.
        snprintf(t, sizeof t, "AMR %.2f kbps; 8000 Hz; Mono", kAmrNbKbps[std::clamp(s.amrMode, 0, 7)]);
        break;
    case OutputKind::AmrWb:
        snprintf(t, sizeof t, "AMR-WB %.2f kbps; 16000 Hz; Mono", kAmrWbKbps[std::clamp(s.amrMode, 0, 8)]);
        break;
    case OutputKind::Flac: snprintf(t, sizeof t, "FLAC; %d Hz; %s", f.rate, Layout(f.channels).c_str()); break;
    case OutputKind::Aiff: snprintf(t, sizeof t, "AIFF PCM; %d Hz; %s", f.rate, Layout(f.channels).c_str()); break;
    }
    return t;
}

// VOX and MPC are handled first because BuildOutputPlan refuses them for lack of an encoder, yet
// their settings still need a text. Settings that fail its checks give an empty string.
std::string DescribeSettings(const FormatSettings& s)
{
    char t[160];
    if (s.lastSaveType == kSaveVox) {
        snprintf(t, sizeof t, "VOX ADPCM; %d Hz; Mono", s.voxRate);
        return t;
    }
    if (s.lastSaveType == kSaveMpc) {
        snprintf(t, sizeof t, "MPC quality %.1f; %d Hz; Stereo", s.mpcQuality, s.mpcRate);
        return t;
    }
    OutputPlan plan;
    // The ".m4a" target only supplies an extension; both AAC kinds are described with the same
    // text.
    Status st = BuildOutputPlan(s.lastSaveType, ".m4a", s, nullptr, &plan);
    return st ? DescribeOutput(plan) : std::string();
}

}  // namespace suitefiles
