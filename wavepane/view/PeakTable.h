// The peak tables of the current view: per channel and pixel column the highest and lowest
// sample (m_PeakMax, m_PeakMin) and the interpolated curve (m_PeakCurve). Whether a column got a
// sample is kept in its own flag, so every sample value can be stored. Columns 0 .. W (W + 1
// entries) for a waveform area W pixels wide; every access is bounded by the column count.
#pragma once

#include "platform/com/ByteOrder.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace wavepane {

class CPeakTable {
public:
    static constexpr int kMaxChannels = 18;

    // Room for `channels` channels of `columns` columns each; all columns empty, the curve 0.
    void Reset(int channels, int columns);
    // Every column empty and the curve 0, keeping the size.
    void Clear();
    int Channels() const { return m_Channels; }
    int Columns() const { return m_Columns; }

    bool Filled(int column) const { return column >= 0 && column < m_Columns && m_Filled[size_t(column)]; }
    int32_t Max(int ch, int column) const { return m_PeakMax[ch][size_t(column)]; }
    int32_t Min(int ch, int column) const { return m_PeakMin[ch][size_t(column)]; }
    int32_t Curve(int ch, int column) const { return m_PeakCurve[ch][size_t(column)]; }
    void SetCurve(int ch, int column, int32_t v)
    {
        if (column >= 0 && column < m_Columns) m_PeakCurve[ch][size_t(column)] = v;
    }

    // One sample of a frame of the view: a larger maximum or smaller minimum of the same sign as
    // the stored one is averaged with it (the sum halved, truncating toward zero), one of the
    // other sign replaces it; the first sample of a column sets both. Call for every channel of a
    // frame and then MarkFilled.
    void AddSample(int ch, int column, int32_t w)
    {
        int32_t& hi = m_PeakMax[ch][size_t(column)];
        int32_t& lo = m_PeakMin[ch][size_t(column)];
        if (!m_Filled[size_t(column)]) {
            hi = lo = w;
            return;
        }
        if (w > hi) hi = SameSign(hi, w) ? int32_t((int64_t(hi) + w) / 2) : w;
        if (w < lo) lo = SameSign(lo, w) ? int32_t((int64_t(lo) + w) / 2) : w;
    }
    // An overview entry's range: the plain maximum and minimum.
    void MergeRange(int ch, int column, int32_t lo, int32_t hi)
    {
        int32_t& h = m_PeakMax[ch][size_t(column)];
        int32_t& l = m_PeakMin[ch][size_t(column)];
        if (!m_Filled[size_t(column)]) {
            h = hi;
            l = lo;
            return;
        }
        if (hi > h) h = hi;
        if (lo < l) l = lo;
    }
    void MarkFilled(int column) { m_Filled[size_t(column)] = 1; }

private:
    static bool SameSign(int32_t a, int32_t b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

    int m_Channels = 0;
    int m_Columns = 0;
    std::vector<int32_t> m_PeakMax[kMaxChannels];
    std::vector<int32_t> m_PeakMin[kMaxChannels];
    std::vector<int32_t> m_PeakCurve[kMaxChannels];
    std::vector<uint8_t> m_Filled;
};

}  // namespace wavepane
