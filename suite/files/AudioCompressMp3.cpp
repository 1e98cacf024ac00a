/*
 * Encodes 16-bit samples to MP3 with LAME and decodes MP3 back with FFmpeg, appending results to
 * the caller's vector. Each direction opens its library on the first Encode or Decode call and
 * keeps the handles between calls, so a stream may arrive in pieces of whatever size. EndEncode
 * and EndDecode must follow the last piece, because both libraries hold data back until they are
 * flushed. The two directions share no state, and the destructor releases whatever is still open.
 */
#include "suite/files/AudioCompressMp3.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace suitefiles {

// The FFmpeg free functions take the address of the pointer and accept a null inside it, so only
// the LAME handle and the parser are tested first. EndEncode nulls m_Lame after closing it, which
// prevents a second close here.
AudioCompressMp3::~AudioCompressMp3()
{
    if (m_Lame) lame_close(m_Lame);
    if (m_Parser) av_parser_close(m_Parser);
    avcodec_free_context(&m_Decoder);
    av_packet_free(&m_Packet);
    av_frame_free(&m_Frame);
}

// Leaves m_Lame set only when the encoder is fully configured, since Encode takes a non-null
// handle to mean ready.
Status AudioCompressMp3::OpenEncoder(int rate, int channels)
{
    if (channels != 1 && channels != 2)
        return Status::Fail(kErrBadFormat, "An MP3 stream carries one or two channels.");
    m_Lame = lame_init();
    if (!m_Lame) return Status::Fail(kErrOutOfMemory, "The MP3 encoder cannot be started.");
    lame_set_in_samplerate(m_Lame, rate);
    lame_set_num_channels(m_Lame, channels);
    lame_set_mode(m_Lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(m_Lame, kBitrateKbps);
    // The tag frame is a placeholder at the start that must be rewritten once the length is known.
    // Output here is only appended, so there is no going back to fill it in.
    lame_set_bWriteVbrTag(m_Lame, 0);
    // LAME judges the rate together with the other settings here, so an unsupported rate shows up
    // at this call and not at the setters above.
    if (lame_init_params(m_Lame) < 0) {
        lame_close(m_Lame);
        m_Lame = nullptr;
        return Status::Fail(kErrBadFormat, "MP3 cannot be written at " + std::to_string(rate) + " Hz.");
    }
    m_Channels = channels;
    return Status::Ok();
}

// A frame is one sample per channel, so samples must hold frames * channels values, interleaved.
// With frames 0 the encoder is still opened, but nothing is appended.
Status AudioCompressMp3::Encode(int rate, int channels, const int16_t* samples, size_t frames,
                                std::vector<uint8_t>* out)
{
    if (!m_Lame) {
        const Status st = OpenEncoder(rate, channels);
        if (!st) return st;
    }
    if (channels != m_Channels) return Status::Fail(kErrBadBlock, "The channel count changed within the stream.");
    // Bounds the work buffer and keeps the count within int. For example, 150000 frames go in as
    // 65536, 65536 and 18928.
    constexpr size_t kChunk = 65536;
    for (size_t done = 0; done < frames;) {
        const int n = int(std::min(kChunk, frames - done));
        // LAME's worst case is 1.25 bytes per sample plus 7200. A full chunk therefore gets 81920
        // + 7200 = 89120 bytes.
        std::vector<unsigned char> buffer(size_t(n) * 5 / 4 + 7200);
        const short* at = samples + done * size_t(channels);
        std::vector<short> left;
        int got;
        if (channels == 2) {
            got = lame_encode_buffer_interleaved(m_Lame, const_cast<short*>(at), n, buffer.data(), int(buffer.size()));
        } else {
            // The non-interleaved call wants a left and a right buffer. With a one-channel encoder
            // the same samples serve as both.
            left.assign(at, at + n);
            got = lame_encode_buffer(m_Lame, left.data(), left.data(), n, buffer.data(), int(buffer.size()));
        }
        if (got < 0) return Status::Fail(kErrWrite, "The MP3 encoder failed.");
        // LAME may return 0 while it gathers enough input for a frame, which appends nothing and
        // is no error.
        out->insert(out->end(), buffer.begin(), buffer.begin() + got);
        done += size_t(n);
    }
    return Status::Ok();
}

// Without an encoder there is nothing to flush, so a stream that never received a block ends
// successfully with no output.
Status AudioCompressMp3::EndEncode(std::vector<uint8_t>* out)
{
    if (!m_Lame) return Status::Ok();
    std::vector<unsigned char> buffer(7200);
    const int got = lame_encode_flush(m_Lame, buffer.data(), int(buffer.size()));
    // Closed before the result is tested, so the handle is released on failure too, and a later
    // Encode starts a new stream.
    lame_close(m_Lame);
    m_Lame = nullptr;
    if (got < 0) return Status::Fail(kErrWrite, "The MP3 encoder failed.");
    out->insert(out->end(), buffer.begin(), buffer.begin() + got);
    return Status::Ok();
}

Status AudioCompressMp3::OpenDecoder()
{
    // FFmpeg registers its fixed-point decoder under this name. The lookup by id may yield the
    // float one, which is why DecodePacket also handles float samples.
    const AVCodec* codec = avcodec_find_decoder_by_name("mp3");
    if (!codec) codec = avcodec_find_decoder(AV_CODEC_ID_MP3);
    m_Parser = av_parser_init(AV_CODEC_ID_MP3);
    m_Decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    m_Packet = av_packet_alloc();
    m_Frame = av_frame_alloc();
    // The allocations are tested together. Whatever did succeed stays in the members, and the
    // destructor frees it.
    if (!m_Parser || !m_Decoder || !m_Packet || !m_Frame || avcodec_open2(m_Decoder, codec, nullptr) < 0)
        return Status::Fail(kErrUnreadable, "The MP3 decoder cannot be started.");
    return Status::Ok();
}

Status AudioCompressMp3::DecodePacket(AVPacket* packet, int rate, int channels, std::vector<int16_t>* out)
{
    if (avcodec_send_packet(m_Decoder, packet) < 0 && packet) return Status::Ok();  // a damaged frame is skipped
    // One packet can yield no frame or several, so frames are taken until the decoder has none
    // ready.
    while (avcodec_receive_frame(m_Decoder, m_Frame) == 0) {
        const int ch = m_Frame->ch_layout.nb_channels;
        if (m_Frame->sample_rate != rate || ch != channels) {
            av_frame_unref(m_Frame);
            return Status::Fail(kErrBadBlock, "The MP3 stream is " + std::to_string(m_Frame->sample_rate) +
                                                  " Hz with " + std::to_string(ch) + " channels, not the stream's " +
                                                  std::to_string(rate) + " Hz with " + std::to_string(channels) + ".");
        }
        const int n = m_Frame->nb_samples;
        const size_t at = out->size();
        // Grows the output once per frame, then fills it interleaved. In stereo, sample 3 of
        // channel 1 lands at at + 3 * 2 + 1 = at + 7.
        out->resize(at + size_t(n) * size_t(ch));
        const AVSampleFormat f = AVSampleFormat(m_Frame->format);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < ch; ++c) {
                int16_t v = 0;
                if (f == AV_SAMPLE_FMT_S16P)
                    v = reinterpret_cast<const int16_t*>(m_Frame->extended_data[c])[i];
                else if (f == AV_SAMPLE_FMT_S16)
                    v = reinterpret_cast<const int16_t*>(m_Frame->extended_data[0])[i * ch + c];
                else if (f == AV_SAMPLE_FMT_FLTP) {
                    // Float samples are scaled to the 16-bit range: 0.5 becomes 16384, while 1.0
                    // would give 32768 and is clamped to 32767 before the conversion.
                    const float x = reinterpret_cast<const float*>(m_Frame->extended_data[c])[i];
                    v = int16_t(std::lrint(std::clamp(x * 32768.0f, -32768.0f, 32767.0f)));
                }
                (*out)[at + size_t(i) * size_t(ch) + size_t(c)] = v;
            }
        av_frame_unref(m_Frame);
    }
    return Status::Ok();
}

Status AudioCompressMp3::Decode(int rate, int channels, const uint8_t* data, size_t size, std::vector<int16_t>* out)
{
    if (!m_Decoder) {
        const Status st = OpenDecoder();
        if (!st) return st;
    }
    while (size > 0) {
        uint8_t* frame = nullptr;
        int frameSize = 0;
        // The parser keeps an incomplete frame inside itself and reports frameSize 0 until the
        // rest arrives, which lets the caller cut the stream at arbitrary bytes.
        const int used = av_parser_parse2(m_Parser, m_Decoder, &frame, &frameSize, data, int(size), AV_NOPTS_VALUE,
                                          AV_NOPTS_VALUE, 0);
        if (used < 0) return Status::Fail(kErrBadBlock, "The MP3 stream cannot be parsed.");
        data += used;
        size -= size_t(used);
        if (frameSize > 0) {
            // The packet only borrows the parser's bytes and has no buffer of its own, so it is
            // refilled for each frame without being freed.
            m_Packet->data = frame;
            m_Packet->size = frameSize;
            const Status st = DecodePacket(m_Packet, rate, channels, out);
            if (!st) return st;
        }
    }
    return Status::Ok();
}

Status AudioCompressMp3::EndDecode(int rate, int channels, std::vector<int16_t>* out)
{
    if (!m_Decoder) return Status::Ok();
    uint8_t* frame = nullptr;
    int frameSize = 0;
    // Empty input tells the parser that the stream is over, and it gives up the last frame it was
    // holding. That frame must be decoded before the null packet below drains the decoder.
    av_parser_parse2(m_Parser, m_Decoder, &frame, &frameSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (frameSize > 0) {
        m_Packet->data = frame;
        m_Packet->size = frameSize;
        const Status st = DecodePacket(m_Packet, rate, channels, out);
        if (!st) return st;
    }
    return DecodePacket(nullptr, rate, channels, out);
}

}  // namespace suitefiles
