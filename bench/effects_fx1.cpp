// Throughput of the fades, normalize, invert, reverse, silence, band filters, delay, phaser,
// flanger, chorus, vibrato, reverb and wah-wah; beside the nearest sox effect on the same input.
#include "bench/EffectThroughput.h"
#include "sonoforge/AudioBandFilters3.h"
#include "sonoforge/AudioDelay3.h"
#include "sonoforge/AudioFade3.h"
#include "sonoforge/AudioFlanger3.h"
#include "sonoforge/AudioInvert3.h"
#include "sonoforge/AudioNormalize3.h"
#include "sonoforge/AudioReverb3.h"
#include "sonoforge/AudioReverse3.h"
#include "sonoforge/AudioSilence3.h"
#include "sonoforge/AudioVibrato3.h"
#include "sonoforge/AudioWahWah3.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int kFxRate = 44100;
// Thirty seconds make 1,323,000 samples; the longer the input, the smaller the share of sox's
// start-up in its measured time.
constexpr size_t kFxSoxSeconds = 30;

// Two sines, near 440 and 2176 Hz at 44.1 kHz, with a little noise. The generator starts from a
// fixed value, so each call gives the same samples and sox hears the same kind of signal as the
// effects.
std::vector<double> FxSignal(size_t n)
{
    std::vector<double> x(n);
    uint32_t r = 12345;
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The upper 24 bits
        // are then scaled to between -0.5 and 0.5, so the noise stays within 100 and the whole
        // signal within 11100.
        r = r * 1664525u + 1013904223u;
        x[i] = 8000 * std::sin(i * 0.0627) + 3000 * std::sin(i * 0.31) + 200 * (double(r >> 8) / double(1 << 24) - 0.5);
    }
    return x;
}

const std::string& FxSoxInput()
{
    // Written on the first call only, so a run whose sections have no sox counterpart never
    // creates the file, and later rows reuse it.
    static const std::string path = [] {
        const std::string p = bench::TempPath("fx1-input.wav");
        const std::vector<double> x = FxSignal(kFxSoxSeconds * kFxRate);
        std::vector<short> pcm(x.size());
        for (size_t i = 0; i < x.size(); ++i) pcm[i] = short(std::clamp(x[i], -32768.0, 32767.0));
        bench::WriteWav16(p, pcm, 1, kFxRate);
        return p;
    }();
    return path;
}

// Samples per second of sox running `effect` on the input (a fixed argument vector, no shell);
// the best of three runs.
double FxSox(const std::vector<std::string>& effect)
{
    // The effect's name and arguments must follow the output file, which each run overwrites.
    std::vector<std::string> argv = {"sox", FxSoxInput(), bench::TempPath("fx1-output.wav")};
    argv.insert(argv.end(), effect.begin(), effect.end());
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        const double t = bench::TimeCommand(argv);
        // A failed run reports -1 and is passed over; if all three fail, best stays at -1 and so
        // does the result.
        if (t > 0 && (best < 0 || t < best)) best = t;
    }
    return best > 0 ? double(kFxSoxSeconds * kFxRate) / best : -1;
}

// One-second blocks through Process, as the effects host passes them; the run never ends.
template <class Itf>
double FxRun(Itf* fx)
{
    static const std::vector<double> x = FxSignal(kFxRate);
    // Init comes after the caller's settings and before the first Process, and stays outside the
    // timed loop.
    fx->Init();
    return bench::ProcessThroughput(fx, kFxRate, x);
}

// Class and Itf cannot be deduced and are named by each section, while Setup comes from the
// lambda. The row creates the object, lets setup apply its properties, measures it, and runs sox
// only when a command is given.
template <class Class, class Itf, class Setup>
void FxRow(const char* name, Setup&& setup, double target = 0, const std::vector<std::string>& sox = {})
{
    CComPtr<Itf> fx;
    Class::CreateInstance(&fx.p);
    setup(fx.p);
    const double sps = FxRun(fx.p);
    double ratio = -1;
    if (!sox.empty()) {
        const double s = FxSox(sox);
        // At 200 M samples/s against sox's 50 M the column shows 4.00x. Without a usable sox
        // figure the ratio stays -1 and the column is blank.
        if (s > 0) ratio = sps / s;
    }
    bench::PrintRow(name, sps, target, ratio);
}

}  // namespace

// No target and no sox command are given, so both of those columns stay empty.
BENCH_SECTION(fade, "Fade")
{
    FxRow<CAudioFade3, IAudioFade3>("Fade", [](IAudioFade3* f) {
        f->put_pcAmplifyLeft(100);
        f->put_pcAmplifyRight(20);
    });
}

BENCH_SECTION(normalize, "Normalize")
{
    FxRow<CAudioNormalize3, IAudioNormalize3>("Normalize (DC removed)", [](IAudioNormalize3* f) {
        f->put_pcNormalization(95);
        f->put_DCBiasAdjust(VARIANT_TRUE);
    });
}

BENCH_SECTION(invert, "Invert")
{
    // There is nothing to set before Init, so the setup does nothing.
    FxRow<CAudioInvert3, IAudioInvert3>("Invert", [](IAudioInvert3*) {});
}

BENCH_SECTION(reverse, "Reverse")
{
    FxRow<CAudioReverse3, IAudioReverse3>("Reverse", [](IAudioReverse3*) {});
}

BENCH_SECTION(silence, "Silence")
{
    FxRow<CAudioSilence3, IAudioSilence3>("Silence", [](IAudioSilence3*) {});
}

BENCH_SECTION(bandfilters, "BandFilters")
{
    FxRow<CAudioBandFilters3, IAudioBandFilters3>("BandFilters low-pass (biquad)",
                                                  [](IAudioBandFilters3* f) {
                                                      f->put_FilterType(1);
                                                      f->put_Frequency(1000);
                                                      // The steepness of 70.7 is set beside a Q of 0.707
                                                      // in the sox command, and both filters work at 1000
                                                      // Hz. Changing one side means changing the other, or
                                                      // the ratio compares different filters.
                                                      f->put_Steepness(70.7f);
                                                  },
                                                  100, {"lowpass", "1000", "0.707q"});
    FxRow<CAudioBandFilters3, IAudioBandFilters3>(
        "BandFilters peaking EQ",
        [](IAudioBandFilters3* f) {
            f->put_FilterType(7);
            f->put_Frequency(3000);
            f->put_Steepness(100);
            f->put_dbGain(6);
        },
        100);
}

BENCH_SECTION(delay, "Delay")
{
    FxRow<CAudioDelay3, IAudioDelay3>("Delay (echo 100 ms, feedback 50 %)",
                                      [](IAudioDelay3* f) {
                                          f->put_TypeEffect(1);
                                          f->put_DelayTime(100);
                                          f->put_MixDepth(50);
                                          // sox's echo takes input gain, output gain, delay in
                                          // milliseconds and decay, so 100 and the last 0.5 answer
                                          // to the delay and feedback set here.
                                          f->put_FeedBackGain(50);
                                      },
                                      0, {"echo", "0.5", "0.5", "100", "0.5"});
    // The same class serves both rows, told apart by TypeEffect. RunAll matches section names, not
    // row names, so "Delay" on the command line runs this row and "Phaser" finds nothing.
    FxRow<CAudioDelay3, IAudioDelay3>("Phaser (all-pass 3 ms)", [](IAudioDelay3* f) {
        f->put_TypeEffect(2);
        f->put_DelayTime(3);
        f->put_MixDepth(70);
        f->put_FeedBackGain(50);
    });
}

BENCH_SECTION(flanger, "Flanger")
{
    FxRow<CAudioFlanger3, IAudioFlanger3>("Flanger",
                                          [](IAudioFlanger3* f) {
                                              f->put_TypeEffect(1);
                                              f->put_DelayRate(20);
                                              f->put_MixDepth(50);
                                              f->put_FeedBackGain(50);
                                              f->put_SweepDepth(80);
                                              f->put_SweepRate(30);
                                          },
                                          0, {"flanger"});
    // Another mode of the class above, reached through the section name "Flanger".
    FxRow<CAudioFlanger3, IAudioFlanger3>("Chorus", [](IAudioFlanger3* f) {
        f->put_TypeEffect(2);
        f->put_DelayRate(50);
        f->put_MixDepth(50);
        f->put_FeedBackGain(20);
        f->put_SweepDepth(50);
        f->put_SweepRate(20);
    });
}

BENCH_SECTION(vibrato, "Vibrato")
{
    FxRow<CAudioVibrato3, IAudioVibrato3>("Vibrato", [](IAudioVibrato3* f) {
        f->put_SweepDepth(40);
        f->put_SweepFrequency(5);
    });
}

BENCH_SECTION(reverb, "Reverb")
{
    FxRow<CAudioReverb3, IAudioReverb3>("Reverb (10 taps, 100 ms)",
                                        [](IAudioReverb3* f) {
                                            f->put_DelayTime(100);
                                            f->put_MixDepth(40);
                                            f->put_FeedBackGain(50);
                                            f->put_ReverbrationGain(70);
                                            f->put_ReverbrationFrequency(5000);
                                            f->put_nTapDelay(10);
                                        },
                                        40, {"reverb"});
}

BENCH_SECTION(wahwah, "WahWah")
{
    FxRow<CAudioWahWah3, IAudioWahWah3>("WahWah", [](IAudioWahWah3* f) {
        f->put_Depth(70);
        f->put_LFOFrequency(1.5f);
        f->put_Resonance(2.5f);
        f->put_WahFreqOffset(30);
    });
}
