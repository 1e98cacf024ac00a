// The FFT filter effect: run accounting, gains everywhere including the edges, frame size rules.
#include "EffectTestUtil.h"
#include "platform/testsupport/testsupport.h"
#include "sonoforge/FloatArray.h"

#include <cmath>
#include <random>

namespace {

// Feeds noise, tones and constants through the FFT filter in blocks of many sizes and compares the
// joined output with the input, with a known gain or with a separate overlap-add. The curve's
// length sets the frame size, so it is put before Init, which prepares the run. The filter holds
// back samples whose frames are not finished; an output block may therefore be shorter than its
// input, and the run is complete only after a block marked by LastArray. RunBlocks takes care of
// that order.
class FFTFilter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK); }
    void SetUp() override
    {
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(u"Sonoforge.AudioFFTFilter3", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IAudioFFTFilter3, reinterpret_cast<void**>(&fx)),
                  S_OK);
    }
    // Takes dB, while GetCurve returns linear factors: -20 goes in and 0.1 comes back. The result
    // is handed to the caller because some tests put curves that are ignored or that Init later
    // refuses.
    HRESULT PutCurve(const std::vector<float>& db)
    {
        SAFEARRAY* psa = FloatArray::Create(db);
        HRESULT hr = fx->put_FFTArray(psa);
        SafeArrayDestroy(psa);
        return hr;
    }
    std::vector<float> GetCurve()
    {
        SAFEARRAY* psa = nullptr;
        EXPECT_EQ(fx->get_FFTArray(&psa), S_OK);
        std::vector<float> v;
        EXPECT_TRUE(FloatArray::Read(psa, v));
        SafeArrayDestroy(psa);
        return v;
    }
    // Runs the blocks, LastArray set before the last one; returns the output of each block.
    std::vector<std::vector<double>> RunBlocks(const std::vector<std::vector<double>>& blocks, DWORD rate = 44100)
    {
        std::vector<std::vector<double>> outs;
        for (size_t b = 0; b < blocks.size(); ++b) {
            if (b + 1 == blocks.size()) {
                EXPECT_EQ(fx->put_LastArray(VARIANT_TRUE), S_OK);
            }
            HRESULT hr = E_FAIL;
            outs.push_back(fxtest::Run(fx.p, blocks[b], rate, 16, &hr));
            EXPECT_EQ(hr, S_OK);
        }
        return outs;
    }
    CComPtr<IAudioFFTFilter3> fx;
};

// The fixed seed repeats the same samples on each run, so a failing index can be looked at again.
std::vector<double> Noise(size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-20000, 20000);
    std::vector<double> x(n);
    for (double& v : x) v = dist(gen);
    return x;
}

std::vector<double> Concat(const std::vector<std::vector<double>>& parts)
{
    std::vector<double> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

TEST_F(FFTFilter, RunOutputEqualsItsInputAtUnitGain)
{
    ASSERT_EQ(PutCurve(std::vector<float>(4096, 0.0f)), S_OK);
    // Smoothing is left alone here: at unit gain a cross-fade mixes two equal signals and changes
    // nothing.
    ASSERT_EQ(fx->Init(), S_OK);
    const std::vector<std::vector<double>> blocks = {Noise(44100, 1), Noise(1000, 2), Noise(44100, 3)};
    const auto outs = RunBlocks(blocks);
    // With half a frame of zeros in front, 44100 samples fill 46148 places. The last whole frame
    // starts at 40960, so the sums are final up to the next frame's start at 43008, and 43008 -
    // 2048 = 40960 samples can go out.
    EXPECT_EQ(outs[0].size(), 40960u);  // frames finished so far; 3140 samples held back
    const std::vector<double> in = Concat(blocks), out = Concat(outs);
    ASSERT_EQ(out.size(), 89200u);
    for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], in[i], 1e-9 * 20000) << i;
}

TEST_F(FFTFilter, HalfGainEverywhereEdgesIncluded)
{
    const float db = -6.0206f;
    const double g = std::pow(10.0, double(db) / 20);
    EXPECT_NEAR(g, 0.5, 1e-8);  // as close as a float in dB comes
    struct Case {
        const char* name;
        std::vector<size_t> sizes;
    } cases[] = {
        {"blocks", {44100, 1000, 44100}},
        {"one short selection", {100}},
        {"short first blocks", {10, 3000, 1, 5000}},
        {"exact frames", {4096, 2048, 2048}},
    };
    // The cases share one object. The new Init starts the next run, and the repeated curve is
    // accepted while prepared because its length stays 4096.
    for (const Case& c : cases) {
        ASSERT_EQ(fx->put_SmoothEnabled(0), S_OK);
        ASSERT_EQ(PutCurve(std::vector<float>(4096, db)), S_OK);
        ASSERT_EQ(fx->Init(), S_OK);
        std::vector<std::vector<double>> blocks;
        for (size_t n : c.sizes) blocks.push_back(Noise(n, unsigned(n)));
        const std::vector<double> in = Concat(blocks), out = Concat(RunBlocks(blocks));
        ASSERT_EQ(out.size(), in.size()) << c.name;
        for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], g * in[i], 1e-9 * 20000) << c.name << " at " << i;
    }
}

TEST_F(FFTFilter, ShortSelectionComesBackFiltered)
{
    // Entries above a few bins at -120 dB: a 100-sample selection of a high tone is removed, not copied.
    std::vector<float> db(4096, -120.0f);
    // Entry k stands for k * 44100 / 4096 Hz, so entries 0 to 7 pass up to about 75 Hz. The tone
    // at 11025 Hz falls on entry 1024, far inside the suppressed part.
    for (int k = 0; k < 8; ++k) db[k] = 0;
    ASSERT_EQ(PutCurve(db), S_OK);
    ASSERT_EQ(fx->put_SmoothEnabled(0), S_OK);
    ASSERT_EQ(fx->Init(), S_OK);
    std::vector<double> x(100);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 10000 * std::sin(2 * M_PI * 11025.0 * i / 44100);
    ASSERT_EQ(fx->put_LastArray(VARIANT_TRUE), S_OK);
    const std::vector<double> y = fxtest::Run(fx.p, x);
    ASSERT_EQ(y.size(), 100u);
    // -120 dB alone would leave 0.01 of the 10000. Cutting the tone to 100 samples spreads a
    // little of it into the open low entries, so the limit is wider.
    for (double v : y) ASSERT_LT(std::fabs(v), 10.0);
}

// The run against a plain whole-stream overlap-add written here: half a frame of zeros in front,
// zeros after the end, sine windows, a direct Hartley sum.
TEST_F(FFTFilter, MatchesWholeStreamOverlapAdd)
{
    const int n = 64, half = n / 2;
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> dist(-30, 6);
    std::vector<float> db(n);
    for (float& v : db) v = dist(gen);
    ASSERT_EQ(PutCurve(db), S_OK);
    ASSERT_EQ(fx->put_SmoothEnabled(0), S_OK);
    ASSERT_EQ(fx->Init(), S_OK);
    const std::vector<std::vector<double>> blocks = {Noise(10, 1), Noise(70, 2), Noise(1, 3), Noise(500, 4),
                                                     Noise(33, 5)};
    const std::vector<double> in = Concat(blocks);
    const auto outs = RunBlocks(blocks);
    // 32 zeros and 10 samples make 42, less than one frame of 64, so nothing can go out yet.
    EXPECT_EQ(outs[0].size(), 0u);
    const std::vector<double> out = Concat(outs);
    ASSERT_EQ(out.size(), in.size());

    // Without the leading zeros the first 32 samples would lie in one window only and fade in
    // instead of having full gain.
    std::vector<double> z(half, 0.0);
    z.insert(z.end(), in.begin(), in.end());
    // The tail lets two frames cover each of the last samples too, so their sums are complete.
    z.resize(z.size() + 2 * n, 0.0);
    std::vector<double> y(z.size(), 0.0), w(n), frame(n), spectrum(n);
    // The window is applied before and after the filter, and frames overlap by half, so the
    // squares must add up to 1. For i = 8 they are 0.146 in one frame and 0.854 in the other.
    for (int i = 0; i < n; ++i) w[i] = std::sin(M_PI * i / n);
    auto hartley = [&](const std::vector<double>& a, std::vector<double>& b) {
        for (int k = 0; k < n; ++k) {
            double s = 0;
            for (int j = 0; j < n; ++j) s += a[j] * (std::cos(2 * M_PI * j * k / n) + std::sin(2 * M_PI * j * k / n));
            b[k] = s;
        }
    };
    for (size_t p = 0; p + n <= z.size(); p += half) {
        for (int i = 0; i < n; ++i) frame[i] = z[p + i] * w[i];
        hartley(frame, spectrum);
        // Entries k and n - k belong to the same frequency and must get the same gain: k = 40 uses
        // db[24]. Entries above 32 are thus never read here.
        for (int k = 0; k < n; ++k) spectrum[k] *= std::pow(10.0, double(db[k <= half ? k : n - k]) / 20);
        hartley(spectrum, frame);
        // The Hartley transform is its own inverse except for a factor n, hence the second call to
        // the same function and the division.
        for (int i = 0; i < n; ++i) y[p + i] += frame[i] / n * w[i];
    }
    for (size_t i = 0; i < in.size(); ++i) ASSERT_NEAR(out[i], y[half + i], 1e-9 * 20000) << i;
}

TEST_F(FFTFilter, ShortBlockIsHeldBack)
{
    ASSERT_EQ(PutCurve(std::vector<float>(4096, 0.0f)), S_OK);
    ASSERT_EQ(fx->Init(), S_OK);
    SAFEARRAY* in = fxtest::MakeArray(Noise(1000, 9));
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(fx->Process(&in, &out), S_OK);
    // 1000 samples do not fill a frame of 4096, so the output is the bare 18-byte header.
    ASSERT_EQ(EffectArray::Size(out), 18u);
    EXPECT_EQ(std::memcmp(EffectArray::Bytes(in), EffectArray::Bytes(out), 18), 0);
    SafeArrayDestroy(in);
    SafeArrayDestroy(out);
}

TEST_F(FFTFilter, CrossFadesAtTheRunEdges)
{
    ASSERT_EQ(PutCurve(std::vector<float>(4096, -6.0206f)), S_OK);
    // 20 ms at 44100 Hz are 882 samples. SmoothEnabled is not put, so the test relies on smoothing
    // being on from the start.
    ASSERT_EQ(fx->put_SmoothTime(20), S_OK);
    ASSERT_EQ(fx->Init(), S_OK);
    const std::vector<double> x(44100, 1000.0);
    const std::vector<double> out = Concat(RunBlocks({x, x}));
    ASSERT_EQ(out.size(), 88200u);
    const double wet = 1000 * std::pow(10.0, double(-6.0206f) / 20);
    EXPECT_DOUBLE_EQ(out[0], 1000.0);  // dry at the first sample
    const double x441 = std::sin(441 * M_PI / 1764);
    // The wet share rises as a quarter sine: halfway, at 441 of 882, it is sin(pi/4) = 0.707,
    // which gives 293 + 354 = 646 with wet at 500.
    EXPECT_NEAR(out[441], (1 - x441) * 1000 + x441 * wet, 1e-6);
    EXPECT_NEAR(out[1000], wet, 1e-6);  // wet after 882 samples
    EXPECT_NEAR(out[88200 - 882], wet, 1e-6);  // the end zone starts wet
    EXPECT_NEAR(out[88199], 1000.0, 0.01);  // and ends dry
}

TEST_F(FFTFilter, LastArrayLeftSetGivesWholeBlocks)
{
    ASSERT_EQ(PutCurve(std::vector<float>(4096, 0.0f)), S_OK);
    ASSERT_EQ(fx->put_SmoothEnabled(0), S_OK);
    ASSERT_EQ(fx->Init(), S_OK);
    // Put once and not cleared, so each block below counts as a last one and must come back whole,
    // even the 300 samples that are shorter than a frame.
    ASSERT_EQ(fx->put_LastArray(VARIANT_TRUE), S_OK);
    for (size_t n : {300u, 5000u, 44100u}) {
        const std::vector<double> x = Noise(n, unsigned(n));
        const std::vector<double> y = fxtest::Run(fx.p, x);
        ASSERT_EQ(y.size(), n);
        for (size_t i = 0; i < n; ++i) ASSERT_NEAR(y[i], x[i], 1e-9 * 20000);
    }
}

TEST_F(FFTFilter, FrameSizeIsFixedWhilePrepared)
{
    std::vector<float> db(4096, 0.0f);
    db[1] = -6.0206f;
    ASSERT_EQ(PutCurve(db), S_OK);
    std::vector<float> g = GetCurve();
    ASSERT_EQ(g.size(), 4096u);
    EXPECT_FLOAT_EQ(g[0], 1.0f);
    EXPECT_NEAR(g[1], 0.5f, 1e-6);
    ASSERT_EQ(fx->Init(), S_OK);
    // The put still answers S_OK, so a caller learns only by reading the curve back that the new
    // length was not taken.
    EXPECT_EQ(PutCurve(std::vector<float>(2048, -3.0f)), S_OK);  // ignored while prepared
    g = GetCurve();
    ASSERT_EQ(g.size(), 4096u);
    EXPECT_FLOAT_EQ(g[0], 1.0f);
    EXPECT_EQ(PutCurve(std::vector<float>(4096, -20.0f)), S_OK);  // same length: new gains
    EXPECT_NEAR(GetCurve()[7], 0.1f, 1e-6);

    CComBSTR deinit(u"DeInit"), other(u"deinit");
    VARIANT v = fxtest::Bool(true);
    ASSERT_EQ(fx->SetAdditionalParam(other, v), S_OK);  // case-sensitive: still prepared
    EXPECT_EQ(PutCurve(std::vector<float>(2048, 0.0f)), S_OK);
    EXPECT_EQ(GetCurve().size(), 4096u);
    ASSERT_EQ(fx->SetAdditionalParam(deinit, v), S_OK);
    EXPECT_EQ(PutCurve(std::vector<float>(2048, 0.0f)), S_OK);
    EXPECT_EQ(GetCurve().size(), 2048u);
}

TEST_F(FFTFilter, UnpreparedOrBadFrameSizeIsRefused)
{
    HRESULT hr = S_OK;
    // hr starts as S_OK, so the refusal must really have been written by the run.
    fxtest::Run(fx.p, Noise(5000, 1), 44100, 16, &hr);  // no Init
    EXPECT_EQ(hr, HRESULT(0x80040308));
    EXPECT_EQ(fx->Init(), HRESULT(0x80040308));  // no FFTArray yet
    // The put accepts a length of 1000; the power-of-two rule is applied by Init.
    ASSERT_EQ(PutCurve(std::vector<float>(1000, 0.0f)), S_OK);
    EXPECT_EQ(fx->Init(), HRESULT(0x80040308));  // not a power of two
    EXPECT_EQ(fxtest::LastError().first, "Invalid argument.");
    ASSERT_EQ(PutCurve(std::vector<float>(1024, 0.0f)), S_OK);
    ASSERT_EQ(fx->Init(), S_OK);
    CComBSTR deinit(u"DeInit");
    ASSERT_EQ(fx->SetAdditionalParam(deinit, fxtest::Bool(true)), S_OK);
    fxtest::Run(fx.p, Noise(5000, 1), 44100, 16, &hr);  // after DeInit, without a new Init
    EXPECT_EQ(hr, HRESULT(0x80040308));
    // Process2 answers S_OK whatever Process answered.
    SAFEARRAY* in = fxtest::MakeArray(Noise(10, 2));
    EXPECT_EQ(fx->Process2(&in), S_OK);
    SafeArrayDestroy(in);
}

TEST_F(FFTFilter, CurveThroughInvoke)
{
    CComPtr<IDispatch> d;
    ASSERT_EQ(fx.QueryInterface(&d), S_OK);
    VARIANT arg;
    VariantInit(&arg);
    // The curve travels as an array of floats inside the VARIANT, and VariantClear frees it. The
    // later get must therefore come from the effect's own copy, again as linear factors.
    arg.vt = VT_ARRAY | VT_R4;
    arg.parray = FloatArray::Create(std::vector<float>(256, -6.0206f));
    ASSERT_EQ(fxtest::Invoke(d, 5, DISPATCH_PROPERTYPUT, {arg}, nullptr), S_OK);
    VariantClear(&arg);
    VARIANT r;
    ASSERT_EQ(fxtest::Invoke(d, 5, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    ASSERT_EQ(r.vt, VT_ARRAY | VT_R4);
    std::vector<float> g;
    ASSERT_TRUE(FloatArray::Read(r.parray, g));
    VariantClear(&r);
    ASSERT_EQ(g.size(), 256u);
    EXPECT_NEAR(g[100], 0.5f, 1e-6);
    ASSERT_EQ(fxtest::Invoke(d, 1, DISPATCH_METHOD, {}, nullptr), S_OK);
}

}  // namespace
