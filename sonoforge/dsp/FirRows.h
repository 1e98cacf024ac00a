// The inner sums of an FIR filter evaluated at chosen outputs: out[k] = gain * sum over j < taps of
// h[j] * rows[j][k], for k = 0 .. count-1, each sum taken in the order of j from zero (the
// rounding of the direct filter). rows[j] points at the samples tap j weighs, one per output, in
// consecutive order. Runs on 256-bit vectors where the processor has them, else on 128-bit ones:
// the same operations per output either way, so the same results.
#pragma once

#include <cstdint>

void FirRows(const double* h, int32_t taps, const double* const* rows, int32_t count, double gain, double* out);
