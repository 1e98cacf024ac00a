/*
 * Drives the audio mixer through its COM interface and checks the mixed samples, the input
 * numbering and the error codes. The fixture wraps sample vectors in SAFEARRAYs on the way in and
 * unpacks and frees the arrays that come out. Input is queued separately for each input number,
 * and an output call takes as many samples as the shortest enabled queue holds. Init has to run
 * before any input is fed, and again after a larger Count is set, because it makes the input
 * records.
 */
#include "StreamTestUtil.h"

namespace {

// The literal is too large for a signed 32-bit value, hence the cast. The tests below expect this
// code both for use before Init and for an input number without a record.
constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80040308);

class Mix : public ::testing::Test {
protected:
    // Each test gets its own mixer, so counts, gains and queued samples do not carry over.
    void SetUp() override { ASSERT_TRUE(mix = streamtest::Create<IAudioMix3>(u"Sonoforge.AudioMix3")); }

    // The gain is in percent. The array is destroyed on success and on failure alike, so the mixer
    // has to take what it needs during the call.
    HRESULT Feed(LONG num, const std::vector<double>& x, float gain = 100, DWORD rate = 44100)
    {
        SAFEARRAY* a = fxtest::MakeArray(x, rate);
        HRESULT hr = mix->SetInputArray(num, &a, gain);
        SafeArrayDestroy(a);
        return hr;
    }
    // The output samples; `size` receives the array's byte count.
    std::vector<double> Take(float gain = 100, ULONG* size = nullptr, HRESULT* hr = nullptr)
    {
        // Starts as a non-null pointer to nothing: the method must overwrite it without reading or
        // freeing what was there.
        SAFEARRAY* out = reinterpret_cast<SAFEARRAY*>(0x1);
        HRESULT r = mix->GetOutputArray(gain, &out);
        if (hr) *hr = r;
        // On failure `out` is neither read nor destroyed, since it may still hold the starting
        // value.
        if (FAILED(r)) return {};
        EXPECT_NE(out, nullptr);
        if (size) *size = EffectArray::Size(out);
        auto y = fxtest::Samples(out);
        SafeArrayDestroy(out);
        return y;
    }
    CComPtr<IAudioMix3> mix;
};

TEST_F(Mix, InputsOfDifferentLengthsWaitForEachOther)
{
    ASSERT_EQ(mix->Init(), S_OK);
    ASSERT_EQ(Feed(1, std::vector<double>(100, 1.0), 100), S_OK);
    ASSERT_EQ(Feed(2, std::vector<double>(60, 10.0), 60), S_OK);
    // 60 samples are ready on both inputs, so 40 of input 1 stay queued. The expected 6.0 is 10.0
    // at 60 percent.
    auto y = Take();
    ASSERT_EQ(y.size(), 60u);
    for (double v : y) EXPECT_DOUBLE_EQ(v, 1.0 + 6.0);
    // These 40 samples meet the 40 left over from input 1, after which both queues are empty.
    ASSERT_EQ(Feed(2, std::vector<double>(40, 20.0), 60), S_OK);
    y = Take();
    ASSERT_EQ(y.size(), 40u);
    for (double v : y) EXPECT_DOUBLE_EQ(v, 1.0 + 12.0);
    ULONG size = 0;
    y = Take(100, &size);
    EXPECT_TRUE(y.empty());
    EXPECT_EQ(size, 18u) << "nothing to mix gives a header-only array";
}

TEST_F(Mix, GainsAndOutputLevel)
{
    // Each input is scaled by its own gain and the sum by the output level: for {0, 100, 50} that
    // is (2 * 0 + 4 * 1) * 0.5 = 2.
    const struct {
        float g1, g2, out;
        double expect;
    } cases[] = {{50, 50, 100, 3.0}, {50, 50, 200, 6.0}, {100, 100, 100, 6.0}, {0, 100, 50, 2.0}};
    for (const auto& c : cases) {
        mix->Init();
        Feed(1, {2.0, 2.0}, c.g1);
        Feed(2, {4.0, 4.0}, c.g2);
        auto y = Take(c.out);
        ASSERT_EQ(y.size(), 2u);
        EXPECT_DOUBLE_EQ(y[1], c.expect);
    }
}

TEST_F(Mix, ForeignFormatsAndInputNumbers)
{
    mix->Init();
    EXPECT_EQ(Feed(1, {1, 2, 3}, 100, 22050), S_OK);  // other rate: ignored
    EXPECT_EQ(Feed(0, {5, 5}), S_OK);  // input 0 means input 1
    EXPECT_EQ(Feed(7, {1, 1}), S_OK);  // beyond Count means the last input
    // The 22050 Hz samples left no trace. 5 on input 1 and 1 on the last input add up to 6, which
    // also shows that the two calls reached different inputs.
    auto y = Take();
    EXPECT_EQ(y, (std::vector<double>{6, 6}));

    // The rate is set before Init. Samples at 22050 Hz, ignored above, are now mixed, and the
    // output header carries that rate.
    mix->put_BaseSampleRate(22050);
    mix->Init();
    Feed(1, {1, 2, 3}, 100, 22050);
    Feed(2, {1, 2, 3}, 100, 22050);
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(mix->GetOutputArray(100, &out), S_OK);
    EXPECT_EQ(EffectArray::Header(out).nSamplesPerSec, 22050u);
    EXPECT_EQ(fxtest::Samples(out), (std::vector<double>{2, 4, 6}));
    SafeArrayDestroy(out);
}

TEST_F(Mix, EnabledFlagsAreBooleans)
{
    mix->Init();
    Feed(1, {1, 1, 1});
    Feed(2, {2, 2, 2});
    // Non-zero values other than -1 are the same "enabled".
    ASSERT_EQ(mix->put_Enabled(1, 1), S_OK);
    ASSERT_EQ(mix->put_Enabled(1, 7), S_OK);
    mix->put_Enabled(2, VARIANT_FALSE);
    VARIANT_BOOL v = 0;
    mix->get_Enabled(2, &v);
    EXPECT_EQ(v, VARIANT_FALSE);
    auto y = Take();
    EXPECT_EQ(y, (std::vector<double>{1, 1, 1})) << "the output follows input 1 alone";
    mix->put_Enabled(1, VARIANT_FALSE);
    ULONG size = 0;
    y = Take(100, &size);
    EXPECT_TRUE(y.empty());
    EXPECT_EQ(size, 18u) << "no enabled input";
    // The samples fed to input 2 before it was disabled are still queued and come out once it is
    // enabled again.
    mix->put_Enabled(2, -1);
    y = Take();
    EXPECT_EQ(y, (std::vector<double>{2, 2, 2}));
}

TEST_F(Mix, CountLimitsAndUseBeforeInit)
{
    LONG n = 0;
    // Count is clamped to the range 1 to 1000, and the setter's argument outside it is not kept.
    mix->put_Count(0);
    mix->get_Count(&n);
    EXPECT_EQ(n, 1);
    mix->put_Count(5000);
    mix->get_Count(&n);
    EXPECT_EQ(n, 1000);

    // Before Init there are no input records.
    mix->put_Count(2);
    EXPECT_EQ(Feed(1, {1}), kInvalid);
    auto [text, source] = fxtest::LastError();
    EXPECT_EQ(text, "Invalid argument.");
    EXPECT_EQ(source, "Sonoforge.AudioMix3.1");
    HRESULT hr = S_OK;
    Take(100, nullptr, &hr);
    EXPECT_EQ(hr, kInvalid);
    VARIANT_BOOL v;
    EXPECT_EQ(mix->get_Enabled(1, &v), kInvalid);

    // A Count beyond the records made by Init.
    mix->Init();
    // Init made records for a Count of 2. Raising Count adds none, so input 50 fails until the
    // next Init, and output fails as well because it spans all 100 inputs.
    mix->put_Count(100);
    EXPECT_EQ(mix->put_Enabled(50, VARIANT_TRUE), kInvalid);
    Take(100, nullptr, &hr);
    EXPECT_EQ(hr, kInvalid);
    mix->Init();
    EXPECT_EQ(mix->put_Enabled(50, VARIANT_TRUE), S_OK);
}

TEST_F(Mix, LayoutByVtableAndDispatch)
{
    // Slot 14 has no member; Enabled sits in 15/16 and takes the input number.
    void** vtbl = *reinterpret_cast<void***>(mix.p);
    using Method = HRESULT (*)(void*);
    using PutEnabled = HRESULT (*)(void*, LONG, VARIANT_BOOL);
    mix->Init();
    EXPECT_EQ(reinterpret_cast<Method>(vtbl[14])(mix.p), E_NOTIMPL);
    ASSERT_EQ(reinterpret_cast<PutEnabled>(vtbl[16])(mix.p, 2, VARIANT_FALSE), S_OK);
    VARIANT_BOOL v = -1;
    mix->get_Enabled(2, &v);
    EXPECT_EQ(v, VARIANT_FALSE);

    CComPtr<IDispatch> d;
    ASSERT_EQ(mix.QueryInterface(&d), S_OK);
    VARIANT r;
    // The same property through IDispatch: the input number comes first and the new value last,
    // and the read must return VARIANT_TRUE.
    ASSERT_EQ(fxtest::Invoke(d, 201, DISPATCH_PROPERTYPUT, {fxtest::I4(2), fxtest::Bool(true)}, nullptr), S_OK);
    ASSERT_EQ(fxtest::Invoke(d, 201, DISPATCH_PROPERTYGET, {fxtest::I4(2)}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_BOOL);
    EXPECT_EQ(r.boolVal, VARIANT_TRUE);
    ASSERT_EQ(fxtest::Invoke(d, 10, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.lVal, 2);
}

}  // namespace
