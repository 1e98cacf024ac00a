// Helpers for tests and benchmarks that make and read audio files with outside tools (sox,
// ffmpeg): a tool run with a fixed argument vector and no shell, a sox tone maker, and readers of
// a file's bytes and of a WAV file's data chunk. Header only: it needs nothing linked.
#pragma once

#include "platform/com/ByteOrder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// Runs a tool (looked up in PATH); stdout goes to `stdoutPath` when given, else to /dev/null (as
// does stderr). The tool's exit status, or -1 when it could not be run or did not exit.
inline int RunTool(const std::vector<std::string>& args, const std::string& stdoutPath = {})
{
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, stdoutPath.empty() ? "/dev/null" : stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Makes `path` with sox from nothing: `seconds` of the synth waves (e.g. {"sine", "1000"}; a
// further wave goes to the next channel) at `volume`, any format sox writes from the extension.
// `bits` 0 leaves the sample size to sox; `extra` options go before the output file.
inline bool SoxSynth(const std::string& path, int rate, int channels, int bits, double seconds,
                     const std::vector<std::string>& waves, const std::string& volume,
                     const std::vector<std::string>& extra = {})
{
    std::vector<std::string> a = {"sox", "-D", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels)};
    if (bits > 0) a.insert(a.end(), {"-b", std::to_string(bits)});
    a.insert(a.end(), extra.begin(), extra.end());
    a.insert(a.end(), {path, "synth", std::to_string(seconds)});
    a.insert(a.end(), waves.begin(), waves.end());
    a.insert(a.end(), {"vol", volume});
    return RunTool(a) == 0;
}

// Encodes `src` into `dst` with the ffmpeg tool and the given codec arguments.
inline bool FfmpegEncode(const std::string& src, const std::string& dst, const std::vector<std::string>& codec)
{
    std::vector<std::string> a = {"ffmpeg", "-v", "error", "-y", "-i", src};
    a.insert(a.end(), codec.begin(), codec.end());
    a.push_back(dst);
    return RunTool(a) == 0;
}

// Every byte of a file (none when it cannot be read).
inline std::vector<uint8_t> ReadAll(const std::string& p)
{
    std::vector<uint8_t> d;
    FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) return d;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + n);
    std::fclose(f);
    return d;
}

// The bytes of the "data" chunk of a WAV file (none when it has none).
inline std::vector<uint8_t> WavData(const std::string& p)
{
    const std::vector<uint8_t> d = ReadAll(p);
    size_t at = 12;
    while (at + 8 <= d.size()) {
        const uint32_t size = GetLE32(&d[at + 4]);
        if (std::equal(d.begin() + long(at), d.begin() + long(at) + 4, "data"))
            return std::vector<uint8_t>(d.begin() + long(at) + 8,
                                        d.begin() + long(std::min<size_t>(d.size(), at + 8 + size)));
        at += 8 + size + (size & 1);
    }
    return {};
}

}  // namespace testsupport
