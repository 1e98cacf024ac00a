// Decoding a 3-minute 44.1 kHz stereo MP3 and encoding MP3 at 192 kbit/s through the audio-file
// engine, against the ffmpeg tool doing the same in the same run; prints times and ratios.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "suite/files/AudioWriter.h"
#include "suite/files/Decoder.h"

extern char** environ;

using namespace suitefiles;
using Clock = std::chrono::steady_clock;

namespace {

int Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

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

std::vector<uint8_t> WavData(const std::string& p)
{
    std::vector<uint8_t> d;
    FILE* f = fopen(p.c_str(), "rb");
    if (!f) return d;
    fseek(f, 0, SEEK_END);
    d.resize(static_cast<size_t>(ftell(f)));
    fseek(f, 0, SEEK_SET);
    if (fread(d.data(), 1, d.size(), f) != d.size()) d.clear();
    fclose(f);
    size_t at = 12;
    while (at + 8 <= d.size()) {
        const uint32_t size = d[at + 4] | (d[at + 5] << 8) | (d[at + 6] << 16) | (uint32_t(d[at + 7]) << 24);
        if (std::string(d.begin() + at, d.begin() + at + 4) == "data")
            return std::vector<uint8_t>(d.begin() + at + 8, d.begin() + std::min<size_t>(d.size(), at + 8 + size));
        at += 8 + size + (size & 1);
    }
    return {};
}

}  // namespace

int main()
{
    char dirTemplate[] = "/tmp/files_benchXXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const std::string wav = dir + "/src.wav", mp3 = dir + "/src.mp3", out = dir + "/out.mp3";
    if (Run({"sox", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "180", "pinknoise", "sine", "440",
             "vol", "0.3"}) != 0 ||
        Run({"ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "libmp3lame", "-b:a", "192k", mp3}) != 0) {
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
        decoded = 0;
        while (!end) {
            block.clear();
            if (!d.Read(4 * 44100, &block, &end)) break;
            decoded += block.size();
        }
    });
    const double tool = Best(runs, [&] { Run({"ffmpeg", "-v", "error", "-i", mp3, "-f", "s16le", "-y", "/dev/null"}); });
    std::printf("decode 180 s MP3: component %.3f s (%.0fx real time, %zu bytes), ffmpeg %.3f s, ratio %.2f (target <= 1.10)\n",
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
        for (size_t at = 0; at < pcm.size(); at += 176400) {
            const size_t n = std::min<size_t>(176400, pcm.size() - at);
            block.resize(18 + n);
            std::copy(pcm.begin() + at, pcm.begin() + at + n, block.begin() + 18);
            w.WriteBlock(block.data(), block.size());
        }
        w.Close();
    };
    const double enc = Best(runs, [&] { encode(Mp3Settings{}.encoderQuality); });
    const double enc3 = Best(runs, [&] { encode(3); });
    const double encTool =
        Best(runs, [&] { Run({"ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "libmp3lame", "-b:a", "192k", out}); });
    std::printf("encode 180 s MP3 192 kbit/s: component %.3f s (default quality %d), %.3f s (quality 3, as ffmpeg's LAME), "
                "ffmpeg %.3f s, ratios %.2f and %.2f (target <= 1.10)\n",
                enc, Mp3Settings{}.encoderQuality, enc3, encTool, enc / encTool, enc3 / encTool);
    for (const char* f : {"src.wav", "src.mp3", "out.mp3"}) unlink((dir + "/" + f).c_str());
    rmdir(dir.c_str());
    return 0;
}
