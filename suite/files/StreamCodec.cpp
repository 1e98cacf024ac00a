/*
 * Moves PCM between bare samples and headed blocks, one call at a time; SetPcmFormat arms the next
 * Open, which uses that setting up and so fixes the direction of the Convert calls after it.
 */
#include "suite/files/StreamCodec.h"

namespace suitefiles {

Status StreamCodec::SetPcmFormat(const PcmFormat& f)
{
    std::string why;
    // A refused format leaves an earlier accepted one in force.
    if (!IsValidPcm(f, &why)) return Status::Fail(kErrInvalidArg, "The stream format is invalid. " + why);
    m_format = f;
    m_formatSet = true;
    return Status::Ok();
}

Status StreamCodec::Open(int mode)
{
    if (mode != kModePcm)
        return Status::Fail(kErrNoEncoder,
                            "The stream mode " + std::to_string(mode) + " is not supported; 20 (PCM) is.");
    m_reading = m_formatSet;
    m_formatSet = false;
    m_open = true;
    m_carry.clear();
    return Status::Ok();
}

Status StreamCodec::Convert(const std::vector<uint8_t>& in, std::vector<uint8_t>* out)
{
    out->clear();
    if (!m_open) return Status::Fail(kErrNotOpen, "No stream is open.");
    if (m_reading) {
        const size_t frame = static_cast<size_t>(m_format.FrameBytes());
        m_carry.insert(m_carry.end(), in.begin(), in.end());
        // With 4-byte frames, 10 bytes send out 8 and keep 2 to precede the next call's data.
        // Without a whole frame the result is just a header.
        const size_t whole = m_carry.size() / frame * frame;
        out->resize(BlockHeaderSize(m_format));
        WriteBlockHeader(m_format, out->data());
        out->insert(out->end(), m_carry.begin(), m_carry.begin() + static_cast<long>(whole));
        m_carry.erase(m_carry.begin(), m_carry.begin() + static_cast<long>(whole));
        return Status::Ok();
    }
    // A write-stream block has an 18-byte header even when its tag says extensible.
    BlockHeader h;
    std::string why;
    if (!ParseBlockHeader(in.data(), in.size(), true, &h, &why)) return Status::Fail(kErrBadBlock, why);
    const size_t frame = static_cast<size_t>(h.format.FrameBytes());
    // Nothing is carried over in this direction: an incomplete frame at the end of a block is
    // dropped.
    const size_t whole = (in.size() - h.headerBytes) / frame * frame;
    out->assign(in.begin() + static_cast<long>(h.headerBytes), in.begin() + static_cast<long>(h.headerBytes + whole));
    return Status::Ok();
}

}  // namespace suitefiles
