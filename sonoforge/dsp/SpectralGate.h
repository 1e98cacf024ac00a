// Spectral gating of one channel in single precision: half-overlapping frames of N samples are
// transformed, every bin whose log power stays below a noise profile plus a margin is muted by
// a smoothed two-valued mask, and the frames come back windowed (Hann) and are added. The
// profile is the mean ln(power) per bin, loaded from the built-in table or learned from a noise
// sample. The transform is the Hartley transform: for real frames it gives the same spectrum
// (Re X[k] = (H[k] + H[N-k]) / 2, Im X[k] = (H[N-k] - H[k]) / 2), and a mask applied to bins k and
// N - k alike keeps the inverse real.
#pragma once

#include <cstdint>
#include <vector>

class CSpectralGate {
public:
    static constexpr int kMaxLength = 8192;  // 4 N must fit the 16-bit block length

    CSpectralGate();

    // Frame length N (a power of two, 2 .. kMaxLength): rebuilds the per-length arrays, the
    // window, loads the built-in profile and zeroes the mask. False (nothing changed) otherwise.
    bool SetLength(int n);
    int Length() const { return m_N; }
    int BlockLength() const { return 4 * m_N; }

    void SetReduceLevel(float level) { m_ReduceLevel = level; }
    float ReduceLevel() const { return m_ReduceLevel; }
    // Full scale F: samples enter frames as x / F and leave as y * F (y limited to -1 .. 1).
    void SetScale(float scale) { m_Scale = scale; }

    // The built-in table, mapped by frequency: bin k of an N-point frame reads the entry of a
    // 2048-point frame at the same frequency, k * 2048 / N.
    void LoadBuiltInProfile();
    // profile[k] = values[k] for k < N/2 (count must be at least N/2), 0 above.
    bool SetProfile(const float* values, int count);
    // profile[0 .. N/2)
    const float* Profile() const { return m_Profile.data(); }
    bool HasProfile() const { return m_HasProfile; }
    void ZeroMask();

    // Frame run over count samples into y (count samples; the last at most N/2 are zeros, and
    // more when count <= N/2). Returns the number of finished samples.
    int64_t Run(const double* x, int64_t count, double* y);
    // Learns the profile from a noise sample; false (profile unchanged) when the sample gives
    // no frame or no bin a finite value.
    bool Learn(const double* x, int64_t count);

private:
    template <bool kLearn>
    int64_t FrameRun(const double* x, int64_t count, double* y);
    void RemoveNoise(float* frame);
    void LearnFrame(const float* frame);
    void PowerSpectrum(const float* hartley, float* power) const;

    int m_N = 0;
    float m_ReduceLevel = 1.0f;
    float m_Scale = 0.0f;
    bool m_HasProfile = false;

    std::vector<float> m_Window;
    float m_WindowEnergy = 0;
    std::vector<float> m_Profile;  // N entries; above N/2 unused
    std::vector<float> m_Mask;
    std::vector<float> m_Sums;
    std::vector<int32_t> m_Counts;

    std::vector<float> m_Frame, m_Previous, m_Spectrum, m_Windowed, m_Power, m_Work;
};
