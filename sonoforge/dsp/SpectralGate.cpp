/*
 * Mutes the bins of each frame that stay under a noise profile, or averages frames into such a
 * profile. Run and Learn share FrameRun, which steps through the signal by half frames and hands
 * each frame to RemoveNoise or LearnFrame. SetLength must come first, since it sizes the buffers,
 * and SetScale before Run or Learn, since samples are divided by a scale that starts at 0. The
 * mask outlives a Run, so a new stream needs ZeroMask to start closed. The scratch buffers are
 * members, so one object serves one call at a time.
 */
#include "sonoforge/dsp/SpectralGate.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "sonoforge/dsp/FastHartleyTransform.h"
#include "sonoforge/dsp/NoiseProfile.h"

namespace {

constexpr double kPi = 3.141592653589793;
// Mask values this small are taken as 0, so repeated halving never reaches denormals.
constexpr float kMaskFloor = 1e-20f;

inline double FromFrame(float v, float scale)
{
    // The negated test also catches NaN, which fails every ordered comparison.
    if (!(v >= -1.0f))
        v = (v != v) ? 0.0f : -1.0f;  // NaN becomes 0
    else if (v > 1.0f)
        v = 1.0f;
    return static_cast<double>(v) * scale;
}

}  // namespace

CSpectralGate::CSpectralGate() = default;

bool CSpectralGate::SetLength(int n)
{
    // n & (n - 1) is 0 only for powers of two; the index wrap in PowerSpectrum relies on that.
    if (n < 2 || n > kMaxLength || (n & (n - 1)) != 0) return false;
    m_N = n;
    const size_t size = static_cast<size_t>(n);
    m_Window.assign(size, 0.0f);
    m_WindowEnergy = 0.0f;
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 makes the window symmetric: N = 4 gives 0, 0.75, 0.75, 0.
        const float w = static_cast<float>((1.0 - std::cos(2.0 * kPi * i / (n - 1))) * 0.5);
        m_Window[i] = w;
        m_WindowEnergy += w * w;
    }
    m_Profile.assign(size, 0.0f);
    m_Mask.assign(size, 0.0f);
    m_Sums.assign(size, 0.0f);
    m_Counts.assign(size, 0);
    m_Frame.assign(size, 0.0f);
    m_Previous.assign(size, 0.0f);
    m_Spectrum.assign(size, 0.0f);
    m_Windowed.assign(size, 0.0f);
    m_Power.assign(size, 0.0f);
    m_Work.assign(4 * size, 0.0f);
    LoadBuiltInProfile();
    return true;
}

void CSpectralGate::LoadBuiltInProfile()
{
    const float* table = BuiltInNoiseProfile();
    const int half = m_N / 2;
    // With N = 512, bin 10 reads entry 10 * 2048 / 512 = 40.
    for (int k = 0; k < m_N; ++k) m_Profile[k] = k < half ? table[static_cast<int64_t>(k) * 2048 / m_N] : 0.0f;
    m_HasProfile = true;
}

bool CSpectralGate::SetProfile(const float* values, int count)
{
    const int half = m_N / 2;
    if (count < half) return false;
    for (int k = 0; k < m_N; ++k) m_Profile[k] = k < half ? values[k] : 0.0f;
    m_HasProfile = true;
    return true;
}

void CSpectralGate::ZeroMask() { std::fill(m_Mask.begin(), m_Mask.end(), 0.0f); }

void CSpectralGate::PowerSpectrum(const float* h, float* power) const
{
    // |X[k]|^2 = (H[k]^2 + H[N-k]^2) / 2, divided by N times the window energy.
    const int n = m_N;
    const float norm = static_cast<float>(n) * m_WindowEnergy;
    for (int k = 0; k <= n / 2; ++k) {
        // The wrap pairs bin 0 with itself: N & (N - 1) = 0.
        const float a = h[k], b = h[(n - k) & (n - 1)];
        power[k] = ((a * a + b * b) * 0.5f) / norm;
    }
}

void CSpectralGate::RemoveNoise(float* frame)
{
    const int n = m_N, half = n / 2;
    float* spectrum = m_Spectrum.data();
    float* windowed = m_Windowed.data();
    float* power = m_Power.data();

    // The mask is decided on the windowed spectrum but applied to the unwindowed one. The window
    // then goes on once, at the output, where the half-overlapping Hann frames add up to about 1.
    std::copy(frame, frame + n, spectrum);
    FastHartleyTransform(spectrum, n);
    for (int i = 0; i < n; ++i) windowed[i] = frame[i] * m_Window[i];
    FastHartleyTransform(windowed, n);
    PowerSpectrum(windowed, power);

    // A reduce level of 1 gives -0.5, so only bins well under the profile close; a level of 4
    // gives +1 and closes bins somewhat above it too.
    const float margin = 0.5f * m_ReduceLevel - 1.0f;
    float* mask = m_Mask.data();
    for (int k = 0; k <= half; ++k) {
        const float level = std::log(power[k]);
        // A comparison with a NaN is false: such a bin stays open.
        const float target = (level < m_Profile[k] + margin) ? 0.0f : 1.0f;
        // An open bin closes over the frames as 1, 0.5, 0.25 and a closed one opens as 0, 0.5,
        // 0.75, which softens the switching.
        float m = 0.5f * mask[k] + 0.5f * target;
        if (m < kMaskFloor) m = 0.0f;
        mask[k] = m;
    }
    // A bin that has just opened from 0.1 or less holds 0.5 to 0.55. If the two neighbours on each
    // side are nearly closed, it is muted again and starts the next frame from 0.
    for (int k = 2; k <= half - 2; ++k) {
        if (mask[k] >= 0.5f && mask[k] <= 0.55f && mask[k - 1] < 0.1f && mask[k - 2] < 0.1f && mask[k + 1] < 0.1f &&
            mask[k + 2] < 0.1f)
            mask[k] = 0.0f;
    }

    spectrum[0] *= mask[0];
    spectrum[half] *= mask[half];
    for (int k = 1; k < half; ++k) {
        spectrum[k] *= mask[k];
        spectrum[n - k] *= mask[k];
    }
    FastHartleyTransform(spectrum, n);
    const float inverse = 1.0f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) frame[i] = spectrum[i] * inverse * m_Window[i];
}

void CSpectralGate::LearnFrame(const float* frame)
{
    const int n = m_N;
    float* spectrum = m_Spectrum.data();
    std::copy(frame, frame + n, spectrum);
    FastHartleyTransform(spectrum, n);
    PowerSpectrum(spectrum, m_Power.data());
    for (int k = 0; k <= n / 2; ++k) {
        const float level = std::log(m_Power[k]);
        // A silent bin gives ln(0) = -infinity, which would spoil the sum for good; hence the
        // separate count per bin.
        if (std::isfinite(level)) {
            m_Sums[k] += level;
            m_Counts[k] += 1;
        }
    }
}

template <bool kLearn>
int64_t CSpectralGate::FrameRun(const double* x, int64_t count, double* y)
{
    const int n = m_N, half = n / 2;
    const int64_t block = 4 * static_cast<int64_t>(n);
    float* work = m_Work.data();
    std::fill(m_Previous.begin(), m_Previous.end(), 0.0f);

    int64_t pos = 0;
    // The last half frame of a block still lacks its overlap, so the next block starts with it.
    // With N = 8 and 40 samples, the first block reads 32 and finishes 28, the second reads 12
    // from 28 and finishes 8, and the last 4 stay unfinished.
    while (count - pos > half) {
        int64_t b = std::min(block, count - pos);
        for (int64_t i = 0; i < b; ++i) work[i] = static_cast<float>(x[pos + i]) / m_Scale;
        std::fill(work + b, work + block, 0.0f);
        int64_t idx = 0;
        do {
            const int64_t len = std::min<int64_t>(n, b - idx);
            float* frame = m_Frame.data();
            std::copy(work + idx, work + idx + len, frame);
            std::fill(frame + len, frame + n, 0.0f);
            if (kLearn) {
                LearnFrame(frame);
            } else {
                RemoveNoise(frame);
                // Writing into work is possible because the next frame starts half a frame further
                // on. m_Previous holds the frame before this one, across block borders too.
                for (int k = 0; k < half; ++k) work[idx + k] = m_Previous[half + k] + frame[k];
            }
            m_Frame.swap(m_Previous);
            idx += half;
        } while (idx < b - half);
        b -= half;
        if (!kLearn)
            for (int64_t i = 0; i < b; ++i) y[pos + i] = FromFrame(work[i], m_Scale);
        pos += b;
    }
    if (!kLearn)
        for (int64_t i = pos; i < count; ++i) y[i] = 0.0;
    return pos;
}

int64_t CSpectralGate::Run(const double* x, int64_t count, double* y)
{
    if (!m_HasProfile || m_N == 0) return 0;
    return FrameRun<false>(x, count, y);
}

bool CSpectralGate::Learn(const double* x, int64_t count)
{
    if (m_N == 0 || count <= m_N / 2) return false;
    std::fill(m_Sums.begin(), m_Sums.end(), 0.0f);
    std::fill(m_Counts.begin(), m_Counts.end(), 0);
    FrameRun<true>(x, count, nullptr);
    const int half = m_N / 2;
    bool any = false;
    for (int k = 0; k <= half; ++k) any = any || m_Counts[k] > 0;
    if (!any) return false;
    // A bin without a finite value gets NaN, which RemoveNoise never mutes.
    for (int k = 0; k <= half; ++k)
        m_Profile[k] =
            m_Counts[k] > 0 ? m_Sums[k] / static_cast<float>(m_Counts[k]) : std::numeric_limits<float>::quiet_NaN();
    m_HasProfile = true;
    return true;
}
