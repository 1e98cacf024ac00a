// A zero-filled line of doubles for the delay effects. Allocation never throws: a line that
// cannot be made holds nothing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

class CDelayLine {
public:
    CDelayLine() = default;
    ~CDelayLine() { Free(); }
    CDelayLine(const CDelayLine&) = delete;
    CDelayLine& operator=(const CDelayLine&) = delete;

    // Replaces the line by `count` zeros; false (and no line) when memory is short.
    bool Allocate(size_t count)
    {
        Free();
        m_Data = static_cast<double*>(std::calloc(std::max<size_t>(count, 1), sizeof(double)));
        if (!m_Data) return false;
        m_Size = count;
        return true;
    }
    void Free()
    {
        std::free(m_Data);
        m_Data = nullptr;
        m_Size = 0;
    }

    bool Empty() const { return m_Data == nullptr; }
    size_t Size() const { return m_Size; }
    double* Data() { return m_Data; }
    double& operator[](size_t i) { return m_Data[i]; }

    // Feedback into a line is kept below unity so the recirculated signal always dies away.
    static double LimitFeedback(double g)
    {
        constexpr double kMax = 0.999;
        if (!(g == g)) return 0;
        return std::clamp(g, -kMax, kMax);
    }

private:
    double* m_Data = nullptr;
    size_t m_Size = 0;
};
