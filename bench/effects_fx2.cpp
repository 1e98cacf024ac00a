// Throughput of the FFT filter, the FIR filter and the envelope.
#include "bench/EffectThroughput.h"
#include "sonoforge/AudioEnvelope3.h"
#include "sonoforge/AudioFFTFilter3.h"
#include "sonoforge/AudioFIRFilter3.h"
#include "sonoforge/FloatArray.h"

#include <cmath>
#include <vector>

namespace {

std::vector<double> Signal(size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = 8000 * std::sin(i * 0.05) + 3000 * std::sin(i * 0.9);
    return x;
}

template <class Itf>
double Run(Itf* fx, const std::vector<double>& x)
{
    return bench::ProcessThroughput(fx, 44100, x);
}

}  // namespace

BENCH_SECTION(fftfilter, "FFTFilter")
{
    CComPtr<IAudioFFTFilter3> fx;
    CAudioFFTFilter3::CreateInstance(&fx.p);
    std::vector<float> db(4096);
    for (size_t k = 0; k < db.size(); ++k) db[k] = k < 300 ? 0.0f : -40.0f;
    SAFEARRAY* curve = FloatArray::Create(db);
    fx->put_FFTArray(curve);
    SafeArrayDestroy(curve);
    fx->Init();
    bench::PrintRow("FFTFilter (4096 entries)", Run(fx.p, Signal(44100)), 30);
}

BENCH_SECTION(firfilter, "FIRFilter")
{
    CComPtr<IAudioFIRFilter3> fx;
    CAudioFIRFilter3::CreateInstance(&fx.p);
    const float f[] = {0, 4000, -1, 5000, 22050}, g[] = {0, 0, 0, -60, -60}, w[] = {1, 1, 0, 10, 10};
    SAFEARRAY* a = FloatArray::Create(f, 5);
    SAFEARRAY* b = FloatArray::Create(g, 5);
    SAFEARRAY* c = FloatArray::Create(w, 5);
    fx->put_FreqArray(a);
    fx->put_dbGainArray(b);
    fx->put_WeightArray(c);
    SafeArrayDestroy(a);
    SafeArrayDestroy(b);
    SafeArrayDestroy(c);
    fx->put_CoefficientCount(256);
    fx->Init();
    bench::PrintRow("FIRFilter (256 taps)", Run(fx.p, Signal(44100)), 10);
}

BENCH_SECTION(envelope, "Envelope")
{
    CComPtr<IAudioEnvelope3> fx;
    CAudioEnvelope3::CreateInstance(&fx.p);
    const float t[] = {0, 300, 700, 1000}, g[] = {100, 20, 150, 100};
    SAFEARRAY* a = FloatArray::Create(t, 4);
    SAFEARRAY* b = FloatArray::Create(g, 4);
    fx->put_TimeArray(a);
    fx->put_pcAmplifyArray(b);
    SafeArrayDestroy(a);
    SafeArrayDestroy(b);
    fx->put_SplineType(1);
    fx->put_Duration(1000);
    fx->Init();
    bench::PrintRow("Envelope (rounded corners)", Run(fx.p, Signal(44100)), 0);
}
