// The equalizer: its curve through the inner FFT filter, band gains on tones, members and failures.
#include "EffectTestUtil.h"
#include "platform/testsupport/testsupport.h"
#include "sonoforge/AudioEqualizer3.h"
#include "sonoforge/FloatArray.h"

#include <cmath>

namespace {

// Checks the equalizer by the level of what comes out: tones are run through it and their energy
// is compared before and after. Bands are put as frequencies with gains in dB, Init prepares a
// run, and RunAll then feeds blocks and marks the last one. The filtering itself happens in an
// inner FFT filter, so smoothing members, held-back samples and creation failures all pass through
// the equalizer from there.
class Equalizer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK); }
    void SetUp() override
    {
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(u"Sonoforge.AudioEqualizer3", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IAudioEqualizer3, reinterpret_cast<void**>(&eq)),
                  S_OK);
    }
    void SetBands(const std::vector<float>& f, const std::vector<float>& db)
    {
        SAFEARRAY* a = FloatArray::Create(f);
        SAFEARRAY* b = FloatArray::Create(db);
        ASSERT_EQ(eq->put_FrequencyArray(a), S_OK);
        ASSERT_EQ(eq->put_dbGainArray(b), S_OK);
        SafeArrayDestroy(a);
        SafeArrayDestroy(b);
    }
    // The whole run in one-second blocks, the last one marked.
    std::vector<double> RunAll(const std::vector<double>& x, DWORD rate)
    {
        std::vector<double> y;
        for (size_t pos = 0; pos < x.size(); pos += rate) {
            const size_t n = std::min<size_t>(rate, x.size() - pos);
            if (pos + n == x.size()) {
                // The mark goes in before the block it belongs to, since that block must also
                // bring out the samples held back so far. For 100000 samples at 44100 Hz it
                // precedes the third block, of 11800.
                EXPECT_EQ(eq->put_LastArray(VARIANT_TRUE), S_OK);
            }
            HRESULT hr = E_FAIL;
            const std::vector<double> part =
                fxtest::Run(eq.p, std::vector<double>(x.begin() + pos, x.begin() + pos + n), rate, 16, &hr);
            // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function
            // that returns a value.
            EXPECT_EQ(hr, S_OK);
            y.insert(y.end(), part.begin(), part.end());
        }
        return y;
    }
    // Level change in dB of a tone, measured away from the run's edges.
    double ToneGainDb(double frequency, DWORD rate)
    {
        const size_t n = 2 * rate;
        std::vector<double> x(n);
        for (size_t i = 0; i < n; ++i) x[i] = 1000 * std::sin(2 * M_PI * frequency * double(i) / rate);
        // Each measurement prepares a new run, so one test can try several tones and rates; the
        // bands must be put before.
        EXPECT_EQ(eq->Init(), S_OK);
        const std::vector<double> y = RunAll(x, rate);
        EXPECT_EQ(y.size(), n);
        double ex = 0, ey = 0;
        // Only the middle second counts, which leaves out cross-fades and filter tails and holds
        // whole periods of an integer frequency. Four times the amplitude is 16 times the energy:
        // 10 log10(16) = 12.04 dB.
        for (size_t i = rate / 2; i < n - rate / 2; ++i) {
            ex += x[i] * x[i];
            ey += y[i] * y[i];
        }
        return 10 * std::log10(ey / ex);
    }
    CComPtr<IAudioEqualizer3> eq;
};

TEST_F(Equalizer, ZeroDbBandsAreTheIdentity)
{
    SetBands({0, 1000, 22050}, {0, 0, 0});
    ASSERT_EQ(eq->Init(), S_OK);
    std::vector<double> x(100000);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 8000 * std::sin(0.01 * i) + 3000 * std::sin(1.3 * i);
    const std::vector<double> y = RunAll(x, 44100);
    ASSERT_EQ(y.size(), x.size());
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(y[i], x[i], 1e-9 * 11000) << i;
}

TEST_F(Equalizer, BandRaisesItsToneOnly)
{
    SetBands({0, 500, 1000, 2000, 22050}, {0, 0, 12, 0, 0});
    // A curve laid out once for 44100 Hz would put its 1000 Hz peak at 500 Hz in blocks of 22050
    // Hz.
    for (DWORD rate : {44100u, 22050u, 48000u}) {  // the curve follows the blocks' rate
        EXPECT_NEAR(ToneGainDb(1000, rate), 12.0, 0.5) << rate;
        EXPECT_NEAR(ToneGainDb(4000, rate), 0.0, 1.0) << rate;
    }
}

TEST_F(Equalizer, AboveTheTopBandIsUnchanged)
{
    SetBands({0, 1000, 3000}, {-20, -20, -20});
    EXPECT_NEAR(ToneGainDb(1000, 44100), -20.0, 0.5);
    // 8000 Hz lies beyond the last band at 3000 Hz, whose -20 dB must not be carried upwards.
    EXPECT_NEAR(ToneGainDb(8000, 44100), 0.0, 0.5);
}

TEST_F(Equalizer, UnequalBandsAnswerFalse)
{
    // The puts accept lists of different lengths and Init reports the mismatch. S_FALSE is a
    // success code, so a caller testing with FAILED would miss it.
    SetBands(std::vector<float>(10, 100.0f), std::vector<float>(9, 0.0f));
    EXPECT_EQ(eq->Init(), S_FALSE);
}

TEST_F(Equalizer, SmoothingMembersAreTheInnerFilters)
{
    ASSERT_EQ(eq->put_SmoothTime(37), S_OK);
    LONG t = 0;
    ASSERT_EQ(eq->get_SmoothTime(&t), S_OK);
    EXPECT_EQ(t, 37);
    ASSERT_EQ(eq->put_SmoothEnabled(0), S_OK);
    VARIANT_BOOL b = 1;
    ASSERT_EQ(eq->get_SmoothEnabled(&b), S_OK);
    EXPECT_EQ(b, 0);
    CComPtr<IDispatch> d;
    ASSERT_EQ(eq.QueryInterface(&d), S_OK);
    VARIANT r;
    ASSERT_EQ(fxtest::Invoke(d, 30, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.lVal, 37);
    ASSERT_EQ(fxtest::Invoke(d, 50, DISPATCH_PROPERTYPUT, {fxtest::Bool(true)}, nullptr), S_OK);
    // b is 0 from the check above, so a non-zero value must come from this getter.
    ASSERT_EQ(eq->get_LastArray(&b), S_OK);
    EXPECT_NE(b, 0);
}

TEST_F(Equalizer, ArraysReadBack)
{
    SAFEARRAY* psa = reinterpret_cast<SAFEARRAY*>(1);
    ASSERT_EQ(eq->get_dbGainArray(&psa), S_OK);
    EXPECT_EQ(psa, nullptr);
    SetBands({100, 200}, {3, -3});
    ASSERT_EQ(eq->get_FrequencyArray(&psa), S_OK);
    std::vector<float> v;
    ASSERT_TRUE(FloatArray::Read(psa, v));
    SafeArrayDestroy(psa);
    EXPECT_EQ(v, (std::vector<float>{100, 200}));
    ASSERT_EQ(eq->put_dbGainArray(nullptr), S_OK);
    ASSERT_EQ(eq->get_dbGainArray(&psa), S_OK);
    EXPECT_EQ(psa, nullptr);
    EXPECT_EQ(eq->Init(), S_FALSE);  // 2 frequencies, no gains
}

TEST_F(Equalizer, ProcessTwoThroughTheInnerFilter)
{
    // -6.0206 dB halves the amplitude. Smoothing is off below, so the samples at both edges must
    // be 500 as well.
    SetBands({0, 22050}, {-6.0206f, -6.0206f});
    eq->put_SmoothEnabled(0);
    ASSERT_EQ(eq->Init(), S_OK);
    eq->put_LastArray(VARIANT_TRUE);
    SAFEARRAY* a = fxtest::MakeArray(std::vector<double>(500, 1000.0));
    ASSERT_EQ(eq->Process2(&a), S_OK);
    const std::vector<double> y = fxtest::Samples(a);
    SafeArrayDestroy(a);
    ASSERT_EQ(y.size(), 500u);
    for (double v : y) ASSERT_NEAR(v, 500.0, 1e-4);
}

// Without its inner filter the equalizer answers the creation failure instead of calling through null.
TEST(EqualizerWithoutInnerFilter, AnswersTheFailure)
{
    ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK);
    // Registering first lets this call succeed whatever ran before. The equalizer is then created
    // directly from its class, which needs no registration, while its inner filter cannot be
    // found.
    ASSERT_EQ(testsupport::UnregisterServer("libsonoforge.so"), S_OK);
    CComPtr<IAudioEqualizer3> eq;
    ASSERT_EQ(CAudioEqualizer3::CreateInstance(&eq.p), S_OK);
    // The registration is back before the first call, yet the failure stays: the inner filter is
    // not created anew on later calls. Other tests creating objects by ProgID need the
    // registration too.
    ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK);
    EXPECT_EQ(eq->Init(), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(eq->put_SmoothTime(10), REGDB_E_CLASSNOTREG);
    LONG t = 0;
    EXPECT_EQ(eq->get_SmoothTime(&t), REGDB_E_CLASSNOTREG);
    HRESULT hr = S_OK;
    fxtest::Run(eq.p, std::vector<double>(100, 1.0), 44100, 16, &hr);
    EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
}

}  // namespace
