// A coded stream mode of Knotwillow: 16-bit interleaved PCM to the mode's bytes (a write stream)
// or back (a read stream). One object serves one stream in one direction.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "suite/files/FileStatus.h"

namespace suitefiles {

class AudioCompressModeCodec {
public:
    virtual ~AudioCompressModeCodec() = default;
    // Appends the coded bytes of `frames` frames of `channels` samples at `rate`.
    virtual Status Encode(int rate, int channels, const int16_t* samples, size_t frames, std::vector<uint8_t>* out) = 0;
    // Appends what the encoder still holds.
    virtual Status EndEncode(std::vector<uint8_t>* out) = 0;
    // Appends the samples decoded from `size` bytes of a stream of `channels` at `rate`.
    virtual Status Decode(int rate, int channels, const uint8_t* data, size_t size, std::vector<int16_t>* out) = 0;
    // Appends the samples of what the decoder still holds.
    virtual Status EndDecode(int rate, int channels, std::vector<int16_t>* out) = 0;

    // The codec of a stream mode (2 MP3, 6 A-law, 7 mu-law, 16 IMA ADPCM), or null.
    static std::unique_ptr<AudioCompressModeCodec> Make(int mode);
};

}  // namespace suitefiles
