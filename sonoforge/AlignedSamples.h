// Vector forms of EffectArray::Read and Write for the effects that keep their samples in
// growable buffers.
#pragma once

#include "sonoforge/EffectArray.h"

#include <vector>

namespace aligned {

// The array's N samples into `to` (resized to N).
inline void Read(SAFEARRAY* psa, std::vector<double>& to)
{
    to.resize(EffectArray::SampleCount(psa));
    if (!to.empty()) EffectArray::Read(psa, to.data(), ULONG(to.size()));
}

// n samples into the array's sample area (which must hold them).
inline void Write(SAFEARRAY* psa, const double* from, size_t n)
{
    if (n) EffectArray::Write(psa, from, ULONG(n));
}

// A new array with the header of `like` and the n samples; nullptr when out of memory.
inline SAFEARRAY* Create(SAFEARRAY* like, const double* from, size_t n)
{
    SAFEARRAY* out = EffectArray::CreateLike(like, ULONG(n));
    if (out) Write(out, from, n);
    return out;
}

}  // namespace aligned
