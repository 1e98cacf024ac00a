// Decodes an audio file (or raw data of a given format) through libavformat/libavcodec into
// interleaved PCM, optionally converted to a requested format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "suite/files/FileStatus.h"
#include "suite/files/PcmFormat.h"
#include "suite/files/SampleConverter.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;

namespace suitefiles {

// How the next file is to be read when it has no container: raw PCM or a raw compressed stream.
struct RawInput {
    enum Kind { None, Pcm, Compressed };
    Kind kind = None;
    PcmFormat pcm;  // Pcm: the samples; Compressed: rate and channels
    int formatTag = 1;  // Pcm: 1 integer, 3 float; Compressed: 3, 6, 7 or 49
};

struct DecodedInfo {
    PcmFormat format;  // what the blocks hold before any requested conversion
    int formatTag = 0;  // WAVE format tag of the file's codec (0 when it has none)
    std::string formatText;
    int64_t durationMs = 0;
    int64_t totalFrames = 0;
    int64_t dataBytes = 0;  // totalFrames x the frame size of `format`
    std::string container;  // libavformat's short name ("wav", "mp3", "mov,mp4,...", ...)
    int codecId = 0;  // AVCodecID
    int64_t bitRate = 0;  // bit/s, 0 when unknown
};

class Decoder {
public:
    Decoder();
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    Status Open(const std::string& path, const RawInput& raw);
    void Close();
    bool IsOpen() const { return m_codec != nullptr; }
    const DecodedInfo& Info() const { return m_info; }
    int64_t BytesDecoded() const { return m_framesDecoded * m_info.format.FrameBytes(); }

    // Requested output format; a zero field keeps the file's value. Takes effect at the next Read.
    Status SetTarget(const PcmFormat& target);
    const PcmFormat& OutputFormat() const { return m_output; }

    // Decodes up to `maxFrames` frames of the file and appends them, converted, to `out`.
    // `end` becomes true when the file is exhausted (the call may still have appended data).
    Status Read(int64_t maxFrames, std::vector<uint8_t>* out, bool* end);

private:
    Status OpenConverter(const AVFrame* frame);
    Status NextFrame(bool* gotFrame);
    // AMR: every frame of the file is 20 ms of audio. Pauses (comfort-noise and no-data frames,
    // which FFmpeg's decoders refuse) and frames that fail to decode become that much silence.
    bool IsAmrPause(const AVPacket* packet) const;
    Status MakeSilentFrame(bool* gotFrame);
    int64_t CountAmrFrames(const std::string& path) const;
    void DescribeFormat();

    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_codec = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    int m_stream = -1;
    DecodedInfo m_info;
    PcmFormat m_output;
    PcmFormat m_target;
    SampleConverter m_converter;
    bool m_converterStale = true;
    int m_frameOffset = 0;  // frames of m_frame already used
    bool m_frameValid = false;
    bool m_inputDone = false;  // no more packets
    bool m_decoderDone = false;  // decoder drained
    bool m_finished = false;  // converter drained too
    int64_t m_framesDecoded = 0;
    int64_t m_skipFrames = 0;  // priming frames still to drop
    int m_amrFrameSamples = 0;  // AMR: samples per frame (160 NB, 320 WB); 0 for other codecs
};

}  // namespace suitefiles
