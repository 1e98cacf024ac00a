/*
 * Converts blocks of a stream one call at a time, in the direction m_codec reports after opening.
 * Without m_mode the bytes go through m_codec as PCM. With it, a write stream's block is unpacked
 * to 16-bit samples and encoded, while a read stream's bytes are decoded into m_decoded and packed
 * behind a block header. SetPCMFormat comes before the OpenStream of a read stream, then Convert
 * as often as needed, then Finish for what the coder still holds.
 */
#include "suite/files/AudioCompress.h"

#include "platform/com/ByteOrder.h"

#include <cstring>

using namespace suitefiles;

extern const char kRgs_AudioCompress[];

OBJECT_ENTRY_AUTO(CLSID_AudioCompress, CAudioCompress)

namespace {

constexpr LONG kModePcm = StreamCodec::kModePcm;

// One sample of `bits` as 16 bits (the top of wider samples) and back.
int16_t ToSixteen(const uint8_t* p, int bits)
{
    // Samples of 8 bits are unsigned around 128, so 255 becomes 127 * 256 = 32512. Wider ones are
    // little-endian, which puts their top two bytes last.
    switch (bits) {
    case 8: return int16_t((int(p[0]) - 128) * 256);
    case 16: return int16_t(GetLE16(p));
    case 24: return int16_t(GetLE16(p + 1));
    default: return int16_t(GetLE16(p + 2));
    }
}

void FromSixteen(int16_t v, int bits, uint8_t* p)
{
    // The low bytes of wider samples become zero; in 8 bits, -32768 gives -128 + 128 = 0.
    const uint16_t u = uint16_t(v);
    switch (bits) {
    case 8: p[0] = uint8_t((v >> 8) + 128); break;
    case 16: PutLE16(p, u); break;
    case 24: p[0] = 0, PutLE16(p + 1, u); break;
    default: p[0] = 0, p[1] = 0, PutLE16(p + 2, u); break;
    }
}

}  // namespace

HRESULT CAudioCompress::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_AudioCompress, bRegister); }

// Stores the text as COM error information and hands back the status's HRESULT, so callers can
// return the result directly.
HRESULT CAudioCompress::Fail(const Status& st) { return Error(st.text.c_str(), IID_IAudioCompress, st.hr); }

// Builds a codec just to see whether there is one, which leaves the list of coded modes in Make
// alone.
bool CAudioCompress::KnownMode(LONG mode) { return mode == kModePcm || AudioCompressModeCodec::Make(mode) != nullptr; }

STDMETHODIMP CAudioCompress::OpenStream(LONG Mode)
{
    if (!KnownMode(Mode))
        return Fail(Status::Fail(
            kErrNoEncoder, "The stream mode " + std::to_string(Mode) +
                               " is not supported; 20 (PCM), 2 (MP3), 6 (A-law), 7 (mu-law) and 16 (IMA ADPCM) are."));
    // Opened as PCM for coded modes too, because m_codec also tells whether this is a read or a
    // write stream.
    const Status st = m_codec.Open(kModePcm);
    if (!st) return Fail(st);
    m_open = true;
    m_decoded.clear();
    m_mode.reset();
    if (m_codec.Reading()) {
        // A coded Mode wins over the one SetReadMode stored. The stored mode serves a single
        // OpenStream and then falls back to PCM, even when it was not used.
        const LONG mode = Mode == kModePcm ? m_nextReadMode : Mode;
        m_nextReadMode = kModePcm;
        return SelectReadMode(mode);
    }
    m_mode = AudioCompressModeCodec::Make(Mode);
    return S_OK;
}

HRESULT CAudioCompress::SelectReadMode(LONG mode)
{
    // Switching within a stream drops undelivered samples and whatever the old decoder held. For
    // PCM, Make returns null, which sends Convert down the PCM path.
    m_decoded.clear();
    m_mode = AudioCompressModeCodec::Make(mode);
    return S_OK;
}

STDMETHODIMP CAudioCompress::SetReadMode(LONG Mode)
{
    if (!KnownMode(Mode))
        return Fail(Status::Fail(kErrInvalidArg, "The stream mode " + std::to_string(Mode) + " is not supported."));
    // An open read stream changes over at once; otherwise the mode waits for the next OpenStream.
    if (m_open && m_codec.Reading()) return SelectReadMode(Mode);
    m_nextReadMode = Mode;
    return S_OK;
}

STDMETHODIMP CAudioCompress::SetPCMFormat(LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelsMask)
{
    const PcmFormat f{SampleRate, Channels, BitsPerSample, static_cast<uint32_t>(ChannelsMask)};
    const Status st = m_codec.SetPcmFormat(f);
    if (!st) return Fail(st);
    // A new format starts a new read stream: the one open so far is over.
    m_format = f;
    // With the stream marked closed, a following SetReadMode is stored for the next one.
    m_open = false;
    m_mode.reset();
    return S_OK;
}

void CAudioCompress::TakeDecodedFrames()
{
    const size_t channels = size_t(m_format.channels);
    // Rounds down to whole frames: 5 samples in stereo give 2 frames, and the fifth sample stays
    // in m_decoded for the next call.
    const size_t frames = m_decoded.size() / channels;
    const int bytes = m_format.bits / 8;
    m_out.resize(BlockHeaderSize(m_format) + frames * channels * size_t(bytes));
    const size_t header = WriteBlockHeader(m_format, m_out.data());
    uint8_t* p = m_out.data() + header;
    for (size_t i = 0; i < frames * channels; ++i, p += bytes) FromSixteen(m_decoded[i], m_format.bits, p);
    m_decoded.erase(m_decoded.begin(), m_decoded.begin() + long(frames * channels));
}

STDMETHODIMP CAudioCompress::Convert(SAFEARRAY** InArray, SAFEARRAY** OutArray)
{
    if (!InArray || !OutArray) return E_POINTER;
    *OutArray = nullptr;
    if (!ReadByteArray(*InArray, &m_in)) return Fail(Status::Fail(kErrBadBlock, "The input is not a byte array."));
    if (!m_mode) {
        const Status st = m_codec.Convert(m_in, &m_out);
        if (!st) return Fail(st);
    } else if (m_codec.Reading()) {
        const Status st = m_mode->Decode(m_format.rate, m_format.channels, m_in.data(), m_in.size(), &m_decoded);
        if (!st) return Fail(st);
        TakeDecodedFrames();
    } else {
        // A write stream takes rate, channels and sample size from the block's own header, not
        // from m_format.
        BlockHeader h;
        std::string why;
        if (!ParseBlockHeader(m_in.data(), m_in.size(), true, &h, &why)) return Fail(Status::Fail(kErrBadBlock, why));
        const int bytes = h.format.bits / 8;
        const size_t frame = size_t(h.format.FrameBytes());
        // Bytes after the last whole frame are ignored.
        const size_t frames = (m_in.size() - h.headerBytes) / frame;
        std::vector<int16_t> samples(frames * size_t(h.format.channels));
        const uint8_t* p = m_in.data() + h.headerBytes;
        for (size_t i = 0; i < samples.size(); ++i, p += bytes) samples[i] = ToSixteen(p, h.format.bits);
        m_out.clear();
        const Status st = m_mode->Encode(h.format.rate, h.format.channels, samples.data(), frames, &m_out);
        if (!st) return Fail(st);
    }
    *OutArray = NewByteArray(m_out.data(), m_out.size());
    return *OutArray ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CAudioCompress::Finish(SAFEARRAY** OutArray)
{
    if (!OutArray) return E_POINTER;
    *OutArray = nullptr;
    // EndEncode appends, and a PCM stream adds nothing, so without this the previous Convert's
    // bytes would be returned again.
    m_out.clear();
    if (m_mode && m_codec.Reading()) {
        const Status st = m_mode->EndDecode(m_format.rate, m_format.channels, &m_decoded);
        if (!st) return Fail(st);
        // Even with no samples left, the caller receives a block consisting of its header.
        TakeDecodedFrames();
    } else if (m_mode) {
        const Status st = m_mode->EndEncode(&m_out);
        if (!st) return Fail(st);
    }
    *OutArray = NewByteArray(m_out.data(), m_out.size());
    return *OutArray ? S_OK : E_OUTOFMEMORY;
}
