// The block loop both plug-in chains share: samples to floats of -1..1 in chunks, every plug-in
// in order (each gets the chunk on its inputs and leaves its first output as the next input),
// back to PCM levels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace suiteplugins {

constexpr size_t kChainChunk = 4096;

// `runOne(plugin, frames)` runs one plug-in over in[0..frames) and returns its first output.
// False when a result is not finite.
template <class RunOne>
bool RunChain(double* x, size_t n, double fullScale, std::vector<float>& in, size_t plugins, RunOne&& runOne)
{
    const double toFloat = fullScale > 0 ? 1.0 / fullScale : 1.0;
    for (size_t at = 0; at < n; at += kChainChunk) {
        const size_t m = std::min(kChainChunk, n - at);
        for (size_t j = 0; j < m; ++j) in[j] = float(x[at + j] * toFloat);
        for (size_t p = 0; p < plugins; ++p) {
            const float* out = runOne(p, m);
            std::copy(out, out + m, in.begin());
        }
        for (size_t j = 0; j < m; ++j) {
            if (!std::isfinite(in[j])) return false;
            x[at + j] = double(in[j]) * fullScale;
        }
    }
    return true;
}

}  // namespace suiteplugins
