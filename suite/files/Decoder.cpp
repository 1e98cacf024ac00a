/*
 * Turns an audio file into interleaved PCM in steps: Open sets up the demuxer and decoder and
 * works out the format and length, SetTarget chooses the output format, and Read delivers blocks.
 * Read pulls decoded frames from NextFrame, which feeds packets to the decoder, and passes them
 * through a SampleConverter opened from the first frame's actual layout. A frame may be larger
 * than the space left in a block, so m_frame and m_frameOffset carry the rest over to the next
 * Read. At the end of the file the decoder is drained first, then the converter, and after that
 * m_finished stays set until Close, which Open also calls first.
 */
#include "suite/files/Decoder.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace suitefiles {

namespace {

// Counted within one NextFrame call, which returns as soon as it has a frame, so a delivered frame
// starts the count afresh. Rejected packets share the counter but have a limit 16 times as high,
// 1024.
constexpr int kMaxConsecutiveErrors = 64;
// AMR frames last 20 ms; the frame type sits in bits 3 to 6 of a frame's first byte. FFmpeg's
// decoders take the speech types only: AMR-NB 0 to 7, AMR-WB 0 to 8.
constexpr int kAmrFramesPerSecond = 50;
constexpr int kAmrNbLastSpeechType = 7;
constexpr int kAmrWbLastSpeechType = 8;

// Relies on the order of FFmpeg's AVCodecID, where the PCM codecs form a block that ends before
// the first ADPCM one. A-law and mu-law lie inside that block, so callers that mean linear PCM
// exclude them by name.
bool IsPcmCodec(AVCodecID id) { return id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT; }

bool IsPcmFloat(AVCodecID id)
{
    return id == AV_CODEC_ID_PCM_F32LE || id == AV_CODEC_ID_PCM_F32BE || id == AV_CODEC_ID_PCM_F64LE ||
           id == AV_CODEC_ID_PCM_F64BE || id == AV_CODEC_ID_PCM_F16LE || id == AV_CODEC_ID_PCM_F24LE;
}

// The bit depth offered to the caller when the file's own format is kept. The planar or
// interleaved variant does not matter, hence the packed form. A 24-bit FLAC arrives as S32 with 24
// raw bits and gives 24, while S32 with no raw depth stated gives 32. Float samples count as 32
// bits when the file stores floats; from lossy codecs that merely decode to float they become 16.
int NaturalBits(const AVCodecContext* c)
{
    switch (av_get_packed_sample_fmt(c->sample_fmt)) {
    case AV_SAMPLE_FMT_U8: return 8;
    case AV_SAMPLE_FMT_S16: return 16;
    case AV_SAMPLE_FMT_S32: return c->bits_per_raw_sample > 0 && c->bits_per_raw_sample <= 24 ? 24 : 32;
    case AV_SAMPLE_FMT_S64: return 32;
    case AV_SAMPLE_FMT_FLT:
    case AV_SAMPLE_FMT_DBL: return IsPcmFloat(c->codec_id) ? 32 : 16;
    default: return 16;
    }
}

// The fixed choices come before libavformat's RIFF table, so they win where that table differs or
// has no entry. A-law and mu-law are kept out of the PCM answer and get their own tags from the
// table.
int WaveTagOf(AVCodecID id)
{
    if (IsPcmFloat(id)) return 3;
    if (IsPcmCodec(id) && id != AV_CODEC_ID_PCM_ALAW && id != AV_CODEC_ID_PCM_MULAW) return 1;
    switch (id) {
    case AV_CODEC_ID_AMR_NB: return 0x57;
    case AV_CODEC_ID_AMR_WB: return 0x58;
    case AV_CODEC_ID_AAC: return 0xFF;
    case AV_CODEC_ID_VORBIS: return 0x674F;
    case AV_CODEC_ID_FLAC: return 0xF1AC;
    default: break;
    }
    // av_codec_get_tag walks a list of tables up to a null pointer, so the terminator is required.
    const AVCodecTag* const tables[] = {avformat_get_riff_audio_tags(), nullptr};
    const unsigned tag = av_codec_get_tag(tables, id);
    // A WAVE format tag has 16 bits. A codec without a tag gives 0, which DecodedInfo uses for
    // "none".
    return static_cast<int>(tag & 0xFFFF);
}

// Returns the libavformat demuxer name for headerless data, or nullptr for a combination that is
// not supported, and stores the depth the decoded samples are to have. For Pcm, a tag other than 3
// is read as integer samples.
const char* RawDemuxer(const RawInput& raw, int* bits)
{
    if (raw.kind == RawInput::Pcm) {
        if (raw.formatTag == 3) {
            *bits = 32;
            return raw.pcm.bits == 32 ? "f32le" : nullptr;
        }
        *bits = raw.pcm.bits;
        switch (raw.pcm.bits) {
        case 8: return "u8";
        case 16: return "s16le";
        case 24: return "s24le";
        case 32: return "s32le";
        default: return nullptr;
        }
    }
    // The depth here is that of the decoded audio and not of the stored data: A-law and mu-law
    // take 8 bits per sample in the file but expand to 16.
    switch (raw.formatTag) {
    case 3: *bits = 32; return "f32le";
    case 6: *bits = 16; return "alaw";
    case 7: *bits = 16; return "mulaw";
    case 49: *bits = 16; return "gsm";
    default: return nullptr;
    }
}

std::string ChannelsText(int channels)
{
    if (channels == 1) return "Mono";
    if (channels == 2) return "Stereo";
    return std::to_string(channels) + " Channels";
}

// The most frames a file of its size can hold: the container's duration is only an estimate,
// and a header may claim far more than the file carries. A codec of fixed sample size stores at
// least that per sample; no other packs more than kMaxFramesPerByte frames into a byte (digital
// silence in FLAC comes to a few hundred).
constexpr int64_t kMaxFramesPerByte = 4096;

// An upper bound for Open, which takes the smaller of this and the container's claim. For 16-bit
// stereo PCM, 1,000,000 bytes give 1,000,000 / (2 x 2) = 250,000 frames. A codec without a fixed
// size of at least 8 bits uses the loose bound: 1,000 bytes allow 4,096,000 frames. A file whose
// size can't be read, or is zero, gives 0.
int64_t PlausibleFrames(const std::string& path, AVCodecID codec, int channels)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || st.st_size <= 0) return 0;
    const int64_t bytes = int64_t(st.st_size);
    const int bits = av_get_bits_per_sample(codec);
    if (bits >= 8) return bytes / (int64_t(bits / 8) * std::max(1, channels));
    // The limit is tested by division because the product itself could overflow int64_t.
    return bytes > INT64_MAX / kMaxFramesPerByte ? INT64_MAX : bytes * kMaxFramesPerByte;
}

}  // namespace

Decoder::Decoder() = default;

Decoder::~Decoder() { Close(); }

// Returns the object to its freshly built state, also from a half-finished Open. FFmpeg's free
// functions accept null objects and reset the pointers, so repeated calls do no harm and IsOpen()
// turns false.
void Decoder::Close()
{
    m_converter.Close();
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    avformat_close_input(&m_format);
    m_stream = -1;
    m_info = DecodedInfo{};
    m_output = PcmFormat{};
    m_target = PcmFormat{};
    m_converterStale = true;
    m_frameOffset = 0;
    m_frameValid = false;
    m_inputDone = m_decoderDone = m_finished = false;
    m_framesDecoded = 0;
    m_skipFrames = 0;
    m_amrFrameSamples = 0;
}

// Each failure after the demuxer is open goes through Close, so a failed Open leaves no file open
// and IsOpen() false. `raw` decides whether libavformat probes the file or is told which demuxer
// to use.
Status Decoder::Open(const std::string& path, const RawInput& raw)
{
    Close();
    av_log_set_level(AV_LOG_QUIET);
    const std::string shown = "\"" + path + "\"";
    if (path.empty()) return Status::Fail(kErrFileNotFound, "No file name was given.");
    // Existence and permission are tested up front because a failure of avformat_open_input below
    // is reported simply as an unreadable file.
    if (access(path.c_str(), F_OK) != 0)
        return Status::Fail(kErrFileNotFound, "The file " + shown + " does not exist.");
    if (access(path.c_str(), R_OK) != 0)
        return Status::Fail(kErrAccessDenied, "The file " + shown + " cannot be read.");

    const AVInputFormat* forced = nullptr;
    AVDictionary* options = nullptr;
    int rawBits = 0;
    if (raw.kind != RawInput::None) {
        const char* name = RawDemuxer(raw, &rawBits);
        std::string why;
        PcmFormat check = raw.pcm;
        // Compressed input has no sample depth of its own in `raw`, so 16 stands in and the check
        // judges rate and channels.
        check.bits = raw.kind == RawInput::Pcm ? raw.pcm.bits : 16;
        if (name == nullptr || !IsValidPcm(check, &why))
            return Status::Fail(kErrBadFormat, "The raw data format is not supported. " + why);
        if (raw.formatTag == 49 && raw.kind == RawInput::Compressed && raw.pcm.channels != 1)
            return Status::Fail(kErrBadFormat, "Raw GSM 6.10 data is mono.");
        forced = av_find_input_format(name);
        // Headerless data can't tell its rate or channels; the raw demuxers take both as options,
        // the layout as text.
        av_dict_set_int(&options, "sample_rate", raw.pcm.rate, 0);
        AVChannelLayout layout{};
        MakeChannelLayout(raw.pcm.channels, raw.pcm.mask, &layout);
        char text[128] = {};
        av_channel_layout_describe(&layout, text, sizeof text);
        av_channel_layout_uninit(&layout);
        av_dict_set(&options, "ch_layout", text, 0);
    }
    int rc = avformat_open_input(&m_format, path.c_str(), forced, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, which the caller
    // must free whether the open succeeded or not.
    av_dict_free(&options);
    if (rc < 0 || m_format == nullptr) {
        m_format = nullptr;
        return Status::Fail(kErrUnreadable, "The file " + shown + " is not an audio file that can be read.");
    }
    if (avformat_find_stream_info(m_format, nullptr) < 0) {
        Close();
        return Status::Fail(kErrUnreadable, "The file " + shown + " holds no readable audio stream.");
    }
    const AVCodec* codec = nullptr;
    m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m_stream < 0 || codec == nullptr) {
        Close();
        return Status::Fail(kErrUnreadable, "The file " + shown + " holds no audio stream that can be decoded.");
    }
    AVStream* st = m_format->streams[m_stream];
    // Discarding the other streams spares reading cover art or video. NextFrame still checks the
    // stream index, since a demuxer may return such packets anyway.
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        if (static_cast<int>(i) != m_stream) m_format->streams[i]->discard = AVDISCARD_ALL;
    m_codec = avcodec_alloc_context3(codec);
    if (m_codec == nullptr) {
        Close();
        return Status::Fail(kErrOutOfMemory, "Out of memory.");
    }
    m_codec->thread_count = 1;
    if (avcodec_parameters_to_context(m_codec, st->codecpar) < 0 || avcodec_open2(m_codec, codec, nullptr) < 0) {
        Close();
        return Status::Fail(kErrUnreadable, "The audio of " + shown + " cannot be decoded.");
    }
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (m_packet == nullptr || m_frame == nullptr) {
        Close();
        return Status::Fail(kErrOutOfMemory, "Out of memory.");
    }

    PcmFormat& f = m_info.format;
    f.rate = m_codec->sample_rate;
    f.channels = m_codec->ch_layout.nb_channels;
    // For raw input the depth follows what the caller declared, not the decoder's sample format. A
    // file with a container takes it from the opened decoder.
    f.bits = raw.kind != RawInput::None ? (rawBits == 8    ? 8
                                           : rawBits == 24 ? 24
                                           : rawBits == 32 ? 32
                                                           : 16)
                                        : NaturalBits(m_codec);
    f.mask = MaskOfLayout(&m_codec->ch_layout);
    std::string why;
    if (!IsValidPcm(f, &why)) {
        Close();
        return Status::Fail(kErrUnreadable, "The audio format of " + shown + " is not supported. " + why);
    }
    m_info.container = m_format->iformat->name ? m_format->iformat->name : "";
    m_info.codecId = m_codec->codec_id;
    m_info.formatTag = WaveTagOf(m_codec->codec_id);
    m_info.bitRate = m_codec->bit_rate > 0 ? m_codec->bit_rate : (m_format->bit_rate > 0 ? m_format->bit_rate : 0);
    int64_t frames = 0;
    // The stream's own duration is preferred and converted from its time base: 180,000 ticks of
    // 1/90000 s at 48,000 Hz are 96,000 frames. The container's duration is in microseconds:
    // 2,500,000 at 44,100 Hz gives 110,250.
    if (st->duration > 0 && st->time_base.num > 0)
        frames = av_rescale_q(st->duration, st->time_base, AVRational{1, f.rate});
    else if (m_format->duration > 0)
        frames = av_rescale(m_format->duration, f.rate, AV_TIME_BASE);
    frames = std::min(frames, PlausibleFrames(path, m_codec->codec_id, f.channels));
    // ADTS cannot carry the encoder delay: drop the usual 1024 priming frames of AAC.
    if (m_info.container == "aac" && m_codec->codec_id == AV_CODEC_ID_AAC) {
        // Read drops these frames, so the length must shrink by the same 1024 to match what is
        // delivered.
        m_skipFrames = 1024;
        frames = std::max<int64_t>(0, frames - 1024);
    }
    // AMR: the stream's length estimate comes from its bit rate, which pauses make wrong; every
    // frame is delivered, so the count of frames gives the length.
    if ((m_codec->codec_id == AV_CODEC_ID_AMR_NB || m_codec->codec_id == AV_CODEC_ID_AMR_WB) && f.channels == 1 &&
        raw.kind == RawInput::None) {
        // 8,000 Hz gives 160 samples and 16,000 Hz gives 320. A non-zero value also switches on
        // the pause and error handling in NextFrame, which is why it stays 0 for other codecs.
        m_amrFrameSamples = f.rate / kAmrFramesPerSecond;
        const int64_t counted = CountAmrFrames(path);
        // A count of 1,500 narrow-band frames makes 240,000 samples, or 30 seconds. If the second
        // open fails the count is -1 and the estimate stands.
        if (counted >= 0) frames = counted * m_amrFrameSamples;
    }
    m_info.totalFrames = frames;
    m_info.durationMs = f.rate > 0 ? frames * 1000 / f.rate : 0;
    m_info.dataBytes = frames * f.FrameBytes();
    // Until SetTarget asks for something else, blocks come out in the file's own format.
    m_output = f;
    DescribeFormat();
    return Status::Ok();
}

// Builds the readable description from m_info, so Open must have filled in format, codec and bit
// rate first. The rate is rounded to the nearest kbps: 127,600 bit/s is shown as 128.
void Decoder::DescribeFormat()
{
    const PcmFormat& f = m_info.format;
    const auto id = static_cast<AVCodecID>(m_info.codecId);
    char text[256];
    if (IsPcmCodec(id) && id != AV_CODEC_ID_PCM_ALAW && id != AV_CODEC_ID_PCM_MULAW) {
        snprintf(text, sizeof text, "PCM %d Channels; %d Hz; %d bit", f.channels, f.rate, f.bits);
    } else {
        const AVCodecDescriptor* d = avcodec_descriptor_get(id);
        const std::string name = d && d->long_name ? d->long_name : (d ? d->name : "Audio");
        if (m_info.bitRate > 0)
            snprintf(text, sizeof text, "%s; %d kbps; %d Hz; %s", name.c_str(),
                     static_cast<int>((m_info.bitRate + 500) / 1000), f.rate, ChannelsText(f.channels).c_str());
        else
            snprintf(text, sizeof text, "%s; %d Hz; %s", name.c_str(), f.rate, ChannelsText(f.channels).c_str());
    }
    m_info.formatText = text;
}

Status Decoder::SetTarget(const PcmFormat& target)
{
    if (!IsOpen()) return Status::Fail(kErrNotOpen, "No file is open for reading.");
    // Starts from the file's format and not from the previous target, so requests don't add up: a
    // field left at zero returns to the file's value.
    PcmFormat out = m_info.format;
    if (target.rate > 0) out.rate = target.rate;
    if (target.channels > 0) {
        // The file's speaker mask describes another number of channels and can't be kept. A stereo
        // file asked for mono loses its mask here and receives the default one for a single
        // channel below.
        if (target.channels != out.channels) out.mask = 0;
        out.channels = target.channels;
    }
    if (target.bits > 0) out.bits = target.bits;
    // A requested mask counts if it names exactly as many speakers as there are channels;
    // otherwise it is ignored and the call goes on without an error.
    if (target.mask > 0 && CountMaskChannels(target.mask) == out.channels) out.mask = target.mask;
    if (out.mask == 0) out.mask = DefaultChannelMask(out.channels);
    std::string why;
    if (!IsValidPcm(out, &why)) return Status::Fail(kErrInvalidArg, "The requested block format is invalid. " + why);
    // Marks the converter for reopening at the next new frame. An identical target leaves it
    // alone, so repeating a request does not interrupt the conversion.
    if (out.rate != m_output.rate || out.channels != m_output.channels || out.bits != m_output.bits ||
        out.mask != m_output.mask)
        m_converterStale = true;
    m_output = out;
    return Status::Ok();
}

// Takes the input side from the decoded frame instead of the codec context, because rate, layout
// or sample format may change inside a stream.
Status Decoder::OpenConverter(const AVFrame* frame)
{
    AudioSide in;
    in.rate = frame->sample_rate;
    in.channels = frame->ch_layout.nb_channels;
    in.mask = MaskOfLayout(&frame->ch_layout);
    in.sampleFormat = frame->format;
    AudioSide out;
    out.rate = m_output.rate;
    out.channels = m_output.channels;
    out.mask = m_output.mask;
    out.sampleFormat = SampleConverter::SampleFormatForBits(m_output.bits);
    // FFmpeg has no 24-bit sample format, so three-byte output has to be requested separately from
    // sampleFormat.
    out.packed24 = m_output.bits == 24;
    m_converterStale = false;
    return m_converter.Open(in, out);
}

// Counts by reading the whole file through a second demuxer, so m_format keeps its position for
// decoding. Nothing is decoded, but the time taken grows with the file's length.
int64_t Decoder::CountAmrFrames(const std::string& path) const
{
    AVFormatContext* fc = nullptr;
    if (avformat_open_input(&fc, path.c_str(), m_format->iformat, nullptr) < 0) return -1;
    AVPacket* packet = av_packet_alloc();
    int64_t count = 0;
    while (packet && av_read_frame(fc, packet) >= 0) {
        if (packet->stream_index == m_stream) ++count;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&fc);
    return count;
}

// Reads the frame type from the packet's first byte. For narrow band, 0x3C gives type 7, which is
// speech, and 0x44 gives type 8, a pause. For wide band, type 8 is still speech.
bool Decoder::IsAmrPause(const AVPacket* packet) const
{
    if (m_amrFrameSamples == 0 || packet->size < 1) return false;
    const int type = (packet->data[0] >> 3) & 0x0F;
    return type > (m_codec->codec_id == AV_CODEC_ID_AMR_NB ? kAmrNbLastSpeechType : kAmrWbLastSpeechType);
}

// Fills m_frame as if the decoder had produced it, with the decoder's format, rate and layout, so
// Read handles it like other frames and the converter need not be reopened.
Status Decoder::MakeSilentFrame(bool* gotFrame)
{
    av_frame_unref(m_frame);
    m_frame->format = m_codec->sample_fmt;
    m_frame->sample_rate = m_codec->sample_rate;
    m_frame->nb_samples = m_amrFrameSamples;
    if (av_channel_layout_copy(&m_frame->ch_layout, &m_codec->ch_layout) < 0 || av_frame_get_buffer(m_frame, 0) < 0)
        return Status::Fail(kErrOutOfMemory, "Out of memory.");
    av_samples_set_silence(m_frame->extended_data, 0, m_frame->nb_samples, m_frame->ch_layout.nb_channels,
                           static_cast<AVSampleFormat>(m_frame->format));
    *gotFrame = true;
    return Status::Ok();
}

// Asks the decoder for a frame first and reads a packet when it wants more input, since one packet
// can yield several frames or none. The end of the stream is reported as Ok with `gotFrame` false.
// Damaged data is skipped up to the error limits, so a broken spot does not end the reading.
Status Decoder::NextFrame(bool* gotFrame)
{
    *gotFrame = false;
    int errors = 0;
    while (!m_decoderDone) {
        const int rc = avcodec_receive_frame(m_codec, m_frame);
        if (rc == 0) {
            const int ch = m_frame->ch_layout.nb_channels;
            // Read depends on these checks: its plane array has 64 entries, and it divides nothing
            // into blocks unless the frame has samples.
            if (m_frame->nb_samples > 0 && ch >= 1 && ch <= 64 && m_frame->sample_rate > 0 &&
                m_frame->sample_rate <= kMaxRate && m_frame->format >= 0) {
                *gotFrame = true;
                return Status::Ok();
            }
            av_frame_unref(m_frame);
            if (++errors > kMaxConsecutiveErrors) m_decoderDone = true;
            continue;
        }
        if (rc == AVERROR_EOF) {
            m_decoderDone = true;
            break;
        }
        if (rc != AVERROR(EAGAIN)) {
            // An AMR frame that fails to decode still stands for 20 ms. Dropping it would shift
            // all later audio and make the length counted in Open wrong.
            if (m_amrFrameSamples > 0) return MakeSilentFrame(gotFrame);
            if (++errors > kMaxConsecutiveErrors) m_decoderDone = true;
            continue;
        }
        if (m_inputDone) {
            // Flush packet already sent but the decoder still wants input: nothing more will come.
            m_decoderDone = true;
            break;
        }
        const int rd = av_read_frame(m_format, m_packet);
        if (rd < 0) {
            // The null packet tells the decoder that the input has ended, so it hands out the
            // frames it still holds; the loop collects them until AVERROR_EOF.
            m_inputDone = true;
            avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        if (m_packet->stream_index != m_stream) {
            av_packet_unref(m_packet);
            continue;
        }
        // Pauses are caught before the decoder sees them, because it would refuse them; one packet
        // gives one silent frame.
        if (IsAmrPause(m_packet)) {
            av_packet_unref(m_packet);
            return MakeSilentFrame(gotFrame);
        }
        const int sent = avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
        if (sent < 0 && sent != AVERROR(EAGAIN) && m_amrFrameSamples > 0) return MakeSilentFrame(gotFrame);
        if (sent < 0 && sent != AVERROR(EAGAIN)) {
            // After too many rejected packets the input is treated as ended, and the decoder is
            // flushed so that what it already holds still comes out.
            if (++errors > kMaxConsecutiveErrors * 16) {
                m_inputDone = true;
                avcodec_send_packet(m_codec, nullptr);
            }
        }
    }
    return Status::Ok();
}

// `maxFrames` and `fed` count frames of the file, not of the output: with a rate conversion, `out`
// grows by a different number of frames. Data is appended, so the caller's earlier contents
// remain.
Status Decoder::Read(int64_t maxFrames, std::vector<uint8_t>* out, bool* end)
{
    *end = false;
    if (!IsOpen()) return Status::Fail(kErrNotOpen, "No file is open for reading.");
    // A limit below 1 means one second of the file's audio.
    if (maxFrames < 1) maxFrames = m_info.format.rate;
    int64_t fed = 0;
    while (fed < maxFrames && !m_finished) {
        if (!m_frameValid || m_frameOffset >= m_frame->nb_samples) {
            av_frame_unref(m_frame);
            m_frameValid = false;
            bool got = false;
            Status st = NextFrame(&got);
            if (!st) return st;
            if (!got) {
                // A converter that changes the rate holds back some samples, which have to be
                // fetched before the end is reported. m_finished then keeps later calls from
                // draining again.
                if (m_converter.IsOpen()) {
                    st = m_converter.Drain(out);
                    if (!st) return st;
                }
                m_finished = true;
                break;
            }
            m_frameValid = true;
            m_frameOffset = 0;
            if (m_skipFrames > 0) {
                // The priming frames may span several decoded frames or part of one. With 1024 to
                // skip, a first frame of 1024 samples is dropped whole and the loop fetches the
                // next; one of 2048 is used from its middle.
                const int k = static_cast<int>(std::min<int64_t>(m_skipFrames, m_frame->nb_samples));
                m_frameOffset = k;
                m_skipFrames -= k;
                if (m_frameOffset >= m_frame->nb_samples) continue;
            }
            const AudioSide& in = m_converter.Input();
            // The converter is tied to one input layout, so a frame with another rate, channel
            // count or sample format needs a new one.
            if (!m_converter.IsOpen() || m_converterStale || in.rate != m_frame->sample_rate ||
                in.channels != m_frame->ch_layout.nb_channels || in.sampleFormat != m_frame->format) {
                if (m_converter.IsOpen() && !m_converterStale) {
                    // When the stream itself changes format, the old converter's remaining samples
                    // must go out before the new one starts, or they would be missing at the join.
                    st = m_converter.Drain(out);
                    if (!st) return st;
                }
                st = OpenConverter(m_frame);
                if (!st) return st;
            }
        }
        // Uses what is left of the frame or of the block, whichever is smaller. With 640 frames
        // still wanted and a frame of 1,152, k is 640, and the remaining 512 wait for the next
        // call.
        const int k = static_cast<int>(std::min<int64_t>(m_frame->nb_samples - m_frameOffset, maxFrames - fed));
        const auto fmt = static_cast<AVSampleFormat>(m_frame->format);
        const int bps = av_get_bytes_per_sample(fmt);
        const bool planar = av_sample_fmt_is_planar(fmt);
        const int channels = m_frame->ch_layout.nb_channels;
        const uint8_t* planes[64];
        // Planar frames hold one buffer per channel, so the offset is counted in samples.
        // Interleaved frames hold one buffer and the offset covers all channels: 640 frames of
        // 16-bit stereo are 640 x 2 x 2 = 2,560 bytes.
        if (planar) {
            for (int c = 0; c < channels; ++c)
                planes[c] = m_frame->extended_data[c] + static_cast<size_t>(m_frameOffset) * bps;
        } else {
            planes[0] = m_frame->extended_data[0] + static_cast<size_t>(m_frameOffset) * bps * channels;
        }
        Status st = m_converter.Convert(planes, k, out);
        if (!st) return st;
        m_frameOffset += k;
        fed += k;
        m_framesDecoded += k;
    }
    *end = m_finished;
    return Status::Ok();
}

}  // namespace suitefiles
