#include "sonoforge/Smooth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kPi = 3.141592653589793;

double Weight(int32_t i, int32_t n) { return std::sin(i * kPi / (2.0 * n)); }

// Replaces *buffer with a copy of `bytes` bytes from `from`; the count is 0 when it can't.
void Save(double** buffer, int32_t* count, const double* from, int32_t bytes)
{
    std::free(*buffer);
    *buffer = nullptr;
    *count = 0;
    if (bytes <= 0) return;
    *buffer = static_cast<double*>(std::malloc(size_t(bytes)));
    if (!*buffer) return;
    std::memcpy(*buffer, from, size_t(bytes));
    *count = bytes / 8;
}

}  // namespace

CSmooth::~CSmooth()
{
    std::free(m_head);
    std::free(m_tail);
}

bool CSmooth::SaveHead(const double* source, int32_t, int32_t lengthBytes)
{
    Save(&m_head, &m_headCount, source, lengthBytes);
    return true;
}

bool CSmooth::SaveTail(const double* source, int32_t blockBytes, int32_t lengthBytes)
{
    lengthBytes = std::min(lengthBytes, blockBytes);
    const double* from = reinterpret_cast<const double*>(reinterpret_cast<const char*>(source) + (blockBytes - lengthBytes));
    Save(&m_tail, &m_tailCount, from, lengthBytes);
    return true;
}

bool CSmooth::BlendHead(double* y, int32_t)
{
    const int32_t n = m_headCount;
    for (int32_t i = 0; i < n; ++i) {
        double x = Weight(i, n);
        y[i] = (1 - x) * m_head[i] + x * y[i];
    }
    return true;
}

bool CSmooth::BlendTail(double* y, int32_t blockBytes)
{
    const int32_t n = std::min(m_tailCount, blockBytes / 8);
    const int32_t N = blockBytes / 8;
    for (int32_t i = 0; i < n; ++i) {
        double x = Weight(i, n);
        int32_t k = N - n + i;
        y[k] = x * m_tail[i] + (1 - x) * y[k];
    }
    return true;
}

int32_t CSmooth::Length(uint32_t sampleRate, int32_t smoothTimeMs, uint32_t samples)
{
    double m = std::floor(double(sampleRate) * double(std::max(smoothTimeMs, 0)) / 1000.0);
    double limit = double(samples / 4);
    return int32_t(std::min(m, limit));
}
