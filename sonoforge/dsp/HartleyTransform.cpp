/*
 * Plans a length once and then transforms any number of frames with it. Setup either notes a power
 * of two or factors half the length into stages, each with its own stretch of the twiddle and root
 * tables, and sizes two work buffers. Transform packs the frame into one buffer, Fft sends it
 * through the stages while the buffers trade places, and a last loop separates the even and odd
 * spectra and writes two Hartley values per step.
 */
#include "sonoforge/dsp/HartleyTransform.h"

#include <cmath>
#include <utility>

#include "sonoforge/dsp/FastHartleyTransform.h"

namespace {

constexpr double kPi = 3.141592653589793;

// n & (n - 1) clears the lowest set bit, so only single-bit numbers give 0; 1 counts as a power of
// two.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

bool CHartleyTransform::Setup(int n)
{
    // Dropping the old plan first means that after a failed Setup, Size() is 0 and Transform
    // leaves its values untouched.
    m_N = 0;
    m_Stages.clear();
    if (IsPowerOfTwo(n)) {
        m_N = n;
        m_PowerOfTwo = true;
        return true;
    }
    if (n < 2 || n % 2 != 0) return false;

    // Factors of the half length: fours, a two, then the odd primes.
    const int half = n / 2;
    // For n = 360 the half is 180 and the radices become 4, 3, 3, 5.
    std::vector<int> radices;
    int rest = half;
    while (rest % 4 == 0) radices.push_back(4), rest /= 4;
    if (rest % 2 == 0) radices.push_back(2), rest /= 2;
    // A composite f never divides, because its primes were taken out earlier. For n = 74 the rest
    // stays 37 until f reaches 33, and the length is refused.
    for (int f = 3; rest > 1; f += 2) {
        if (f > kMaxRadix) return false;
        while (rest % f == 0) radices.push_back(f), rest /= f;
    }

    m_Twiddles.clear();
    m_Cos.clear();
    m_Sin.clear();
    m_RootAt.clear();
    // length * stride stays equal to half: for 180 the stages run (180, 1), (45, 4), (15, 12), (5,
    // 36).
    int length = half, stride = 1;
    for (int r : radices) {
        m_Stages.push_back({r, length, stride, m_Twiddles.size()});
        // Radices 2 and 4 get entries too, though their stages use no roots, so that m_RootAt can
        // be indexed by stage number.
        m_RootAt.push_back(m_Cos.size());
        for (int j = 0; j < r; ++j) {
            m_Cos.push_back(std::cos(2.0 * kPi * j / r));
            m_Sin.push_back(std::sin(2.0 * kPi * j / r));
        }
        const int m = length / r;
        for (int p = 0; p < m; ++p)
            for (int k = 1; k < r; ++k) {
                // Stored by position p, then k = 1 .. r - 1, the order the stages read; k = 0 is
                // left out because its factor is 1.
                const double angle = -2.0 * kPi * double(p) * double(k) / double(length);
                m_Twiddles.push_back({std::cos(angle), std::sin(angle)});
            }
        length = m;
        stride *= r;
    }
    m_Split.resize(size_t(half) + 1);
    for (int k = 0; k <= half; ++k) {
        const double angle = -2.0 * kPi * double(k) / double(n);
        m_Split[size_t(k)] = {std::cos(angle), std::sin(angle)};
    }
    m_A.assign(size_t(half), {0, 0});
    m_B.assign(size_t(half), {0, 0});
    m_N = n;
    m_Half = half;
    m_PowerOfTwo = false;
    return true;
}

// x and y must be different buffers, since outputs land at other places than the inputs they come
// from. This reordering in each stage leaves the final spectrum in natural order, with no separate
// permutation.
void CHartleyTransform::Radix2Stage(const Stage& s, const Complex* tw, const Complex* x, Complex* y)
{
    const int m = s.length / 2, st = s.stride;
    for (int p = 0; p < m; ++p) {
        const Complex w = tw[p];
        for (int q = 0; q < st; ++q) {
            const Complex a = x[q + st * p], b = x[q + st * (p + m)];
            const Complex d = {a.re - b.re, a.im - b.im};
            Complex* out = y + q + st * 2 * p;
            out[0] = {a.re + b.re, a.im + b.im};
            out[st] = {d.re * w.re - d.im * w.im, d.re * w.im + d.im * w.re};
        }
    }
}

void CHartleyTransform::Radix4Stage(const Stage& s, const Complex* tw, const Complex* x, Complex* y)
{
    const int m = s.length / 4, st = s.stride;
    const int step = st * m;
    for (int p = 0; p < m; ++p) {
        const Complex w1 = tw[3 * p], w2 = tw[3 * p + 1], w3 = tw[3 * p + 2];
        for (int q = 0; q < st; ++q) {
            const Complex* in = x + q + st * p;
            // The four inputs lie a quarter of the sequence apart, while the outputs go to
            // adjacent stride blocks.
            const Complex a0 = in[0], a1 = in[step], a2 = in[2 * step], a3 = in[3 * step];
            const Complex t0 = {a0.re + a2.re, a0.im + a2.im}, t1 = {a0.re - a2.re, a0.im - a2.im};
            const Complex t2 = {a1.re + a3.re, a1.im + a3.im}, t3 = {a1.re - a3.re, a1.im - a3.im};
            // b1 = t1 - i t3, b3 = t1 + i t3
            const Complex b1 = {t1.re + t3.im, t1.im - t3.re}, b2 = {t0.re - t2.re, t0.im - t2.im};
            const Complex b3 = {t1.re - t3.im, t1.im + t3.re};
            Complex* out = y + q + st * 4 * p;
            out[0] = {t0.re + t2.re, t0.im + t2.im};
            out[st] = {b1.re * w1.re - b1.im * w1.im, b1.re * w1.im + b1.im * w1.re};
            out[2 * st] = {b2.re * w2.re - b2.im * w2.im, b2.re * w2.im + b2.im * w2.re};
            out[3 * st] = {b3.re * w3.re - b3.im * w3.im, b3.re * w3.im + b3.im * w3.re};
        }
    }
}

// An odd radix r: the inputs pair up as u_j = a_j + a_(r-j) and v_j = a_j - a_(r-j), so outputs k
// and r - k share their sums of cosines and sines. R = 0 takes the radix from the stage.
template <int R>
void CHartleyTransform::OddStage(const Stage& s, const Complex* tw, const Complex* x, Complex* y, const double* cosines,
                                 const double* sines)
{
    // With R given, the loop counts are compile-time constants; only the R = 0 version reads them
    // from the stage.
    const int r = R ? R : s.radix;
    const int m = s.length / r, st = s.stride, pairs = (r - 1) / 2;
    const int step = st * m;
    // Indexed from 1 to pairs, which is at most 15 for radix 31, so 16 entries suffice. Raising
    // kMaxRadix enlarges them along with it.
    Complex u[kMaxRadix / 2 + 1], v[kMaxRadix / 2 + 1];
    for (int p = 0; p < m; ++p) {
        const Complex* w = tw + size_t(p) * size_t(r - 1);
        for (int q = 0; q < st; ++q) {
            const Complex* in = x + q + st * p;
            const Complex a0 = in[0];
            Complex sum = a0;
            for (int j = 1; j <= pairs; ++j) {
                const Complex a = in[j * step], b = in[(r - j) * step];
                u[j] = {a.re + b.re, a.im + b.im};
                v[j] = {a.re - b.re, a.im - b.im};
                sum.re += u[j].re;
                sum.im += u[j].im;
            }
            Complex* out = y + q + st * r * p;
            out[0] = sum;
            for (int k = 1; k <= pairs; ++k) {
                double tre = a0.re, tim = a0.im, sre = 0, sim = 0;
                // jk tracks j * k mod r by addition: for r = 5 and k = 2 it takes the values 2, 4.
                for (int j = 1, jk = k; j <= pairs; ++j, jk = (jk + k) % r) {
                    const double c = cosines[jk], sn = sines[jk];
                    tre += c * u[j].re;
                    tim += c * u[j].im;
                    sre += sn * v[j].im;
                    sim += sn * v[j].re;
                }
                // With T the cosine sum and S the sine sum, output k is T - iS and output r - k is
                // T + iS. The factor i swaps the parts, which is why sre gathers imaginary parts
                // and sim real ones.
                const Complex b = {tre + sre, tim - sim}, c = {tre - sre, tim + sim};
                const Complex wb = w[k - 1], wc = w[r - k - 1];
                out[st * k] = {b.re * wb.re - b.im * wb.im, b.re * wb.im + b.im * wb.re};
                out[st * (r - k)] = {c.re * wc.re - c.im * wc.im, c.re * wc.im + c.im * wc.re};
            }
        }
    }
}

CHartleyTransform::Complex* CHartleyTransform::Fft()
{
    Complex* x = m_A.data();
    Complex* y = m_B.data();
    for (size_t i = 0; i < m_Stages.size(); ++i) {
        const Stage& s = m_Stages[i];
        const Complex* tw = m_Twiddles.data() + s.twiddle;
        const double* c = m_Cos.data() + m_RootAt[i];
        const double* sn = m_Sin.data() + m_RootAt[i];
        switch (s.radix) {
        case 2: Radix2Stage(s, tw, x, y); break;
        case 4: Radix4Stage(s, tw, x, y); break;
        case 3: OddStage<3>(s, tw, x, y, c, sn); break;
        case 5: OddStage<5>(s, tw, x, y, c, sn); break;
        case 7: OddStage<7>(s, tw, x, y, c, sn); break;
        default: OddStage<0>(s, tw, x, y, c, sn); break;
        }
        std::swap(x, y);
    }
    // After the last swap x is the buffer just written: m_A for an even number of stages, m_B for
    // an odd one.
    return x;
}

void CHartleyTransform::Transform(double* values)
{
    if (m_N == 0) return;
    if (m_PowerOfTwo) {
        FastHartleyTransform(values, m_N);
        return;
    }
    const int h = m_Half, n = m_N;
    // The whole frame is copied out here, so the writes below can overwrite values freely.
    for (int j = 0; j < h; ++j) m_A[size_t(j)] = {values[2 * j], values[2 * j + 1]};
    const Complex* Z = Fft();
    // X[k] = E[k] + exp(-2 pi i k / n) O[k], E and O the spectra of the even and odd samples:
    // E[k] = (Z[k] + conj Z[h-k]) / 2, O[k] = -i (Z[k] - conj Z[h-k]) / 2. X[0] and X[h] are real.
    values[0] = Z[0].re + Z[0].im;
    values[h] = Z[0].re - Z[0].im;
    const Complex* w = m_Split.data();
    // Steps k = 1 .. h - 1 fill k and n - k, which with 0 and h covers each place once: for n = 12
    // they write 1 .. 5 and 11 .. 7.
    for (int k = 1; k < h; ++k) {
        const Complex zk = Z[k], zc = Z[h - k];
        const double ere = (zk.re + zc.re) * 0.5, eim = (zk.im - zc.im) * 0.5;
        const double ore = (zk.im + zc.im) * 0.5, oim = -(zk.re - zc.re) * 0.5;
        const double re = ere + (ore * w[k].re - oim * w[k].im);
        const double im = eim + (ore * w[k].im + oim * w[k].re);
        values[k] = re - im;
        // A real frame has X[n-k] = conj X[k], so the sign of the imaginary part flips.
        values[n - k] = re + im;
    }
}
