// Small helpers shared by the benchmark programs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

// Registers a benchmark section; the effects benchmark runs them in name order.
void Register(const std::string& name, std::function<void()> run);
int RunAll(int argc, char** argv);

// Runs `once` (which returns the samples it processed) for at least `seconds` and returns samples
// per second.
double Throughput(const std::function<size_t()>& once, double seconds = 0.5);
// Wall time of a program run with a fixed argument vector (no shell); < 0 when it could not run.
double TimeCommand(const std::vector<std::string>& argv);
// A temporary file path in the benchmark's folder.
std::string TempPath(const std::string& name);
// Writes mono or stereo 16-bit PCM WAV of a signal.
bool WriteWav16(const std::string& path, const std::vector<short>& interleaved, int channels, int rate);

void PrintRow(const std::string& name, double samplesPerSecond, double targetMsps = 0, double soxRatio = -1);

}  // namespace bench

#define BENCH_SECTION(id, name)                                                 \
    static void bench_##id();                                                    \
    static const int bench_reg_##id = (bench::Register(name, bench_##id), 0);    \
    static void bench_##id()
