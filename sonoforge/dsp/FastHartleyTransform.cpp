#include "sonoforge/dsp/FastHartleyTransform.h"

#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.1415926535897922;
constexpr double kSqrt2 = 1.4142135623730951;

// Tables of one size n, built once per size, thread and precision: for j = 0 .. n/8 the cosine and
// sine of the angle 2*pi*j/n, of twice and of three times it (radix-4 passes), then for j = 0 .. n/4
// the cosine and sine of the angle (the radix-2 pass); all computed in double and rounded to T. And
// the pairs of indices that bit reversal swaps.
template <typename T>
struct Tables {
    std::vector<T> radix4;  // 6 per j
    std::vector<T> radix2;  // 2 per j
    std::vector<int> swaps;  // i, j with i < j
    // The same twiddles laid out per pass for vector loads: for the radix-4 pass of groups of 4m,
    // six rows of m/2 values (cos, sin, cos 2x, sin 2x, cos 3x, sin 3x at j * n / (4m)); for the
    // radix-2 pass two rows of n/4 values.
    std::vector<std::vector<T>> byPass;
    std::vector<T> radix2Rows;
};

template <typename T>
const Tables<T>& TablesFor(int n)
{
    thread_local std::array<Tables<T>, 32> cache;
    int log2n = 0;
    while ((1 << log2n) < n) ++log2n;
    Tables<T>& t = cache[log2n];
    if (t.radix2.empty()) {
        const int count4 = n / 8 + 1, count2 = n / 4 + 1;
        t.radix4.resize(6 * static_cast<size_t>(count4));
        t.radix2.resize(2 * static_cast<size_t>(count2));
        for (int j = 0; j < count2; ++j) {
            const double angle = 2.0 * kPi * j / n;
            const double c = std::cos(angle), s = std::sin(angle);
            t.radix2[2 * j] = static_cast<T>(c);
            t.radix2[2 * j + 1] = static_cast<T>(s);
            if (j < count4) {
                const double c2 = c * c - s * s, s2 = 2 * s * c;
                T* e = &t.radix4[6 * static_cast<size_t>(j)];
                e[0] = static_cast<T>(c);
                e[1] = static_cast<T>(s);
                e[2] = static_cast<T>(c2);
                e[3] = static_cast<T>(s2);
                e[4] = static_cast<T>(c * c2 - s * s2);
                e[5] = static_cast<T>(s * c2 + c * s2);
            }
        }
        for (int a = 4; a <= n; a *= 4) {
            const int m = a / 4, stride = n / a, half = m / 2;
            std::vector<T> rows(6 * static_cast<size_t>(half));
            for (int i = 0; i < half; ++i)
                for (int r = 0; r < 6; ++r)
                    rows[static_cast<size_t>(r) * half + i] = t.radix4[6 * static_cast<size_t>(i) * stride + r];
            t.byPass.push_back(std::move(rows));
        }
        t.radix2Rows.resize(2 * static_cast<size_t>(n / 4));
        for (int i = 0; i < n / 4; ++i) {
            t.radix2Rows[i] = t.radix2[2 * i];
            t.radix2Rows[n / 4 + i] = t.radix2[2 * i + 1];
        }
        for (int i = 1, j = 0; i < n; ++i) {
            int bit = n >> 1;
            for (; j & bit; bit >>= 1) j ^= bit;
            j ^= bit;
            if (i < j) {
                t.swaps.push_back(i);
                t.swaps.push_back(j);
            }
        }
    }
    return t;
}

template <typename T>
void BitReverse(T* v, const std::vector<int>& swaps)
{
    for (size_t k = 0; k < swaps.size(); k += 2) std::swap(v[swaps[k]], v[swaps[k + 1]]);
}

// Vectors of 16 bytes (two doubles, four floats) for the passes' inner loops: every lane does the
// scalar steps, so the results are the same.
typedef double V2d __attribute__((vector_size(16)));
typedef float V4f __attribute__((vector_size(16)));
template <typename T>
struct VectorOf;
template <>
struct VectorOf<double> {
    using type = V2d;
    static V2d Reverse(V2d v) { return __builtin_shuffle(v, (__attribute__((vector_size(16))) long long){1, 0}); }
};
template <>
struct VectorOf<float> {
    using type = V4f;
    static V4f Reverse(V4f v) { return __builtin_shuffle(v, (__attribute__((vector_size(16))) int){3, 2, 1, 0}); }
};

template <typename V, typename T>
inline V Load(const T* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename V, typename T>
inline void Store(T* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// Combines four quarter transforms of a group of a = 4m values. After bit reversal the quarters hold
// the transforms of the samples of residue 0, 2, 1 and 3 (mod 4) of the group's subsequence.
template <typename T>
void Radix4Pass(T* v, int n, int a, const T* rows)
{
    const int m = a / 4;
    const T root2 = static_cast<T>(kSqrt2);
    for (int p = 0; p < n; p += a) {
        T* q0 = v + p;
        T* q2 = q0 + m;
        T* q1 = q2 + m;
        T* q3 = q1 + m;
        {
            const T t0 = q0[0] + q1[0], t1 = q0[0] - q1[0];
            const T t2 = q2[0] + q3[0], t3 = q2[0] - q3[0];
            q0[0] = t0 + t2;
            q2[0] = t0 - t2;
            q1[0] = t1 + t3;
            q3[0] = t1 - t3;
        }
        if (m < 2) continue;
        {
            const int h = m / 2;
            const T s0 = q0[h], s1 = root2 * q1[h], s2 = q2[h], s3 = root2 * q3[h];
            q0[h] = s0 + s1 + s2;
            q2[h] = s0 - s2 + s3;
            q1[h] = s0 - s1 + s2;
            q3[h] = s0 - s2 - s3;
        }
        using V = typename VectorOf<T>::type;
        constexpr int L = sizeof(V) / sizeof(T);
        const int half = m / 2;
        const T* rc = rows;
        const T* rs = rows + half;
        const T* rc2 = rows + 2 * half;
        const T* rs2 = rows + 3 * half;
        const T* rc3 = rows + 4 * half;
        const T* rs3 = rows + 5 * half;
        int i = 1;
        // Lanes i .. i+L-1 and, reversed, their partners j = m - i .. m - i - L + 1.
        for (; i + L <= half; i += L) {
            const int jl = m - i - L + 1;
            const auto R = VectorOf<T>::Reverse;
            const V c = Load<V>(rc + i), s = Load<V>(rs + i);
            const V c2 = Load<V>(rc2 + i), s2 = Load<V>(rs2 + i);
            const V c3 = Load<V>(rc3 + i), s3 = Load<V>(rs3 + i);
            const V q1i = Load<V>(q1 + i), q1j = R(Load<V>(q1 + jl));
            const V q2i = Load<V>(q2 + i), q2j = R(Load<V>(q2 + jl));
            const V q3i = Load<V>(q3 + i), q3j = R(Load<V>(q3 + jl));
            const V p1 = q1i * c + q1j * s, r1 = q1i * s - q1j * c;
            const V p2i = q2i * c2 + q2j * s2, p2j = q2i * s2 - q2j * c2;
            const V p3 = q3i * c3 + q3j * s3, r3 = q3i * s3 - q3j * c3;
            const V ei = Load<V>(q0 + i), ej = R(Load<V>(q0 + jl));
            Store(q0 + i, ei + p1 + p2i + p3);
            Store(q2 + i, ei - r1 - p2i + r3);
            Store(q1 + i, ei - p1 + p2i - p3);
            Store(q3 + i, ei + r1 - p2i - r3);
            Store(q0 + jl, R(ej + p1 + p2j - p3));
            Store(q2 + jl, R(ej + r1 - p2j + r3));
            Store(q1 + jl, R(ej - p1 + p2j + p3));
            Store(q3 + jl, R(ej - r1 - p2j - r3));
        }
        for (; i < half; ++i) {
            const int j = m - i;
            const T c = rc[i], s = rs[i];
            const T c2 = rc2[i], s2 = rs2[i];
            const T c3 = rc3[i], s3 = rs3[i];
            const T p1 = q1[i] * c + q1[j] * s, r1 = q1[i] * s - q1[j] * c;
            const T p2i = q2[i] * c2 + q2[j] * s2, p2j = q2[i] * s2 - q2[j] * c2;
            const T p3 = q3[i] * c3 + q3[j] * s3, r3 = q3[i] * s3 - q3[j] * c3;
            const T ei = q0[i], ej = q0[j];
            q0[i] = ei + p1 + p2i + p3;
            q2[i] = ei - r1 - p2i + r3;
            q1[i] = ei - p1 + p2i - p3;
            q3[i] = ei + r1 - p2i - r3;
            q0[j] = ej + p1 + p2j - p3;
            q2[j] = ej + r1 - p2j + r3;
            q1[j] = ej - p1 + p2j + p3;
            q3[j] = ej - r1 - p2j - r3;
        }
    }
}

// Combines the two half transforms (even and odd samples) of the whole block.
template <typename T>
void Radix2Pass(T* v, int n, const T* rows)
{
    const int h = n / 2;
    T* e = v;
    T* o = v + h;
    {
        const T e0 = e[0], o0 = o[0];
        e[0] = e0 + o0;
        o[0] = e0 - o0;
    }
    if (h < 2) return;
    {
        const int q = h / 2;
        const T eq = e[q], oq = o[q];
        e[q] = eq + oq;
        o[q] = eq - oq;
    }
    using V = typename VectorOf<T>::type;
    constexpr int L = sizeof(V) / sizeof(T);
    const T* rc = rows;
    const T* rs = rows + n / 4;
    int i = 1;
    for (; i + L <= h / 2; i += L) {
        const int jl = h - i - L + 1;
        const auto R = VectorOf<T>::Reverse;
        const V c = Load<V>(rc + i), s = Load<V>(rs + i);
        const V oi = Load<V>(o + i), oj = R(Load<V>(o + jl));
        const V ri = oi * c + oj * s;
        const V rj = oi * s - oj * c;
        const V ei = Load<V>(e + i), ej = R(Load<V>(e + jl));
        Store(e + i, ei + ri);
        Store(o + i, ei - ri);
        Store(e + jl, R(ej + rj));
        Store(o + jl, R(ej - rj));
    }
    for (; i < h / 2; ++i) {
        const int j = h - i;
        const T c = rc[i];
        const T s = rs[i];
        const T ri = o[i] * c + o[j] * s;
        const T rj = o[i] * s - o[j] * c;
        const T ei = e[i], ej = e[j];
        e[i] = ei + ri;
        o[i] = ei - ri;
        e[j] = ej + rj;
        o[j] = ej - rj;
    }
}

template <typename T>
void Transform(T* v, int n)
{
    if (v == nullptr || n < 2 || (n & (n - 1)) != 0) return;
    const Tables<T>& tw = TablesFor<T>(n);
    BitReverse(v, tw.swaps);
    int a = 4;
    for (size_t pass = 0; a <= n; a *= 4, ++pass) Radix4Pass(v, n, a, tw.byPass[pass].data());
    if (a / 4 != n) Radix2Pass(v, n, tw.radix2Rows.data());  // odd power of two
}

}  // namespace

void FastHartleyTransform(double* values, int n) { Transform(values, n); }

void FastHartleyTransform(float* values, int n) { Transform(values, n); }
