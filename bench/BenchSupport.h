// Small helpers shared by the benchmark programs.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

// Registers a benchmark section; the effects benchmark runs them in name order.
void Register(const std::string& name, std::function<void()> run);
int RunAll(int argc, char** argv);

// From this call on, Throughput and TimeCommand measure CPU time (the calling thread's; the child's
// user + system time) instead of wall time: a busy machine disturbs it far less. The effects
// benchmark, which sets its work beside sox's on one core, measures so.
void MeasureCpuTime();

// Runs `once` (which returns the samples it processed) for at least `seconds` and returns samples
// per second: the best of five rounds.
double Throughput(const std::function<size_t()>& once, double seconds = 0.5);
// Wall (or CPU) time of a program run with a fixed argument vector (no shell); < 0 when it could not run.
double TimeCommand(const std::vector<std::string>& argv);
// A temporary file path in the benchmark's folder.
std::string TempPath(const std::string& name);
// Writes mono or stereo 16-bit PCM WAV of a signal.
bool WriteWav16(const std::string& path, const std::vector<short>& interleaved, int channels, int rate);

// Samples per second of sox running `effect` on `input` (a mono WAV of `samples` samples), the
// best of three runs; `before` goes before the input (global options). < 0 when sox fails.
double SoxThroughput(const std::string& input, size_t samples, const std::vector<std::string>& effect,
                     const std::vector<std::string>& before = {});
// Writes x (clipped to 16 bits) as a mono WAV in the benchmark's folder; returns its path.
std::string WriteMonoWav(const std::string& name, const std::vector<double>& x, int rate);
// ours / theirs, or -1 when theirs is unknown.
inline double Ratio(double ours, double theirs) { return theirs > 0 ? ours / theirs : -1; }

void PrintRow(const std::string& name, double samplesPerSecond, double targetMsps = 0, double soxRatio = -1);

// Registers a server library of this build (bin/../lib/<library>) through its DllRegisterServer;
// false when it cannot be loaded or refuses.
bool RegisterBuiltServer(const std::string& library);

}  // namespace bench

#define BENCH_SECTION(id, name)                                               \
    static void bench_##id();                                                 \
    static const int bench_reg_##id = (bench::Register(name, bench_##id), 0); \
    static void bench_##id()
