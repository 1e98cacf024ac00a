// Helpers for the per-channel effect tests: objects created through the registered server, runs
// of several blocks, test signals.
#pragma once

#include "EffectTestUtil.h"
#include "platform/testsupport/testsupport.h"

#include <cmath>
#include <random>
#include <vector>

namespace fxtest {

// A test suite whose objects come from the registered libsonoforge.so.
class RegisteredServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK); }
};

template <class I>
CComPtr<I> Create(const char16_t* progId)
{
    CComPtr<I> p;
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, InterfaceId<I>::value, reinterpret_cast<void**>(&p.p)),
              S_OK);
    return p;
}

// Runs consecutive blocks of the given lengths, LastArray set before the last one when `last`.
template <class Effect>
std::vector<double> RunBlocks(Effect* fx, const std::vector<double>& x, const std::vector<size_t>& blocks, bool last,
                              DWORD rate = 44100, WORD bits = 16)
{
    std::vector<double> y;
    size_t at = 0;
    for (size_t b = 0; b < blocks.size(); ++b) {
        if (last && b + 1 == blocks.size()) fx->put_LastArray(VARIANT_TRUE);
        std::vector<double> part(x.begin() + at, x.begin() + at + blocks[b]);
        HRESULT hr = S_OK;
        auto out = Run(fx, part, rate, bits, &hr);
        EXPECT_EQ(hr, S_OK) << "block " << b;
        y.insert(y.end(), out.begin(), out.end());
        at += blocks[b];
    }
    return y;
}

inline std::vector<double> Noise(size_t n, double amplitude = 10000, unsigned seed = 1)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> d(-amplitude, amplitude);
    std::vector<double> v(n);
    for (auto& s : v) s = d(gen);
    return v;
}

inline std::vector<double> Sine(size_t n, double freq, double rate, double amplitude = 10000)
{
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = amplitude * std::sin(2 * 3.141592653589793 * freq * double(i) / rate);
    return v;
}

inline bool AllFinite(const std::vector<double>& v)
{
    for (double s : v)
        if (!std::isfinite(s)) return false;
    return true;
}

// |a - b| within rel times the larger magnitude of the two signals, sample by sample.
inline void ExpectClose(const std::vector<double>& got, const std::vector<double>& want, double rel, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    double scale = 0;
    for (double v : want) scale = std::max(scale, std::fabs(v));
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], want[i], rel * std::max({std::fabs(want[i]), std::fabs(got[i]), 1e-300}) + 1e-12 * scale)
            << what << " at " << i;
}

// |a - b| within tol times the largest magnitude of the expected signal, sample by sample.
inline void ExpectWithin(const std::vector<double>& got, const std::vector<double>& want, double tol, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    double scale = 0;
    for (double v : want) scale = std::max(scale, std::fabs(v));
    for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], tol * scale) << what << " at " << i;
}

}  // namespace fxtest
