/*
 * Drives the noise remover through its COM interface. The fixture creates an object for each test,
 * Start sets frame length and level and then calls Init, and samples are streamed in blocks. The
 * tests check how much noise is left, how many samples come out and when, and how the noise
 * profile is chosen, learned, set and kept. Profile reads it back as floats, so a refused call can
 * be shown to have changed nothing. N below is the frame length; a profile has N / 2 values.
 */
#include "StreamTestUtil.h"

#include "sonoforge/dsp/GaussNoise.h"
#include "sonoforge/dsp/NoiseProfile.h"

#include <cstring>

namespace {

constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80040308);

std::vector<double> Gaussian(size_t n, double sigma, int32_t seed)
{
    CGaussNoise g;
    g.Seed(seed);
    std::vector<double> x(n);
    for (double& v : x) v = sigma * g.Next();
    return x;
}

class NoiseRemover : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fx = streamtest::Create<IAudioNoiseRemover3>(u"Sonoforge.AudioNoiseRemover3"));
    }
    // Init comes after the settings; calling Start again begins a new run on the same object. An
    // ASSERT in here ends this helper, not the test that called it.
    void Start(SHORT length, float level = 1.0f)
    {
        ASSERT_EQ(fx->put_FFTLength(length), S_OK);
        fx->put_ReduceLevel(level);
        fx->Init();
    }
    // The caller owns the array from GetNoiseProfile, so it is copied out and destroyed here. Its
    // size is in bytes: 2048 of them make the 512 values of a 1024-point frame.
    std::vector<float> Profile()
    {
        SAFEARRAY* out = nullptr;
        EXPECT_EQ(fx->GetNoiseProfile(&out), S_OK);
        std::vector<float> p(EffectArray::Size(out) / 4);
        std::memcpy(p.data(), EffectArray::Bytes(out), p.size() * 4);
        SafeArrayDestroy(out);
        return p;
    }
    CComPtr<IAudioNoiseRemover3> fx;
};

TEST_F(NoiseRemover, RemovesQuietNoiseAndKeepsATone)
{
    Start(1024);
    const auto noise = Gaussian(88200, 50, 11);
    auto run = streamtest::Blocks(fx.p, noise, 44100);
    ASSERT_EQ(run.all.size(), noise.size());
    // From RMS 50 to below 1 is a cut of about 34 dB, measured away from both ends of the run.
    EXPECT_LT(streamtest::Rms(run.all, 8000, 80000), 1.0);

    // A tone on bin 23 of the 1024-point frame.
    Start(1024);
    const auto tone = streamtest::Sine(88200, 23 * 44100.0 / 1024, 8000);
    run = streamtest::Blocks(fx.p, tone, 44100);
    ASSERT_EQ(run.all.size(), tone.size());
    const double want = streamtest::Rms(tone, 8000, 80000);
    EXPECT_NEAR(streamtest::Rms(run.all, 8000, 80000), want, 0.02 * want);
    EXPECT_TRUE(streamtest::AllFinite(run.all));
}

TEST_F(NoiseRemover, RunsReturnTheirWholeLength)
{
    // One block that is also the last, short last blocks, blocks below 4 N.
    struct Case {
        SHORT length;
        size_t total, block;
    } cases[] = {{1024, 44100, 44100},  {1024, 1000, 1000},    {1024, 100000, 44100}, {1024, 50000, 3000},
                 {4096, 100000, 44100}, {8192, 100000, 44100}, {8192, 44100, 44100},  {2, 500, 100}};
    // With N = 1024, blocks of 3000 stay under 4 N = 4096. Blocks of 44100 leave 11800 of 100000
    // samples for the last one, which is under 4 N for N = 4096 and 8192.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.total << " " << c.block);
        Start(c.length);
        const auto x = streamtest::Sine(c.total, 1000, 5000);
        auto run = streamtest::Blocks(fx.p, x, c.block);
        EXPECT_EQ(run.all.size(), c.total);
        EXPECT_TRUE(streamtest::AllFinite(run.all));
    }
}

TEST_F(NoiseRemover, HoldsInputUntilABlockIsPending)
{
    Start(1024);
    fx->put_LastArray(VARIANT_FALSE);
    auto y = fxtest::Run(fx.p, std::vector<double>(3000, 100.0));
    EXPECT_TRUE(y.empty());
    // 3000 pending samples were under 4 N = 4096; 6000 are past it, and the half not returned
    // stays held.
    y = fxtest::Run(fx.p, std::vector<double>(3000, 100.0));
    EXPECT_EQ(y.size(), 3000u) << "half of the 6000 pending samples";
    fx->put_LastArray(VARIANT_TRUE);
    y = fxtest::Run(fx.p, {});
    EXPECT_EQ(y.size(), 3000u) << "a header-only last block releases what is held";
    // Starts at -1 so that the 0 must come from the getter: the last block clears the flag, and a
    // later run has to set it again.
    VARIANT_BOOL last = -1;
    fx->get_LastArray(&last);
    EXPECT_EQ(last, 0);
}

TEST_F(NoiseRemover, FrameLengths)
{
    SHORT n = 0;
    fx->get_FFTLength(&n);
    EXPECT_EQ(n, 1024);
    for (SHORT bad : {SHORT(1000), SHORT(0), SHORT(-4), SHORT(1), SHORT(16384)}) {
        // A bad length is not reported: the put returns S_OK and the old length stays, so reading
        // it back is how a caller finds out.
        EXPECT_EQ(fx->put_FFTLength(bad), S_OK);
        fx->get_FFTLength(&n);
        EXPECT_EQ(n, 1024) << bad;
    }
    EXPECT_EQ(fx->put_FFTLength(2), S_OK);
    fx->get_FFTLength(&n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(fx->get_FFTLength(nullptr), S_FALSE);
    EXPECT_EQ(fx->get_ReduceLevel(nullptr), S_FALSE);
}

TEST_F(NoiseRemover, BuiltInProfileIsReadByFrequency)
{
    const float* table = BuiltInNoiseProfile();
    auto p = Profile();
    ASSERT_EQ(p.size(), 512u);
    // The 1024 entries are spaced like the bins of a 2048-point frame, so bin k reads entry k *
    // 2048 / N: bin 3 reads entry 6 here, and with N = 4096 bins 6 and 7 share entry 3. Setting
    // the length switches the profile without a call to Init.
    for (int k = 0; k < 512; ++k) ASSERT_EQ(p[k], table[2 * k]) << k;  // 1024-point bins
    fx->put_FFTLength(4096);
    p = Profile();
    ASSERT_EQ(p.size(), 2048u);
    for (int k = 0; k < 2048; ++k) ASSERT_EQ(p[k], table[k / 2]) << k;
}

TEST_F(NoiseRemover, ProfileFromANoiseSample)
{
    Start(1024);
    const auto before = Profile();
    // Too short (no more than N/2 samples) or silent: refused, profile kept.
    for (const auto& x : {std::vector<double>(512, 30.0), std::vector<double>(20000, 0.0)}) {
        SAFEARRAY* a = fxtest::MakeArray(x);
        EXPECT_EQ(fx->LoadNoiseFromWave(&a), kInvalid);
        SafeArrayDestroy(a);
        EXPECT_EQ(Profile(), before);
    }
    SAFEARRAY* header = fxtest::MakeArray({});
    EXPECT_EQ(fx->LoadNoiseFromWave(&header), kInvalid);
    SafeArrayDestroy(header);

    // Learned from louder noise, the same noise is then removed.
    const auto noise = Gaussian(44100, 400, 5);
    SAFEARRAY* a = fxtest::MakeArray(noise);
    ASSERT_EQ(fx->LoadNoiseFromWave(&a), S_OK);
    SafeArrayDestroy(a);
    EXPECT_NE(Profile(), before);
    fx->put_ReduceLevel(6);
    fx->Init();
    // Another seed than the learned sample's, with the same sigma. From 400 to below 40 is a cut
    // of 20 dB.
    auto run = streamtest::Blocks(fx.p, Gaussian(88200, 400, 9), 44100);
    EXPECT_LT(streamtest::Rms(run.all, 8000, 80000), 40.0);
}

TEST_F(NoiseRemover, SetProfileChecksItsArray)
{
    Start(1024);
    std::vector<float> values(512, -20.0f);
    SAFEARRAY* a = EffectArray::Create(512 * 4);
    std::memcpy(EffectArray::Bytes(a), values.data(), 512 * 4);
    ASSERT_EQ(fx->SetNoiseProfile(&a), S_OK);
    EXPECT_EQ(Profile(), values);
    SafeArrayDestroy(a);

    SAFEARRAY* shortOne = EffectArray::Create(511 * 4);
    EXPECT_EQ(fx->SetNoiseProfile(&shortOne), kInvalid);
    SafeArrayDestroy(shortOne);
    SAFEARRAY* none = nullptr;
    EXPECT_EQ(fx->SetNoiseProfile(&none), kInvalid);
    EXPECT_EQ(Profile(), values);
}

TEST_F(NoiseRemover, BadArrays)
{
    Start(1024);
    SAFEARRAY* wrong = SafeArrayCreateVector(VT_R4, 0, 40);
    // Starts non-null to show that a failing Process sets it to null.
    SAFEARRAY* out = reinterpret_cast<SAFEARRAY*>(0x1);
    EXPECT_EQ(fx->Process(&wrong, &out), kInvalid);
    EXPECT_EQ(out, nullptr);
    SAFEARRAY* keep = wrong;
    EXPECT_EQ(fx->Process2(&wrong), S_FALSE);
    EXPECT_EQ(wrong, keep);
    SafeArrayDestroy(wrong);
}

TEST_F(NoiseRemover, OwnLayoutByVtableAndDispatch)
{
    // Slots: 14/15 FFTLength, 18 Process2, 19 Process; DISPID 16 is Process.
    void** vtbl = *reinterpret_cast<void***>(fx.p);
    using PutShort = HRESULT (*)(void*, SHORT);
    using GetShort = HRESULT (*)(void*, SHORT*);
    using ProcessFn = HRESULT (*)(void*, SAFEARRAY**, SAFEARRAY**);
    // The object is passed as a plain first argument, which relies on the platform handing over
    // this the same way. Slots count from 0, the first seven being those of IUnknown and
    // IDispatch.
    ASSERT_EQ(reinterpret_cast<PutShort>(vtbl[15])(fx.p, 2048), S_OK);
    SHORT n = 0;
    reinterpret_cast<GetShort>(vtbl[14])(fx.p, &n);
    EXPECT_EQ(n, 2048);
    fx->Init();
    fx->put_LastArray(VARIANT_TRUE);
    SAFEARRAY* a = fxtest::MakeArray(std::vector<double>(1000, 10.0));
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(reinterpret_cast<ProcessFn>(vtbl[19])(fx.p, &a, &out), S_OK);
    EXPECT_EQ(EffectArray::SampleCount(out), 1000u);
    SafeArrayDestroy(out);

    CComPtr<IDispatch> d;
    ASSERT_EQ(fx.QueryInterface(&d), S_OK);
    fx->Init();
    fx->put_LastArray(VARIANT_TRUE);
    VARIANT arg, r;
    VariantInit(&arg);
    arg.vt = VT_ARRAY | VT_UI1;
    // arg borrows the array, which is destroyed at the end of the test; a VariantClear on arg
    // would destroy it too early.
    arg.parray = a;
    ASSERT_EQ(fxtest::Invoke(d, 16, DISPATCH_METHOD, {arg}, &r), S_OK);
    ASSERT_EQ(r.vt, VT_ARRAY | VT_UI1);
    EXPECT_EQ(EffectArray::SampleCount(r.parray), 1000u);
    VariantClear(&r);
    ASSERT_EQ(fxtest::Invoke(d, 11, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_I2);
    EXPECT_EQ(r.iVal, 2048);
    SafeArrayDestroy(a);
}

}  // namespace
