#include "bench/BenchSupport.h"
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
    SAFEARRAY* in = EffectArray::Build(44100, 16, x.data(), ULONG(x.size()));
    double sps = bench::Throughput([&] {
        SAFEARRAY* out = nullptr;
        amp->Process(&in, &out);
        SafeArrayDestroy(out);
        return x.size();
    });
    SafeArrayDestroy(in);
    bench::PrintRow("Amplify", sps, 100);
}
