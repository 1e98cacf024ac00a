// The few vector routines the block transforms need, as plain loops the compiler vectorises.
#pragma once

#include <cstddef>

namespace vec {

// out[i] = sum over j (in order) of m[j * n + i] * v[j], for an n x n matrix m; for a symmetric
// matrix this is the product m * v. Written column by column so each step is an element-wise
// multiply-add over contiguous memory.
inline void SymmetricMatrixVector(const double* m, const double* v, double* out, int n)
{
    for (int i = 0; i < n; ++i) out[i] = 0.0;
    for (int j = 0; j < n; ++j) {
        const double vj = v[j];
        const double* column = m + static_cast<size_t>(j) * n;
        for (int i = 0; i < n; ++i) out[i] += column[i] * vj;
    }
}

// a[i] *= b[i]
inline void MultiplyInPlace(double* a, const double* b, int n)
{
    for (int i = 0; i < n; ++i) a[i] *= b[i];
}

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
