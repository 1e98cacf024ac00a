// Fixtures of the audio-file tests: files made at test time with sox and ffmpeg (run with a fixed
// argument vector), and small readers to check what the components wrote.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/com/ByteOrder.h"
#include "platform/testsupport/Tools.h"
#include "platform/testsupport/testsupport.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace filesfixtures {

using testsupport::ReadAll;
using testsupport::RunTool;
using testsupport::WavData;

inline std::string Path(const std::string& name) { return testsupport::TempDir() + "/" + name; }

inline bool Exists(const std::string& p)
{
    struct stat st {};
    return stat(p.c_str(), &st) == 0;
}

inline void WriteAll(const std::string& p, const std::vector<uint8_t>& d)
{
    FILE* f = fopen(p.c_str(), "wb");
    if (!f) return;
    if (!d.empty()) fwrite(d.data(), 1, d.size(), f);
    fclose(f);
}

// A sine tone of `freq` Hz at half scale made by sox (any format sox writes from the extension).
inline std::string Tone(const std::string& name, int rate, int channels, int bits, double seconds, double freq = 1000,
                        const std::vector<std::string>& extra = {})
{
    const std::string p = Path(name);
    return testsupport::SoxSynth(p, rate, channels, bits, seconds, {"sine", std::to_string(freq)}, "0.5", extra)
               ? p
               : std::string();
}

// Encodes `src` with ffmpeg into `name` with the given codec arguments.
inline std::string Ffmpeg(const std::string& src, const std::string& name, const std::vector<std::string>& codec)
{
    const std::string p = Path(name);
    return testsupport::FfmpegEncode(src, p, codec) ? p : std::string();
}

// Spoken words (alsa-utils' test sounds) with pauses between them, 16 kHz mono.
inline std::string SpeechWav()
{
    static const std::string path = [] {
        const std::string dir = "/usr/share/sounds/alsa/";
        std::vector<std::string> a = {"sox"};
        for (const char* w : {"Front_Center", "Front_Left", "Rear_Right", "Side_Left"}) {
            a.push_back(dir + w + ".wav");
            if (!Exists(a.back())) return std::string();
        }
        const std::string p = Path("speech.wav");
        a.insert(a.end(), {"-r", "16000", "-b", "16", p, "pad", "0", "0.8"});
        return RunTool(a) == 0 ? p : std::string();
    }();
    return path;
}

// What libavformat sees in a file.
struct Probe {
    bool ok = false;
    std::string container, codec;
    int rate = 0, channels = 0;
    int64_t bitRate = 0;
};

inline Probe ProbeFile(const std::string& p)
{
    Probe r;
    AVFormatContext* fc = nullptr;
    if (avformat_open_input(&fc, p.c_str(), nullptr, nullptr) < 0) return r;
    if (avformat_find_stream_info(fc, nullptr) >= 0) {
        const int s = av_find_best_stream(fc, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (s >= 0) {
            const AVCodecParameters* cp = fc->streams[s]->codecpar;
            r.ok = true;
            r.container = fc->iformat->name;
            r.codec = avcodec_get_name(cp->codec_id);
            r.rate = cp->sample_rate;
            r.channels = cp->ch_layout.nb_channels;
            r.bitRate = cp->bit_rate > 0 ? cp->bit_rate : fc->bit_rate;
        }
    }
    avformat_close_input(&fc);
    return r;
}

// Decodes a file with the ffmpeg tool to 16-bit interleaved samples.
inline std::vector<int16_t> FfmpegDecode(const std::string& p, int channels = 0)
{
    const std::string raw = p + ".s16";
    std::vector<std::string> a = {"ffmpeg", "-v", "error", "-y", "-i", p, "-f", "s16le"};
    if (channels > 0) a.insert(a.end(), {"-ac", std::to_string(channels)});
    a.push_back(raw);
    std::vector<int16_t> s;
    if (RunTool(a) != 0) return s;
    const std::vector<uint8_t> d = ReadAll(raw);
    s.resize(d.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(d[2 * i] | (d[2 * i + 1] << 8));
    unlink(raw.c_str());
    return s;
}

// Frequency of the tone in channel 0 of interleaved samples, from its rising zero crossings.
template <class T>
double ToneFrequency(const std::vector<T>& s, int channels, int rate)
{
    const size_t frames = s.size() / channels;
    if (frames < 4) return 0;
    size_t first = 0, last = 0, count = 0;
    for (size_t i = frames / 10 + 1; i < frames - frames / 10; ++i) {
        if (s[(i - 1) * channels] < 0 && s[i * channels] >= 0) {
            if (count == 0) first = i;
            last = i;
            ++count;
        }
    }
    return count < 2 ? 0 : double(count - 1) * rate / double(last - first);
}

// Reads little-endian samples of `bits` (8 unsigned, 16, 24, 32) as ints.
inline std::vector<int32_t> Samples(const uint8_t* d, size_t bytes, int bits)
{
    const int b = bits / 8;
    std::vector<int32_t> s(bytes / b);
    for (size_t i = 0; i < s.size(); ++i) {
        const uint8_t* p = d + i * b;
        // 24-bit at its own level, not in the top of 32 bits.
        s[i] = bits == 24 ? PcmSample<24>(p) >> 8 : int32_t(ReadPcmSample(p, bits == 8 || bits == 16 ? bits : 32));
    }
    return s;
}

}  // namespace filesfixtures
