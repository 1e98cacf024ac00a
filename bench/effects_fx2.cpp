// Throughput of the FFT filter, the FIR filter and the envelope; the filters beside sox's
// nearest effects on the same input.
#include "bench/EffectThroughput.h"
#include "sonoforge/AudioEnvelope3.h"
#include "sonoforge/AudioFFTFilter3.h"
#include "sonoforge/AudioFIRFilter3.h"
#include "sonoforge/FloatArray.h"
#include "sonoforge/dsp/FirDesign.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// At 44.1 kHz the two tones lie near 351 and 6317 Hz, one on each side of the cut-offs used by
// both filters below. Their sum stays within 11000, so writing it as 16-bit samples clips nothing.
std::vector<double> Signal(size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = 8000 * std::sin(i * 0.05) + 3000 * std::sin(i * 0.9);
    return x;
}

constexpr size_t kSoxSeconds = 30;

// Samples per second of sox running `effect` on kSoxSeconds of the signal.
double Sox(const std::vector<std::string>& effect)
{
    // The file is written once, by whichever section first asks for sox, and then shared.
    static const std::string input = bench::WriteMonoWav("fx2-input.wav", Signal(kSoxSeconds * 44100), 44100);
    return bench::SoxThroughput(input, kSoxSeconds * 44100, effect);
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
    // Entries 0 to 299 pass unchanged and the rest are lowered by 40 dB.
    for (size_t k = 0; k < db.size(); ++k) db[k] = k < 300 ? 0.0f : -40.0f;
    SAFEARRAY* curve = FloatArray::Create(db);
    fx->put_FFTArray(curve);
    // An input argument stays the caller's to free, so the array is destroyed here once it has
    // been handed over.
    SafeArrayDestroy(curve);
    fx->Init();
    const double ours = Run(fx.p, Signal(44100));
    // The curve is a low-pass at 300 * 44100 / 4096 Hz; sox's nearest is a 4096-tap low-pass.
    const double sox = Sox({"sinc", "-n", "4096", "-3230"});
    bench::PrintRow("FFTFilter (4096 entries)", ours, 30, bench::Ratio(ours, sox));
}

BENCH_SECTION(firfilter, "FIRFilter")
{
    CComPtr<IAudioFIRFilter3> fx;
    CAudioFIRFilter3::CreateInstance(&fx.p);
    // The three arrays are read in step: 0 dB from 0 to 4000 Hz, then -60 dB from 5000 to 22050 Hz
    // with ten times the weight. The -1 entry between the bands carries weight 0.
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
    const double ours = Run(fx.p, Signal(44100));
    // sox's fir with the same 256 taps.
    float gains[5];
    // DesignFIR gets linear gains where the effect got decibels: 0 dB becomes 1 and -60 dB becomes
    // 0.001.
    for (int i = 0; i < 5; ++i) gains[i] = std::pow(10.0f, g[i] / 20.0f);
    FirDesign design(256);
    DesignFIR(design, f, gains, w, 5, 44100.0f);
    const std::string taps = bench::TempPath("fx2-taps.txt");
    if (FILE* out = std::fopen(taps.c_str(), "w")) {
        // Seventeen significant digits carry a double through text unchanged. The file is closed
        // before sox reads it; if it cannot be opened, sox has no taps to load and the ratio is
        // left blank.
        for (int i = 0; i < 256; ++i) std::fprintf(out, "%.17g\n", design.m_Coefficients[i]);
        std::fclose(out);
    }
    const double sox = Sox({"fir", taps});
    bench::PrintRow("FIRFilter (256 taps)", ours, 10, bench::Ratio(ours, sox));
}

BENCH_SECTION(envelope, "Envelope")
{
    CComPtr<IAudioEnvelope3> fx;
    CAudioEnvelope3::CreateInstance(&fx.p);
    // Four points, each a time with its gain. The last time equals the duration set below, so the
    // curve spans all of it.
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
    // A target of 0 and the default ratio leave both comparison columns empty.
    bench::PrintRow("Envelope (rounded corners)", Run(fx.p, Signal(44100)), 0);
}
