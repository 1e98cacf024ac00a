/*
 * Feeds blocks of samples to libresample and appends what comes back, keeping running totals
 * across calls. The first Process after construction or Reset opens the converter from the target
 * rate, the quality and the input rate. Later calls keep that factor whatever is set or passed, so
 * a new rate or a new stream needs Reset first. SetLast must come before the final Process, which
 * drains the library and fixes the total length.
 */
#include "sonoforge/dsp/Resample.h"

#include <libresample.h>

#include <algorithm>
#include <cmath>

CResample::~CResample()
{
    if (m_Handle) resample_close(m_Handle);
}

void CResample::Reset()
{
    if (m_Handle) resample_close(m_Handle);
    m_Handle = nullptr;
    m_Input.clear();
    m_Input.shrink_to_fit();
    m_Output.clear();
    m_Output.shrink_to_fit();
    m_Last = false;
    m_Reopen = true;
    m_TotalIn = 0;
    m_TotalOut = 0;
}

CResample::Result CResample::Process(const double* x, int64_t count, uint32_t inputRate, std::vector<double>& out)
{
    // A refused factor or failed open returns with m_Reopen still set and no input taken, so the
    // next call tries again.
    if (m_Reopen) {
        if (inputRate == 0) return Result::BadFactor;
        const double factor = static_cast<double>(m_TargetRate) / inputRate;
        // The library's filter tables cover factors up to 256 either way.
        if (!(factor >= 1.0 / 256.0 && factor <= 256.0)) return Result::BadFactor;
        if (m_Handle) resample_close(m_Handle);
        m_Handle = resample_open(m_HighQuality ? 1 : 0, factor, factor);
        if (!m_Handle) return Result::OpenFailed;
        m_Factor = factor;
        m_Reopen = false;
        m_Input.clear();
        m_TotalIn = 0;
        m_TotalOut = 0;
    }

    m_Input.insert(m_Input.end(), x, x + count);
    m_TotalIn += count;

    // Output room for everything the pending input can give, plus the library's own lag.
    const int64_t room = static_cast<int64_t>(m_Factor * m_Input.size()) + 1024;
    if (m_Output.size() < static_cast<size_t>(room)) m_Output.resize(static_cast<size_t>(room));

    // Only the last block has an output limit: 1000 samples from 44100 to 8000 Hz give 1000 *
    // 0.1814 = 181.4, so the target is 181.
    const int64_t target = m_Last ? std::llround(m_TotalIn * m_Factor) : INT64_MAX;
    size_t used = 0;
    for (;;) {
        int usedNow = 0;
        const int inCount = static_cast<int>(m_Input.size() - used);
        const int produced = resample_process(m_Handle, m_Factor, m_Input.data() + used, inCount, m_Last ? 1 : 0,
                                              &usedNow, m_Output.data(), static_cast<int>(m_Output.size()));
        used += static_cast<size_t>(usedNow);
        if (produced <= 0) {
            if (usedNow == 0) break;
            continue;
        }
        int64_t take = produced;
        if (m_TotalOut + take > target) take = target - m_TotalOut;
        out.insert(out.end(), m_Output.begin(), m_Output.begin() + static_cast<std::ptrdiff_t>(take));
        m_TotalOut += take;
        // All input has been handed over; what the library holds back comes with later blocks,
        // while the last block goes on to drain it.
        if (!m_Last && used == m_Input.size()) break;
        if (m_TotalOut >= target) break;
    }
    m_Input.erase(m_Input.begin(), m_Input.begin() + static_cast<std::ptrdiff_t>(used));

    if (m_Last) {
        // The stream ends: a short drain is completed with silence.
        if (m_TotalOut < target) out.insert(out.end(), static_cast<size_t>(target - m_TotalOut), 0.0);
        m_TotalOut = std::max(m_TotalOut, target);
        m_Input.clear();
    }
    return Result::Ok;
}
