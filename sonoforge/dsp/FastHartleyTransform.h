// In-place fast discrete Hartley transform of real data.
#pragma once

// Replaces the n values (n a power of two) by H[k] = sum_j x[j] * cas(2*pi*j*k/n), unnormalised.
// Applying it twice gives n times the input.
void FastHartleyTransform(double* values, int n);

// Single-precision form: the same steps on 32-bit floats.
void FastHartleyTransform(float* values, int n);
