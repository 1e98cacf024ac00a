// A small reverberator for one speaker's plane of the channel mixer: ten feedback comb lines whose
// mean passes a biquad low-pass and two allpass stages, mixed with the dry signal once the first
// delay period has passed.
#pragma once

#include <cstdint>
#include <vector>

#include "sonoforge/dsp/Filter.h"

namespace PCM_CODEC {

class CReverbUnit {
public:
    explicit CReverbUnit(int preset);
    virtual ~CReverbUnit() = default;
    CReverbUnit(const CReverbUnit&) = delete;
    CReverbUnit& operator=(const CReverbUnit&) = delete;

    void Reset();
    // Presets 1 to 4 (others clamped); resets first.
    void SetPreset(int preset);
    // Reverberates count samples; output may be the input.
    void Process(const double* input, int64_t count, double* output, double rate);

    // Setters ignore values outside their ranges.
    void SetDelayTime(double ms)
    {
        if (ms >= 0) m_DelayMs = ms;
    }
    void SetWetPercent(double pc)
    {
        if (pc >= 0 && pc <= 100) m_Wet = pc / 100.0;
    }
    void SetAllpassPercent(double pc)
    {
        if (pc >= 0) m_Allpass = pc / 100.0;
    }
    void SetCutoff(double hz)
    {
        if (hz >= 0) m_Cutoff = hz;
    }
    void SetCombFeedbackPercent(double pc)
    {
        if (pc >= 0 && pc <= 100) m_Feedback = pc / 100.0;
    }
    void SetCombCount(int n)
    {
        if (n >= 0) m_CombCount = n;
    }

    int64_t RingLength() const { return m_Length; }
    double Cutoff() const { return m_Cutoff; }

private:
    int32_t m_Processed = 0;
    double m_X1 = 0, m_X2 = 0, m_Y1 = 0, m_Y2 = 0;
    CFilter m_Filter;
    std::vector<double> m_Allpass1, m_Allpass2;
    int64_t m_Pos1 = 0, m_Pos2 = 0;
    std::vector<std::vector<double>> m_Combs;
    std::vector<int64_t> m_CombPos;
    double m_DelayMs = 0;
    double m_Wet = 0;
    double m_Allpass = 0;
    double m_Cutoff = 0;
    double m_Feedback = 0;
    int m_CombCount = 0;
    int64_t m_Length = 0;
    double m_DesignedCutoff = -1;
    double m_DesignedRate = -1;
};

}  // namespace PCM_CODEC
