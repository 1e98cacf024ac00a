// Throughput of pitch shift, time stretch, compressor, generator, mix, noise remover, resample,
// trim and delete silence; beside the nearest sox effect on the same input where one exists.
#include "bench/EffectThroughput.h"
#include "sonoforge/AudioCompressor3.h"
#include "sonoforge/AudioDeleteSilence3.h"
#include "sonoforge/AudioGenerator3.h"
#include "sonoforge/AudioMix3.h"
#include "sonoforge/AudioNoiseRemover3.h"
#include "sonoforge/AudioPitchShift3.h"
#include "sonoforge/AudioResample3.h"
#include "sonoforge/AudioTimeStretch3.h"
#include "sonoforge/AudioTrim3.h"
#include "sonoforge/dsp/GaussNoise.h"

#include <libresample.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Rates each effect in samples per second and, where sox has a counterpart, sets the two side by
// side. Most sections get an object from Make, set its properties, call Init and pass one second
// of Signal to Run, while the last three time a hand-written loop because their calls take or
// return arrays differently. Sox reads a longer file of the same signal, so the ratios compare
// rates, not times. Properties are set before Init, and an effect object serves one section or one
// row's settings, except in the generator, which is initialised again for each type.
constexpr int kRate = 44100;
// Both the length of the file and the sample count given to SoxThroughput come from this, 30 *
// 44100 = 1323000, so they cannot drift apart.
constexpr size_t kSoxSeconds = 30;

// Music-like test signal: two tones and a little noise.
std::vector<double> Signal(size_t n)
{
    CGaussNoise g;
    // The fixed seed repeats the same noise in every call, so the one-second block equals the
    // first second of the sox file.
    g.Seed(1234);
    std::vector<double> x(n);
    // The steps are radians per sample: 0.0627 * 44100 / (2 * pi) is about 440 Hz, and 0.31 gives
    // about 2176 Hz. The two tones peak at 11000 together, which leaves the noise ample room below
    // the 16-bit limit of 32767.
    for (size_t i = 0; i < n; ++i) x[i] = 8000 * std::sin(i * 0.0627) + 3000 * std::sin(i * 0.31) + 200 * g.Next();
    return x;
}

// The input every sox run reads: the same signal, kSoxSeconds long.
const std::string& SoxInput()
{
    // The static makes the first call write the file; later sections reuse the path.
    static const std::string path = bench::WriteMonoWav("fx3-input.wav", Signal(kSoxSeconds * kRate), kRate);
    return path;
}

// Samples per second of sox running `effect` on that input.
double Sox(const std::vector<std::string>& effect, const std::vector<std::string>& before = {})
{
    // The count is of input samples, so an effect that shortens or lengthens the sound is still
    // rated by what it reads.
    return bench::SoxThroughput(SoxInput(), kSoxSeconds * kRate, effect, before);
}

using bench::Ratio;

// libresample alone on the same block, floats in and out, the stream going on: what method 3 can
// reach at most.
double LibresampleAlone(const std::vector<double>& x, double factor)
{
    // The lowest and highest factor are the same because the ratio never changes during the run.
    void* handle = resample_open(1, factor, factor);
    if (!handle) return -1;
    std::vector<float> in(x.begin(), x.end());
    // One second at 48000 / 44100 needs about 48000 floats; the extra 1024 leave room for a call
    // that gives back more than the plain ratio.
    std::vector<float> out(size_t(double(in.size()) * factor) + 1024);
    const double sps = bench::Throughput([&] {
        size_t used = 0;
        while (used < in.size()) {
            int now = 0;
            // The 0 says that this is not the last block, so the filter state carries over from
            // pass to pass. One call may take only part of the input, hence the loop over what is
            // left.
            const int made = resample_process(handle, factor, in.data() + used, int(in.size() - used), 0, &now,
                                              out.data(), int(out.size()));
            used += size_t(now);
            // A call that neither takes nor makes samples would repeat forever, so it ends the
            // pass.
            if (now == 0 && made <= 0) break;
        }
        return in.size();
    });
    resample_close(handle);
    return sps;
}

// Feeds one-second blocks through Process; the run never ends, so the stretchers keep streaming.
template <class Itf>
double Run(Itf* fx, const std::vector<double>& x)
{
    return bench::ProcessThroughput(fx, kRate, x);
}

template <class T, class Itf>
CComPtr<Itf> Make()
{
    CComPtr<Itf> p;
    // CreateInstance writes straight into the smart pointer's member, and the CComPtr releases the
    // object when the caller's variable goes out of scope.
    T::CreateInstance(&p.p);
    return p;
}

}  // namespace

BENCH_SECTION(timestretch, "TimeStretch")
{
    const auto x = Signal(kRate);
    for (float rate : {200.0f, 50.0f}) {
        auto fx = Make<CAudioTimeStretch3, IAudioTimeStretch3>();
        fx->put_Rate(rate);
        fx->Init();
        const double ours = Run(fx.p, x);
        // Rate is a percentage and tempo a factor: 200 becomes 2.000000 and 50 becomes 0.500000.
        // The -m picks sox's settings for music.
        const double sox = Sox({"tempo", "-m", std::to_string(rate / 100)});
        bench::PrintRow("TimeStretch (Rate " + std::to_string(int(rate)) + ")", ours, 15, Ratio(ours, sox));
    }
}

BENCH_SECTION(pitchshift, "PitchShift")
{
    const auto x = Signal(kRate);
    for (float rate : {200.0f, 50.0f}) {
        auto fx = Make<CAudioPitchShift3, IAudioPitchShift3>();
        fx->put_Rate(rate);
        fx->Init();
        const double ours = Run(fx.p, x);
        // Rate 200 is an octave down, 50 an octave up.
        const double sox = Sox({"pitch", rate > 100 ? "-1200" : "1200"});
        bench::PrintRow("PitchShift (Rate " + std::to_string(int(rate)) + ")", ours, 15, Ratio(ours, sox));
    }
}

BENCH_SECTION(compressor, "Compressor")
{
    auto fx = Make<CAudioCompressor3, IAudioCompressor3>();
    fx->put_RMSTime(50);
    fx->put_Rate(50);
    fx->put_dbThreshold(-12);
    fx->Init();
    const double ours = Run(fx.p, Signal(kRate));
    // The curve keeps -12 dB at -12 and brings 0 dB to -6, so the 12 dB above the threshold shrink
    // to 6. Attack and decay of 0.05 s stand beside the RMSTime of 50.
    const double sox = Sox({"compand", "0.05,0.05", "-12,-12,0,-6"});
    bench::PrintRow("Compressor", ours, 0, Ratio(ours, sox));
}

BENCH_SECTION(noiseremover, "NoiseRemover")
{
    const auto x = Signal(kRate);
    auto fx = Make<CAudioNoiseRemover3, IAudioNoiseRemover3>();
    fx->put_FFTLength(1024);
    fx->put_ReduceLevel(1);
    fx->Init();
    const double ours = Run(fx.p, x);
    // sox learns its profile from a noise file first (not timed), then removes.
    const std::string profile = bench::TempPath("fx3-noise.prof");
    // The profile is taken from the first second of the input itself and must be written before
    // noisered reads it.
    bench::TimeCommand({"sox", SoxInput(), "-n", "trim", "0", "1", "noiseprof", profile});
    const double sox = Sox({"noisered", profile, "0.21"});
    bench::PrintRow("NoiseRemover (FFTLength 1024)", ours, 10, Ratio(ours, sox));
}

BENCH_SECTION(resample, "Resample")
{
    const auto x = Signal(kRate);
    // One sox figure serves as the yardstick for all three methods.
    const double sox = Sox({"rate", "-h", "48000"});
    const struct {
        LONG method;
        const char* name;
        double target;
    } rows[] = {{1, "Resample method 1 (44100 -> 48000)", 0},
                {2, "Resample method 2 (44100 -> 48000)", 0},
                {3, "Resample method 3 (44100 -> 48000)", 10}};
    for (const auto& r : rows) {
        auto fx = Make<CAudioResample3, IAudioResample3>();
        fx->put_ResampleFrequency(48000);
        fx->put_ResamplingMethod(r.method);
        fx->Init();
        double ours = Run(fx.p, x);
        if (r.method != 3) {
            bench::PrintRow(r.name, ours, r.target, Ratio(ours, sox));
            continue;
        }
        // Method 3 and the library alone in turns, the best of each: both meet the same machine.
        double alone = LibresampleAlone(x, 48000.0 / kRate);
        // With the runs above this makes three turns each. Taking the maximum drops a turn slowed
        // by other load, and a -1 from a failed open loses to any real figure.
        for (int turn = 0; turn < 2; ++turn) {
            ours = std::max(ours, Run(fx.p, x));
            alone = std::max(alone, LibresampleAlone(x, 48000.0 / kRate));
        }
        bench::PrintRow(r.name, ours, r.target, Ratio(ours, sox));
        {
            bench::PrintRow("  libresample alone", alone);
            std::printf("  method 3 / libresample alone: %.2fx (goal >= 0.90x)\n", Ratio(ours, alone));
        }
    }
}

BENCH_SECTION(generator, "Generator")
{
    auto fx = Make<CAudioGenerator3, IAudioGenerator3>();
    fx->put_AudioArrayDuration(1000);
    for (LONG type : {5L, 2L}) {
        fx->put_Type(type);
        // The same object is used for both types, so Init runs again after each change of type.
        fx->Init();
        const double sps = bench::Throughput([&] {
            SAFEARRAY* out = nullptr;
            fx->Process(&out);
            // The caller owns the returned array. Freeing it inside the timed body keeps memory
            // flat over many passes, and its cost is part of the figure.
            SafeArrayDestroy(out);
            // The count is not read from the array: it rests on a duration of 1000 giving one
            // second at kRate, so the two have to change together.
            return size_t(kRate);
        });
        bench::PrintRow(type == 5 ? "Generator (sine)" : "Generator (white noise)", sps);
    }
}

BENCH_SECTION(mix, "Mix")
{
    auto fx = Make<CAudioMix3, IAudioMix3>();
    fx->put_Count(4);
    fx->Init();
    const auto x = Signal(kRate);
    SAFEARRAY* in = EffectArray::Build(kRate, 16, x.data(), ULONG(x.size()));
    const double sps = bench::Throughput([&] {
        // Inputs are numbered from 1, and the four shares of 25 add up to 100. All four are set
        // anew in each pass before the output is fetched.
        for (LONG k = 1; k <= 4; ++k) fx->SetInputArray(k, &in, 25);
        SAFEARRAY* out = nullptr;
        fx->GetOutputArray(100, &out);
        SafeArrayDestroy(out);
        // Input samples are counted, 4 * 44100 = 176400 per pass, though only one mixed array
        // comes out.
        return 4 * x.size();
    });
    SafeArrayDestroy(in);
    bench::PrintRow("Mix (4 inputs, input samples)", sps);
}

BENCH_SECTION(trim, "TrimDeleteSilence")
{
    // Two channels of the test signal.
    const auto x = Signal(kRate);
    SAFEARRAY* in[2] = {EffectArray::Build(kRate, 16, x.data(), ULONG(x.size())),
                        EffectArray::Build(kRate, 16, x.data(), ULONG(x.size()))};
    // Each array holds one channel, but the pair goes to Process as a stereo block, so both
    // headers are rewritten in place to say two channels. The other header fields stay as Build
    // set them.
    for (SAFEARRAY* a : in) {
        WAVEFORMATEX h = EffectArray::Header(a);
        h.nChannels = 2;
        WriteWaveFormatEx(h, EffectArray::Bytes(a));
    }
    const auto runAll = [&](auto* fx, auto&& before) {
        return bench::Throughput([&] {
            // This runs inside the timed body, so whatever a caller does to prepare a block counts
            // towards its figure.
            before();
            SAFEARRAY* out[2] = {};
            fx->Process(in, out);
            SafeArrayDestroy(out[0]);
            SafeArrayDestroy(out[1]);
            // Both channels count: 2 * 44100 = 88200 samples per pass.
            return 2 * x.size();
        });
    };
    // Every block starts a new search (TrimType put), finds the cut and fades.
    auto trim = Make<CAudioTrim3, IAudioTrim3>();
    trim->put_FadeTime(100);
    bench::PrintRow("Trim (2 channels)", runAll(trim.p, [&] { trim->put_TrimType(0); }));
    auto silence = Make<CAudioDeleteSilence3, IAudioDeleteSilence3>();
    silence->put_RMSTime(20);
    silence->put_dbThreshold(-30);
    // Nothing is reset between blocks here, unlike Trim above.
    bench::PrintRow("DeleteSilence (2 channels)", runAll(silence.p, [] {}));
    // The first three values trim silence at the start; the negative count in the second three
    // makes sox go on removing it throughout the file. 0.02 s and -30d repeat the RMSTime and
    // threshold above.
    const double sox = Sox({"silence", "1", "0.02", "-30d", "-1", "0.02", "-30d"});
    if (sox > 0) bench::PrintRow("  sox silence (1 channel)", sox);
    SafeArrayDestroy(in[0]);
    SafeArrayDestroy(in[1]);
}
