/*
 * Adds reverberation to a signal block by block, with the delay lines and filter memory kept
 * between calls. Process rebuilds the lines when the delay in samples changes, and redesigns the
 * low-pass when the cutoff or rate changes. Reset drops that running state but keeps the settings,
 * which SetPreset then loads from the table.
 */
#include "wavepane/pcm/ReverbUnit.h"

#include <algorithm>
#include <cmath>

namespace PCM_CODEC {

namespace {

struct Preset {
    double delayMs, wet, allpass, cutoff, feedback;
};
const Preset kPresets[4] = {
    {80, 20, 30, 8000, 70},
    {2, 10, 29, 11000, 61},
    {30, 50, 25, 11000, 50},
    {40, 15, 10, 11000, 70},
};

}  // namespace

CReverbUnit::CReverbUnit(int preset)
{
    Reset();
    SetPreset(preset);
}

void CReverbUnit::Reset()
{
    m_Allpass1.clear();
    m_Allpass2.clear();
    m_Combs.clear();
    m_CombPos.clear();
    m_Pos1 = m_Pos2 = 0;
    // With a length of 0, the next Process sees a changed L and allocates zeroed rings.
    m_Length = 0;
    m_Processed = 0;
    m_DesignedCutoff = -1;
    m_DesignedRate = -1;
}

void CReverbUnit::SetPreset(int preset)
{
    Reset();
    m_CombCount = 10;
    const Preset& p = kPresets[std::clamp(preset, 1, 4) - 1];
    SetDelayTime(p.delayMs);
    SetWetPercent(p.wet);
    SetAllpassPercent(p.allpass);
    SetCutoff(p.cutoff);
    SetCombFeedbackPercent(p.feedback);
}

void CReverbUnit::Process(const double* input, int64_t count, double* output, double rate)
{
    if (count <= 0) return;
    // The lowered cutoff is stored, so it stays in force at a later higher rate until it is set
    // again.
    if (rate * 0.5 < m_Cutoff) m_Cutoff = rate * 0.5;
    const int64_t L = static_cast<int64_t>(std::trunc(m_DelayMs * static_cast<float>(rate) / 1000.0));
    // A new comb count also takes effect only here, when the rings are rebuilt. At 80 ms and 44100
    // Hz, L is 3528.
    if (L != m_Length) {
        m_Length = L;
        m_Allpass1.assign(static_cast<size_t>(std::max<int64_t>(L, 0)), 0.0);
        m_Allpass2.assign(static_cast<size_t>(std::max<int64_t>(L, 0)), 0.0);
        m_Pos1 = m_Pos2 = 0;
        m_Combs.assign(static_cast<size_t>(m_CombCount),
                       std::vector<double>(static_cast<size_t>(std::max<int64_t>(L, 0)), 0.0));
        m_CombPos.assign(static_cast<size_t>(m_CombCount), 0);
        for (int j = 0; j < m_CombCount; ++j) {
            const int64_t offset =
                static_cast<int64_t>(std::trunc(rate * ((j + 1) * m_DelayMs / (m_CombCount + 1)) / 1000.0));
            int64_t start = L > 0 ? (L - offset) % L : 0;
            if (start < 0) start += L;
            m_CombPos[static_cast<size_t>(j)] = start;
        }
    }
    if (m_Cutoff != m_DesignedCutoff || rate != m_DesignedRate) {
        m_Filter.Design(CFilter::kLowPass, -20.0, m_Cutoff, rate, 50.0);
        // Reset does not touch these four; its -1 markers force this branch, which sets them
        // before they are used.
        m_X1 = m_X2 = m_Y1 = m_Y2 = input[0];
        m_DesignedCutoff = m_Cutoff;
        m_DesignedRate = rate;
    }
    const double b0 = m_Filter.B0(), b1 = m_Filter.B1(), b2 = m_Filter.B2(), a1 = m_Filter.A1(), a2 = m_Filter.A2();
    const double g = m_Allpass, f = m_Feedback, c = m_Wet;
    const int N = static_cast<int>(m_Combs.size());
    for (int64_t i = 0; i < count; ++i) {
        const double x = input[i];
        // Without a delay the rings are empty and must not be indexed, so the input passes
        // unchanged.
        if (L <= 0) {
            output[i] = x;
            continue;
        }
        double s = 0;
        for (int j = 0; j < N; ++j)
            s += m_Combs[static_cast<size_t>(j)][static_cast<size_t>(m_CombPos[static_cast<size_t>(j)])];
        if (N > 0) s /= N;
        const double y = b0 * s + b1 * m_X1 + b2 * m_X2 - a1 * m_Y1 - a2 * m_Y2;
        m_X2 = m_X1;
        m_X1 = s;
        m_Y2 = m_Y1;
        m_Y1 = y;
        for (int j = 0; j < N; ++j) {
            int64_t& p = m_CombPos[static_cast<size_t>(j)];
            double& v = m_Combs[static_cast<size_t>(j)][static_cast<size_t>(p)];
            // The slot was read above before this update, so it is heard L samples later. With f =
            // 0.7 a single 1 returns as 1, 0.7, 0.49, one step per round.
            v = v * f + x;
            if (++p == L) p = 0;
        }
        const double old1 = m_Allpass1[static_cast<size_t>(m_Pos1)];
        const double w1 = y + g * old1;
        m_Allpass1[static_cast<size_t>(m_Pos1)] = w1;
        if (++m_Pos1 == L) m_Pos1 = 0;
        const double u = old1 - g * w1;
        const double old2 = m_Allpass2[static_cast<size_t>(m_Pos2)];
        const double w2 = u + g * old2;
        m_Allpass2[static_cast<size_t>(m_Pos2)] = w2;
        if (++m_Pos2 == L) m_Pos2 = 0;
        const double v = old2 - g * w2;
        // x was read before this write, which is what lets output be the input buffer. With c =
        // 0.2 the mix is 0.8 x + 0.2 v.
        output[i] = (m_Processed + i) < L ? x : (1.0 - c) * x + c * v;
    }
    m_Processed += static_cast<int32_t>(count);
}

}  // namespace PCM_CODEC
