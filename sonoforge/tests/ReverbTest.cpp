// Reverb against a direct re-implementation of its recursion.
#include "ChannelEffectTestUtil.h"
#include "CookbookReference.h"
#include "PythonReference.h"

#include <cmath>

namespace {

constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80040308);

struct ReverbParams {
    float delayTime, mix, feedback, reverbGain, reverbFreq;  // as put
    LONG taps;
    DWORD rate;
};

// The recursion, one sample at a time: n comb lines of length L read before they are written,
// their mean through the low-pass, then two all-passes. Fresh lines start at position 0 of the
// all-passes; tap starts are staggered and taken modulo L; feedback stays below unity.
class ReferenceReverb {
public:
    std::vector<double> Process(const ReverbParams& p, const std::vector<double>& x)
    {
        const float m = p.mix / 100;
        const float dry = 1.0f - m;
        float freq = p.reverbFreq;
        if (double(p.rate / 2) < double(freq)) freq = float(p.rate * 0.5);
        const int64_t L = int64_t(std::trunc(double(float(p.rate) * p.delayTime / 1000.0f)));
        const int64_t n = p.taps;
        if (L != m_L) {
            m_L = L;
            m_taps.assign(size_t(n), std::vector<double>(size_t(std::max<int64_t>(L, 1)), 0.0));
            m_pos.assign(size_t(n), 0);
            for (int64_t t = 0; t < n && L > 0; ++t) {
                const double back = std::trunc((t + 1) * double(p.delayTime) / (n + 1) * double(p.rate) / 1000);
                m_pos[t] = ((L - int64_t(back)) % L + L) % L;
            }
            m_A.assign(size_t(std::max<int64_t>(L, 1)), 0.0);
            m_B = m_A;
            m_pa = m_pb = 0;
        }
        if (!m_designed) {
            const cookbook::Biquad q = cookbook::Cookbook(1, 0, freq, p.rate, 0.5);
            m_b0 = q.b0 / q.a0, m_b1 = q.b1 / q.a0, m_b2 = q.b2 / q.a0, m_a1 = q.a1 / q.a0, m_a2 = q.a2 / q.a0;
            m_x1 = m_x2 = m_y1 = m_y2 = x.empty() ? 0.0 : x[0];
            m_designed = true;
        }
        const double rg = std::min(double(p.reverbGain / 100), 0.999);
        const double g = std::min(double(p.feedback / 100), 0.999);
        std::vector<double> y(x.size());
        double G = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            double M = 0;
            if (L > 0 && n > 0) {
                double sum = 0;
                for (int64_t t = 0; t < n; ++t) sum += m_taps[t][m_pos[t]];
                M = sum / double(n);
            }
            const double F = m_b0 * M + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
            m_x2 = m_x1, m_x1 = M, m_y2 = m_y1, m_y1 = F;
            if (L > 0) {
                for (int64_t t = 0; t < n; ++t) {
                    double& c = m_taps[t][m_pos[t]];
                    c = rg * c + x[i];
                    if (++m_pos[t] == L) m_pos[t] = 0;
                }
                const double a = m_A[m_pa];
                m_A[m_pa] = F + g * a;
                const double u = a - g * m_A[m_pa];
                if (++m_pa == L) m_pa = 0;
                const double b = m_B[m_pb];
                m_B[m_pb] = u + g * b;
                G = b - g * m_B[m_pb];
                if (++m_pb == L) m_pb = 0;
            }
            y[i] = m_count + int64_t(i) < L ? x[i] : dry * x[i] + m * G;
        }
        m_count += int64_t(x.size());
        return y;
    }

private:
    int64_t m_L = 0, m_count = 0, m_pa = 0, m_pb = 0;
    std::vector<std::vector<double>> m_taps;
    std::vector<int64_t> m_pos;
    std::vector<double> m_A, m_B;
    bool m_designed = false;
    double m_b0 = 0, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0, m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

void Configure(IAudioReverb3* fx, const ReverbParams& p)
{
    ASSERT_EQ(fx->put_DelayTime(p.delayTime), S_OK);
    ASSERT_EQ(fx->put_MixDepth(p.mix), S_OK);
    ASSERT_EQ(fx->put_FeedBackGain(p.feedback), S_OK);
    ASSERT_EQ(fx->put_ReverbrationGain(p.reverbGain), S_OK);
    ASSERT_EQ(fx->put_ReverbrationFrequency(p.reverbFreq), S_OK);
    ASSERT_EQ(fx->put_nTapDelay(p.taps), S_OK);
    ASSERT_EQ(fx->Init(), S_OK);
}

class Reverb : public fxtest::RegisteredServer {
protected:
    void SetUp() override
    {
        fx = fxtest::Create<IAudioReverb3>(u"Sonoforge.AudioReverb3");
        fx->put_SmoothEnabled(0);
    }
    CComPtr<IAudioReverb3> fx;
};

class ReverbRecursion : public Reverb, public ::testing::WithParamInterface<ReverbParams> {};

TEST_P(ReverbRecursion, MatchesTheRecursionSampleForSample)
{
    const ReverbParams p = GetParam();
    Configure(fx.p, p);
    const auto x = fxtest::Noise(3 * p.rate, 10000, 7);
    const std::vector<size_t> blocks = {1000, p.rate - 1000, p.rate, 1, p.rate - 1};
    const auto y = fxtest::RunBlocks(fx.p, x, blocks, false, p.rate);
    ReferenceReverb ref;
    std::vector<double> want;
    size_t at = 0;
    for (size_t b : blocks) {
        auto part = ref.Process(p, std::vector<double>(x.begin() + at, x.begin() + at + b));
        want.insert(want.end(), part.begin(), part.end());
        at += b;
    }
    fxtest::ExpectClose(y, want, 1e-9, "reverb");
}

// The same reverb as a chain of textbook filters, computed by scipy: every comb line holds
// w[i] = x[i] + rg w[i - L] and is read L samples late, the low-pass is the bilinear transform
// (prewarped) of 1 / (s^2 / w0^2 + s / (Q w0) + 1) with Q = 0.5, and each all-pass is
// (z^-L - g) / (1 - g z^-L); the first L samples are dry.
TEST_F(Reverb, EqualsCombLowPassAndAllPassesFromScipy)
{
    const ReverbParams p{25, 50, 25, 50, 1000, 4, 8000};  // L = 200 samples
    Configure(fx.p, p);
    auto x = fxtest::Noise(2 * p.rate, 10000, 11);
    x[0] = 0;  // the low-pass starts from rest
    const auto y = fxtest::RunBlocks(fx.p, x, {p.rate, p.rate}, false, p.rate);
    const auto ref = pyref::Run(R"(
from scipy.signal import bilinear, lfilter
x = load(0)
L, rg, g, m, fc, fs = 200, 0.5, 0.25, 0.5, 1000.0, 8000.0
comb = np.zeros(L + 1); comb[0], comb[L] = 1, -rg
w = lfilter([1.0], comb, x)
M = np.concatenate([np.zeros(L), w[:-L]])
wa = 2 * fs * np.tan(np.pi * fc / fs)
b, a = bilinear([1.0], [1 / wa ** 2, 1 / (0.5 * wa), 1.0], fs)
F = lfilter(b, a, M)
num = np.zeros(L + 1); num[0], num[L] = -g, 1
den = np.zeros(L + 1); den[0], den[L] = 1, -g
G = lfilter(num, den, lfilter(num, den, F))
y = (1 - m) * x + m * G
y[:L] = x[:L]
save(0, y)
)",
                                {x}, 1);
    ASSERT_EQ(ref.size(), 1u) << "scipy (python3-scipy) is needed";
    fxtest::ExpectClose(y, ref[0], 1e-9, "reverb against scipy");
}

INSTANTIATE_TEST_SUITE_P(
    Reverb, ReverbRecursion,
    ::testing::Values(ReverbParams{100, 50, 50, 70, 5000, 10, 44100}, ReverbParams{30, 100, 0, 0, 22050, 1, 22050},
                      ReverbParams{57.3f, 35, 80, 95, 1200, 7, 44100}, ReverbParams{250, 60, 30, 50, 3000, 20, 8000},
                      ReverbParams{20, 80, 100, 100, 30000, 3, 8000}, ReverbParams{0, 40, 50, 50, 2000, 10, 44100},
                      ReverbParams{80, 50, 60, 60, 4000, 0, 16000}));

TEST_F(Reverb, NoDelayLeavesTheDryShareOnly)
{
    Configure(fx.p, {0, 40, 50, 50, 2000, 10, 44100});
    const auto x = fxtest::Noise(5000);
    const auto y = fxtest::Run(fx.p, x);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(y[i], double(1.0f - 0.4f) * x[i]) << i;
}

TEST_F(Reverb, FirstLineLengthOfARunPassesDry)
{
    Configure(fx.p, {100, 50, 50, 70, 5000, 10, 44100});
    const auto x = fxtest::Noise(10000);
    const auto y = fxtest::RunBlocks(fx.p, x, {3000, 7000}, false);
    for (size_t i = 0; i < 4410; ++i) ASSERT_EQ(y[i], x[i]) << i;
    EXPECT_NE(y[4410], x[4410]);
}

TEST_F(Reverb, EveryTapCountOfOneOrMoreGivesTheSameOutput)
{
    const auto x = fxtest::Noise(3 * 44100);
    Configure(fx.p, {100, 50, 50, 70, 5000, 1, 44100});
    const auto one = fxtest::RunBlocks(fx.p, x, {44100, 44100, 44100}, false);
    for (LONG taps : {2, 10, 20}) {
        Configure(fx.p, {100, 50, 50, 70, 5000, taps, 44100});
        fxtest::ExpectClose(fxtest::RunBlocks(fx.p, x, {44100, 44100, 44100}, false), one, 1e-12, "taps");
    }
}

TEST_F(Reverb, CutOffAboveHalfTheRateIsLowered)
{
    Configure(fx.p, {50, 50, 50, 50, 30000, 4, 44100});
    fxtest::Run(fx.p, fxtest::Noise(1000));
    float f = 0;
    fx->get_ReverbrationFrequency(&f);
    EXPECT_EQ(f, 22050.0f);
}

TEST_F(Reverb, LiveChangesOfTheLineLengthAndTapCountStayInsideTheLines)
{
    Configure(fx.p, {200, 50, 60, 80, 4000, 10, 44100});
    const auto x = fxtest::Noise(44100);
    struct Live {
        float delayTime;
        LONG taps;
    };
    for (const Live l : {Live{200, 10}, Live{13, 10}, Live{13, 20}, Live{0.5f, 20}, Live{400, 1}, Live{1, 3}}) {
        fx->put_DelayTime(l.delayTime);
        fx->put_nTapDelay(l.taps);
        const auto y = fxtest::Run(fx.p, x);
        ASSERT_EQ(y.size(), x.size());
        ASSERT_TRUE(fxtest::AllFinite(y)) << l.delayTime;
    }
}

TEST_F(Reverb, NeverEmitsNanOrInfinity)
{
    const auto x = fxtest::Noise(16000, 32767, 2);
    for (float delay : {0.0f, 0.1f, 1.0f, 100.0f})
        for (float feedback : {0.0f, 99.0f, 100.0f, 1e6f})
            for (float reverbGain : {0.0f, 100.0f})
                for (float freq : {0.0f, 1.0f, 4000.0f, 1e9f}) {
                    Configure(fx.p, {delay, 100, feedback, reverbGain, freq, 10, 8000});
                    const auto y = fxtest::RunBlocks(fx.p, x, {8000, 8000}, false, 8000);
                    ASSERT_TRUE(fxtest::AllFinite(y)) << delay << " " << feedback << " " << reverbGain << " " << freq;
                }
}

TEST_F(Reverb, RefusedValuesKeepThePreviousOnes)
{
    ASSERT_EQ(fx->put_MixDepth(40), S_OK);
    EXPECT_EQ(fx->put_MixDepth(120), kInvalid);
    float v = 0;
    fx->get_MixDepth(&v);
    EXPECT_FLOAT_EQ(v, 0.4f);
    EXPECT_EQ(fx->put_DelayTime(-1), kInvalid);
    EXPECT_EQ(fx->put_FeedBackGain(-1), kInvalid);
    EXPECT_EQ(fx->put_ReverbrationGain(101), kInvalid);
    EXPECT_EQ(fx->put_ReverbrationGain(-1), kInvalid);
    EXPECT_EQ(fx->put_ReverbrationFrequency(-1), kInvalid);
    EXPECT_EQ(fx->put_nTapDelay(-1), kInvalid);
    EXPECT_EQ(fx->put_nTapDelay(21), kInvalid) << "there are 20 tap slots";
    EXPECT_EQ(fx->put_nTapDelay(20), S_OK);
    EXPECT_EQ(fx->put_SmoothTime(-1), kInvalid);
    LONG n = 0;
    fx->get_nTapDelay(&n);
    EXPECT_EQ(n, 20);
    EXPECT_EQ(fx->put_FeedBackGain(500), S_OK) << "no upper limit on the all-pass coefficient";
    fx->get_FeedBackGain(&v);
    EXPECT_FLOAT_EQ(v, 5.0f);
}

}  // namespace
