/*
 * Measures the amplifier effect, set to 150, on one-second 44.1 kHz blocks of a sine, and prints
 * the rate beside a target of 100 M samples/s.
 */
#include "bench/EffectThroughput.h"
#include "sonoforge/AudioAmplify3.h"

#include <cmath>
#include <vector>

BENCH_SECTION(amplify, "Amplify")
{
    CComPtr<IAudioAmplify3> amp;
    CAudioAmplify3::CreateInstance(&amp.p);
    amp->put_pcAmplify(150);
    amp->Init();
    std::vector<double> x(44100);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 8000 * std::sin(i * 0.05);
    const double sps = bench::ProcessThroughput(amp.p, 44100, x);
    bench::PrintRow("Amplify", sps, 100);
}
