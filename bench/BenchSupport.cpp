/*
 * Collects named benchmark sections, times work in this process and commands in child processes,
 * and prints the results as one table. Sections enter a shared map through Register, and RunAll
 * later walks that map. A section typically gets its own rate from Throughput and a rival rate
 * from SoxThroughput, which times sox through TimeCommand, then hands both to PrintRow. One flag
 * switches both timers from wall to CPU time, so it has to be set before the first measurement. A
 * failed command travels as -1, which ends as an empty column.
 */
#include "bench/BenchSupport.h"

#include "platform/com/com.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

extern char** environ;

namespace bench {

namespace {
bool g_CpuTime = false;

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A function-local static, because BENCH_SECTION registers during static initialisation, whose
// order across source files is not fixed; the first caller builds the map.
std::map<std::string, std::function<void()>>& Sections()
{
    static std::map<std::string, std::function<void()>> s;
    return s;
}
}  // namespace

void MeasureCpuTime() { g_CpuTime = true; }

void Register(const std::string& name, std::function<void()> run) { Sections()[name] = std::move(run); }

int RunAll(int argc, char** argv)
{
    std::printf("%-34s %14s %10s %12s\n", "benchmark", "M samples/s", "target", "vs sox");
    for (auto& [name, run] : Sections()) {
        // Without arguments every section runs. Otherwise one matching argument is enough, by
        // case-sensitive substring: "Fla" selects Flanger, "fla" does not.
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i)
            if (name.find(argv[i]) != std::string::npos) wanted = true;
        if (wanted) run();
    }
    return 0;
}

double Throughput(const std::function<size_t()>& once, double seconds)
{
    // The best of five rounds: what other work on the machine takes away is least in it.
    constexpr int kRounds = 5;
    const auto now = g_CpuTime ? ThreadCpuSeconds : WallSeconds;
    once();  // warm-up
    double best = 0;
    for (int round = 0; round < kRounds; ++round) {
        size_t samples = 0;
        const double start = now();
        double elapsed = 0;
        // With the default 0.5 s a round lasts at least 0.1 s. The last call may overrun that, so
        // the rate divides by the time really elapsed.
        do {
            samples += once();
            elapsed = now() - start;
        } while (elapsed < seconds / kRounds);
        best = std::max(best, double(samples) / elapsed);
    }
    return best;
}

double TimeCommand(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    // The pointers lead into argv's own strings, so argv must stay alive until the spawn, and it
    // must hold at least the program name.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) return -1;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The microsecond parts may add up to more than a second: 700000 + 600000 simply becomes 1.3
    // s.
    if (g_CpuTime)
        t = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return (WIFEXITED(status) && WEXITSTATUS(status) == 0) ? t : -1;
}

std::string TempPath(const std::string& name)
{
    // The folder is made once, on the first call, and shared by all later ones; if mkdtemp fails,
    // files go straight into /tmp.
    static std::string dir = [] {
        char tmpl[] = "/tmp/chimesmith-bench-XXXXXX";
        const char* d = mkdtemp(tmpl);
        return std::string(d ? d : "/tmp");
    }();
    return dir + "/" + name;
}

bool WriteWav16(const std::string& path, const std::vector<short>& pcm, int channels, int rate)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    auto put32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto put16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t data = uint32_t(pcm.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36.
    put32(36 + data);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(16);
    put16(1);
    put16(uint16_t(channels));
    put32(uint32_t(rate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    put32(uint32_t(rate * channels * 2));
    put16(uint16_t(channels * 2));
    put16(16);
    std::fwrite("data", 1, 4, f);
    put32(data);
    std::fwrite(pcm.data(), 2, pcm.size(), f);
    return std::fclose(f) == 0;
}

double SoxThroughput(const std::string& input, size_t samples, const std::vector<std::string>& effect,
                     const std::vector<std::string>& before)
{
    std::vector<std::string> argv = {"sox"};
    argv.insert(argv.end(), before.begin(), before.end());
    argv.push_back(input);
    argv.push_back(TempPath("sox-output.wav"));
    argv.insert(argv.end(), effect.begin(), effect.end());
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        const double t = TimeCommand(argv);
        // The test on t keeps a failed run's -1 from winning as the shortest time.
        if (t > 0 && (best < 0 || t < best)) best = t;
    }
    return best > 0 ? double(samples) / best : -1;
}

std::string WriteMonoWav(const std::string& name, const std::vector<double>& x, int rate)
{
    const std::string path = TempPath(name);
    std::vector<short> pcm(x.size());
    // Fractions are cut toward zero, so 1.9 becomes 1, and 40000 becomes 32767.
    for (size_t i = 0; i < x.size(); ++i) pcm[i] = short(std::clamp(x[i], -32768.0, 32767.0));
    WriteWav16(path, pcm, 1, rate);
    return path;
}

void PrintRow(const std::string& name, double sps, double targetMsps, double soxRatio)
{
    char target[32] = "";
    if (targetMsps > 0) std::snprintf(target, sizeof target, ">= %.0f", targetMsps);
    char ratio[32] = "";
    if (soxRatio > 0) std::snprintf(ratio, sizeof ratio, "%.2fx", soxRatio);
    std::printf("%-34s %14.1f %10s %12s\n", name.c_str(), sps / 1e6, target, ratio);
    std::fflush(stdout);
}

bool RegisterBuiltServer(const std::string& library)
{
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir = "lib";
    if (n > 0) {
        // readlink adds no terminating zero, so the length comes from n. From /b/bin/prog the two
        // cuts leave /b/bin and then /b, giving /b/lib.
        std::string path(exe, size_t(n));
        path = path.substr(0, path.rfind('/'));  // bin
        dir = path.substr(0, path.rfind('/')) + "/lib";  // the build's lib
    }
    void* h = dlopen((dir + "/" + library).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    auto reg = reinterpret_cast<PFN_DllRegisterServer>(dlsym(h, "DllRegisterServer"));
    return reg && SUCCEEDED(reg());
}

}  // namespace bench
