/*
 * Turns PCM blocks into an encoded file. Open checks the plan and creates a temporary file, and
 * the first block settles the open fields and starts the encoder. Each block then runs through the
 * converter into the encoder. Close drains both in that order and commits the file, while Abort or
 * destruction discards it.
 */
#include "suite/files/AudioWriter.h"

#include "suite/files/AmrEncoder.h"
#include "suite/files/FfmpegEncoder.h"
#include "suite/files/LameEncoder.h"

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace suitefiles {

namespace {

// WAV takes little-endian samples and AIFF big-endian ones. At 8 bits the difference is the sign:
// unsigned in WAV, signed in AIFF. Depths not listed fall back to 16 bits.
const char* PcmCodec(int bits, bool bigEndian)
{
    switch (bits) {
    case 8: return bigEndian ? "pcm_s8" : "pcm_u8";
    case 24: return bigEndian ? "pcm_s24be" : "pcm_s24le";
    case 32: return bigEndian ? "pcm_s32be" : "pcm_s32le";
    default: return bigEndian ? "pcm_s16be" : "pcm_s16le";
    }
}

}  // namespace

// MP3 and AMR return their own encoders at once. The other kinds fill the FFmpeg parameters and
// pass the check at the end, and only that check can give null and set *why.
std::unique_ptr<Encoder> MakeEncoder(const OutputPlan& plan, const PcmFormat& blocks, Status* why)
{
    const PcmFormat& f = plan.format;
    FfmpegEncoderParams p;
    p.rate = f.rate;
    p.channels = f.channels;
    p.mask = f.mask;
    // Kilobits to bits: 128 becomes 128000. The cases that set it to 0 below are lossless, fixed
    // by their codec or driven by quality.
    p.bitRate = static_cast<int64_t>(plan.bitrateKbps) * 1000;
    switch (plan.kind) {
    case OutputKind::Mp3: {
        Mp3Settings s = plan.mp3;
        s.sampleRate = f.rate;
        s.channels = f.channels;
        // The flag follows the depth of the incoming blocks, not of the plan: 24-bit blocks give
        // true, 16-bit ones false.
        return std::make_unique<LameEncoder>(s, blocks.bits > 16);
    }
    case OutputKind::AmrNb: return std::make_unique<AmrEncoder>(false, plan.amrMode);
    case OutputKind::AmrWb: return std::make_unique<AmrEncoder>(true, plan.amrMode);
    case OutputKind::Wav:
        p.muxer = "wav";
        p.bitRate = 0;
        switch (plan.wavTag) {
        case 2: p.codec = "adpcm_ms"; break;
        case 6: p.codec = "pcm_alaw"; break;
        case 7: p.codec = "pcm_mulaw"; break;
        case 17: p.codec = "adpcm_ima_wav"; break;
        case 49: p.codec = "libgsm_ms"; break;
        // Any other tag is written as PCM at the plan's depth.
        default: p.codec = PcmCodec(f.bits, false); break;
        }
        break;
    case OutputKind::Aiff:
        p.muxer = "aiff";
        p.codec = PcmCodec(f.bits, true);
        p.bitRate = 0;
        break;
    case OutputKind::Flac:
        p.muxer = "flac";
        p.codec = "flac";
        p.bitRate = 0;
        // FLAC takes 24-bit audio in 32-bit samples, so anything above 16 bits needs the wider
        // format.
        p.preferredFormat = f.bits > 16 ? AV_SAMPLE_FMT_S32 : AV_SAMPLE_FMT_S16;
        break;
    case OutputKind::Mp2:
        p.muxer = "mp2";
        p.codec = "mp2";
        break;
    case OutputKind::Ogg:
        p.muxer = "ogg";
        p.codec = "libvorbis";
        // Quality wins over the rate limits, and 0 is a valid quality; a negative value means none
        // is set. A setting of 40 becomes 0.4.
        if (plan.oggQuality >= 0) {
            p.bitRate = 0;
            p.quality = plan.oggQuality / 100.0;
        } else if (plan.oggMin > 0 || plan.oggMax > 0) {
            p.minRate = static_cast<int64_t>(plan.oggMin) * 1000;
            p.maxRate = static_cast<int64_t>(plan.oggMax) * 1000;
        }
        break;
    case OutputKind::AacAdts:
    case OutputKind::M4a:
        p.muxer = plan.kind == OutputKind::AacAdts ? "adts" : "ipod";
        p.codec = "aac";
        break;
    case OutputKind::Wma:
        // wmav2 lags one frame behind its input: lead with a frame of silence and end with one,
        // so that the decoded audio starts with the first sample and keeps the last.
        p.muxer = "asf";
        p.codec = "wmav2";
        p.leadingSilence = 2048;
        p.trailingFrame = true;
        break;
    }
    Status st = FfmpegEncoder::Check(p);
    if (!st) {
        *why = st;
        return nullptr;
    }
    return std::make_unique<FfmpegEncoder>(p);
}

AudioWriter::~AudioWriter() { Abort(); }

void AudioWriter::Abort()
{
    // The encoder was opened on the temporary file, so it has to let go before that file is
    // discarded.
    m_encoder.reset();
    m_converter.Close();
    m_file.Discard();
}

Status AudioWriter::Open(const std::string& target, const OutputPlan& plan)
{
    // Opening again without Close abandons the earlier output.
    Abort();
    m_spec = plan;
    m_blockFormat = PcmFormat{};
    if (plan.format.rate > 0 && plan.format.channels > 0) {
        // Refuse what the encoder cannot do before any file exists.
        Status why;
        // A trial encoder is built and dropped, with 16 bits assumed for the blocks. If rate or
        // channels are still open, this check has to wait for Start.
        OutputPlan resolved = ResolveOutput(plan, {plan.format.rate, plan.format.channels, 16, 0});
        if (!MakeEncoder(resolved, resolved.format, &why)) return why;
    }
    return m_file.Create(target);
}

Status AudioWriter::Start(const PcmFormat& blocks)
{
    // The resolved plan replaces the requested one, so Plan() shows the real values from here on.
    m_spec = ResolveOutput(m_spec, blocks);
    Status st;
    m_encoder = MakeEncoder(m_spec, blocks, &st);
    if (!m_encoder) return st;
    st = m_encoder->Open(m_file.TempPath());
    if (!st) {
        // A non-null m_encoder means an opened one; WriteBlock and Close rely on this.
        m_encoder.reset();
        return st;
    }
    return Status::Ok();
}

Status AudioWriter::DrainConverter()
{
    if (!m_converter.IsOpen()) return Status::Ok();
    for (auto& p : m_planes) p.clear();
    // Fetches the samples the converter still holds back. Without this step the end of the audio
    // would be lost on Close or on a change of format.
    Status st = m_converter.Drain(m_planes.data());
    if (!st) return st;
    const int frames = static_cast<int>(m_planes[0].size() / m_converter.OutputBytesPerFrame());
    for (size_t i = 0; i < m_planes.size(); ++i) m_ptrs[i] = m_planes[i].data();
    return frames > 0 ? m_encoder->Write(m_ptrs.data(), frames) : Status::Ok();
}

Status AudioWriter::Feed(const uint8_t* pcm, int frames)
{
    // The frame count below comes from the full plane size, so leftovers of the last piece would
    // be encoded twice.
    for (auto& p : m_planes) p.clear();
    const uint8_t* in[1] = {pcm};
    Status st = m_converter.Convert(in, frames, m_planes.data());
    if (!st) return st;
    const int out = static_cast<int>(m_planes[0].size() / m_converter.OutputBytesPerFrame());
    // Taken anew after each conversion, because a growing vector may move its data.
    for (size_t i = 0; i < m_planes.size(); ++i) m_ptrs[i] = m_planes[i].data();
    // The converter may keep all of a short input for later, and then there is nothing to encode
    // yet.
    return out > 0 ? m_encoder->Write(m_ptrs.data(), out) : Status::Ok();
}

Status AudioWriter::WriteBlock(const uint8_t* data, size_t size, bool fixed18)
{
    if (!IsOpen()) return Status::Fail(kErrNotOpen, "No file is open for writing.");
    BlockHeader h;
    std::string why;
    if (!ParseBlockHeader(data, size, fixed18, &h, &why)) return Status::Fail(kErrBadBlock, why);
    const size_t frameBytes = static_cast<size_t>(h.format.FrameBytes());
    // Bytes that don't fill a frame are ignored: 1026 bytes of 4-byte frames give 256 frames.
    const size_t frames = (size - h.headerBytes) / frameBytes;
    if (!m_encoder) {
        Status st = Start(h.format);
        if (!st) return st;
    }
    if (!m_converter.IsOpen() || h.format != m_blockFormat) {
        // When the format changes midway, the old converter's tail must reach the encoder before
        // any new samples. The encoder stays, so the output keeps the format settled by the first
        // block.
        Status st = DrainConverter();
        if (!st) return st;
        AudioSide in;
        in.rate = h.format.rate;
        in.channels = h.format.channels;
        in.mask = h.format.EffectiveMask();
        in.sampleFormat = SampleConverter::SampleFormatForBits(h.format.bits);
        in.packed24 = h.format.bits == 24;
        st = m_converter.Open(in, m_encoder->InputSide());
        if (!st) return st;
        m_blockFormat = h.format;
        m_planes.assign(static_cast<size_t>(m_converter.OutputPlanes()), {});
        m_ptrs.assign(m_planes.size(), nullptr);
    }
    const uint8_t* pcm = data + h.headerBytes;
    // In pieces, so that one huge block does not need a huge conversion buffer.
    constexpr size_t kPiece = 1 << 16;
    // 150000 frames go in pieces of 65536, 65536 and 18928. If one fails, the earlier pieces are
    // already encoded and the file stays open until Close or Abort.
    for (size_t done = 0; done < frames;) {
        const size_t n = std::min(kPiece, frames - done);
        Status st = Feed(pcm + done * frameBytes, static_cast<int>(n));
        if (!st) return st;
        done += n;
    }
    return Status::Ok();
}

Status AudioWriter::Close()
{
    if (!IsOpen()) return Status::Fail(kErrNotOpen, "No file is open for writing.");
    Status st = Status::Ok();
    if (!m_encoder) {
        // No block came: an empty file of the format, the open fields taken as CD audio.
        PcmFormat f{m_spec.format.rate > 0 ? m_spec.format.rate : 44100,
                    m_spec.format.channels > 0 ? m_spec.format.channels : 2,
                    m_spec.format.bits > 0 && m_spec.format.bits % 8 == 0 ? m_spec.format.bits : 16,
                    m_spec.format.mask};
        // A plan depth of 12 has become 16 here, as it isn't whole bytes, while 24 is kept.
        st = Start(f);
    }
    // The converter's tail has to go in before the encoder finishes. A failed Start leaves no
    // encoder, and the status checks keep both steps from using it.
    if (st) st = DrainConverter();
    if (st) st = m_encoder->Finish();
    // Released before the file is committed or discarded, as in Abort.
    m_encoder.reset();
    m_converter.Close();
    if (!st) {
        m_file.Discard();
        return st;
    }
    return m_file.Commit();
}

}  // namespace suitefiles
