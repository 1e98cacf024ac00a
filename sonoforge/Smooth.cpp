/*
 * Keeps a copy of the unprocessed samples at a block's start or end and later mixes it into the
 * processed block with a quarter-sine weight. Each save has to come before its blend, and before
 * the source is overwritten, because the blend takes its length and dry samples from what the save
 * stored. A saved copy lasts until the next save of that end or until destruction.
 */
#include "sonoforge/Smooth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kPi = 3.141592653589793;

// Rises from 0 towards 1 without reaching it: for n = 4 the weights are 0, 0.383, 0.707 and 0.924.
double Weight(uint32_t i, uint32_t n) { return std::sin(i * kPi / (2.0 * n)); }

// Replaces *buffer with a copy of `samples` samples from `from`; the count is 0 when it can't.
void Save(double** buffer, uint32_t* count, const double* from, uint32_t samples)
{
    std::free(*buffer);
    *buffer = nullptr;
    *count = 0;
    if (samples == 0) return;
    *buffer = static_cast<double*>(std::malloc(size_t(samples) * sizeof(double)));
    if (!*buffer) return;
    std::memcpy(*buffer, from, size_t(samples) * sizeof(double));
    *count = samples;
}

}  // namespace

CSmooth::~CSmooth()
{
    std::free(m_head);
    std::free(m_tail);
}

bool CSmooth::SaveHead(const double* source, uint32_t, uint32_t lengthSamples)
{
    Save(&m_head, &m_headCount, source, lengthSamples);
    return true;
}

bool CSmooth::SaveTail(const double* source, uint32_t blockSamples, uint32_t lengthSamples)
{
    lengthSamples = std::min(lengthSamples, blockSamples);
    Save(&m_tail, &m_tailCount, source + (blockSamples - lengthSamples), lengthSamples);
    return true;
}

bool CSmooth::BlendHead(double* y, uint32_t)
{
    const uint32_t n = m_headCount;
    for (uint32_t i = 0; i < n; ++i) {
        double x = Weight(i, n);
        y[i] = (1 - x) * m_head[i] + x * y[i];
    }
    return true;
}

bool CSmooth::BlendTail(double* y, uint32_t blockSamples)
{
    const uint32_t n = std::min(m_tailCount, blockSamples);
    const uint32_t N = blockSamples;
    for (uint32_t i = 0; i < n; ++i) {
        double x = Weight(i, n);
        size_t k = size_t(N - n) + i;
        y[k] = x * m_tail[i] + (1 - x) * y[k];
    }
    return true;
}

int32_t CSmooth::Length(uint32_t sampleRate, int32_t smoothTimeMs, uint32_t samples)
{
    double m = std::floor(double(sampleRate) * double(std::max(smoothTimeMs, 0)) / 1000.0);
    // Short blocks limit the fade: 44100 Hz and 20 ms ask for 882 samples, but a block of 2000
    // allows 500.
    double limit = double(samples / 4);
    return int32_t(std::min(m, limit));
}
