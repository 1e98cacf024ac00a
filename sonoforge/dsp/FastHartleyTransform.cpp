#include "sonoforge/dsp/FastHartleyTransform.h"

#include <array>
#include <cmath>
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
};

template <typename T>
const Tables<T>& TablesFor(int n) {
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
void BitReverse(T* v, const std::vector<int>& swaps) {
  for (size_t k = 0; k < swaps.size(); k += 2) std::swap(v[swaps[k]], v[swaps[k + 1]]);
}

// Combines four quarter transforms of a group of a = 4m values. After bit reversal the quarters hold
// the transforms of the samples of residue 0, 2, 1 and 3 (mod 4) of the group's subsequence.
template <typename T>
void Radix4Pass(T* v, int n, int a, const T* tw) {
  const int m = a / 4;
  const int stride = n / a;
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
    for (int i = 1; i < m / 2; ++i) {
      const int j = m - i;
      const T* e = tw + 6 * static_cast<size_t>(i) * stride;
      const T c = e[0], s = e[1];
      const T c2 = e[2], s2 = e[3];
      const T c3 = e[4], s3 = e[5];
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
void Radix2Pass(T* v, int n, const T* tw) {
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
  for (int i = 1; i < h / 2; ++i) {
    const int j = h - i;
    const T c = tw[2 * i];
    const T s = tw[2 * i + 1];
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
void Transform(T* v, int n) {
  if (v == nullptr || n < 2 || (n & (n - 1)) != 0) return;
  const Tables<T>& tw = TablesFor<T>(n);
  BitReverse(v, tw.swaps);
  int a = 4;
  for (; a <= n; a *= 4) Radix4Pass(v, n, a, tw.radix4.data());
  if (a / 4 != n) Radix2Pass(v, n, tw.radix2.data());  // odd power of two
}

}  // namespace

void FastHartleyTransform(double* values, int n) { Transform(values, n); }

void FastHartleyTransform(float* values, int n) { Transform(values, n); }
