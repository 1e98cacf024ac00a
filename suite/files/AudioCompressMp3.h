// MP3 frames: written by LAME (128 kbit/s, no tag frame), read by FFmpeg's parser and fixed-point
// decoder from any cut of the stream.
#pragma once

#include "suite/files/AudioCompressModeCodec.h"

struct AVCodecContext;
struct AVCodecParserContext;
struct AVPacket;
struct AVFrame;
struct lame_global_struct;

namespace suitefiles {

class AudioCompressMp3 : public AudioCompressModeCodec {
public:
    static constexpr int kBitrateKbps = 128;

    AudioCompressMp3() = default;
    ~AudioCompressMp3() override;
    AudioCompressMp3(const AudioCompressMp3&) = delete;
    AudioCompressMp3& operator=(const AudioCompressMp3&) = delete;

    Status Encode(int rate, int channels, const int16_t* samples, size_t frames, std::vector<uint8_t>* out) override;
    Status EndEncode(std::vector<uint8_t>* out) override;
    Status Decode(int rate, int channels, const uint8_t* data, size_t size, std::vector<int16_t>* out) override;
    Status EndDecode(int rate, int channels, std::vector<int16_t>* out) override;

private:
    Status OpenEncoder(int rate, int channels);
    Status OpenDecoder();
    // Sends one parsed packet (null drains) and appends every frame that comes out.
    Status DecodePacket(AVPacket* packet, int rate, int channels, std::vector<int16_t>* out);

    lame_global_struct* m_Lame = nullptr;
    int m_Channels = 0;
    std::vector<uint8_t> m_Coded;
    AVCodecContext* m_Decoder = nullptr;
    AVCodecParserContext* m_Parser = nullptr;
    AVPacket* m_Packet = nullptr;
    AVFrame* m_Frame = nullptr;
};

}  // namespace suitefiles
