// Any libavcodec encoder in any libavformat container (WAV codecs, AAC, WMA, Vorbis, MP2, FLAC, AIFF).
#pragma once

#include <string>
#include <vector>

#include "suite/files/Encoder.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVAudioFifo;
struct AVFrame;
struct AVPacket;

namespace suitefiles {

struct FfmpegEncoderParams {
    std::string muxer;  // libavformat short name: "wav", "adts", "ipod", "asf", "ogg", "mp2", ...
    std::string codec;  // libavcodec encoder name
    int rate = 0;
    int channels = 0;
    uint32_t mask = 0;
    int64_t bitRate = 0;  // bit/s; 0 the encoder's default
    int64_t minRate = 0;  // bit/s, managed bitrate (Vorbis)
    int64_t maxRate = 0;
    double quality = -1;  // >= 0: quality scale (Vorbis quality -1..10)
    int preferredFormat = -1;  // AVSampleFormat to take when the encoder offers it
    int leadingSilence = 0;  // frames of silence before the audio
    bool trailingFrame = false;  // one frame of silence after the audio (codecs that lag a frame)
};

class FfmpegEncoder : public Encoder {
public:
    explicit FfmpegEncoder(FfmpegEncoderParams params);
    ~FfmpegEncoder() override;

    Status Open(const std::string& path) override;
    const AudioSide& InputSide() const override { return m_side; }
    Status Write(const uint8_t* const* planes, int frames) override;
    Status Finish() override;

    // Checks that the encoder exists and takes the rate and channel count (before any file exists).
    static Status Check(const FfmpegEncoderParams& params);

private:
    Status EncodeFromFifo(bool flushAll);
    Status Send(AVFrame* frame);
    Status WriteSilence(int frames);
    void Release();

    FfmpegEncoderParams m_params;
    AudioSide m_side;
    AVFormatContext* m_out = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVAudioFifo* m_fifo = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int m_frameSize = 0;
    int64_t m_pts = 0;
    bool m_headerWritten = false;
};

}  // namespace suitefiles
