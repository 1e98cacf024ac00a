// The effects benchmarks' common measure: one block of `x` at `rate` through Process, again and
// again, in samples per second.
#pragma once

#include "bench/BenchSupport.h"
#include "sonoforge/EffectArray.h"

#include <vector>

namespace bench {

template <class Itf>
double ProcessThroughput(Itf* fx, DWORD rate, const std::vector<double>& x)
{
    SAFEARRAY* in = EffectArray::Build(rate, 16, x.data(), ULONG(x.size()));
    const double sps = Throughput([&] {
        SAFEARRAY* out = nullptr;
        fx->Process(&in, &out);
        SafeArrayDestroy(out);
        return x.size();
    });
    SafeArrayDestroy(in);
    return sps;
}

}  // namespace bench
