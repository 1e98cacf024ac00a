/*
 * Drives an audio generator through its COM interface and compares the samples with closed forms
 * worked out here. Each test sets properties, usually calls Init, then takes blocks from Process;
 * waveforms run on from block to block, so the expected phase is counted over the joined blocks.
 * Noise can be foretold because the generator draws its seed from CRandom15, whose state is shared
 * within the process: the test seeds it just before the block and repeats the same draw for its
 * own CGaussNoise.
 */
#include "StreamTestUtil.h"

#include "sonoforge/AudioGenerator3.h"
#include "sonoforge/dsp/GaussNoise.h"
#include "sonoforge/dsp/Random15.h"

namespace {

// Created in this process (not through the loaded server) so the tests can seed the shared
// pseudo-random source the noise draws its seeds from.
class Generator : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CAudioGenerator3::CreateInstance(&gen.p), S_OK); }

    // Process hands back a SAFEARRAY that the caller owns, so it is destroyed once its samples are
    // copied.
    std::vector<double> Next()
    {
        SAFEARRAY* out = nullptr;
        EXPECT_EQ(gen->Process(&out), S_OK);
        auto y = fxtest::Samples(out);
        SafeArrayDestroy(out);
        return y;
    }
    std::vector<double> Blocks(int count)
    {
        std::vector<double> all;
        for (int b = 0; b < count; ++b) {
            auto y = Next();
            all.insert(all.end(), y.begin(), y.end());
        }
        return all;
    }
    CComPtr<IAudioGenerator3> gen;
};

TEST_F(Generator, DefaultsGiveSilence)
{
    gen->Init();
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(gen->Process(&out), S_OK);
    // 18 bytes of WAVEFORMATEX, then 100 ms at 44100 Hz as 4410 samples of 8 bytes each.
    ASSERT_EQ(EffectArray::Size(out), 18u + 8u * 4410u);
    const WAVEFORMATEX h = EffectArray::Header(out);
    EXPECT_EQ(h.wFormatTag, 0x9999);
    EXPECT_EQ(h.nSamplesPerSec, 44100u);
    EXPECT_EQ(h.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(h.wBitsPerSample, 16);
    for (double v : fxtest::Samples(out)) ASSERT_EQ(v, 0.0);
    SafeArrayDestroy(out);
}

TEST_F(Generator, LongBlocksCountIn64Bits)
{
    gen->put_AudioArrayDuration(100000);
    gen->Init();
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(gen->Process(&out), S_OK);
    // 44100 * 100000 ms is 4410000000, more than 32 bits hold, before the division by 1000 brings
    // it down to 4410000.
    EXPECT_EQ(EffectArray::SampleCount(out), 4410000u);
    SafeArrayDestroy(out);
}

TEST_F(Generator, SineSquareAndTriangleMatchClosedForms)
{
    // Blocks of 100 ms (4410 samples) cut the periods of 1000 Hz (44 samples) mid-way.
    const double A = 32767;
    gen->put_dbLevel(0);
    gen->put_SignalFrequency(1000);

    gen->put_Type(5);
    gen->Init();
    auto y = Blocks(5);
    ASSERT_EQ(y.size(), 5u * 4410u);
    EXPECT_EQ(y[0], 0.0);
    for (size_t i = 0; i < y.size(); ++i) {
        ASSERT_NEAR(y[i], A * std::sin(2 * M_PI * 1000 * double(i) / 44100), 1e-6) << i;
        ASSERT_LE(std::fabs(y[i]), A);
    }

    gen->put_Type(7);
    gen->Init();
    y = Blocks(3);
    // 44100 / 1000 is cut to a whole period of 44 samples, 22 high and 22 low. The first block
    // ends 10 samples into a period, since 4410 = 100 * 44 + 10, so a waveform restarted with each
    // block would fail here.
    for (size_t i = 0; i < y.size(); ++i) ASSERT_EQ(y[i], i % 44 < 22 ? A : -A) << i;

    gen->put_Type(8);
    gen->Init();
    y = Blocks(3);
    // P = 44, E = 22, Q = 11: h = (11 + i) mod 44 rises over the first half, falls over the second.
    for (size_t i = 0; i < y.size(); ++i) {
        // Sample 0 has h = 11 and v = 0, sample 11 has h = 22 and the peak 1, sample 33 has h = 0
        // and the trough -1.
        const double h = double((11 + i) % 44);
        const double v = h < 22 ? 2 * h / 22 - 1 : (88 - 2 * h) / 22 - 1;
        ASSERT_NEAR(y[i], A * v, 1e-9) << i;
    }
    EXPECT_EQ(y[0], 0.0);
}

TEST_F(Generator, ChirpIsALinearSweepAcrossBlocks)
{
    // f0 = 500, f1 = 3000; sweeps of U samples repeat, the phase runs on. Sweeps of 1000 ms end
    // at block ends, sweeps of 250 ms (11025 samples) inside blocks.
    for (LONGLONG ms : {1000LL, 250LL}) {
        SCOPED_TRACE(ms);
        gen->put_Type(6);
        gen->put_dbLevel(0);
        gen->put_SignalFrequency(500);
        gen->put_SignalFrequencyEnd(3000);
        gen->put_ChirpTime(ms);
        gen->Init();
        auto y = Blocks(25);
        const double R = 44100, U = double(ms) * 44.1, l = 2500.0 / U;
        double phase = 0;
        size_t c = 0;
        for (size_t i = 0; i < y.size(); ++i) {
            // The phase is the integral of a frequency that rises from 500 Hz by l per sample,
            // with c counting the samples within the sweep.
            const double p = phase + 2 * M_PI * (500 * double(c) / R + l * double(c) * double(c) / (2 * R));
            ASSERT_NEAR(y[i], 32767 * std::sin(p), 2e-3) << i;
            if (double(++c) >= U) {
                // The finished sweep's whole phase is carried over. A 250 ms sweep makes 125 +
                // 312.5 = 437.5 turns, so dropping it would flip the sign of the next sweep.
                phase += 2 * M_PI * (500 * U / R + l * U * U / (2 * R));
                c = 0;
            }
        }
    }
}

TEST_F(Generator, SetterRules)
{
    float f = 0;
    gen->get_dbLevel(&f);
    EXPECT_NEAR(f, -6.0206, 1e-4);
    gen->put_dbLevel(0);
    gen->get_dbLevel(&f);
    EXPECT_EQ(f, 0.0f);

    // A smoothing time of 0 is refused while one that is too long is cut to 100; the block
    // duration is cut at both ends, to 1 and 100000.
    EXPECT_EQ(gen->put_SmoothTime(0), E_INVALIDARG);
    gen->put_SmoothTime(500);
    LONG l = 0;
    gen->get_SmoothTime(&l);
    EXPECT_EQ(l, 100);
    gen->put_AudioArrayDuration(0);
    gen->get_AudioArrayDuration(&l);
    EXPECT_EQ(l, 1);
    gen->put_AudioArrayDuration(200000);
    gen->get_AudioArrayDuration(&l);
    EXPECT_EQ(l, 100000);

    EXPECT_EQ(gen->put_ModulationFrequency(-1), E_INVALIDARG);
    EXPECT_EQ(gen->put_SignalFrequency(0), E_INVALIDARG);
    EXPECT_EQ(gen->put_SignalFrequencyEnd(-5), E_INVALIDARG);
    EXPECT_EQ(gen->put_FadingTime(0), E_INVALIDARG);
    EXPECT_EQ(gen->put_ChirpTime(-1), E_INVALIDARG);
    EXPECT_EQ(gen->put_ModulationDepth(101), E_INVALIDARG);
    // Each whole percent must read back unchanged. A stored fraction cut back to an integer would
    // lose some of them: 0.29 * 100 is just below 29 in double.
    for (int d = 0; d <= 100; ++d) {
        ASSERT_EQ(gen->put_ModulationDepth((unsigned char)d), S_OK);
        unsigned char v = 0;
        gen->get_ModulationDepth(&v);
        ASSERT_EQ(v, d);
    }
    gen->put_BaseSampleSize(24);
    gen->put_BaseSampleRate(48000);
    gen->put_AudioArrayDuration(10);
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(gen->Process(&out), S_OK);
    const WAVEFORMATEX h = EffectArray::Header(out);
    EXPECT_EQ(h.nBlockAlign, 3);
    EXPECT_EQ(h.nAvgBytesPerSec, 144000u);
    EXPECT_EQ(EffectArray::SampleCount(out), 480u);
    SafeArrayDestroy(out);
}

TEST_F(Generator, PeriodicWavesRefuseFrequenciesFromHalfTheRate)
{
    gen->put_SignalFrequency(22050);
    for (LONG type : {7L, 8L}) {
        gen->put_Type(type);
        gen->Init();
        // A non-null start value shows that Process itself clears the pointer when it refuses.
        SAFEARRAY* out = reinterpret_cast<SAFEARRAY*>(0x1);
        EXPECT_EQ(gen->Process(&out), E_INVALIDARG) << type;
        EXPECT_EQ(out, nullptr);
    }
    gen->put_SignalFrequency(22049);
    gen->put_Type(7);
    auto y = Next();
    EXPECT_EQ(y.size(), 4410u);
}

TEST_F(Generator, NoiseFromAnInjectedSeed)
{
    gen->put_Type(2);
    gen->put_dbLevel(-20);
    gen->Init();
    CRandom15::Seed(77);
    auto y = Next();
    // The block's generator starts from the next value of the shared source.
    CRandom15::Seed(77);
    CGaussNoise g;
    g.Seed(CRandom15::Next());
    // -20 dB is a factor of 0.1, rounded to float here because the unrounded double would miss the
    // 1e-9 tolerance.
    const double L0 = double(float(std::pow(10.0, double(-20.0f / 20.0f))));
    double squares = 0;
    for (size_t i = 0; i < y.size(); ++i) {
        ASSERT_NEAR(y[i], std::clamp(g.Next() * L0, -1.0, 1.0) * 32767, 1e-9) << i;
        squares += y[i] * y[i];
    }
    EXPECT_NEAR(std::sqrt(squares / double(y.size())), 3276.7, 150);

    // A drawn seed of 0 still makes noise.
    gen->put_Type(3);
    for (uint32_t s = 0; s < 200000; ++s) {
        CRandom15::Seed(s);
        if (CRandom15::Next() == 0) {
            // Finding the seed used up its first value, so seeding again makes 0 the value the
            // next block draws.
            CRandom15::Seed(s);
            break;
        }
    }
    y = Next();
    EXPECT_GT(streamtest::Rms(y, 0, y.size()), 100.0);
}

TEST_F(Generator, ModulationAndFade)
{
    // Depth 100 % at 1 Hz on a constant-level square: the gain swings between 0 and 1.
    gen->put_Type(7);
    gen->put_SignalFrequency(11025);  // period 4: + + - -
    gen->put_dbLevel(0);
    gen->put_UseModulation(VARIANT_TRUE);
    gen->put_ModulationFrequency(1);
    gen->put_ModulationDepth(100);
    gen->put_AudioArrayDuration(1000);
    gen->Init();
    auto y = Next();
    double low = 1e9, high = 0;
    for (double v : y) {
        low = std::min(low, std::fabs(v));
        high = std::max(high, std::fabs(v));
    }
    EXPECT_NEAR(high, 32767, 1);
    EXPECT_LT(low, 1);
    EXPECT_NEAR(std::fabs(y[22050]), 0.0, 1.0) << "cos(pi) at half a second";

    // Fade over 100 ms (U = 4410) from 0 dB to -80 dB, then back to the start level.
    gen->put_UseModulation(VARIANT_FALSE);
    gen->put_UseFading(VARIANT_TRUE);
    gen->put_FadingTime(100);
    gen->put_AudioArrayDuration(200);
    gen->Init();
    y = Next();
    EXPECT_NEAR(std::fabs(y[0]), 32767, 1e-6);
    // -80 dB is a factor of 0.0001, and the fall is linear in amplitude, not in dB: halfway the
    // gain is 1 - 0.9999 / 2 = 0.50005.
    EXPECT_NEAR(std::fabs(y[2205]), 32767 * (1 - 0.9999 * 2205 / 4410.0), 0.5);
    EXPECT_NEAR(std::fabs(y[4410]), 32767 * 0.0001, 0.05);
    // Sample 4410 still holds the end level, so one fade cycle spans 4411 samples.
    EXPECT_NEAR(std::fabs(y[4411]), 32767, 1e-6) << "the cycle starts again";
}

TEST_F(Generator, LayoutByVtableAndDispatch)
{
    // Slot 8 Process (OutArray only), 9/10 AudioArrayDuration, 11/12 BaseSampleSize (DISPID
    // 19), 13/14 BaseSampleRate (DISPID 10).
    void** vtbl = *reinterpret_cast<void***>(gen.p);
    using PutLong = HRESULT (*)(void*, LONG);
    using ProcessFn = HRESULT (*)(void*, SAFEARRAY**);
    // Calls by raw slot index with the object as first argument, as a binary client would;
    // reordering the interface would send these calls to other methods.
    reinterpret_cast<PutLong>(vtbl[10])(gen.p, 10);  // AudioArrayDuration
    reinterpret_cast<PutLong>(vtbl[14])(gen.p, 8000);  // BaseSampleRate
    reinterpret_cast<PutLong>(vtbl[12])(gen.p, 8);  // BaseSampleSize
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(reinterpret_cast<ProcessFn>(vtbl[8])(gen.p, &out), S_OK);
    EXPECT_EQ(EffectArray::SampleCount(out), 80u);
    EXPECT_EQ(EffectArray::Header(out).wBitsPerSample, 8);
    SafeArrayDestroy(out);

    CComPtr<IDispatch> d;
    ASSERT_EQ(gen.QueryInterface(&d), S_OK);
    VARIANT r, t;
    VariantInit(&t);
    t.vt = VT_I8;
    t.llVal = 2500;
    ASSERT_EQ(fxtest::Invoke(d, 25, DISPATCH_PROPERTYPUT, {t}, nullptr), S_OK);  // FadingTime
    ASSERT_EQ(fxtest::Invoke(d, 25, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_I8);
    EXPECT_EQ(r.llVal, 2500);
    t.llVal = 0;
    EXPECT_EQ(fxtest::Invoke(d, 25, DISPATCH_PROPERTYPUT, {t}, nullptr), E_INVALIDARG);
    // DISPID 2 is Process. It sees the 10 ms and 8000 Hz set through the vtable, hence 80 samples
    // again, and VariantClear frees the returned array.
    ASSERT_EQ(fxtest::Invoke(d, 2, DISPATCH_METHOD, {}, &r), S_OK);
    ASSERT_EQ(r.vt, VT_ARRAY | VT_UI1);
    EXPECT_EQ(EffectArray::SampleCount(r.parray), 80u);
    VariantClear(&r);
}

}  // namespace
