#include "sonoforge/dsp/LinearInterpolator.h"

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

void CLinearInterpolator::Emit(double y, std::vector<double>& out)
{
    out.push_back(y);
    m_Last[0] = m_Last[1];
    m_Last[1] = m_Last[2];
    m_Last[2] = y;
    ++m_Produced;
}

void CLinearInterpolator::Process(const double* x, int64_t count, std::vector<double>& out)
{
    if (count <= 0) return;
    const int64_t last = count - 1;
    while (m_Index < last || (m_Index == last && m_Frac == 0.0)) {
        double y;
        if (m_Index < 0)  // between the previous block's last sample and x[0]
            y = m_Prev + (x[0] - m_Prev) * m_Frac;
        else if (m_Frac == 0.0)
            y = x[m_Index];
        else
            y = x[m_Index] + (x[m_Index + 1] - x[m_Index]) * m_Frac;
        Emit(y, out);
        m_Index += m_StepWhole;
        m_Frac += m_StepFrac;
        if (m_Frac >= 1.0) {
            m_Frac -= 1.0;
            m_Index += 1;
        }
    }
    m_Index -= count;
    m_Prev = x[last];
    m_HavePrev = true;
}

void CLinearInterpolator::Finish(int64_t total, std::vector<double>& out)
{
    while (m_Produced < total) {
        double y;
        if (m_Produced >= 3) {
            y = m_Last[0] - 3.0 * m_Last[1] + 3.0 * m_Last[2];
        } else {
            // Too few outputs for the extrapolation: hold the last one.
            y = m_Produced > 0 ? m_Last[2] : (m_HavePrev ? m_Prev : 0.0);
        }
        Emit(y, out);
    }
}
