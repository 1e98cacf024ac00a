// The functions of libavformat and libavcodec the suite calls, each forwarding to the library,
// which is opened on the first of them (CodecLibrary). The suite links neither library; these
// definitions stay inside it (hidden), so no other module binds to them. When a library can't be
// loaded, each call fails as the library reports a failure: a negative error code, a null pointer
// or no codec tag.
#include <cerrno>
#include <type_traits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/macros.h>
}

#include "suite/files/CodecLibrary.h"

namespace {

using suitefiles::CodecLibrary;

// A function-local static, so the object is built on the first call that needs libavformat, and
// C++ guarantees one construction even when threads race. Building it stores the file name and
// nothing more; the load itself waits for the first Find.
CodecLibrary& Format()
{
    // The major version comes from the headers this code was compiled with, because the suite
    // reads and writes FFmpeg's structs directly and their layout can change between major
    // versions. With LIBAVFORMAT_VERSION_MAJOR at 59 the adjacent literals join to
    // "libavformat.so.59". CodecLibrary keeps the pointer it is given, which a string literal
    // allows.
    static CodecLibrary library("libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR));
    return library;
}

// Kept apart from Format() so that a call into libavcodec alone does not open libavformat. The
// other way round, libavformat itself depends on libavcodec, and the dynamic loader then shares
// one copy between both handles.
CodecLibrary& Codec()
{
    // The number must be libavcodec's own major version: the two libraries are numbered
    // separately, so the one used in Format() would not do here.
    static CodecLibrary library("libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR));
    return library;
}

// Picks the failure value from the return type alone, so both macros below can share it. A new
// import whose return type is int is therefore reported as failing with a negative code, whatever
// that int means to its callers.
template <typename Result>
Result Unavailable()
{
    // The comparison is exact: unsigned int does not match and falls to Result{}, so
    // av_codec_get_tag yields 0 and not a huge number made from a negative code. Pointers become
    // null the same way, and for void both branches are discarded and the function simply ends.
    if constexpr (std::is_same_v<Result, int>)
        return AVERROR(ENOSYS);
    else if constexpr (!std::is_void_v<Result>)
        return Result{};
}

}  // namespace

// Defines a function under the library's own name and C linkage, so existing calls reach it
// unchanged. `params` and `args` are passed with their parentheses, which keeps their commas from
// splitting the macro's arguments. decltype(&name) takes the pointer type from FFmpeg's header, so
// a definition that disagrees with that header fails to compile. `real` is a static of each
// generated function: the lookup runs on its first call, and the result is kept even when it is
// null, so a missing function is neither searched for nor reported again.
#define CODEC_IMPORT(library, result, name, params, args)                \
    extern "C" __attribute__((visibility("hidden"))) result name params  \
    {                                                                    \
        static const auto real = library().Find<decltype(&name)>(#name); \
        if (!real) return Unavailable<result>();                         \
        return real args;                                                \
    }

// A release function: releasing nothing (a null object) needs no library, so closing a decoder
// that never opened a file does not load the codecs.
#define CODEC_RELEASE(library, result, name, params, args, object)       \
    extern "C" __attribute__((visibility("hidden"))) result name params  \
    {                                                                    \
        if (!(object)) return result();                                  \
        static const auto real = library().Find<decltype(&name)>(#name); \
        if (!real) return Unavailable<result>();                         \
        return real args;                                                \
    }

// clang-format off: the tables keep one function per entry.
// libavformat
CODEC_IMPORT(Format, unsigned int, av_codec_get_tag, (const struct AVCodecTag* const* tags, enum AVCodecID id),
             (tags, id))
CODEC_IMPORT(Format, int, av_find_best_stream,
             (AVFormatContext * ic, enum AVMediaType type, int wanted, int related, const AVCodec** decoder, int flags),
             (ic, type, wanted, related, decoder, flags))
CODEC_IMPORT(Format, const AVInputFormat*, av_find_input_format, (const char* shortName), (shortName))
CODEC_IMPORT(Format, const AVOutputFormat*, av_guess_format,
             (const char* shortName, const char* filename, const char* mimeType), (shortName, filename, mimeType))
CODEC_IMPORT(Format, int, av_read_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt))
CODEC_IMPORT(Format, int, av_interleaved_write_frame, (AVFormatContext * s, AVPacket* pkt), (s, pkt))
CODEC_IMPORT(Format, int, av_write_trailer, (AVFormatContext * s), (s))
CODEC_IMPORT(Format, int, avformat_open_input,
             (AVFormatContext * *ps, const char* url, const AVInputFormat* fmt, AVDictionary** options),
             (ps, url, fmt, options))
CODEC_IMPORT(Format, int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary** options), (ic, options))
CODEC_RELEASE(Format, void, avformat_close_input, (AVFormatContext * *s), (s), s&&* s)
CODEC_IMPORT(Format, const struct AVCodecTag*, avformat_get_riff_audio_tags, (void), ())
CODEC_IMPORT(Format, int, avformat_alloc_output_context2,
             (AVFormatContext * *ctx, const AVOutputFormat* oformat, const char* formatName, const char* filename),
             (ctx, oformat, formatName, filename))
CODEC_RELEASE(Format, void, avformat_free_context, (AVFormatContext * s), (s), s)
CODEC_IMPORT(Format, AVStream*, avformat_new_stream, (AVFormatContext * s, const AVCodec* c), (s, c))
CODEC_IMPORT(Format, int, avformat_write_header, (AVFormatContext * s, AVDictionary** options), (s, options))
CODEC_IMPORT(Format, int, avio_open, (AVIOContext * *s, const char* url, int flags), (s, url, flags))
CODEC_RELEASE(Format, int, avio_closep, (AVIOContext * *s), (s), s&&* s)

// libavcodec
CODEC_IMPORT(Codec, int, av_get_bits_per_sample, (enum AVCodecID codecId), (codecId))
CODEC_IMPORT(Codec, AVPacket*, av_packet_alloc, (void), ())
CODEC_RELEASE(Codec, void, av_packet_free, (AVPacket * *pkt), (pkt), pkt&&* pkt)
CODEC_IMPORT(Codec, void, av_packet_unref, (AVPacket * pkt), (pkt))
CODEC_IMPORT(Codec, void, av_packet_rescale_ts, (AVPacket * pkt, AVRational from, AVRational to), (pkt, from, to))
CODEC_IMPORT(Codec, AVCodecParserContext*, av_parser_init, (int codecId), (codecId))
CODEC_IMPORT(Codec, int, av_parser_parse2,
             (AVCodecParserContext * s, AVCodecContext* avctx, uint8_t** out, int* outSize, const uint8_t* buf,
              int bufSize, int64_t pts, int64_t dts, int64_t pos),
             (s, avctx, out, outSize, buf, bufSize, pts, dts, pos))
CODEC_RELEASE(Codec, void, av_parser_close, (AVCodecParserContext * s), (s), s)
CODEC_IMPORT(Codec, AVCodecContext*, avcodec_alloc_context3, (const AVCodec* codec), (codec))
CODEC_RELEASE(Codec, void, avcodec_free_context, (AVCodecContext * *avctx), (avctx), avctx&&* avctx)
CODEC_IMPORT(Codec, const AVCodecDescriptor*, avcodec_descriptor_get, (enum AVCodecID id), (id))
CODEC_IMPORT(Codec, const AVCodec*, avcodec_find_decoder, (enum AVCodecID id), (id))
CODEC_IMPORT(Codec, const AVCodec*, avcodec_find_decoder_by_name, (const char* name), (name))
CODEC_IMPORT(Codec, const AVCodec*, avcodec_find_encoder_by_name, (const char* name), (name))
CODEC_IMPORT(Codec, int, avcodec_open2, (AVCodecContext * avctx, const AVCodec* codec, AVDictionary** options),
             (avctx, codec, options))
CODEC_IMPORT(Codec, int, avcodec_parameters_to_context, (AVCodecContext * codec, const AVCodecParameters* par),
             (codec, par))
CODEC_IMPORT(Codec, int, avcodec_parameters_from_context, (AVCodecParameters * par, const AVCodecContext* codec),
             (par, codec))
CODEC_IMPORT(Codec, int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket* avpkt), (avctx, avpkt))
CODEC_IMPORT(Codec, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame* frame), (avctx, frame))
CODEC_IMPORT(Codec, int, avcodec_send_frame, (AVCodecContext * avctx, const AVFrame* frame), (avctx, frame))
CODEC_IMPORT(Codec, int, avcodec_receive_packet, (AVCodecContext * avctx, AVPacket* avpkt), (avctx, avpkt))
// clang-format on
