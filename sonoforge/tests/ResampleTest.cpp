/*
 * Checks the resampler's three methods: 1 interpolates between neighbouring samples, with an
 * optional filter before or after, 2 transforms overlapping frames and cuts or pads their
 * spectrum, and 3 is the library converter. Start picks the method and target rate and begins a
 * run; then Once sends a single array or a helper streams blocks. The source rate travels in each
 * array's header, and LastArray decides whether the tail is released. Some expected values are
 * worked out by hand, others come from numpy or scipy through pyref::Run.
 */
#include "PythonReference.h"
#include "StreamTestUtil.h"

#include "sonoforge/dsp/GaussNoise.h"

#include <cstring>

namespace {

constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80040308);

class Resample : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fx = streamtest::Create<IAudioResample3>(u"Sonoforge.AudioResample3")); }
    // The results of the put calls are not checked, because some tests pass a method or target
    // that is refused later, by Process, such as method 0 or target 0. Init comes last, after the
    // settings, and begins a new run.
    void Start(LONG method, LONG target, bool pre = false, bool post = false)
    {
        fx->put_ResamplingMethod(method);
        fx->put_ResampleFrequency(target);
        fx->put_PreFilter(pre ? VARIANT_TRUE : VARIANT_FALSE);
        fx->put_PostFilter(post ? VARIANT_TRUE : VARIANT_FALSE);
        fx->Init();
    }
    // One block through Process: the output array (caller destroys).
    SAFEARRAY* Once(const std::vector<double>& x, DWORD rate, HRESULT* hr = nullptr)
    {
        SAFEARRAY* a = fxtest::MakeArray(x, rate);
        SAFEARRAY* out = nullptr;
        // LastArray stays as the test left it, so a test that wants the tail of a short run sets
        // it between Start and this call.
        HRESULT r = fx->Process(&a, &out);
        if (hr) *hr = r;
        SafeArrayDestroy(a);
        return out;
    }
    CComPtr<IAudioResample3> fx;
};

TEST_F(Resample, LinearTenSamplesDoubleRate)
{
    // A short run is one last block: outputs 0 .. 18 interpolate (output 18 is input 9), output
    // 19 is extrapolated from 16, 17 and 18.
    Start(1, 16000);
    fx->put_LastArray(VARIANT_TRUE);
    const std::vector<double> x = {0, 100, 400, 900, 1600, 2500, 3600, 4900, 6400, 8100};
    SAFEARRAY* out = Once(x, 8000);
    auto y = fxtest::Samples(out);
    ASSERT_EQ(y.size(), 20u);
    for (int k = 0; k < 10; ++k) EXPECT_DOUBLE_EQ(y[2 * k], x[k]) << k;
    for (int k = 0; k < 9; ++k) EXPECT_DOUBLE_EQ(y[2 * k + 1], (x[k] + x[k + 1]) / 2) << k;
    // Output 19 lies at input 9.5, past the last sample. The rule gives 6400 - 3 * 7250 + 3 * 8100
    // = 8950, which here continues the straight line from 7250 to 8100.
    EXPECT_DOUBLE_EQ(y[19], y[16] - 3 * y[17] + 3 * y[18]);
    EXPECT_EQ(EffectArray::Header(out).nSamplesPerSec, 8000u) << "method 1 keeps the header";
    SafeArrayDestroy(out);
}

TEST_F(Resample, LinearCarriesItsPhaseAcrossBlocks)
{
    const auto x = streamtest::Sine(44100, 1000, 10000);
    std::vector<double> whole, parts;
    Start(1, 48000);
    whole = streamtest::Blocks(fx.p, x, 44100).all;
    Start(1, 48000);
    parts = streamtest::Blocks(fx.p, x, 4410).all;
    ASSERT_EQ(whole.size(), 48000u);
    ASSERT_EQ(parts.size(), 48000u);
    for (size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(parts[i], whole[i], 1e-9) << i;
    // Output i lies at input i * 147 / 160, so the fraction repeats after 160 outputs; a step of 7
    // shares no factor with 160 and still meets every fraction. Linear interpolation of this tone
    // is off by at most about 25, which 60 leaves room for. The end of the run, where
    // extrapolation sets in, is left out.
    for (size_t i = 0; i + 60 < whole.size(); i += 7)
        ASSERT_NEAR(whole[i], 10000 * std::sin(2 * M_PI * 1000 * double(i) / 48000), 60.0) << i;
}

TEST_F(Resample, LinearFiltersLeaveTheCallersArray)
{
    const auto x = streamtest::Sine(8000, 3000, 10000, 16000);
    for (auto [target, pre, post] : {std::tuple{8000, true, false}, std::tuple{32000, false, true}}) {
        Start(1, target, pre, post);
        fx->put_LastArray(VARIANT_TRUE);
        SAFEARRAY* a = fxtest::MakeArray(x, 16000);
        SAFEARRAY* out = nullptr;
        ASSERT_EQ(fx->Process(&a, &out), S_OK);
        // The pre filter comes ahead of the interpolation, so it has to work on a copy of the
        // samples for this to hold.
        EXPECT_EQ(fxtest::Samples(a), x);
        auto y = fxtest::Samples(out);
        EXPECT_EQ(y.size(), size_t(8000 * target / 16000));
        EXPECT_TRUE(streamtest::AllFinite(y));
        SafeArrayDestroy(out);
        SafeArrayDestroy(a);
    }
    // Falling to 8000 Hz, a 3000 Hz tone is inside the band and passes; a 6000 Hz one is cut.
    Start(1, 8000, true, false);
    auto pass = streamtest::Blocks(fx.p, streamtest::Sine(32000, 3000, 10000, 16000), 16000, 16000).all;
    Start(1, 8000, true, false);
    // Uncut, 6000 Hz sampled at 8000 Hz would fold down to 2000 Hz with an RMS near 7071, so
    // staying below 500 means a cut of at least 23 dB.
    auto stop = streamtest::Blocks(fx.p, streamtest::Sine(32000, 6000, 10000, 16000), 16000, 16000).all;
    EXPECT_GT(streamtest::Rms(pass, 1000, 15000), 5000.0);
    EXPECT_LT(streamtest::Rms(stop, 1000, 15000), 500.0);
}

// The post filter's own response, from white noise interpolated with and without it (scipy's
// cross-spectral estimate): the input's band up to 0.45 of its rate within +-0.5 dB, the images
// from 0.55 of it on down by 50 dB or more.
TEST_F(Resample, PostFilterKeepsThePassBandAndRemovesTheImages)
{
    const struct {
        DWORD from, to;
    } pairs[] = {{44100, 96000}, {22050, 48000}, {8000, 48000}, {16000, 22050}, {44100, 192000}};
    std::vector<std::vector<double>> runs;
    for (const auto& p : pairs) {
        CGaussNoise g;
        g.Seed(p.from);
        std::vector<double> x(size_t(p.from) * 4);
        for (double& v : x) v = 3000 * g.Next();
        // Both runs get the same noise, so the filter is the one difference between them. The
        // script loads them as vectors 3c and 3c + 1, with the two rates as 3c + 2; a change to
        // this order has to be made there as well.
        for (bool post : {false, true}) {
            Start(1, LONG(p.to), false, post);
            runs.push_back(streamtest::Blocks(fx.p, x, p.from, p.from).all);
        }
        runs.push_back({double(p.from), double(p.to)});
    }
    // The cross spectrum of the two runs divided by the power spectrum of the unfiltered one gives
    // the filter's gain alone, without the droop of the interpolation. For 16000 to 22050 the
    // images checked run from 8800 to 11025 Hz.
    const auto ref = pyref::Run(R"(
from scipy.signal import csd, welch
for c in range()" + std::to_string(std::size(pairs)) +
                                    R"():
    off, on, (rin, rout) = load(3 * c), load(3 * c + 1), load(3 * c + 2)
    f, pxy = csd(off, on, fs=rout, nperseg=8192)
    f, pxx = welch(off, fs=rout, nperseg=8192)
    db = 20 * np.log10(np.abs(pxy / pxx))
    band = (f >= 100) & (f <= 0.45 * rin)
    images = (f >= 0.55 * rin) & (f <= rout / 2)
    save(c, [db[band].min(), db[band].max(), db[images].max() if images.any() else -999])
)",
                                runs, int(std::size(pairs)));
    // When the script cannot run, ref is empty, and the test fails here instead of indexing into
    // nothing.
    ASSERT_EQ(ref.size(), std::size(pairs)) << "scipy (python3-scipy) is needed";
    for (size_t c = 0; c < std::size(pairs); ++c) {
        SCOPED_TRACE(testing::Message() << pairs[c].from << " -> " << pairs[c].to);
        EXPECT_GE(ref[c][0], -0.5);
        EXPECT_LE(ref[c][1], 0.5);
        EXPECT_LE(ref[c][2], -50.0);
    }
}

TEST_F(Resample, BlockTransformCarriesAndFlushes)
{
    Start(2, 48000);
    const auto x = streamtest::Sine(44100 * 3, 1000, 10000);
    auto run = streamtest::Blocks(fx.p, x, 44100);
    ASSERT_EQ(run.blocks.size(), 3u);
    // Frames start 147 samples apart: (44100 - 294) / 147 + 1 = 299, each releasing half an output
    // frame of 160 samples, 47840 in all. The last 147 input samples are needed again for the next
    // frame.
    EXPECT_EQ(run.blocks[0].size(), 299u * 160u) << "299 frames of 294 in, 320 out";
    EXPECT_EQ(run.all.size(), 144000u) << "the run is its input times 48000 / 44100";
    EXPECT_NEAR(streamtest::ZeroCrossingFrequency(run.all, 1000, 140000, 48000), 1000.0, 0.1);

    Start(2, 6000);
    auto small = streamtest::Blocks(fx.p, streamtest::Sine(8000, 500, 1000, 8000), 8000, 8000);
    EXPECT_EQ(small.all.size(), 6000u);
}

// The block transforms against numpy's FFT (H = Re X - Im X): sine-windowed frames of Ni samples
// at a hop of Ni / 2, the spectrum cut or padded to No, transformed back, windowed and overlap-added.
TEST_F(Resample, BlockTransformMatchesNumpy)
{
    // ni / no equals from / to, so a hop of half a frame on each side keeps time exactly: 147
    // samples in for 160 out is 44100 / 48000.
    const struct {
        DWORD from, to;
        int ni, no;  // block lengths of the pair
    } pairs[] = {{44100, 48000, 294, 320}, {48000, 44100, 320, 294}, {44100, 8000, 882, 160},
                 {8000, 44100, 160, 882},  {22050, 44100, 64, 128},  {48000, 96000, 64, 128}};
    std::vector<std::vector<double>> inputs;
    std::vector<std::vector<double>> ours;
    for (const auto& p : pairs) {
        CGaussNoise g;
        g.Seed(p.from + p.to);
        std::vector<double> x(p.from * 6 / 5);
        for (size_t i = 0; i < x.size(); ++i) x[i] = 8000 * std::sin(0.0627 * double(i)) + 2000 * g.Next();
        Start(2, LONG(p.to));
        // Two blocks of a run that goes on: every whole frame is out, the last tail is held.
        const size_t half = x.size() / 2;
        // The split falls inside a frame: for the first pair it is at 26460, and the frame
        // starting at 26313 gets its two halves from different calls.
        auto a = fxtest::Run(fx.p, std::vector<double>(x.begin(), x.begin() + std::ptrdiff_t(half)), p.from);
        auto b = fxtest::Run(fx.p, std::vector<double>(x.begin() + std::ptrdiff_t(half), x.end()), p.from);
        a.insert(a.end(), b.begin(), b.end());
        ours.push_back(a);
        inputs.push_back(x);
        inputs.push_back({double(p.ni), double(p.no)});
    }
    // The transform is its own inverse up to a factor of ni, hence the single division. The middle
    // of the vector holds the high frequencies: from 294 to 320 the 26 places from 147 to 172 stay
    // zero, while a falling rate drops the middle. The sine window is applied before and after,
    // and at a hop of half a frame its squares add up to 1, so the gain is 1.
    const auto ref = pyref::Run(R"(
def dht(v):
    f = np.fft.fft(v)
    return f.real - f.imag
for c in range()" + std::to_string(std::size(pairs)) +
                                    R"():
    x = load(2 * c)
    ni, no = (int(v) for v in load(2 * c + 1))
    wi = np.sin(np.pi * np.arange(ni) / ni)
    wo = np.sin(np.pi * np.arange(no) / no)
    out, tail, s = [], np.zeros(no // 2), 0
    while s + ni <= len(x):
        r = dht(x[s:s + ni] * wi) / ni
        p = np.zeros(no)
        if ni < no:
            p[:ni // 2], p[no - ni // 2:] = r[:ni // 2], r[ni // 2:]
        else:
            p[:no // 2], p[no // 2:] = r[:no // 2], r[ni - no // 2:]
        q = dht(p) * wo
        out.append(q[:no // 2] + tail)
        tail = q[no // 2:]
        s += ni // 2
    save(c, np.concatenate(out))
)",
                                inputs, int(std::size(pairs)));
    ASSERT_EQ(ref.size(), std::size(pairs)) << "numpy (python3-numpy) is needed";
    for (size_t c = 0; c < std::size(pairs); ++c) {
        SCOPED_TRACE(testing::Message() << pairs[c].from << " -> " << pairs[c].to);
        ASSERT_EQ(ours[c].size(), ref[c].size());
        for (size_t i = 0; i < ref[c].size(); ++i) ASSERT_NEAR(ours[c][i], ref[c][i], 1e-9) << i;
    }
}

TEST_F(Resample, LibraryMethodKeepsTheTone)
{
    Start(3, 48000);
    const auto x = streamtest::Sine(441000, 1000, 10000);
    auto run = streamtest::Blocks(fx.p, x, 44100);
    // Two samples of slack, where methods 1 and 2 are held to exact lengths.
    EXPECT_NEAR(double(run.all.size()), 480000.0, 2.0);
    EXPECT_NEAR(streamtest::ZeroCrossingFrequency(run.all, 10000, 470000, 48000), 1000.0, 0.1);
    EXPECT_NEAR(streamtest::Rms(run.all, 10000, 470000), 10000 / std::sqrt(2.0), 100.0);

    Start(3, 48000);
    SAFEARRAY* out = Once(streamtest::Sine(4410, 1000, 10000), 44100);
    const WAVEFORMATEX h = EffectArray::Header(out);
    EXPECT_EQ(h.nSamplesPerSec, 48000u);
    // Two bytes a sample at 48000 samples a second. Method 3 writes the target rate into the
    // header, whereas method 1 keeps the source rate.
    EXPECT_EQ(h.nAvgBytesPerSec, 96000u);
    SafeArrayDestroy(out);
}

TEST_F(Resample, MethodChoice)
{
    // A target that is not listed uses method 1 whatever the method says; the header stays.
    for (LONG method : {1L, 2L, 3L, 7L}) {
        // An unlisted target decides before the method is looked at, which is why the unknown
        // method 7 works here while method 0 is refused below with 48000.
        Start(method, 37800);
        fx->put_LastArray(VARIANT_TRUE);
        SAFEARRAY* out = Once(std::vector<double>(44100, 5.0), 44100);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(EffectArray::SampleCount(out), 37800u) << method;
        EXPECT_EQ(EffectArray::Header(out).nSamplesPerSec, 44100u);
        SafeArrayDestroy(out);
    }
    // Method 2 from a source rate the block table has no row for falls back to method 1.
    Start(2, 48000);
    fx->put_LastArray(VARIANT_TRUE);
    SAFEARRAY* fallback = Once(std::vector<double>(37800, 5.0), 37800);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(EffectArray::SampleCount(fallback), 48000u);
    EXPECT_EQ(EffectArray::Header(fallback).nSamplesPerSec, 37800u);
    SafeArrayDestroy(fallback);

    // A listed target with an unknown method is refused, also by Process2.
    Start(0, 48000);
    HRESULT hr = S_OK;
    SAFEARRAY* out = Once(std::vector<double>(100, 1.0), 44100, &hr);
    EXPECT_EQ(hr, kInvalid);
    EXPECT_EQ(out, nullptr);
    auto [text, source] = fxtest::LastError();
    EXPECT_EQ(text, "Invalid argument.");
    EXPECT_EQ(source, "Sonoforge.AudioResample3.1");
    SAFEARRAY* a = fxtest::MakeArray(std::vector<double>(100, 1.0));
    SAFEARRAY* keep = a;
    EXPECT_EQ(fx->Process2(&a), kInvalid);
    EXPECT_EQ(a, keep);
    SafeArrayDestroy(a);
    // No target rate.
    Start(1, 0);
    Once(std::vector<double>(100, 1.0), 44100, &hr);
    EXPECT_EQ(hr, kInvalid);
}

TEST_F(Resample, EqualRatesAndHeaderOnlyArraysAreCopies)
{
    for (LONG method : {1L, 2L, 3L}) {
        Start(method, 44100);
        const std::vector<double> x = {1, 2, 3, 4};
        // Equal rates need no LastArray: the four samples come back at once, even with method 2,
        // which otherwise waits for whole frames.
        SAFEARRAY* out = Once(x, 44100);
        EXPECT_EQ(fxtest::Samples(out), x);
        SafeArrayDestroy(out);
        Start(method, 48000);
        SAFEARRAY* header = fxtest::MakeArray({});
        ASSERT_EQ(fx->Process(&header, &out), S_OK);
        EXPECT_EQ(EffectArray::Size(out), 18u);
        SafeArrayDestroy(out);
        SafeArrayDestroy(header);
    }
}

TEST_F(Resample, HighQualitySwitch)
{
    BSTR name = SysAllocString(u"HighQualityResampling");
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(fx->GetAdditionalParam(name, &v), S_OK);
    EXPECT_EQ(v.vt, VT_BOOL);
    // The flag reads as 1, not as VARIANT_TRUE, which is -1, so a caller should test it against
    // zero.
    EXPECT_EQ(v.boolVal, 1);
    VARIANT off = fxtest::I4(0);
    ASSERT_EQ(fx->SetAdditionalParam(name, off), S_OK);
    fx->GetAdditionalParam(name, &v);
    EXPECT_EQ(v.boolVal, 0);
    // Other names do nothing and leave the VARIANT alone.
    BSTR other = SysAllocString(u"highqualityresampling");
    VARIANT w = fxtest::I4(42);
    // A difference in case is enough to make it another name, and S_OK does not tell whether the
    // name was known. The 42 put in beforehand shows that nothing is written.
    ASSERT_EQ(fx->GetAdditionalParam(other, &w), S_OK);
    EXPECT_EQ(w.vt, VT_I4);
    EXPECT_EQ(w.lVal, 42);
    // The low-quality converter still resamples.
    Start(3, 22050);
    auto run = streamtest::Blocks(fx.p, streamtest::Sine(44100, 500, 8000), 44100);
    EXPECT_EQ(run.all.size(), 22050u);
    SysFreeString(name);
    SysFreeString(other);
}

}  // namespace
