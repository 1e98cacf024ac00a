// The few vector routines the block resampler needs, as plain loops the compiler vectorises.
#pragma once

#include <cstddef>

namespace vec {

// out[i] = a[i] + b[i]
inline void Add(const double* a, const double* b, double* out, int n)
{
    for (int i = 0; i < n; ++i) out[i] = a[i] + b[i];
}

// a[i] *= s
inline void Scale(double* a, double s, int n)
{
    for (int i = 0; i < n; ++i) a[i] *= s;
}

}  // namespace vec
