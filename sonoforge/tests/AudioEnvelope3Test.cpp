// The envelope effect: gain curves over the run, corner rounding, members.
#include "EffectTestUtil.h"
#include "platform/testsupport/testsupport.h"
#include "sonoforge/AudioEnvelope3.h"
#include "sonoforge/FloatArray.h"

#include <cmath>

namespace {

// Drives the envelope effect through its COM interface and compares the samples it returns with
// known gains. The suite registers the library once, and each fixture test creates its own object
// by ProgID. A test puts time points in milliseconds with gains in percent, then the curve type
// and duration, calls Init and feeds blocks of samples. The effect's clock runs on from block to
// block, so the order and length of the blocks matter.
class Envelope : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK); }
    void SetUp() override
    {
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(u"Sonoforge.AudioEnvelope3", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IAudioEnvelope3, reinterpret_cast<void**>(&env)),
                  S_OK);
    }
    // The arrays are destroyed right after the puts, so the tests rely on the effect keeping its
    // own copy; ArraysAndMembers reads {4, 5} back afterwards. A failing ASSERT here ends this
    // helper, not the calling test.
    void SetPoints(const std::vector<float>& t, const std::vector<float>& g)
    {
        SAFEARRAY* a = FloatArray::Create(t);
        SAFEARRAY* b = FloatArray::Create(g);
        ASSERT_EQ(env->put_TimeArray(a), S_OK);
        ASSERT_EQ(env->put_pcAmplifyArray(b), S_OK);
        SafeArrayDestroy(a);
        SafeArrayDestroy(b);
    }
    CComPtr<IAudioEnvelope3> env;
};

// Neighbouring samples differ by 3, so a lost, repeated or shifted sample shows up as well as a
// wrong gain.
std::vector<double> Ramp(size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = 1000 + 3 * double(i);
    return x;
}

TEST_F(Envelope, FlatCurvesAreTheIdentity)
{
    struct Case {
        LONG type;
        std::vector<float> t, g;
    } cases[] = {
        {0, {0, 1000}, {100, 100}},
        {1, {0, 400, 1000}, {100, 100, 100}},
        {2, {0, 500}, {0, 30}},  // no points: the end value 100 % everywhere
        {3, {0, 1000}, {100, 100}},
        {4, {0, 1000}, {100, 100}},
        {0, {}, {}},  // no points at all
    };
    for (const Case& c : cases) {
        SetPoints(c.t, c.g);
        env->put_SplineType(c.type);
        env->put_Duration(1000);
        ASSERT_EQ(env->Init(), S_OK);
        const std::vector<double> x = Ramp(44100);
        env->put_LastArray(VARIANT_TRUE);
        const std::vector<double> y = fxtest::Run(env.p, x);
        ASSERT_EQ(y.size(), x.size());
        for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(y[i], x[i], 1e-9 * x[i]) << "type " << c.type << " at " << i;
    }
}

TEST_F(Envelope, LinearRampAcrossBlocks)
{
    SetPoints({0, 1000}, {0, 100});
    env->put_SplineType(0);
    env->put_Duration(1000);
    env->put_SmoothEnabled(0);
    ASSERT_EQ(env->Init(), S_OK);
    const std::vector<double> x(1000, 1000.0);
    std::vector<double> y;
    // If the clock restarted with each block, sample 300, the first of the third block, would come
    // out as 0 instead of 300.
    for (size_t n : {1u, 299u, 700u}) {  // the time runs on with the sample count
        const std::vector<double> part = fxtest::Run(env.p, std::vector<double>(x.begin(), x.begin() + n), 1000);
        y.insert(y.end(), part.begin(), part.end());
    }
    ASSERT_EQ(y.size(), 1000u);
    // At 1000 Hz one sample is 1 ms, so sample 250 has a gain of 25 % and 1000 becomes 250. The
    // tolerance leaves room for gains in single precision.
    for (size_t i = 0; i < y.size(); ++i) ASSERT_NEAR(y[i], 1000.0 * double(float(i / 10.0) / 100.0f), 1e-3) << i;
}

TEST_F(Envelope, SteepnessIsClamped)
{
    // The range is 2 to 100: -7 ends at 2 and 500 at 100, while 32 passes unchanged.
    struct Case {
        LONG put, get;
    } cases[] = {{1, 2}, {500, 100}, {32, 32}, {-7, 2}, {100, 100}};
    for (const Case& c : cases) {
        env->put_Steepness(c.put);
        LONG v = 0;
        env->get_Steepness(&v);
        EXPECT_EQ(v, c.get) << c.put;
    }
}

TEST(EnvelopeCorners, RoundingReplacesInnerPoints)
{
    std::vector<float> t, g;
    // The corner at (100, 100) gives way to the midpoints of its two sides, (50, 50) and (200,
    // 75), and the end points stay. With 2 steps just the two ends of the rounding curve are
    // emitted.
    CAudioEnvelope3::RoundCorners({0, 100, 300}, {0, 100, 50}, 2, t, g);
    EXPECT_EQ(t, (std::vector<float>{0, 50, 200, 300}));
    EXPECT_EQ(g, (std::vector<float>{0, 50, 75, 50}));
    CAudioEnvelope3::RoundCorners({0, 100, 300, 400}, {0, 100, 50, 0}, 5, t, g);
    EXPECT_EQ(t.size(), 5u * 2 + 2);
    // t[0] is the start point and t[1] to t[5] are the first corner at 0, 1/4, 1/2, 3/4 and 1, so
    // t[3] is its middle: 6.25 + 75 + 25 = 106.25.
    EXPECT_NEAR(t[3], 0.125 * 50 + 0.75 * 100 + 0.125 * 200, 1e-4);  // the Bezier M0, P, P, M1 at 1/2
    CAudioEnvelope3::RoundCorners({0, 10}, {5, 6}, 10, t, g);  // fewer than three points: unchanged
    EXPECT_EQ(t, (std::vector<float>{0, 10}));
}

// Corner rounding of four or more points repeats the midpoints between corners; the curve builds all the same.
TEST_F(Envelope, RoundedCornersWithRepeatedPoints)
{
    // The corners at 200 and 400 ms both emit their shared midpoint at 300 ms with gain 50. A
    // plain slope formula would divide by zero on the empty piece between the two, which the
    // isfinite check below would catch.
    SetPoints({0, 200, 400, 600, 800, 1000}, {100, 0, 100, 0, 100, 100});
    env->put_SplineType(1);
    env->put_Steepness(8);
    env->put_Duration(1000);
    env->put_SmoothEnabled(0);
    ASSERT_EQ(env->Init(), S_OK);
    HRESULT hr = E_FAIL;
    const std::vector<double> y = fxtest::Run(env.p, std::vector<double>(1000, 1000.0), 1000, 16, &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(y.size(), 1000u);
    EXPECT_NEAR(y[0], 1000, 1e-9);
    EXPECT_NEAR(y[300], 500, 1e-3);  // the midpoint between the first two corners
    for (double v : y) {
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_GE(v, -1e-6);
        ASSERT_LE(v, 1000 + 1e-6);  // flat-slope pieces do not overshoot
    }
}

TEST_F(Envelope, ProcessBeforeInitIsUnityGain)
{
    // With gains of zero, a Process that used the points without Init would return silence instead
    // of an exact copy.
    SetPoints({0, 1000}, {0, 0});
    env->put_Duration(1000);
    const std::vector<double> x = Ramp(500);
    const std::vector<double> y = fxtest::Run(env.p, x);
    EXPECT_EQ(y, x);
}

// Whole samples stay apart late in a run: at 1000 Hz, sample 2^24 + k sits at 16777216 + k ms, which
// a float time would round to even milliseconds.
TEST_F(Envelope, TimeKeepsWholeSamplesLateInTheRun)
{
    const float start = 16777216.0f;
    SetPoints({start, start + 10}, {0, 100});
    env->put_SplineType(0);
    env->put_Duration(start + 10);
    env->put_SmoothEnabled(0);
    ASSERT_EQ(env->Init(), S_OK);
    // The sixteen blocks of 2^20 zeros just move the clock on to sample 2^24. One input array
    // serves all the calls, while each output is a new array to destroy.
    const std::vector<double> zeros(1 << 20, 0.0);
    SAFEARRAY* in = fxtest::MakeArray(zeros, 1000);
    for (int b = 0; b < 16; ++b) {
        SAFEARRAY* out = nullptr;
        ASSERT_EQ(env->Process(&in, &out), S_OK);
        SafeArrayDestroy(out);
    }
    SafeArrayDestroy(in);
    const std::vector<double> y = fxtest::Run(env.p, std::vector<double>(11, 1000.0), 1000);
    // Sample k lies k ms into the 10 ms ramp, so its gain is 10k % and 1000 becomes 100k. With a
    // float clock, k = 1 would fall back to 16777216 and give 0.
    for (int k = 0; k <= 10; ++k) EXPECT_NEAR(y[k], 100.0 * k, 1e-3) << k;
}

TEST_F(Envelope, ArraysAndMembers)
{
    SAFEARRAY* psa = reinterpret_cast<SAFEARRAY*>(1);
    ASSERT_EQ(env->get_TimeArray(&psa), S_OK);
    EXPECT_EQ(psa, nullptr);  // none until put
    SetPoints({1, 2, 3}, {4, 5});
    ASSERT_EQ(env->get_pcAmplifyArray(&psa), S_OK);
    std::vector<float> v;
    ASSERT_TRUE(FloatArray::Read(psa, v));
    SafeArrayDestroy(psa);
    EXPECT_EQ(v, (std::vector<float>{4, 5}));
    ASSERT_EQ(env->put_TimeArray(nullptr), S_OK);
    ASSERT_EQ(env->get_TimeArray(&psa), S_OK);
    EXPECT_EQ(psa, nullptr);

    CComPtr<IDispatch> d;
    ASSERT_EQ(env.QueryInterface(&d), S_OK);
    VARIANT r;
    // Members are put by DISPID and read through the vtable, so both routes must reach the same
    // state.
    ASSERT_EQ(fxtest::Invoke(d, 10, DISPATCH_PROPERTYPUT, {fxtest::I4(45)}, nullptr), S_OK);  // SmoothTime
    LONG t = 0;
    env->get_SmoothTime(&t);
    EXPECT_EQ(t, 45);
    ASSERT_EQ(fxtest::Invoke(d, 8, DISPATCH_PROPERTYPUT, {fxtest::I4(1)}, nullptr), S_OK);  // Steepness
    ASSERT_EQ(fxtest::Invoke(d, 8, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.lVal, 2);
    ASSERT_EQ(fxtest::Invoke(d, 9, DISPATCH_PROPERTYPUT, {fxtest::R4(1234.5f)}, nullptr), S_OK);  // Duration
    float dur = 0;
    env->get_Duration(&dur);
    EXPECT_FLOAT_EQ(dur, 1234.5f);
    ASSERT_EQ(fxtest::Invoke(d, 12, DISPATCH_PROPERTYPUT, {fxtest::Bool(true)}, nullptr), S_OK);  // LastArray
    VARIANT_BOOL last = 0;
    env->get_LastArray(&last);
    EXPECT_NE(last, 0);
}

TEST_F(Envelope, BadArraysAreRefused)
{
    SAFEARRAY* out = reinterpret_cast<SAFEARRAY*>(1);
    SAFEARRAY* in = SafeArrayCreateVector(VT_UI1, 0, 10);  // shorter than the header
    EXPECT_EQ(env->Process(&in, &out), HRESULT(0x80040308));
    EXPECT_EQ(fxtest::LastError(),
              std::make_pair(std::string("Invalid argument."), std::string("Sonoforge.AudioEnvelope3.1")));
    SAFEARRAY* keep = in;
    // The FFT filter's Process2 answers S_OK even when Process fails; the envelope passes the
    // failure on. The array is not replaced, so the caller still has to destroy it.
    EXPECT_EQ(env->Process2(&in), HRESULT(0x80040308));  // Process's answer; the array stays
    EXPECT_EQ(in, keep);
    SafeArrayDestroy(in);
}

}  // namespace
