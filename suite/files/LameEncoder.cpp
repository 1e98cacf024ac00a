/*
 * Encodes interleaved PCM with libmp3lame and writes the MP3 frames to a file. Open turns the
 * settings into encoder calls and then creates the file, Write encodes in blocks, and Finish
 * flushes, fixes up the tag frame and closes both. Encoded bytes pass through one shared buffer,
 * which Emit writes to the file and Finish reuses for the tag. Calls must come in that order,
 * because Write and Finish fail without a running encoder. An encode that is never finished is
 * cleaned up by the destructor.
 */
#include "suite/files/LameEncoder.h"

#include "suite/files/Mp3InfoFrame.h"

#include <algorithm>
#include <lame/lame.h>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace suitefiles {

LameEncoder::LameEncoder(const Mp3Settings& settings, bool floatInput) : m_settings(settings)
{
    m_side.rate = settings.sampleRate;
    // Any channel count other than 1 is treated as stereo, and the mask then has one bit per
    // channel.
    m_side.channels = settings.channels == 1 ? 1 : 2;
    m_side.mask = m_side.channels == 1 ? 0x1 : 0x3;
    m_side.sampleFormat = floatInput ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
}

LameEncoder::~LameEncoder() { Release(); }

// Clears both pointers after closing, so it can run again from the destructor after a failed Open.
void LameEncoder::Release()
{
    if (m_lame) lame_close(m_lame);
    m_lame = nullptr;
    if (m_file) fclose(m_file);
    m_file = nullptr;
}

Status LameEncoder::Open(const std::string& path)
{
    const Mp3Settings& s = m_settings;
    // Checked before the encoder exists, so this failure has nothing to release.
    if (!IsMp3SampleRate(s.sampleRate))
        return Status::Fail(kErrBadFormat, "MP3 cannot be written at " + std::to_string(s.sampleRate) + " Hz.");
    m_lame = lame_init();
    if (!m_lame) return Status::Fail(kErrOutOfMemory, "The MP3 encoder cannot be started.");
    lame_global_flags* g = m_lame;
    lame_set_in_samplerate(g, s.sampleRate);
    // Output rate equals input rate; left unset, LAME could pick another rate and resample.
    lame_set_out_samplerate(g, s.sampleRate);
    lame_set_num_channels(g, m_side.channels);
    if (m_side.channels == 1) {
        lame_set_mode(g, MONO);
    } else {
        switch (s.typeStereo) {
        case 1: lame_set_mode(g, STEREO); break;
        case 3:
            lame_set_mode(g, JOINT_STEREO);
            // Forces mid/side coding in every frame, where plain joint stereo lets the encoder
            // choose frame by frame.
            lame_set_force_ms(g, 1);
            break;
        case 4: lame_set_mode(g, DUAL_CHANNEL); break;
        default: lame_set_mode(g, JOINT_STEREO); break;
        }
    }
    lame_set_quality(g, std::clamp(s.encoderQuality, 0, 9));
    // Serves as the constant bitrate in the default case below and as the lower limit for the
    // variable modes.
    const int bitrate = std::clamp(s.bitrate, 8, 320);
    switch (s.vbrCodingMethod) {
    case 4:
        lame_set_VBR(g, vbr_abr);
        lame_set_VBR_mean_bitrate_kbps(g, std::clamp(s.abrBitrate, 8, 320));
        break;
    case 0: lame_set_VBR(g, vbr_default); break;
    case 1: lame_set_VBR(g, vbr_rh); break;
    case 2:
    case 3: lame_set_VBR(g, vbr_mtrh); break;
    default:
        lame_set_VBR(g, vbr_off);
        lame_set_brate(g, bitrate);
        break;
    }
    if (s.vbrCodingMethod >= 0) {
        lame_set_VBR_q(g, std::clamp(s.vbrQuality, 0, 9));
        lame_set_VBR_min_bitrate_kbps(g, bitrate);
        // The upper limit never falls below the lower one: with a bitrate of 128 and a
        // `vbrBitrate` of 96 the maximum becomes 128. Because `bitrate` is at most 320, the clamp
        // range stays valid.
        lame_set_VBR_max_bitrate_kbps(g, std::clamp(s.vbrBitrate, bitrate, 320));
        lame_set_VBR_hard_min(g, s.strictlyEnforceMinBitrate ? 1 : 0);
    }
    lame_set_bWriteVbrTag(g, s.writingVbrHeader ? 1 : 0);
    // The sense is inverted here, as LAME takes a flag that turns the reservoir off.
    lame_set_disable_reservoir(g, s.bitReservoir ? 0 : 1);
    lame_set_allow_diff_short(g, s.blockTypeControl ? 1 : 0);
    lame_set_no_short_blocks(g, s.shortBlocks ? 0 : 1);
    // Setting 2 maps to 3 because the value 2 is reserved in the MPEG header's emphasis field.
    lame_set_emphasis(g, s.emphasis == 1 ? 1 : s.emphasis == 2 ? 3 : 0);
    lame_set_strict_ISO(g, s.strictIsoCompliance ? 1 : 0);
    switch (s.athControlMode) {
    case 1: lame_set_ATHonly(g, 1); break;
    case 2: lame_set_noATH(g, 1); break;
    case 3: lame_set_ATHshort(g, 1); break;
    default: break;
    }
    // A negative frequency leaves the filter choice to LAME; a width is passed on only with a
    // frequency and when above 0.
    if (s.lowPassFrequency >= 0) {
        lame_set_lowpassfreq(g, s.lowPassFrequency);
        if (s.lowPassWidth > 0) lame_set_lowpasswidth(g, s.lowPassWidth);
    }
    if (s.highPassFrequency >= 0) {
        lame_set_highpassfreq(g, s.highPassFrequency);
        if (s.highPassWidth > 0) lame_set_highpasswidth(g, s.highPassWidth);
    }
    lame_set_error_protection(g, s.errorProtection ? 1 : 0);
    // Keeps LAME from putting ID3 tags into the stream, so the file starts with an MPEG frame,
    // which the tag handling in Finish relies on.
    lame_set_write_id3tag_automatic(g, 0);
    // Must follow all the setters, as it checks and fixes the configuration. The file is created
    // after it, so rejected settings do not touch an existing file.
    if (lame_init_params(g) < 0) {
        Release();
        return Status::Fail(kErrBadFormat, "The MP3 encoder does not accept these settings.");
    }
    m_file = fopen(path.c_str(), "w+b");  // read back when the Info frame goes in front
    if (!m_file) {
        Release();
        return Status::Fail(kErrWrite, "The MP3 file cannot be created.");
    }
    return Status::Ok();
}

// Takes the return value of a LAME call: negative is an error, and 0 is normal while LAME still
// collects samples for a frame.
Status LameEncoder::Emit(int bytes)
{
    if (bytes < 0) return Status::Fail(kErrWrite, "The MP3 encoder failed.");
    if (bytes > 0 && fwrite(m_buffer.data(), 1, static_cast<size_t>(bytes), m_file) != static_cast<size_t>(bytes))
        return Status::Fail(kErrWrite, "The MP3 file cannot be written.");
    return Status::Ok();
}

Status LameEncoder::Write(const uint8_t* const* planes, int frames)
{
    if (!m_lame) return Status::Fail(kErrWrite, "The MP3 encoder is not open.");
    int done = 0;
    while (done < frames) {
        const int n = std::min(frames - done, 65536);
        // LAME's documented worst case is 1.25 bytes per sample plus 7200; a full block of 65536
        // frames gives 81920 + 7200 = 89120 bytes.
        m_buffer.resize(static_cast<size_t>(n) * 5 / 4 + 7200);
        const int size = static_cast<int>(m_buffer.size());
        int bytes;
        if (m_side.sampleFormat == AV_SAMPLE_FMT_FLT) {
            // Samples are interleaved in plane 0, so the offset counts frames times channels:
            // 65536 stereo frames done means 131072 samples to skip.
            const float* pcm = reinterpret_cast<const float*>(planes[0]) + static_cast<size_t>(done) * m_side.channels;
            bytes = m_side.channels == 2
                        ? lame_encode_buffer_interleaved_ieee_float(m_lame, pcm, n, m_buffer.data(), size)
                        : lame_encode_buffer_ieee_float(m_lame, pcm, pcm, n, m_buffer.data(), size);
        } else {
            // The cast drops const because LAME's interleaved 16-bit call takes a non-const
            // pointer.
            short* pcm = const_cast<short*>(reinterpret_cast<const short*>(planes[0])) +
                         static_cast<size_t>(done) * m_side.channels;
            bytes = m_side.channels == 2 ? lame_encode_buffer_interleaved(m_lame, pcm, n, m_buffer.data(), size)
                                         : lame_encode_buffer(m_lame, pcm, pcm, n, m_buffer.data(), size);
        }
        Status st = Emit(bytes);
        if (!st) return st;
        done += n;
    }
    return Status::Ok();
}

Status LameEncoder::Finish()
{
    if (!m_lame) return Status::Fail(kErrWrite, "The MP3 encoder is not open.");
    m_buffer.resize(16384);
    // Flushing comes before the tag is fetched, since the final frame count and padding are known
    // only afterwards. LAME asks for at least 7200 bytes of room here.
    Status st = Emit(lame_encode_flush(m_lame, m_buffer.data(), static_cast<int>(m_buffer.size())));
    if (st && m_settings.writingVbrHeader) {
        // The first frame written was a placeholder for the tag frame with the lengths and delays.
        const size_t n = lame_get_lametag_frame(m_lame, m_buffer.data(), m_buffer.size());
        // A result above the buffer size is the size LAME needs, with nothing copied, so it must
        // not be written.
        if (n > 0 && n <= m_buffer.size()) {
            if (fseek(m_file, 0, SEEK_SET) != 0 || fwrite(m_buffer.data(), 1, n, m_file) != n)
                st = Status::Fail(kErrWrite, "The MP3 file cannot be written.");
        } else if (n == 0) {
            st = PrependInfoFrame();  // the stream's frames were too small for the encoder's tag
        }
    }
    lame_close(m_lame);
    m_lame = nullptr;
    // fclose writes out buffered data, so a full disk may show up only here; an earlier error is
    // kept.
    if (fclose(m_file) != 0 && st) st = Status::Fail(kErrWrite, "The MP3 file cannot be written.");
    m_file = nullptr;
    return st;
}

// Reads the whole file into memory and writes it back behind the new frame. It needs the encoder
// still open for the delay, padding and frame count, so Finish calls it before lame_close.
Status LameEncoder::PrependInfoFrame()
{
    const Status failed = Status::Fail(kErrWrite, "The MP3 file cannot be written.");
    // A stream opened for update must be flushed or repositioned between writing and reading.
    if (fflush(m_file) != 0 || fseek(m_file, 0, SEEK_END) != 0) return failed;
    const long size = ftell(m_file);
    if (size < 4) return Status::Ok();  // no audio frame to describe
    std::vector<uint8_t> audio(static_cast<size_t>(size));
    if (fseek(m_file, 0, SEEK_SET) != 0 || fread(audio.data(), 1, audio.size(), m_file) != audio.size()) return failed;
    Mp3InfoFacts facts;
    std::copy(audio.begin(), audio.begin() + 4, facts.firstHeader);
    facts.audioFrames = uint32_t(lame_get_frameNum(m_lame));
    facts.audioBytes = uint32_t(audio.size());
    facts.encoderDelay = lame_get_encoder_delay(m_lame);
    facts.encoderPadding = lame_get_encoder_padding(m_lame);
    facts.kbps = lame_get_brate(m_lame);
    const std::vector<uint8_t> frame = BuildMp3InfoFrame(facts);
    // No frame could be built for this header; the file stays as it was, which counts as success.
    if (frame.empty()) return Status::Ok();
    if (fseek(m_file, 0, SEEK_SET) != 0 || fwrite(frame.data(), 1, frame.size(), m_file) != frame.size() ||
        fwrite(audio.data(), 1, audio.size(), m_file) != audio.size())
        return failed;
    return Status::Ok();
}

}  // namespace suitefiles
