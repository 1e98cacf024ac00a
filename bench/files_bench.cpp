// Decoding a 3-minute 44.1 kHz stereo MP3 and encoding MP3 at 192 kbit/s through the audio-file
// engine, against the ffmpeg tool doing the same in the same run; prints times and ratios.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/testsupport/Tools.h"
#include "suite/files/AudioWriter.h"
#include "suite/files/Decoder.h"

using namespace suitefiles;
using testsupport::FfmpegEncode;
using testsupport::RunTool;
using testsupport::WavData;
using Clock = std::chrono::steady_clock;

namespace {

// Times MP3 decoding and encoding through Decoder and AudioWriter against ffmpeg and prints
// seconds and ratios. main first makes a three-minute WAV with sox and an MP3 of it with ffmpeg;
// the MP3 feeds both decoders and the WAV both encoders. Best runs each job and keeps the shortest
// wall time, since other load on the machine can only lengthen a run.
template <class F>
double Best(int runs, F f)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
    }
    return best;
}

}  // namespace

int main()
{
    // mkdtemp replaces the six X in place, so this has to be a writable array and not a pointer to
    // a literal.
    char dirTemplate[] = "/tmp/files_benchXXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const std::string wav = dir + "/src.wav", mp3 = dir + "/src.mp3", out = dir + "/out.mp3";
    const std::vector<std::string> mp3Codec = {"-c:a", "libmp3lame", "-b:a", "192k"};
    // The MP3 is made only if sox succeeded, because it is encoded from the WAV. The -D turns
    // dither off.
    if (RunTool({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "180", "pinknoise", "sine",
                 "440", "vol", "0.3"}) != 0 ||
        !FfmpegEncode(wav, mp3, mp3Codec)) {
        std::fprintf(stderr, "files_bench: sox and ffmpeg are needed for the fixtures\n");
        return 1;
    }
    const int runs = 3;

    // Decoding, in the blocks of four seconds the editor asks for.
    size_t decoded = 0;
    const double ours = Best(runs, [&] {
        Decoder d;
        if (!d.Open(mp3, {})) return;
        std::vector<uint8_t> block;
        bool end = false;
        // Starting again from 0 in each run makes the printed count that of one run, not the sum
        // of three.
        decoded = 0;
        while (!end) {
            block.clear();
            // The request is in sample frames, 4 * 44100 = 176400; a false result ends the loop as
            // the end flag does.
            if (!d.Read(4 * 44100, &block, &end)) break;
            decoded += block.size();
        }
    });
    const double tool = Best(runs, [&] {
        // Starting the ffmpeg process is part of its time. The raw samples go to /dev/null, so no
        // disk writing is measured.
        RunTool({"ffmpeg", "-v", "error", "-i", mp3, "-f", "s16le", "-y", "/dev/null"});
    });
    std::printf(
        "decode 180 s MP3: component %.3f s (%.0fx real time, %zu bytes), ffmpeg %.3f s, ratio %.2f (target <= 1.10)\n",
        ours, 180.0 / ours, decoded, tool, ours / tool);

    // Encoding at 192 kbit/s in one-second blocks.
    const std::vector<uint8_t> pcm = WavData(wav);
    auto encode = [&](int quality) {
        OutputPlan plan;
        plan.kind = OutputKind::Mp3;
        plan.mp3.bitrate = 192;
        plan.mp3.encoderQuality = quality;
        plan.format = {44100, 2, 16, 0};
        AudioWriter w;
        if (!w.Open(out, plan)) return;
        const PcmFormat f{44100, 2, 16, 0};
        std::vector<uint8_t> block(18);
        WriteBlockHeader(f, block.data());
        // Here 176400 is bytes: 44100 frames of two 16-bit channels, one second.
        for (size_t at = 0; at < pcm.size(); at += 176400) {
            const size_t n = std::min<size_t>(176400, pcm.size() - at);
            // Resizing keeps the first 18 bytes, so the header written once before the loop serves
            // every block, including a shorter last one.
            block.resize(18 + n);
            std::copy(pcm.begin() + at, pcm.begin() + at + n, block.begin() + 18);
            w.WriteBlock(block.data(), block.size());
        }
        // Closing belongs to the timed work, as ffmpeg's time also covers finishing its file.
        w.Close();
    };
    const double enc = Best(runs, [&] { encode(Mp3Settings{}.encoderQuality); });
    const double enc3 = Best(runs, [&] { encode(3); });
    const double encTool = Best(runs, [&] { FfmpegEncode(wav, out, mp3Codec); });
    std::printf(
        "encode 180 s MP3 192 kbit/s: component %.3f s (default quality %d), %.3f s (quality 3, as ffmpeg's LAME), "
        "ffmpeg %.3f s, ratios %.2f and %.2f (target <= 1.10)\n",
        enc, Mp3Settings{}.encoderQuality, enc3, encTool, enc / encTool, enc3 / encTool);
    // rmdir removes only an empty folder, so the files go first.
    for (const char* f : {"src.wav", "src.mp3", "out.mp3"}) unlink((dir + "/" + f).c_str());
    rmdir(dir.c_str());
    return 0;
}
