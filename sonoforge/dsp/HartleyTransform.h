// The unnormalised Hartley transform of any even length, H[k] = sum_j x[j] cas(2*pi*j*k/n).
// Powers of two go through FastHartleyTransform; other lengths through a mixed-radix complex FFT
// of n/2 points (the real frame packed as even + i * odd samples), H[k] = Re X[k] - Im X[k].
// Set up once per length (tables and scratch); Transform then allocates nothing. One thread.
#pragma once

#include <cstddef>
#include <vector>

class CHartleyTransform {
public:
    // Plans length n: a power of two, or an even n whose half has no prime factor above kMaxRadix.
    // False (and no plan) otherwise.
    bool Setup(int n);
    int Size() const { return m_N; }

    // Transforms the Size() values in place; applying it twice gives n times the input.
    void Transform(double* values);

    static constexpr int kMaxRadix = 31;

private:
    struct Complex {
        double re, im;
    };
    // One pass of the Stockham transform: `radix`-point DFTs over a sequence of `length` points
    // taken at `stride`, then the twiddles from `twiddle` on (radix - 1 per position).
    struct Stage {
        int radix, length, stride;
        size_t twiddle;
    };

    // Complex FFT of m_Half points from m_A; the result is in the returned buffer.
    Complex* Fft();
    template <int R>
    static void OddStage(const Stage& s, const Complex* tw, const Complex* x, Complex* y, const double* cosines,
                         const double* sines);
    static void Radix2Stage(const Stage& s, const Complex* tw, const Complex* x, Complex* y);
    static void Radix4Stage(const Stage& s, const Complex* tw, const Complex* x, Complex* y);

    int m_N = 0;
    int m_Half = 0;
    bool m_PowerOfTwo = false;
    std::vector<Stage> m_Stages;
    std::vector<Complex> m_Twiddles;
    std::vector<Complex> m_Split;  // exp(-2*pi*i*k/n), k <= n/2: joins the even and odd halves
    std::vector<double> m_Cos, m_Sin;  // per odd stage: cos and sin of 2*pi*j/radix
    std::vector<size_t> m_RootAt;  // where a stage's roots start in m_Cos / m_Sin
    std::vector<Complex> m_A, m_B;
};
