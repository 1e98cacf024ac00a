// Hartley transform identities, CFFT<double> against a direct transform, CFftLowPass streaming.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "sonoforge/dsp/FFT.h"
#include "sonoforge/dsp/FastHartleyTransform.h"
#include "sonoforge/dsp/FftLowPass.h"
#include "sonoforge/dsp/HartleyTransform.h"

namespace {

// Direct Hartley sum from the DFT, H[k] = Re X[k] - Im X[k], in extended precision.
class DirectTransform {
public:
    // Tabulates one full turn of cosine and sine in n steps. Bin indexes these tables with the
    // length of its own input, so n must equal the size of every signal passed to it.
    explicit DirectTransform(size_t n) : m_Cos(n), m_Sin(n)
    {
        const long double pi = 3.141592653589793238462643383279502884L;
        for (size_t m = 0; m < n; ++m) {
            m_Cos[m] = std::cos(2 * pi * m / n);
            m_Sin[m] = std::sin(2 * pi * m / n);
        }
    }
    long double Bin(const std::vector<double>& x, size_t k) const
    {
        const size_t n = x.size();
        long double re = 0, im = 0;
        // m is j * k reduced modulo n, kept up by adding k each round, so it remains a table index
        // and the angle gathers no rounding error. For n = 8 and k = 3 it runs 0, 3, 6, 1, 4, 7,
        // 2, 5.
        for (size_t j = 0, m = 0; j < n; ++j, m = (m + k) % n) {
            re += x[j] * m_Cos[m];
            // The sine part is subtracted, so re - im below adds it back and the result is the sum
            // of x[j] * (cos + sin).
            im -= x[j] * m_Sin[m];
        }
        return re - im;
    }

private:
    std::vector<long double> m_Cos, m_Sin;
};

// The seed fixes the whole sequence, so a failing length fails again on the next run with the same
// samples.
std::vector<double> RandomSignal(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x) v = dist(gen);
    return x;
}

TEST(HartleyTest, UnitImpulses)
{
    // An impulse at position p must give cos(a) + sin(a) with a = 2 * pi * p * k / n in bin k. For
    // p = 1 and n = 4 the angles are 0, 90, 180 and 270 degrees, which gives 1, 1, -1, -1.
    struct Case {
        std::vector<double> in, out;
    } cases[] = {
        {{1, 0, 0, 0}, {1, 1, 1, 1}},
        {{0, 1, 0, 0}, {1, 1, -1, -1}},
        {{0, 0, 1, 0}, {1, -1, 1, -1}},
        {{0, 0, 0, 1}, {1, -1, -1, 1}},
        {{1, 0}, {1, 1}},
        {{0, 1}, {1, -1}},
    };
    for (const Case& c : cases) {
        // The transform overwrites its buffer, so it works on a copy and the case table stays
        // intact.
        std::vector<double> v = c.in;
        FastHartleyTransform(v.data(), static_cast<int>(v.size()));
        for (size_t i = 0; i < v.size(); ++i) EXPECT_NEAR(v[i], c.out[i], 1e-15) << i;
    }
}

// The transform carries no scaling, so it is its own inverse up to the factor n. This needs no
// reference values and catches a wrong scale as well as a wrong bin.
TEST(HartleyTest, TwiceGivesNTimesTheInput)
{
    for (int n : {8, 16, 32, 2048, 4096, 8192}) {
        const std::vector<double> x = RandomSignal(n, n);
        std::vector<double> v = x;
        FastHartleyTransform(v.data(), n);
        FastHartleyTransform(v.data(), n);
        for (int i = 0; i < n; ++i) ASSERT_NEAR(v[i] / n, x[i], 1e-14) << "n=" << n << " i=" << i;
    }
}

TEST(HartleyTest, FftMatchesDirectTransform)
{
    for (int n = 4; n <= 65536; n *= 2) {
        const std::vector<double> x = RandomSignal(n, 7 + n);
        const DirectTransform direct(n);
        std::vector<double> v = x;
        CFFT<double>::Transform(v.data(), n);
        // Every bin up to 4096 points, 97 spread bins beyond (the direct sum is quadratic).
        const size_t step = n <= 4096 ? 1 : n / 97;
        double norm = 0;
        for (double e : x) norm += e * e;
        // The squares of cos + sin over one bin add up to n, so no bin can exceed sqrt(n *
        // energy). The first tolerance is a fraction of that limit.
        norm = std::sqrt(norm * n);  // scale of a bin
        for (size_t k = 0; k < static_cast<size_t>(n); k += step) {
            const double ref = static_cast<double>(direct.Bin(x, k));
            ASSERT_NEAR(v[k], ref, 1e-9 * norm) << "n=" << n << " k=" << k;
            // The second bound follows the size of the bin itself and is much tighter for weak
            // bins. Where the reference is below 1 it is 1e-9 * sqrt(n), which is 2.56e-7 at 65536
            // points.
            ASSERT_NEAR(v[k], ref, 1e-9 * std::max(1.0, std::fabs(ref)) * std::sqrt(n)) << "n=" << n << " k=" << k;
        }
    }
}

// Every block length of the resampler's rate pairs, and lengths with the other radices.
TEST(HartleyTest, AnyEvenLengthMatchesDirectTransform)
{
    for (int n : {6,   10,  14,  22,  60,   80,   90,   120,  160,  180,  294,         320,
                  360, 640, 720, 882, 1280, 1440, 1764, 2560, 2646, 5120, 2 * 11 * 13, 1024}) {
        // Setup fixes the length, and Transform takes only the data pointer, so Setup has to
        // succeed first and the buffer must hold n values.
        CHartleyTransform t;
        ASSERT_TRUE(t.Setup(n)) << n;
        const std::vector<double> x = RandomSignal(n, 11 + n);
        const DirectTransform direct(n);
        std::vector<double> v = x;
        t.Transform(v.data());
        for (int k = 0; k < n; ++k)
            ASSERT_NEAR(v[k], static_cast<double>(direct.Bin(x, k)), 1e-12 * n) << "n=" << n << " k=" << k;
        // v already holds the transform here, so this second pass must return n times the original
        // signal.
        t.Transform(v.data());
        for (int i = 0; i < n; ++i) ASSERT_NEAR(v[i] / n, x[i], 1e-13) << "twice, n=" << n << " i=" << i;
    }
    CHartleyTransform t;
    // This object has had no successful Setup, so its size must still be 0 after the refusals.
    // Being even is not enough: 286 = 2 * 11 * 13 is accepted above, but 74 = 2 * 37 is not.
    EXPECT_FALSE(t.Setup(0));
    EXPECT_FALSE(t.Setup(15));  // odd
    EXPECT_FALSE(t.Setup(2 * 37));  // a prime factor above the largest radix
    EXPECT_EQ(t.Size(), 0);
}

TEST(HartleyTest, SinglePrecisionFormAgrees)
{
    for (int n : {4, 8, 512, 4096}) {
        const std::vector<double> x = RandomSignal(n, 3 * n);
        std::vector<double> d = x;
        // Both forms start from the same signal, apart from the rounding to float here. The
        // tolerance grows with sqrt(n), from 4e-5 at 4 points to 1.28e-3 at 4096.
        std::vector<float> f(x.begin(), x.end());
        FastHartleyTransform(d.data(), n);
        FastHartleyTransform(f.data(), n);
        for (int k = 0; k < n; ++k) ASSERT_NEAR(f[k], d[k], 2e-5 * std::sqrt(n)) << "n=" << n << " k=" << k;
    }
}

TEST(HartleyTest, FftWorkArrays)
{
    CFFT<double> fft;
    for (int i = 0; i < CFFT<double>::kWorkArrays; ++i) EXPECT_EQ(fft.m_Work[i], nullptr);
    // The first argument picks the entry of m_Work and the second is the number of values, which
    // must arrive zeroed. Free has to put the entry back to null.
    double* a = fft.Allocate(3, 100);
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a[i], 0.0);
    fft.Free(3);
    EXPECT_EQ(fft.m_Work[3], nullptr);
    fft.Allocate(9, 10);  // freed by the destructor
}

TEST(FftLowPassTest, StreamAccounting)
{
    CFftLowPass lp;
    lp.Prepare(22050);
    std::vector<double> in(1100, 1.0), out(1100 + CFftLowPass::kSize);
    // Starts at -1 so that a count of 0 can only come from Process writing it.
    int count = -1;
    lp.Process(in.data(), 1000, out.data(), &count);
    EXPECT_EQ(count, 0);
    // 1000 and 1100 samples make 2100 in all, enough for one frame of 2048, and each frame
    // releases 1024 outputs. The first 1000 samples must therefore have been kept between the
    // calls.
    lp.Process(in.data(), 1100, out.data(), &count);
    EXPECT_EQ(count, 1024);
}

// The squared sine windows overlap to 1; what the stop band removes of the window's own spectrum
// leaves a ripple that shrinks as the cutoff rises.
TEST(FftLowPassTest, ConstantPassesAfterFirstHalfBlock)
{
    struct Case {
        float cutoff;
        double tolerance;
    } cases[] = {{200, 3.0}, {400, 1.0}, {2000, 0.5}};
    for (const Case& c : cases) {
        CFftLowPass lp;
        lp.SetCutoff(c.cutoff);
        lp.Prepare(22050);
        const int block = 4410;
        std::vector<double> in(block, 1000.0), out(block + CFftLowPass::kSize), all;
        // The block of 4410 is no multiple of the frame length, so frames straddle the calls. Only
        // the first `count` values of `out` are valid after each one.
        for (int b = 0; b < 10; ++b) {
            int count = 0;
            lp.Process(in.data(), block, out.data(), &count);
            all.insert(all.end(), out.begin(), out.begin() + count);
        }
        // Guards the loop below, which would pass without comparing anything if too little came
        // out of the 44100 samples.
        ASSERT_GT(all.size(), 30000u);
        // The first half block lies under a single window, with no earlier one to complete the sum
        // to 1, so it is left out.
        for (size_t i = CFftLowPass::kSize / 2; i < all.size(); ++i)
            ASSERT_NEAR(all[i], 1000.0, c.tolerance) << "cutoff " << c.cutoff << " at " << i;
    }
}

TEST(FftLowPassTest, InputBufferIsNotWritten)
{
    CFftLowPass lp;
    lp.Prepare(22050);
    std::vector<double> in = RandomSignal(3000, 5);
    const std::vector<double> copy = in;
    std::vector<double> out(3000 + CFftLowPass::kSize);
    int count = 0;
    lp.Process(in.data(), 3000, out.data(), &count);
    EXPECT_EQ(in, copy);
    // A second frame would need 2048 + 1024 = 3072 samples, so 3000 give the output of one frame
    // only.
    EXPECT_EQ(count, 1024);
    lp.Process(in.data(), 10, out.data(), &count);  // shorter than a frame: nothing read beyond 10 values
    EXPECT_EQ(in, copy);
}

// Steady-state gain on a tone, measured over whole output after the first frames.
double ToneGain(CFftLowPass& lp, double rate, double frequency)
{
    const int total = 8 * 4096;
    std::vector<double> in(total), out(total + CFftLowPass::kSize), all;
    for (int i = 0; i < total; ++i) in[i] = std::sin(2 * M_PI * frequency * i / rate);
    int count = 0;
    lp.Process(in.data(), total, out.data(), &count);
    double peak = 0;
    // The input has amplitude 1, so the output peak is the gain itself. Skipping 4096 samples
    // keeps the start-up out of the peak, and the result is 0 if no more than that came out.
    for (int i = 4096; i < count; ++i) peak = std::max(peak, std::fabs(out[i]));
    return peak;
}

TEST(FftLowPassTest, CutoffIsWhereItIsSet)
{
    // Cutoff 200 Hz at 44100 Hz: bin k is k * 44100 / 2048 = 21.5 Hz per bin.
    CFftLowPass lp;
    // Prepare gets 22050 while the tones are made at 44100, so its argument is half the sample
    // rate.
    lp.Prepare(22050);
    EXPECT_NEAR(ToneGain(lp, 44100, 100), 1.0, 0.02);
    lp.Prepare(22050);
    EXPECT_LT(ToneGain(lp, 44100, 350), 0.05);  // would pass if the bins stood for half their frequency
    lp.SetCutoff(1000);
    // The new cutoff is set before Prepare, the order used throughout these tests. The tones at
    // 700 and 1300 Hz then lie on either side of 1000 Hz.
    lp.Prepare(22050);
    EXPECT_NEAR(ToneGain(lp, 44100, 700), 1.0, 0.02);
    lp.Prepare(22050);
    EXPECT_LT(ToneGain(lp, 44100, 1300), 0.05);
}

TEST(FftLowPassTest, GainTable)
{
    CFftLowPass lp;
    lp.Prepare(22050);
    // Bin 9 is 193.8 Hz (passes), bin 10 is 215.3 Hz (stopped, -50 dB).
    EXPECT_FLOAT_EQ(lp.Gain(9), 1.0f);
    // The gain is an amplitude factor, so -50 dB is 10^(-50 / 20) = 10^-2.5, about 0.00316.
    EXPECT_NEAR(lp.Gain(10), std::pow(10.0, -2.5), 1e-7);
}

}  // namespace
