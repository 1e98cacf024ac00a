/*
 * Resamples a stream block by block, carrying the read position, the last input sample and the
 * last three outputs from one Process call to the next. Reset starts a stream, Process emits what
 * the samples seen allow, and Finish then tops the output up to a wanted total.
 */
#include "sonoforge/dsp/LinearInterpolator.h"

#include <algorithm>
#include <cmath>

void CLinearInterpolator::Reset(double step)
{
    SetStep(step);
    m_Index = 0;
    m_Frac = 0.0;
    m_Prev = 0.0;
    m_HavePrev = false;
    m_Produced = 0;
    m_Last[0] = m_Last[1] = m_Last[2] = 0.0;
}

void CLinearInterpolator::SetStep(double step)
{
    m_Step = step;
    const double whole = std::floor(step);
    m_StepWhole = static_cast<int64_t>(whole);
    m_StepFrac = step - whole;
}

bool CLinearInterpolator::ReadsEvery(int64_t* first, int64_t* step) const
{
    if (m_StepFrac != 0.0 || m_Frac != 0.0 || m_Index < 0 || m_StepWhole < 1) return false;
    *first = m_Index;
    *step = m_StepWhole;
    return true;
}

void CLinearInterpolator::KeepLast(const std::vector<double>& out, size_t n)
{
    // Only the newest three of the n outputs can survive the shifting, so earlier ones are
    // skipped.
    for (size_t i = out.size() - std::min<size_t>(n, 3); i < out.size(); ++i) {
        m_Last[0] = m_Last[1];
        m_Last[1] = m_Last[2];
        m_Last[2] = out[i];
    }
    m_Produced += int64_t(n);
}

void CLinearInterpolator::Process(const double* x, int64_t count, std::vector<double>& out)
{
    if (count <= 0) return;
    const int64_t last = count - 1;
    const size_t start = out.size();
    size_t n = start;
    out.resize(start + size_t(double(count) / m_Step) + 2);
    double* y = out.data();
    int64_t index = m_Index;
    double frac = m_Frac;
    // The last sample serves only an exact hit; a position beyond it needs x[index + 1], which
    // comes with the next block.
    while (index < last || (index == last && frac == 0.0)) {
        if (n == out.size()) {
            out.resize(2 * n);
            y = out.data();
        }
        if (index < 0)  // between the previous block's last sample and x[0]
            y[n++] = m_Prev + (x[0] - m_Prev) * frac;
        else if (frac == 0.0)
            y[n++] = x[index];
        else
            y[n++] = x[index] + (x[index + 1] - x[index]) * frac;
        index += m_StepWhole;
        frac += m_StepFrac;
        // Both fractions are below 1, so one carry is enough.
        if (frac >= 1.0) {
            frac -= 1.0;
            index += 1;
        }
    }
    out.resize(n);
    KeepLast(out, n - start);
    // With step 0.75 and 2 samples, the next position 1.5 becomes index -1, fraction 0.5: halfway
    // between m_Prev and the next x[0].
    m_Index = index - count;
    m_Frac = frac;
    m_Prev = x[last];
    m_HavePrev = true;
}

void CLinearInterpolator::Finish(int64_t total, std::vector<double>& out)
{
    while (m_Produced < total) {
        double y;
        if (m_Produced >= 3) {
            // Continues the parabola through the three: 1, 4, 9 gives 1 - 12 + 27 = 16.
            y = m_Last[0] - 3.0 * m_Last[1] + 3.0 * m_Last[2];
        } else {
            // Too few outputs for the extrapolation: hold the last one.
            y = m_Produced > 0 ? m_Last[2] : (m_HavePrev ? m_Prev : 0.0);
        }
        out.push_back(y);
        KeepLast(out, 1);
    }
}
