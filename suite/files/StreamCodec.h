// The stream codec: in a read stream the host's PCM (of a set format) becomes blocks behind a
// WAVEFORMATEX header; in a write stream blocks behind an 18-byte header become the bare PCM.
#pragma once

#include <cstdint>
#include <vector>

#include "suite/files/FileStatus.h"
#include "suite/files/PcmFormat.h"

namespace suitefiles {

class StreamCodec {
public:
    static constexpr int kModePcm = 20;

    // The PCM format of the host's data; the next Open makes a read stream.
    Status SetPcmFormat(const PcmFormat& f);
    // Opens a stream in `mode` (a save type; 20 PCM is supported).
    Status Open(int mode);
    Status Convert(const std::vector<uint8_t>& in, std::vector<uint8_t>* out);

    bool Reading() const { return m_reading; }

private:
    PcmFormat m_format;
    bool m_formatSet = false;
    bool m_open = false;
    bool m_reading = false;
    std::vector<uint8_t> m_carry;  // bytes of an incomplete frame of the host's data
};

}  // namespace suitefiles
