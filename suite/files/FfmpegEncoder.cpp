/*
 * Encodes samples with a named FFmpeg encoder and writes them through a named muxer. Open prepares
 * both and writes the file's header; after it, InputSide tells the caller which sample layout
 * Write expects. Write queues samples in a FIFO, EncodeFromFifo cuts them into frames of the size
 * the encoder needs, and Send moves the resulting packets into the file. Finish must come last: it
 * pads or flushes the remainder, drains the encoder and writes the trailer. Destroying the object
 * without it frees everything but leaves the file without its trailer.
 */
#include "suite/files/FfmpegEncoder.h"

#include <algorithm>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
}

namespace suitefiles {

namespace {

// Frame size for encoders that accept any number of samples, such as PCM, where the codec states
// none.
constexpr int kPcmChunk = 4096;

// An encoder that publishes no list of rates is taken to accept the rate here; avcodec_open2 has
// the last word. The list ends with a zero.
bool RateSupported(const AVCodec* c, int rate)
{
    if (!c->supported_samplerates) return true;
    for (const int* r = c->supported_samplerates; *r; ++r)
        if (*r == rate) return true;
    return false;
}

// Returns the preferred sample format if the encoder offers it, otherwise the first one it lists.
// The result may therefore differ from the request, and callers must go by InputSide(). A negative
// preference means none, which gives S16 for an encoder without a list.
AVSampleFormat PickFormat(const AVCodec* c, int preferred)
{
    if (!c->sample_fmts) return preferred >= 0 ? static_cast<AVSampleFormat>(preferred) : AV_SAMPLE_FMT_S16;
    for (const AVSampleFormat* f = c->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == preferred) return *f;
    return c->sample_fmts[0];
}

}  // namespace

FfmpegEncoder::FfmpegEncoder(FfmpegEncoderParams params) : m_params(std::move(params)) {}

FfmpegEncoder::~FfmpegEncoder() { Release(); }

// Frees whatever has been created so far, so Open can call it at any stage of failure, and Finish
// and the destructor can both run it. The output handle is closed before the context that points
// to it, because avformat_free_context does not close it.
void FfmpegEncoder::Release()
{
    av_audio_fifo_free(m_fifo);
    m_fifo = nullptr;
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    if (m_out) {
        if (m_out->pb) avio_closep(&m_out->pb);
        avformat_free_context(m_out);
        m_out = nullptr;
    }
}

// Tests names, rate and channel count without touching the output file. The encoder may still
// refuse a combination of settings later, in avcodec_open2.
Status FfmpegEncoder::Check(const FfmpegEncoderParams& p)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(p.codec.c_str());
    if (!codec) return Status::Fail(kErrNoEncoder, "There is no " + p.codec + " encoder.");
    if (!av_guess_format(p.muxer.c_str(), nullptr, nullptr))
        return Status::Fail(kErrNoEncoder, "There is no " + p.muxer + " writer.");
    if (p.rate < 1 || !RateSupported(codec, p.rate))
        return Status::Fail(kErrBadFormat,
                            "The " + p.codec + " encoder cannot write " + std::to_string(p.rate) + " Hz.");
    if (p.channels < 1 || p.channels > 18) return Status::Fail(kErrBadFormat, "The channel count is out of range.");
    return Status::Ok();
}

Status FfmpegEncoder::Open(const std::string& path)
{
    av_log_set_level(AV_LOG_QUIET);
    Status st = Check(m_params);
    if (!st) return st;
    const AVCodec* codec = avcodec_find_encoder_by_name(m_params.codec.c_str());
    if (avformat_alloc_output_context2(&m_out, nullptr, m_params.muxer.c_str(), path.c_str()) < 0 || !m_out)
        return Status::Fail(kErrNoEncoder, "There is no " + m_params.muxer + " writer.");
    // Keeps volatile details such as the library's version out of the file, so equal input gives
    // comparable output. The codec gets the matching flag below.
    m_out->flags |= AVFMT_FLAG_BITEXACT;
    m_codec = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_codec || !m_frame || !m_packet) {
        Release();
        return Status::Fail(kErrOutOfMemory, "Out of memory.");
    }
    m_codec->sample_fmt = PickFormat(codec, m_params.preferredFormat);
    m_codec->sample_rate = m_params.rate;
    MakeChannelLayout(m_params.channels, m_params.mask, &m_codec->ch_layout);
    // Rates of 0 leave the encoder's own defaults in place.
    if (m_params.bitRate > 0) m_codec->bit_rate = m_params.bitRate;
    if (m_params.minRate > 0) m_codec->rc_min_rate = m_params.minRate;
    if (m_params.maxRate > 0) m_codec->rc_max_rate = m_params.maxRate;
    // Zero is a valid quality, so a negative value means unset. The encoder expects lambda units:
    // quality 5 becomes 5 x 118 = 590.
    if (m_params.quality >= 0) {
        m_codec->flags |= AV_CODEC_FLAG_QSCALE;
        m_codec->global_quality = static_cast<int>(m_params.quality * FF_QP2LAMBDA);
    }
    m_codec->time_base = AVRational{1, m_params.rate};
    m_codec->thread_count = 1;
    m_codec->flags |= AV_CODEC_FLAG_BITEXACT;
    // Some containers store the codec's setup data once in their header instead of in the stream.
    // The encoder has to know this before it is opened, since that is when it produces the data.
    if (m_out->oformat->flags & AVFMT_GLOBALHEADER) m_codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(m_codec, codec, nullptr) < 0) {
        Release();
        return Status::Fail(kErrBadFormat, "The " + m_params.codec + " encoder does not accept these settings.");
    }
    AVStream* stream = avformat_new_stream(m_out, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, m_codec) < 0) {
        Release();
        return Status::Fail(kErrOutOfMemory, "Out of memory.");
    }
    stream->time_base = m_codec->time_base;
    // The file is created after the encoder has accepted the settings, so a refusal up to this
    // point leaves an existing file of that name as it was.
    if (avio_open(&m_out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) {
        Release();
        return Status::Fail(kErrWrite, "The output file cannot be created.");
    }
    if (avformat_write_header(m_out, nullptr) < 0) {
        Release();
        return Status::Fail(kErrBadFormat, "The " + m_params.muxer + " writer does not accept this audio.");
    }
    m_headerWritten = true;
    // Encoders with a fixed frame size must receive exactly that many samples per frame, save
    // perhaps for the last; the others get chunks of kPcmChunk.
    m_frameSize = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) || m_codec->frame_size <= 0
                      ? kPcmChunk
                      : m_codec->frame_size;
    // The size is a starting value: av_audio_fifo_write enlarges the FIFO when a larger block
    // arrives.
    m_fifo = av_audio_fifo_alloc(m_codec->sample_fmt, m_params.channels, m_frameSize * 2);
    if (!m_fifo) {
        Release();
        return Status::Fail(kErrOutOfMemory, "Out of memory.");
    }
    m_side.rate = m_params.rate;
    m_side.channels = m_params.channels;
    m_side.mask = m_params.mask;
    m_side.sampleFormat = m_codec->sample_fmt;
    m_pts = 0;
    // Leading silence goes through Write like ordinary audio, so m_side, the FIFO and m_pts must
    // be set before it.
    if (m_params.leadingSilence > 0) return WriteSilence(m_params.leadingSilence);
    return Status::Ok();
}

// Builds a buffer in the input side's layout and sends it through Write, so the silence takes its
// place in the queue behind samples already held.
Status FfmpegEncoder::WriteSilence(int frames)
{
    const auto fmt = static_cast<AVSampleFormat>(m_side.sampleFormat);
    const int planes = av_sample_fmt_is_planar(fmt) ? m_side.channels : 1;
    const int bytes = av_samples_get_buffer_size(nullptr, m_side.channels, frames, fmt, 1);
    if (bytes <= 0) return Status::Ok();
    std::vector<uint8_t> zero(static_cast<size_t>(bytes));
    std::vector<uint8_t*> ptrs(planes);
    av_samples_fill_arrays(ptrs.data(), nullptr, zero.data(), m_side.channels, frames, fmt, 1);
    // Silence is not all zero bytes in each format: unsigned 8-bit samples rest at 128, so the
    // zeroed buffer is not enough.
    av_samples_set_silence(ptrs.data(), 0, frames, m_side.channels, fmt);
    return Write(ptrs.data(), frames);
}

// Queues the samples and encodes the whole frames now available. After a successful call fewer
// than m_frameSize samples remain in the FIFO, and Finish deals with them.
Status FfmpegEncoder::Write(const uint8_t* const* planes, int frames)
{
    if (!m_headerWritten) return Status::Fail(kErrWrite, "The encoder is not open.");
    if (frames <= 0) return Status::Ok();
    if (av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(const_cast<uint8_t**>(planes)), frames) < frames)
        return Status::Fail(kErrOutOfMemory, "Out of memory.");
    return EncodeFromFifo(false);
}

// Passes one frame to the encoder and writes out the packets that are ready, which may be none or
// several. A null frame marks the end: the encoder then releases what it held back, and the loop
// runs until AVERROR_EOF.
Status FfmpegEncoder::Send(AVFrame* frame)
{
    int rc = avcodec_send_frame(m_codec, frame);
    if (rc < 0 && rc != AVERROR_EOF) return Status::Fail(kErrWrite, "The " + m_params.codec + " encoder failed.");
    for (;;) {
        rc = avcodec_receive_packet(m_codec, m_packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
        if (rc < 0) return Status::Fail(kErrWrite, "The " + m_params.codec + " encoder failed.");
        m_packet->stream_index = 0;
        // The muxer may have replaced the stream's time base while writing the header, so
        // timestamps are converted from the encoder's. At 48,000 Hz, 4,800 becomes 100 if the
        // container counts milliseconds.
        av_packet_rescale_ts(m_packet, m_codec->time_base, m_out->streams[0]->time_base);
        rc = av_interleaved_write_frame(m_out, m_packet);
        av_packet_unref(m_packet);
        if (rc < 0) return Status::Fail(kErrWrite, "The output file cannot be written.");
    }
    return Status::Ok();
}

// Sends whole frames and, with `flushAll`, a shorter last one. With a frame size of 1,152 and
// 3,000 samples queued, two frames go out and 696 samples stay unless flushing.
Status FfmpegEncoder::EncodeFromFifo(bool flushAll)
{
    while (av_audio_fifo_size(m_fifo) >= m_frameSize || (flushAll && av_audio_fifo_size(m_fifo) > 0)) {
        const int n = std::min(av_audio_fifo_size(m_fifo), m_frameSize);
        av_frame_unref(m_frame);
        m_frame->nb_samples = n;
        m_frame->format = m_codec->sample_fmt;
        m_frame->sample_rate = m_codec->sample_rate;
        // Gets a new buffer for each frame, because the encoder may still hold a reference to the
        // previous one.
        if (av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout) < 0 || av_frame_get_buffer(m_frame, 0) < 0)
            return Status::Fail(kErrOutOfMemory, "Out of memory.");
        if (av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(m_frame->data), n) < n)
            return Status::Fail(kErrWrite, "The encoder's buffer failed.");
        // Timestamps count samples, matching the encoder's time base of 1/rate, so each frame
        // starts where the one before ended.
        m_frame->pts = m_pts;
        m_pts += n;
        Status st = Send(m_frame);
        if (!st) return st;
    }
    return Status::Ok();
}

// Each step runs only if those before it succeeded, but closing and releasing happen in either
// case. The first error is the one returned.
Status FfmpegEncoder::Finish()
{
    if (!m_headerWritten) return Status::Fail(kErrWrite, "The encoder is not open.");
    Status st = Status::Ok();
    const bool smallLast = (m_codec->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) ||
                           (m_codec->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) ||
                           m_codec->frame_size <= 0;
    const int held = av_audio_fifo_size(m_fifo);
    // An encoder that can't take a short last frame gets it filled with silence. With 100 samples
    // held and a frame size of 1,152, 1,052 are added, which completes the frame and lets Write
    // encode it at once.
    if (held > 0 && !smallLast) st = WriteSilence(m_frameSize - held % m_frameSize);
    // Adds one frame size of silence after the audio.
    if (st && m_params.trailingFrame) st = WriteSilence(m_frameSize);
    if (st) st = EncodeFromFifo(true);
    // Has to precede the trailer, since packets the encoder was holding back must be in the file
    // before it is completed.
    if (st) st = Send(nullptr);
    if (st && av_write_trailer(m_out) < 0) st = Status::Fail(kErrWrite, "The output file cannot be completed.");
    // Closed here and not left to Release, because buffered data is written at this point and a
    // full disk may show up only now. avio_closep clears the pointer, so Release does not close it
    // again.
    if (m_out->pb && avio_closep(&m_out->pb) < 0 && st)
        st = Status::Fail(kErrWrite, "The output file cannot be written.");
    m_headerWritten = false;
    Release();
    return st;
}

}  // namespace suitefiles
