// The audio-equaliser cookbook biquads in their textbook form, written apart from CFilter, with
// their frequency response and tone measurements.
#pragma once

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace cookbook {

constexpr double kPi = 3.141592653589793;

struct Biquad {
    double b0, b1, b2, a0, a1, a2;
};

// The cookbook formulas in their textbook form (shelves with the slope S), written apart from CFilter.
inline Biquad Cookbook(int type, double dbGain, double f, double fs, double Q)
{
    const double A = std::pow(10.0, dbGain / 40.0);
    const double w0 = 2 * kPi * f / fs;
    const double cw = std::cos(w0), sw = std::sin(w0);
    const double alpha = sw / (2 * Q);
    const double shelfAlpha = sw / 2 * std::sqrt((A + 1 / A) * (1 / Q - 1) + 2);
    const double sq = 2 * std::sqrt(A) * shelfAlpha;
    switch (type) {
    case 1: return {(1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha};
    case 2: return {(1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha};
    case 3: return {sw / 2, 0, -sw / 2, 1 + alpha, -2 * cw, 1 - alpha};
    case 4: return {alpha, 0, -alpha, 1 + alpha, -2 * cw, 1 - alpha};
    case 5: return {1, -2 * cw, 1, 1 + alpha, -2 * cw, 1 - alpha};
    case 6: return {1 + alpha * A, -2 * cw, 1 - alpha * A, 1 + alpha / A, -2 * cw, 1 - alpha / A};
    case 7:
        return {A * ((A + 1) - (A - 1) * cw + sq), 2 * A * ((A - 1) - (A + 1) * cw), A * ((A + 1) - (A - 1) * cw - sq),
                (A + 1) + (A - 1) * cw + sq,       -2 * ((A - 1) + (A + 1) * cw),    (A + 1) + (A - 1) * cw - sq};
    case 8:
        return {A * ((A + 1) + (A - 1) * cw + sq), -2 * A * ((A - 1) + (A + 1) * cw), A * ((A + 1) + (A - 1) * cw - sq),
                (A + 1) - (A - 1) * cw + sq,       2 * ((A - 1) - (A + 1) * cw),      (A + 1) - (A - 1) * cw - sq};
    }
    return {};
}

inline double Magnitude(const Biquad& q, double f, double fs)
{
    const std::complex<double> z1 = std::polar(1.0, -2 * kPi * f / fs);
    const std::complex<double> z2 = z1 * z1;
    return std::abs((q.b0 + q.b1 * z1 + q.b2 * z2) / (q.a0 + q.a1 * z1 + q.a2 * z2));
}

// Amplitude of the f-Hz component over the last second of y (a whole number of periods).
inline double ToneAmplitude(const std::vector<double>& y, double f, int fs)
{
    double s = 0, c = 0;
    const size_t start = y.size() - fs;
    for (size_t n = start; n < y.size(); ++n) {
        const double ph = 2 * kPi * f * double(n) / fs;
        s += y[n] * std::sin(ph);
        c += y[n] * std::cos(ph);
    }
    return 2 * std::hypot(s, c) / fs;
}

// Least-squares fit of a sin(w n) + b cos(w n), w = 2 pi f / fs, to y[n] for n = start .. end: the
// tone's amplitude and its phase against sin(w n). Needs no whole number of periods.
inline std::pair<double, double> FitTone(const std::vector<double>& y, double f, int fs, size_t start)
{
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t n = start; n < y.size(); ++n) {
        const double ph = 2 * kPi * f * double(n) / fs, s = std::sin(ph), c = std::cos(ph);
        ss += s * s, sc += s * c, cc += c * c, ys += y[n] * s, yc += y[n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    return {std::hypot(a, b), std::atan2(b, a)};
}

}  // namespace cookbook
