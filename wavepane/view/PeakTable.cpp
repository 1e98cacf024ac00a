/*
 * Sizes and empties the per-column peak storage, reallocating only when the shape changes so that
 * repeated redraws can reuse it.
 */
#include "wavepane/view/PeakTable.h"

#include <algorithm>

namespace wavepane {

void CPeakTable::Reset(int channels, int columns)
{
    channels = std::clamp(channels, 0, kMaxChannels);
    columns = std::max(columns, 0);
    if (channels != m_Channels || columns != m_Columns) {
        for (int c = 0; c < kMaxChannels; ++c) {
            const size_t n = c < channels ? size_t(columns) : 0;
            m_PeakMax[c].assign(n, 0);
            m_PeakMin[c].assign(n, 0);
            m_PeakCurve[c].assign(n, 0);
            // Channels no longer in use give their memory back, which assign alone would not do.
            if (n == 0) {
                m_PeakMax[c].shrink_to_fit();
                m_PeakMin[c].shrink_to_fit();
                m_PeakCurve[c].shrink_to_fit();
            }
        }
        m_Filled.assign(size_t(columns), 0);
        m_Channels = channels;
        m_Columns = columns;
    }
    Clear();
}

void CPeakTable::Clear()
{
    // Old maxima and minima may stay, since an unset flag makes the next sample overwrite both.
    // The curve has no flag and needs zeroing.
    std::fill(m_Filled.begin(), m_Filled.end(), 0);
    for (int c = 0; c < m_Channels; ++c) std::fill(m_PeakCurve[c].begin(), m_PeakCurve[c].end(), 0);
}

}  // namespace wavepane
