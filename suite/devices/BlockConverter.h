// Converts the PCM of blocks whose header differs from the opened device format (rate, channel
// count, sample size) with libswresample. The resampler's state carries over from block to block
// while the blocks keep one format, so a stream of such blocks plays without seams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "suite/devices/PcmFormat.h"

struct SwrContext;

namespace suitedevices {

class BlockConverter {
public:
    BlockConverter() = default;
    ~BlockConverter();
    BlockConverter(const BlockConverter&) = delete;
    BlockConverter& operator=(const BlockConverter&) = delete;

    // Appends `frames` frames of `from` converted to `to` to `out`.
    bool Convert(const PcmFormat& from, const uint8_t* data, size_t frames, const PcmFormat& to,
                 std::vector<uint8_t>& out, std::string* why);
    // Forgets the carried state (a new stream).
    void Reset();

private:
    bool Prepare(const PcmFormat& from, const PcmFormat& to, std::string* why);

    SwrContext* m_swr = nullptr;
    PcmFormat m_from, m_to;
    std::vector<uint8_t> m_wideIn, m_wideOut;
};

}  // namespace suitedevices
