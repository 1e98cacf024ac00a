/*
 * Low-passes a sample stream by scaling the Hartley coefficients of overlapping frames with a
 * two-level gain table and overlap-adding the results. Prepare clears the stream state and picks
 * up a changed cutoff. Process then takes blocks of differing length, holding up to one frame of
 * raw samples and half a frame of unfinished output between calls.
 */
#include "sonoforge/dsp/FftLowPass.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.1415926535897922;
}

CFftLowPass::CFftLowPass()
{
    BuildGains();
    Prepare(m_Upper);
}

CFftLowPass::~CFftLowPass() = default;

void CFftLowPass::BuildGains()
{
    m_Points[0] = {m_Lower, m_PassLevel};
    m_Points[1] = {m_Cutoff, m_PassLevel};
    m_Points[2] = {m_Cutoff, m_StopLevel};
    m_Points[3] = {m_Upper, m_StopLevel};
    m_Gains.assign(m_N, 0.0f);
    // Hartley coefficient k stands for k * rate / n, the rate being twice the upper frequency.
    const float step = 2.0f * (m_Upper - m_Lower) / static_cast<float>(m_N);
    // With the defaults one step is 2 * 22050 / 2048 = 21.53 Hz, so k = 9 (193.8 Hz) passes a 200
    // Hz cutoff and k = 10 (215.3 Hz) drops to 10^(-50/20) = 0.0032.
    for (int i = 0; i < m_N; ++i) {
        const float frequency = static_cast<float>(i) * step;
        const float level = frequency <= m_Cutoff ? m_PassLevel : m_StopLevel;
        m_Gains[i] = static_cast<float>(std::pow(10.0, level / 20.0));
    }
    m_TableUpper = m_Upper;
    m_TableCutoff = m_Cutoff;
}

void CFftLowPass::Prepare(float upperFrequency)
{
    const int n = m_N;
    m_Frame.assign(n, 0.0);
    m_Window.assign(n, 0.0);
    m_RawHalf.assign(n / 2, 0.0);
    m_Tail.assign(n / 2, 0.0);
    m_Carry.assign(n, 0.0);
    m_CarryCount = 0;
    m_Stream.clear();
    m_Stream.shrink_to_fit();
    if (upperFrequency != m_TableUpper || m_Cutoff != m_TableCutoff) {
        m_Upper = upperFrequency;
        BuildGains();
    }
}

void CFftLowPass::Process(const double* samples, int count, double* output, int* outputCount)
{
    const int n = m_N, half = n / 2;
    if (outputCount) *outputCount = 0;
    if (count < 0 || (count > 0 && !samples)) return;
    for (int i = 0; i < n; ++i) m_Window[i] = std::sin(kPi * i / n);

    const int len = m_CarryCount + count;
    if (m_Stream.size() < static_cast<size_t>(std::max(len, n))) m_Stream.resize(std::max(len, n));
    double* B = m_Stream.data();
    std::copy(m_Carry.begin(), m_Carry.begin() + m_CarryCount, B);
    std::copy(samples, samples + count, B + m_CarryCount);

    if (len <= n) {  // not a whole frame beyond the first: everything stays carried
        std::copy(B, B + len, m_Carry.begin());
        m_CarryCount = len;
        return;
    }

    // The raw first half moves aside because its place in B now takes the tail of the previous
    // frame, to which the loop adds.
    std::copy(B, B + half, m_RawHalf.begin());
    std::copy(m_Tail.begin(), m_Tail.end(), B);
    int f = 0;
    double* frame = m_Frame.data();
    const double* w = m_Window.data();
    const float* g = m_Gains.data();
    // The loop leaves between n/2 + 1 and n samples to carry: 5000 first samples give frames at 0,
    // 1024 and 2048, 3072 outputs and 1928 carried.
    for (; f < len - n; f += half) {
        std::copy(m_RawHalf.begin(), m_RawHalf.end(), frame);
        std::copy(B + f + half, B + f + n, frame + half);
        for (int i = 0; i < n; ++i) frame[i] *= w[i];
        FastHartleyTransform(frame, n);
        frame[0] *= g[0];
        for (int k = 1; k < half; ++k) {
            frame[k] *= g[k];
            frame[n - k] *= g[k];
        }
        frame[half] *= g[half];  // half the rate: in the stop band like its neighbours
        FastHartleyTransform(frame, n);
        // With the window applied twice, two overlapping frames weigh a sample by sin^2 + cos^2 =
        // 1; dividing by n undoes the two unnormalised transforms.
        for (int i = 0; i < n; ++i) frame[i] = frame[i] / n * w[i];
        // Has to precede the copy into B, which overwrites these raw samples while the next frame
        // still needs them.
        std::copy(B + f + half, B + f + n, m_RawHalf.begin());
        for (int i = 0; i < half; ++i) frame[i] += B[f + i];
        std::copy(frame, frame + n, B + f);
    }
    // The tail at f awaits the next frame; the raw samples from f on are carried.
    std::copy(B + f, B + f + half, m_Tail.begin());
    std::copy(m_RawHalf.begin(), m_RawHalf.end(), m_Carry.begin());
    std::copy(B + f + half, B + len, m_Carry.begin() + half);
    m_CarryCount = len - f;
    if (output) std::copy(B, B + f, output);
    if (outputCount) *outputCount = f;
}
