// The FIR filter effect: member rules, refused runs, and output against direct convolution.
#include "EffectTestUtil.h"
#include "platform/testsupport/testsupport.h"
#include "sonoforge/FloatArray.h"
#include "sonoforge/dsp/FirDesign.h"

#include <cmath>
#include <random>

namespace {

// Checks the FIR filter against a convolution computed in the test with taps from the same design
// function. Bands are given as three lists of equal count, frequencies, gains in dB and weights,
// and Init must accept them before Process will run. Blocks then share one history of past samples
// and one output gain, which the first block fixes. Unlike the FFT filter it holds nothing back:
// each block returns as many samples as it received.
class FIRFilter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK); }
    void SetUp() override
    {
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(u"Sonoforge.AudioFIRFilter3", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IAudioFIRFilter3, reinterpret_cast<void**>(&fir)),
                  S_OK);
    }
    // One helper serves all three lists by taking the put method as a member pointer; the calling
    // convention has to be part of the pointer's type. The array is destroyed here whatever the
    // put answered.
    static HRESULT Put(HRESULT (STDMETHODCALLTYPE IAudioFIRFilter3::*put)(SAFEARRAY*), IAudioFIRFilter3* fx,
                       const std::vector<float>& v)
    {
        SAFEARRAY* psa = FloatArray::Create(v);
        HRESULT hr = (fx->*put)(psa);
        SafeArrayDestroy(psa);
        return hr;
    }
    static std::vector<float> Get(HRESULT (STDMETHODCALLTYPE IAudioFIRFilter3::*get)(SAFEARRAY**), IAudioFIRFilter3* fx)
    {
        SAFEARRAY* psa = nullptr;
        EXPECT_EQ((fx->*get)(&psa), S_OK);
        std::vector<float> v;
        EXPECT_TRUE(FloatArray::Read(psa, v));
        SafeArrayDestroy(psa);
        return v;
    }
    void SetBands(const std::vector<float>& f, const std::vector<float>& db, const std::vector<float>& w)
    {
        ASSERT_EQ(Put(&IAudioFIRFilter3::put_FreqArray, fir, f), S_OK);
        ASSERT_EQ(Put(&IAudioFIRFilter3::put_dbGainArray, fir, db), S_OK);
        ASSERT_EQ(Put(&IAudioFIRFilter3::put_WeightArray, fir, w), S_OK);
    }
    CComPtr<IAudioFIRFilter3> fir;
};

// Entries with the same index in the three lists belong together. The curve is 0 dB at 0 and 4000
// Hz and -60 dB at 5000 and 22050 Hz, with ten times the weight there; the -1 entry between the
// two groups has weight 0.
const std::vector<float> kFreq = {0, 4000, -1, 5000, 22050};
const std::vector<float> kDb = {0, 0, 0, -60, -60};
const std::vector<float> kWeight = {1, 1, 0, 10, 10};

TEST_F(FIRFilter, CoefficientCountIsLimitedAndEven)
{
    struct Case {
        // Values are limited to 10 to 256 and odd ones go down to the next even number: 301 gives
        // 256, 51 gives 50 and 7 gives 10.
        LONG put, get;
    } cases[] = {{7, 10}, {301, 256}, {51, 50}, {10, 10}, {11, 10}, {256, 256}, {255, 254}, {-5, 10}, {100, 100}};
    LONG v = 0;
    ASSERT_EQ(fir->get_CoefficientCount(&v), S_OK);
    EXPECT_EQ(v, 50);
    for (const Case& c : cases) {
        ASSERT_EQ(fir->put_CoefficientCount(c.put), S_OK);
        ASSERT_EQ(fir->get_CoefficientCount(&v), S_OK);
        EXPECT_EQ(v, c.get) << c.put;
    }
}

TEST_F(FIRFilter, ListsReadBack)
{
    EXPECT_TRUE(Get(&IAudioFIRFilter3::get_FreqArray, fir).empty());
    ASSERT_EQ(Put(&IAudioFIRFilter3::put_dbGainArray, fir, {0.0f, -6.0206f, 20.0f}), S_OK);
    // Gains come back as linear factors, 20 dB as 10, while frequencies and weights below return
    // exactly as put.
    const std::vector<float> g = Get(&IAudioFIRFilter3::get_dbGainArray, fir);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_FLOAT_EQ(g[0], 1.0f);
    EXPECT_NEAR(g[1], 0.5f, 1e-6);
    EXPECT_NEAR(g[2], 10.0f, 1e-5);
    ASSERT_EQ(Put(&IAudioFIRFilter3::put_FreqArray, fir, kFreq), S_OK);
    EXPECT_EQ(Get(&IAudioFIRFilter3::get_FreqArray, fir), kFreq);
    ASSERT_EQ(Put(&IAudioFIRFilter3::put_WeightArray, fir, kWeight), S_OK);
    EXPECT_EQ(Get(&IAudioFIRFilter3::get_WeightArray, fir), kWeight);
}

TEST_F(FIRFilter, MismatchedListsRefuseInitAndProcess)
{
    SetBands({0, 1000, 2000}, {0, 0, 0}, {1, 1});
    EXPECT_EQ(fir->Init(), HRESULT(0x80040308));
    const auto err = fxtest::LastError();
    EXPECT_EQ(err.first, "Invalid argument.");
    EXPECT_EQ(err.second, "Sonoforge.AudioFIRFilter3.1");
    HRESULT hr = S_OK;
    fxtest::Run(fir.p, std::vector<double>(1000, 1.0), 44100, 16, &hr);
    EXPECT_EQ(hr, HRESULT(0x80040308));

    SetBands(kFreq, kDb, kWeight);
    ASSERT_EQ(fir->Init(), S_OK);
    EXPECT_EQ(fxtest::Run(fir.p, std::vector<double>(1000, 1.0), 44100, 16, &hr).size(), 1000u);
    EXPECT_EQ(hr, S_OK);

    // A list put with another count after Init: no Process until the next Init.
    ASSERT_EQ(Put(&IAudioFIRFilter3::put_WeightArray, fir, {1, 1, 0, 10}), S_OK);
    fxtest::Run(fir.p, std::vector<double>(1000, 1.0), 44100, 16, &hr);
    EXPECT_EQ(hr, HRESULT(0x80040308));
    ASSERT_EQ(Put(&IAudioFIRFilter3::put_WeightArray, fir, kWeight), S_OK);
    fxtest::Run(fir.p, std::vector<double>(1000, 1.0), 44100, 16, &hr);
    // Five weights again are not enough: the put with four has dropped the preparation, and only a
    // new Init brings it back.
    EXPECT_EQ(hr, HRESULT(0x80040308));
    ASSERT_EQ(fir->Init(), S_OK);
    fxtest::Run(fir.p, std::vector<double>(1000, 1.0), 44100, 16, &hr);
    EXPECT_EQ(hr, S_OK);
}

TEST_F(FIRFilter, ProcessBeforeInitIsRefused)
{
    // The lists are valid, so the refusal comes from the missing Init alone. The envelope, by
    // contrast, passes samples unchanged in this state.
    SetBands(kFreq, kDb, kWeight);
    HRESULT hr = S_OK;
    fxtest::Run(fir.p, std::vector<double>(100, 1.0), 44100, 16, &hr);
    EXPECT_EQ(hr, HRESULT(0x80040308));
}

// Output = direct convolution with the designed taps, times the gain the first block fixed; a block
// shorter than the tap count is filtered with the history like any other.
TEST_F(FIRFilter, OutputIsDirectConvolutionTimesFirstBlockGain)
{
    // A short and a long filter; blocks shorter and longer than the taps (the long blocks of the
    // long filter go through fast convolution, the others are summed directly).
    for (int taps : {64, 256}) {
        SCOPED_TRACE(taps);
        const std::vector<float> db = {6, 6, 0, -60, -60};  // peak gain 2: the first block scales it down
        SetBands(kFreq, db, kWeight);
        ASSERT_EQ(fir->put_CoefficientCount(taps), S_OK);
        ASSERT_EQ(fir->put_SmoothEnabled(0), S_OK);
        ASSERT_EQ(fir->Init(), S_OK);

        std::mt19937 gen(11);
        std::uniform_real_distribution<double> dist(-10000, 10000);
        // The lengths include an empty block, a single sample and 63, one less than the shorter
        // filter. Each still has to leave the history right for the block after it.
        const size_t sizes[] = {4410, 30, 1, 0, 2000, 63, 5000};
        std::vector<double> all, out;
        std::vector<size_t> firstBlock;
        for (size_t n : sizes) {
            std::vector<double> x(n);
            for (double& v : x) v = dist(gen);
            all.insert(all.end(), x.begin(), x.end());
            HRESULT hr = E_FAIL;
            std::vector<double> y = fxtest::Run(fir.p, x, 44100, 16, &hr);
            ASSERT_EQ(hr, S_OK);
            ASSERT_EQ(y.size(), n);
            out.insert(out.end(), y.begin(), y.end());
        }

        // The taps as the effect designs them: linear gains in single precision, the rate as a float.
        std::vector<float> gains;
        // The design must start from the same rounded inputs as the effect's; gains computed in
        // double would give slightly different taps and miss the tight tolerance below.
        for (float v : db) gains.push_back(std::pow(10.0f, v / 20.0f));
        FirDesign design(taps);
        DesignFIR(design, kFreq.data(), gains.data(), kWeight.data(), 5, 44100.0f);
        const double* h = design.m_Coefficients;
        std::vector<double> s(all.size(), 0.0);
        // Stopping at j <= i treats everything before the run as silence. The sum goes over the
        // joined input, so block borders must leave no trace in the output.
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = 0; j < size_t(taps) && j <= i; ++j) s[i] += h[j] * all[i - j];
        double peakIn = 0, peakSum = 0;
        // Only the first 4410 samples decide the gain. If they peak at 10000 and their filtered
        // form at 12500, the factor is 0.8, and it stays 0.8 for louder blocks later.
        for (size_t i = 0; i < sizes[0]; ++i) {
            peakIn = std::max(peakIn, std::fabs(all[i]));
            peakSum = std::max(peakSum, std::fabs(s[i]));
        }
        const double gain = std::min(1.0, peakIn / peakSum);
        EXPECT_LT(gain, 0.99);  // the design peaks above the input: the scale is active
        // The tolerance is relative for sums above 1 and absolute below, where a relative one
        // would become too small near zero.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], s[i] * gain, 1e-9 * std::max(1.0, std::fabs(s[i]))) << i;
    }
}

TEST_F(FIRFilter, CrossFadesCoverATenthOfTheBlock)
{
    SetBands(kFreq, kDb, kWeight);
    std::vector<double> x(1000);
    // The offset of 500 makes the first sample non-zero, so that dry and wet can be told apart at
    // y[0].
    for (size_t i = 0; i < x.size(); ++i) x[i] = 1000 * std::sin(0.3 * i) + 500;
    ASSERT_EQ(fir->put_SmoothEnabled(0), S_OK);
    ASSERT_EQ(fir->Init(), S_OK);
    const std::vector<double> wet = fxtest::Run(fir.p, x);
    ASSERT_EQ(fir->put_SmoothEnabled(-1), S_OK);
    // The second Init clears the history and the gain of the first run, so both runs filter the
    // same samples from silence and differ by the cross-fades alone.
    ASSERT_EQ(fir->Init(), S_OK);
    ASSERT_EQ(fir->put_LastArray(-1), S_OK);
    const std::vector<double> y = fxtest::Run(fir.p, x);
    ASSERT_EQ(y.size(), 1000u);
    EXPECT_DOUBLE_EQ(y[0], x[0]);
    // A tenth of 1000 samples is 100, so 0 to 99 form the first zone and sample 99 is still a
    // mixture. The end zone begins at 900, and 901 is its first mixed sample.
    EXPECT_NE(y[99], wet[99]);
    for (size_t i = 100; i <= 900; ++i) ASSERT_DOUBLE_EQ(y[i], wet[i]) << i;  // the end zone starts wet
    EXPECT_NE(y[901], wet[901]);
}

TEST_F(FIRFilter, HeaderOnlyArrayIsCopied)
{
    SetBands(kFreq, kDb, kWeight);
    ASSERT_EQ(fir->Init(), S_OK);
    SAFEARRAY* in = fxtest::MakeArray({});
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(fir->Process(&in, &out), S_OK);
    ASSERT_EQ(EffectArray::Size(out), 18u);
    EXPECT_EQ(std::memcmp(EffectArray::Bytes(in), EffectArray::Bytes(out), 18), 0);
    SafeArrayDestroy(out);
    // Process2 replaces the caller's array and answers S_OK.
    SAFEARRAY* keep = in;
    ASSERT_EQ(fir->Process2(&in), S_OK);
    EXPECT_NE(in, keep);
    SafeArrayDestroy(in);
}

TEST_F(FIRFilter, MembersThroughInvoke)
{
    CComPtr<IDispatch> d;
    ASSERT_EQ(fir.QueryInterface(&d), S_OK);
    VARIANT r;
    // DISPIDs differ between the effects: 10 is the coefficient count here but SmoothTime on the
    // envelope. The limit applies on this route too, so 7 reads back as 10.
    ASSERT_EQ(fxtest::Invoke(d, 10, DISPATCH_PROPERTYPUT, {fxtest::I4(7)}, nullptr), S_OK);
    ASSERT_EQ(fxtest::Invoke(d, 10, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_I4);
    EXPECT_EQ(r.lVal, 10);
    ASSERT_EQ(fxtest::Invoke(d, 30, DISPATCH_PROPERTYPUT, {fxtest::I4(35)}, nullptr), S_OK);
    LONG t = 0;
    fir->get_SmoothTime(&t);
    EXPECT_EQ(t, 35);
    // Init by DISPID reports the mismatch like the vtable call.
    SetBands({0, 1000}, {0}, {1, 1});
    EXPECT_EQ(fxtest::Invoke(d, 1, DISPATCH_METHOD, {}, nullptr), HRESULT(0x80040308));
}

}  // namespace
