/*
 * Turns a stream cut into arbitrary blocks into gain-controlled output. Process queues the input
 * in m_Raw, asks FrameGain for each frame's gain and emits half a frame per step, blending with
 * the gain kept from the frame before. Start must come first, since it sets the frame length and
 * window.
 */
#include "sonoforge/dsp/FrameCompressor.h"

#include <cmath>

namespace {
constexpr double kPi = 3.141592653589793;
}

void CFrameCompressor::Start(int n)
{
    m_N = n;
    m_Square.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double w = std::sin(kPi * i / n);
        m_Square[i] = w * w;
    }
    m_Raw.clear();
    m_PreviousGain = 1.0;
}

double CFrameCompressor::FrameGain(const double* frame, const Settings& s) const
{
    float peak = 0.0f;
    for (int i = 0; i < m_N; ++i) {
        const float v = static_cast<float>(std::fabs(frame[i]));
        if (v > peak) peak = v;
    }
    // Also keeps a silent frame with threshold 0 away from the division. For type 1, T = 0.5, P =
    // 1 and rate 0.5 give 0.75.
    if (!(peak > s.threshold)) return 1.0;
    if (s.type == 1) return 1.0 - static_cast<double>(1.0f - s.threshold / peak) * s.rate;
    if (s.type == 2) return 1.0 - s.rate;
    return 1.0;
}

void CFrameCompressor::Process(const double* x, int64_t count, const Settings& settings, bool last,
                               std::vector<double>& out)
{
    const int n = m_N, h = n / 2;
    if (count > 0) m_Raw.insert(m_Raw.end(), x, x + count);
    const int64_t end = static_cast<int64_t>(m_Raw.size());
    if (last) m_Raw.resize(m_Raw.size() + n, 0.0);  // silence completes the last frames

    int64_t p = 0;
    while (last ? p < end : p + n < end) {
        const double* frame = m_Raw.data() + p;
        const double g = FrameGain(frame, settings);
        const double a = 1.0 - m_PreviousGain, b = 1.0 - g;
        // The padding is never output: with n = 8 and 10 samples left, the frame at p = 8 emits 2.
        const int64_t stop = last && p + h > end ? end - p : h;
        for (int64_t i = 0; i < stop; ++i) out.push_back(frame[i] * (1.0 - a * m_Square[i + h] - b * m_Square[i]));
        m_PreviousGain = g;
        p += h;
    }
    if (last) {
        m_Raw.clear();
        m_PreviousGain = 1.0;
    } else {
        m_Raw.erase(m_Raw.begin(), m_Raw.begin() + static_cast<std::ptrdiff_t>(p));
    }
}
