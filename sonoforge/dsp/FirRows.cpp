/*
 * Computes FIR outputs in tiles, holding the running sums of neighbouring outputs in vectors while
 * walking the taps once per tile. FirRows picks the vector width from the processor's features and
 * passes its arguments to one of two thin wrappers. Both wrappers expand the same template, which
 * also finishes, one by one, the outputs that do not fill a tile.
 */
#include "sonoforge/dsp/FirRows.h"

#include <cstring>

namespace {

// The helpers below are inlined into each caller; no vector crosses a real call, so the ABI note
// on 256-bit vectors does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

typedef double V2d __attribute__((vector_size(16)));
typedef double V4d __attribute__((vector_size(32)));

template <typename V>
__attribute__((always_inline)) inline V Load(const double* p)
{
    V v;
    // The copy puts no alignment demand on p, which matters because rows[j] + k may start at any
    // double.
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename V>
__attribute__((always_inline)) inline void Store(double* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// Tiles of 8 vectors of outputs, each lane summing its own output over the taps; the outputs left
// over one by one.
template <typename V>
__attribute__((always_inline)) inline void Sums(const double* h, int32_t taps, const double* const* rows, int32_t count,
                                                double gain, double* out)
{
    // L is 4 for V4d and 2 for V2d, so a tile is 32 or 16 outputs. With count = 70 the wide path
    // does tiles at k = 0 and 32 and leaves 64 .. 69 to the scalar loop.
    constexpr int32_t L = sizeof(V) / sizeof(double), kTile = 8 * L;
    int32_t k = 0;
    for (; k + kTile <= count; k += kTile) {
        V a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {}, a6 = {}, a7 = {};
        for (int32_t j = 0; j < taps; ++j) {
            const double* s = rows[j] + k;
            const double hj = h[j];
            a0 += hj * Load<V>(s);
            a1 += hj * Load<V>(s + L);
            a2 += hj * Load<V>(s + 2 * L);
            a3 += hj * Load<V>(s + 3 * L);
            a4 += hj * Load<V>(s + 4 * L);
            a5 += hj * Load<V>(s + 5 * L);
            a6 += hj * Load<V>(s + 6 * L);
            a7 += hj * Load<V>(s + 7 * L);
        }
        double* o = out + k;
        Store(o, a0 * gain);
        Store(o + L, a1 * gain);
        Store(o + 2 * L, a2 * gain);
        Store(o + 3 * L, a3 * gain);
        Store(o + 4 * L, a4 * gain);
        Store(o + 5 * L, a5 * gain);
        Store(o + 6 * L, a6 * gain);
        Store(o + 7 * L, a7 * gain);
    }
    for (; k < count; ++k) {
        double acc = 0;
        for (int32_t j = 0; j < taps; ++j) acc += h[j] * rows[j][k];
        out[k] = acc * gain;
    }
}

// The target names avx2 without fma: a fused multiply-add would round differently from the 128-bit
// path.
__attribute__((target("avx2"))) void SumsAvx2(const double* h, int32_t taps, const double* const* rows, int32_t count,
                                              double gain, double* out)
{
    Sums<V4d>(h, taps, rows, count, gain, out);
}

void SumsSse2(const double* h, int32_t taps, const double* const* rows, int32_t count, double gain, double* out)
{
    Sums<V2d>(h, taps, rows, count, gain, out);
}

}  // namespace

void FirRows(const double* h, int32_t taps, const double* const* rows, int32_t count, double gain, double* out)
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        SumsAvx2(h, taps, rows, count, gain, out);
    else
        SumsSse2(h, taps, rows, count, gain, out);
}
