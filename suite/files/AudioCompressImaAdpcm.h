// IMA ADPCM in the blocks of WAV files: per block and channel a 4-byte header (the first sample and
// the step index), then 4-bit codes in groups of 4 bytes (8 samples) per channel. Blocks are 256
// bytes per channel (505 frames); the last block of a stream may be shorter.
#pragma once

#include "suite/files/AudioCompressModeCodec.h"

namespace suitefiles {

class AudioCompressImaAdpcm : public AudioCompressModeCodec {
public:
    static constexpr int kBlockBytesPerChannel = 256;
    static constexpr int kFramesPerBlock = 505;

    Status Encode(int rate, int channels, const int16_t* samples, size_t frames, std::vector<uint8_t>* out) override;
    Status EndEncode(std::vector<uint8_t>* out) override;
    Status Decode(int rate, int channels, const uint8_t* data, size_t size, std::vector<int16_t>* out) override;
    Status EndDecode(int rate, int channels, std::vector<int16_t>* out) override;

private:
    struct Channel {
        int predictor = 0;
        int index = 0;
    };
    // One code: the channel's predictor and step index move on.
    static int Expand(Channel& c, int code);
    static int Compress(Channel& c, int sample);
    // Codes `frames` frames (1 + a multiple of 8) of m_Held into a block.
    void EncodeBlock(size_t frames, std::vector<uint8_t>* out);
    // Decodes one block of `size` bytes.
    Status DecodeBlock(const uint8_t* block, size_t size, std::vector<int16_t>* out);

    int m_Channels = 0;
    Channel m_State[18];
    std::vector<int16_t> m_Held;  // frames not yet in a block (encoding)
    std::vector<uint8_t> m_Bytes;  // bytes not yet a whole block (decoding)
};

}  // namespace suitefiles
