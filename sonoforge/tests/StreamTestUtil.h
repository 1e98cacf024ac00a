// Helpers for the tests of effects whose output length differs from their input's: creation by
// ProgID, runs of consecutive blocks, and simple measurements of the result.
#pragma once

#include "EffectTestUtil.h"
#include "platform/testsupport/testsupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace streamtest {

// A registered server's object by ProgID, asked for interface Itf.
template <class Itf>
CComPtr<Itf> Create(const char16_t* progId)
{
    static const bool registered = testsupport::RegisterServer("libsonoforge.so") == S_OK;
    CComPtr<Itf> p;
    CLSID clsid;
    if (!registered || CLSIDFromProgID(progId, &clsid) != S_OK) return p;
    CoCreateInstance(clsid, nullptr, CLSCTX_ALL, InterfaceId<Itf>::value, reinterpret_cast<void**>(&p.p));
    return p;
}

inline std::vector<double> Sine(size_t n, double frequency, double amplitude, double rate = 44100, size_t start = 0)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i) x[i] = amplitude * std::sin(2 * M_PI * frequency * double(start + i) / rate);
    return x;
}

struct Run {
    std::vector<std::vector<double>> blocks;  // output of each call
    std::vector<double> all;  // joined
    std::vector<SAFEARRAY*> unused;
};

// Feeds x in blocks of `block` samples; LastArray is set before the block that reaches the end.
template <class Effect>
Run Blocks(Effect* fx, const std::vector<double>& x, size_t block, DWORD rate = 44100, WORD bits = 16)
{
    Run r;
    for (size_t at = 0; at < x.size() || (x.empty() && r.blocks.empty()); at += block) {
        const size_t n = std::min(block, x.size() - at);
        if (at + n >= x.size()) fx->put_LastArray(VARIANT_TRUE);
        std::vector<double> part(x.begin() + std::ptrdiff_t(at), x.begin() + std::ptrdiff_t(at + n));
        HRESULT hr = S_OK;
        auto y = fxtest::Run(fx, part, rate, bits, &hr);
        EXPECT_EQ(hr, S_OK);
        r.blocks.push_back(y);
        r.all.insert(r.all.end(), y.begin(), y.end());
        if (x.empty()) break;
    }
    return r;
}

// Frequency from the rising zero crossings of y[from, to), interpolated between samples.
inline double ZeroCrossingFrequency(const std::vector<double>& y, size_t from, size_t to, double rate = 44100)
{
    double first = -1, last = -1;
    int count = 0;
    for (size_t i = from + 1; i < to; ++i) {
        if (y[i - 1] < 0 && y[i] >= 0) {
            const double t = double(i - 1) + y[i - 1] / (y[i - 1] - y[i]);
            if (first < 0)
                first = t;
            else
                ++count;
            last = t;
        }
    }
    return count > 0 ? count * rate / (last - first) : 0;
}

inline double Rms(const std::vector<double>& y, size_t from, size_t to)
{
    double s = 0;
    for (size_t i = from; i < to; ++i) s += y[i] * y[i];
    return std::sqrt(s / double(to - from));
}

inline bool AllFinite(const std::vector<double>& y)
{
    for (double v : y)
        if (!std::isfinite(v)) return false;
    return true;
}

}  // namespace streamtest
