/*
 * Cuts mono 16-bit samples into 20 ms frames, codes them with one of two libraries and writes the
 * coded frames straight behind the file's magic line. Open has to succeed before Write, which
 * keeps an incomplete frame in m_pending for the next call. Finish pads that rest with silence,
 * codes it and closes the file. m_state being set is what marks the encoder as open.
 */
#include "suite/files/AmrEncoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/samplefmt.h>
#include <opencore-amrnb/interf_enc.h>
#include <vo-amrwbenc/enc_if.h>
}

namespace suitefiles {

namespace {
constexpr int kNbFrame = 160;
constexpr int kWbFrame = 320;
}  // namespace

AmrEncoder::AmrEncoder(bool wideBand, int mode) : m_wide(wideBand), m_mode(mode)
{
    m_side.rate = wideBand ? 16000 : 8000;
    m_side.channels = 1;
    m_side.mask = 0x1;
    m_side.sampleFormat = AV_SAMPLE_FMT_S16;
}

AmrEncoder::~AmrEncoder() { Release(); }

// Shared by the destructor and the failure paths of Open. m_wide picks the library that made
// m_state, and both pointers become null, so a second call does nothing.
void AmrEncoder::Release()
{
    if (m_state) {
        if (m_wide)
            E_IF_exit(m_state);
        else
            Encoder_Interface_exit(m_state);
    }
    m_state = nullptr;
    if (m_file) fclose(m_file);
    m_file = nullptr;
}

Status AmrEncoder::Open(const std::string& path)
{
    // The constructor has no way to report a bad mode, so it is refused here, before anything is
    // allocated.
    if (m_mode < 0 || m_mode >= ModeCount(m_wide))
        return Status::Fail(kErrBadFormat, "The AMR bitrate position is out of range.");
    m_state = m_wide ? E_IF_init() : Encoder_Interface_init(0);
    if (!m_state) return Status::Fail(kErrOutOfMemory, "The AMR encoder cannot be started.");
    m_file = fopen(path.c_str(), "wb");
    if (!m_file) {
        Release();
        return Status::Fail(kErrWrite, "The AMR file cannot be created.");
    }
    const char* magic = m_wide ? "#!AMR-WB\n" : "#!AMR\n";
    if (fwrite(magic, 1, std::strlen(magic), m_file) != std::strlen(magic)) {
        Release();
        return Status::Fail(kErrWrite, "The AMR file cannot be written.");
    }
    m_pending.clear();
    return Status::Ok();
}

Status AmrEncoder::EncodeFrame(const short* speech)
{
    // The longest frame, wide band at 23.85 kbit/s, takes 61 bytes with its header byte.
    unsigned char out[64];
    int n;
    if (m_wide)
        n = E_IF_encode(m_state, m_mode, speech, out, 0);
    else
        n = Encoder_Interface_Encode(m_state, static_cast<Mode>(m_mode), speech, out, 0);
    if (n <= 0 || n > static_cast<int>(sizeof out)) return Status::Fail(kErrWrite, "The AMR encoder failed.");
    if (fwrite(out, 1, static_cast<size_t>(n), m_file) != static_cast<size_t>(n))
        return Status::Fail(kErrWrite, "The AMR file cannot be written.");
    return Status::Ok();
}

Status AmrEncoder::Write(const uint8_t* const* planes, int frames)
{
    if (!m_state) return Status::Fail(kErrWrite, "The AMR encoder is not open.");
    const int size = m_wide ? kWbFrame : kNbFrame;
    const short* in = reinterpret_cast<const short*>(planes[0]);
    int at = 0;
    if (!m_pending.empty()) {
        // Narrow band with 100 samples pending and 200 new ones: 60 complete the frame, and the
        // other 140 are pending again after the call.
        const int take = std::min(frames, size - static_cast<int>(m_pending.size()));
        m_pending.insert(m_pending.end(), in, in + take);
        at = take;
        if (static_cast<int>(m_pending.size()) < size) return Status::Ok();
        Status st = EncodeFrame(m_pending.data());
        m_pending.clear();
        if (!st) return st;
    }
    for (; at + size <= frames; at += size) {
        Status st = EncodeFrame(in + at);
        if (!st) return st;
    }
    // Fewer samples than one frame are left here, possibly none; assign copies them because the
    // caller's buffer is not kept.
    m_pending.assign(in + at, in + frames);
    return Status::Ok();
}

Status AmrEncoder::Finish()
{
    if (!m_state) return Status::Fail(kErrWrite, "The AMR encoder is not open.");
    Status st = Status::Ok();
    if (!m_pending.empty()) {
        m_pending.resize(m_wide ? kWbFrame : kNbFrame, 0);
        st = EncodeFrame(m_pending.data());
        m_pending.clear();
    }
    if (m_wide)
        E_IF_exit(m_state);
    else
        Encoder_Interface_exit(m_state);
    m_state = nullptr;
    // fclose flushes what stdio still buffers, so a full disk may show up only here. It stands
    // first in the condition to run even after a failed frame, whose error is then kept.
    if (fclose(m_file) != 0 && st) st = Status::Fail(kErrWrite, "The AMR file cannot be written.");
    m_file = nullptr;
    return st;
}

}  // namespace suitefiles
