/*
 * Checks the audio compressor through its COM interface: which setter values are kept, limited or
 * refused, and what the gain does to known signals. The signal tests set the properties, call Init
 * to begin a run and feed it in blocks; the joined output is then compared with hand-computed
 * values, with the input or with another run. Samples and the frame length carry over between the
 * blocks of a run. The last tests cover refused arrays and calls through IDispatch and the vtable.
 */
#include "StreamTestUtil.h"

namespace {

constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80040308);

class Compressor : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fx = streamtest::Create<IAudioCompressor3>(u"Sonoforge.AudioCompressor3")); }
    CComPtr<IAudioCompressor3> fx;
};

TEST_F(Compressor, DefaultsAndSetterRules)
{
    float f = -1;
    LONG l = -1;
    fx->get_Rate(&f);
    EXPECT_EQ(f, 0.0f);
    fx->get_RMSTime(&f);
    EXPECT_EQ(f, 0.0f);
    fx->get_TypeEffect(&l);
    EXPECT_EQ(l, 1);

    // Rates above 99.9 are accepted but limited: 100 and 250 both return S_OK and read back as
    // 99.9. Negative rates are refused instead.
    const std::pair<float, float> rates[] = {{50, 50}, {100, 99.9f}, {250, 99.9f}, {0, 0}};
    for (auto [put, want] : rates) {
        ASSERT_EQ(fx->put_Rate(put), S_OK);
        fx->get_Rate(&f);
        EXPECT_NEAR(f, want, 1e-4) << put;
    }
    EXPECT_EQ(fx->put_Rate(-1), kInvalid);
    // GetErrorInfo clears the thread's error info as it hands it over, so it is read once,
    // straight after the refused put.
    auto [text, source] = fxtest::LastError();
    EXPECT_EQ(text, "Invalid argument.");
    EXPECT_EQ(source, "Sonoforge.AudioCompressor3.1");
    EXPECT_EQ(fx->put_RMSTime(-0.5f), kInvalid);
    EXPECT_EQ(fx->put_SmoothTime(-1), kInvalid);
    ASSERT_EQ(fx->put_TypeEffect(2), S_OK);
    for (LONG bad : {0, 3, -1}) EXPECT_EQ(fx->put_TypeEffect(bad), kInvalid);
    fx->get_TypeEffect(&l);
    EXPECT_EQ(l, 2) << "a refused type keeps the previous one";
    ASSERT_EQ(fx->put_dbPostAmplify(6), S_OK);
    fx->get_dbPostAmplify(&f);
    EXPECT_EQ(f, 6.0f);
}

TEST_F(Compressor, CompressesAConstantAboveTheThreshold)
{
    // T = 10^(-6/20) * 32767 = 16422.4; g = 1 - (1 - T/20000) * 0.5.
    fx->put_RMSTime(100);
    fx->put_Rate(50);
    fx->put_TypeEffect(1);
    fx->put_dbThreshold(-6);
    fx->Init();
    const std::vector<double> x(441000, 20000.0);
    auto run = streamtest::Blocks(fx.p, x, 44100);
    ASSERT_EQ(run.all.size(), x.size()) << "the last block returns the carried samples";
    // T / 20000 = 0.82112, so g = 0.91056 and 20000 becomes 18211.2. The 10000 samples at either
    // end are left out, so only the settled gain is judged.
    for (size_t i = 10000; i + 10000 < run.all.size(); ++i) ASSERT_NEAR(run.all[i], 18211.2, 0.1) << i;
    EXPECT_LT(run.blocks[0].size(), 44100u) << "the first block holds samples back";
}

TEST_F(Compressor, ZeroRateGivesTheInputBack)
{
    const auto x = streamtest::Sine(100000, 440, 30000);
    for (VARIANT_BOOL smooth : {VARIANT_FALSE, VARIANT_TRUE}) {
        fx->put_RMSTime(20);
        fx->put_Rate(0);
        fx->put_dbThreshold(-30);
        fx->put_SmoothEnabled(smooth);
        fx->Init();
        auto run = streamtest::Blocks(fx.p, x, 44100);
        ASSERT_EQ(run.all.size(), x.size());
        for (size_t i = 0; i < x.size(); ++i) {
            // Without smoothing the samples must come back bit for bit; with it an error of up to
            // 3e-5 is allowed.
            if (smooth)
                ASSERT_NEAR(run.all[i], x[i], 1e-9 * 30000) << i;
            else
                ASSERT_EQ(run.all[i], x[i]) << i;
        }
    }
}

TEST_F(Compressor, ExpanderHalvesLoudFramesOnly)
{
    fx->put_RMSTime(10);
    fx->put_Rate(50);
    fx->put_TypeEffect(2);
    fx->put_dbThreshold(-6);
    fx->put_SmoothEnabled(0);
    fx->Init();
    std::vector<double> x(88200, 20000.0);
    for (size_t i = 44100; i < x.size(); ++i) x[i] = 1000.0;
    auto run = streamtest::Blocks(fx.p, x, 44100);
    ASSERT_EQ(run.all.size(), x.size());
    // 20000 lies above the threshold of about 16422 and is halved by the 50 % rate, while 1000
    // lies below it and passes. Samples 40000 to 47999 are skipped because the level drops at
    // 44100, and frames near the drop may hold both levels.
    for (size_t i = 1000; i < 40000; ++i) ASSERT_NEAR(run.all[i], 10000.0, 1e-6) << i;
    for (size_t i = 48000; i < 88200; ++i) ASSERT_NEAR(run.all[i], 1000.0, 1e-9) << i;
}

TEST_F(Compressor, PeakExactlyAtThresholdIsNotScaled)
{
    // The threshold is rounded through float so that the peak can equal it exactly; a T in full
    // double precision could land just beside it.
    const double T = double(float(std::pow(10.0, -6.0 / 20.0) * 32767));
    fx->put_RMSTime(10);
    fx->put_Rate(99);
    fx->put_dbThreshold(-6);
    fx->put_SmoothEnabled(0);
    fx->Init();
    auto run = streamtest::Blocks(fx.p, std::vector<double>(20000, T), 20000);
    ASSERT_EQ(run.all.size(), 20000u);
    for (double v : run.all) ASSERT_EQ(v, T);
}

TEST_F(Compressor, FrameLengthIsFixedByTheFirstBlock)
{
    // A short last block does not change the frame length: the run equals one made of blocks of
    // another size.
    const auto x = streamtest::Sine(89200, 200, 25000);
    std::vector<double> outputs[2];
    const size_t blocks[] = {44100, 30000};
    for (int k = 0; k < 2; ++k) {
        fx->put_RMSTime(50);
        fx->put_Rate(80);
        fx->put_TypeEffect(1);
        fx->put_dbThreshold(-12);
        fx->put_SmoothEnabled(0);
        fx->Init();
        outputs[k] = streamtest::Blocks(fx.p, x, blocks[k]).all;
    }
    // Both first blocks are long enough for the 2205-sample frame (2205 -> 2204).
    ASSERT_EQ(outputs[0].size(), x.size());
    ASSERT_EQ(outputs[1].size(), x.size());
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(outputs[0][i], outputs[1][i], 1e-9) << i;
}

TEST_F(Compressor, LeavesTheCallersArrayAlone)
{
    fx->put_RMSTime(10);
    fx->put_Rate(90);
    fx->put_dbThreshold(-20);
    fx->Init();
    const auto x = streamtest::Sine(44100, 300, 30000);
    SAFEARRAY* a = fxtest::MakeArray(x);
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(fx->Process(&a, &out), S_OK);
    EXPECT_EQ(fxtest::Samples(a), x);
    SafeArrayDestroy(out);
    SafeArrayDestroy(a);
}

TEST_F(Compressor, ShortRunsAndBadArrays)
{
    // A run of one block shorter than 24 samples uses the 2-sample frame and comes back whole.
    fx->put_RMSTime(100);
    fx->put_Rate(50);
    fx->put_dbThreshold(-6);
    fx->Init();
    auto run = streamtest::Blocks(fx.p, std::vector<double>(20, 30000.0), 20);
    EXPECT_EQ(run.all.size(), 20u);

    SAFEARRAY* tiny = EffectArray::Create(10);
    // The junk pointer shows that Process itself writes null on failure; a variable that started
    // as null would prove nothing.
    SAFEARRAY* out = reinterpret_cast<SAFEARRAY*>(0x1);
    EXPECT_EQ(fx->Process(&tiny, &out), kInvalid);
    EXPECT_EQ(out, nullptr);
    SAFEARRAY* keep = tiny;
    EXPECT_EQ(fx->Process2(&tiny), kInvalid) << "Process2 answers what Process answered";
    EXPECT_EQ(tiny, keep);
    SafeArrayDestroy(tiny);
}

TEST_F(Compressor, SettersThroughDispatch)
{
    CComPtr<IDispatch> d;
    ASSERT_EQ(fx.QueryInterface(&d), S_OK);
    VARIANT r;
    ASSERT_EQ(fxtest::Invoke(d, 7, DISPATCH_PROPERTYPUT, {fxtest::R4(150)}, nullptr), S_OK);
    ASSERT_EQ(fxtest::Invoke(d, 7, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_R4);
    EXPECT_NEAR(r.fltVal, 99.9f, 1e-4);
    EXPECT_EQ(fxtest::Invoke(d, 9, DISPATCH_PROPERTYPUT, {fxtest::I4(5)}, nullptr), kInvalid);
    // Slots: 16/17 TypeEffect.
    void** vtbl = *reinterpret_cast<void***>(fx.p);
    using GetLong = HRESULT (*)(void*, LONG*);
    LONG type = 0;
    // The first seven slots belong to IUnknown (3) and IDispatch (4). A raw call passes the
    // interface pointer as an explicit first argument. Reading 1 over the initial 0 shows that the
    // slot is the getter and that the refused 5 changed nothing.
    reinterpret_cast<GetLong>(vtbl[16])(fx.p, &type);
    EXPECT_EQ(type, 1);
}

}  // namespace
