/*
 * Turns an audio file into paste blocks in the document's format. Open must come before SetTarget,
 * which takes the source's rate, channels and depth from the header that Open read. Each Next call
 * then reads about one document block's worth of source frames, converts them if a converter was
 * made, and appends the result to the caller's vector. At the end of the data the converter is
 * drained once, after which Next returns 0.
 */
#include "wavepane/document/ClipboardFileSource.h"
#include "wavepane/document/EditorErrors.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

int CClipboardFileSource::EffectiveMask(int channels, int mask)
{
    // Only the low 18 bits are counted, but the mask is returned whole: 0x3 is kept for 2 channels
    // and replaced for 6.
    if (mask != 0 && std::popcount(static_cast<uint32_t>(mask) & 0x3FFFFu) == channels) return mask;
    int m = 0;
    PCM_CODEC::CPcmConvert::GetDefaultChannelMask(channels, m);
    if (m != 0) return m;
    // Sets one bit per channel, so 3 channels give 0x7; from 18 channels on, all 18 bits are set.
    return channels >= 18 ? 0x3FFFF : static_cast<int>((1u << channels) - 1u);
}

int CClipboardFileSource::Open(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return wavepane::kErrFileAccess;
    if (!m_File.Open(path.c_str(), CAudioTempFile::kRead)) return wavepane::kErrMemory;
    return 0;
}

bool CClipboardFileSource::SetTarget(int rate, int channels, int bits, int mask, uint64_t blockBytes)
{
    const int inRate = int(m_File.SampleRate()), inChannels = m_File.Channels(), inBits = m_File.BitsPerSample();
    int inMask = 0;
    // A plain 18-byte header has no mask at offset 20, so inMask stays 0 and EffectiveMask picks
    // the default.
    if (m_File.m_HeaderSize >= 24)
        inMask =
            int(m_File.m_Header[20] | m_File.m_Header[21] << 8 | m_File.m_Header[22] << 16 | m_File.m_Header[23] << 24);
    inMask = EffectiveMask(inChannels, inMask);
    const int outMask = EffectiveMask(channels, mask);
    m_SourceFrame = inChannels * (inBits / 8);
    m_BlockBytes = blockBytes;
    if (m_SourceFrame <= 0 || inRate <= 0 || rate <= 0) return false;
    const int docFrame = channels * (bits / 8);
    // Source frames lasting as long as one document block: 192000 bytes of 48000 Hz 16-bit stereo
    // are 48000 frames, which need 44100 frames of a 44100 Hz source.
    m_FramesPerBlock = double(blockBytes / uint64_t(docFrame)) * double(inRate) / double(rate);
    if (inRate == rate && inChannels == channels && inBits == bits && inMask == outMask) {
        m_Convert.reset();
        m_FramesPerBlock = double(blockBytes / uint64_t(docFrame));
    } else {
        m_Convert = std::make_unique<PCM_CODEC::CPcmConvert>();
        m_Convert->SetInputFormat(inRate, inChannels, inBits, inMask);
        m_Convert->SetOutputFormat(rate, channels, bits, outMask);
        // Band-limited rate conversion: the interpolators' smoothing filter misses its passband
        // at close rates.
        m_Convert->SetPolyphaseResampling(true);
        m_Convert->Prepare();
        // The shortest run of source frames that matches a whole number of output frames: 44100 to
        // 48000 has gcd 300, so 147.
        m_Period = uint64_t(inRate / std::gcd(inRate, rate));
    }
    try {
        m_Read.resize(size_t(std::ceil(m_FramesPerBlock)) * size_t(m_SourceFrame) +
                      size_t(m_Period) * size_t(m_SourceFrame) + 1024);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

uint64_t CClipboardFileSource::NextReadFrames()
{
    const double wanted = m_FramesPerBlock + m_Carry;
    uint64_t frames = uint64_t(std::max(1.0, std::floor(wanted)));
    // With a period of 147 and 1000 frames wanted, 882 are read and 118 carried; the next block
    // wants 1118 and reads 1029.
    if (frames >= m_Period) frames -= frames % m_Period;
    m_Carry = wanted - double(frames);
    return frames;
}

int64_t CClipboardFileSource::Next(std::vector<BYTE>& out)
{
    for (;;) {
        const uint64_t bytes = NextReadFrames() * uint64_t(m_SourceFrame);
        if (m_Read.size() < bytes) m_Read.resize(size_t(bytes));
        const int got = m_File.Read(m_Read.data(), bytes);
        if (got < 0) {
            m_Error = 2;
            return -1;
        }
        // A clipboard file whose data ends inside a frame gives its whole frames only.
        const int64_t whole = got - got % m_SourceFrame;
        // Less than one whole frame counts as the end of the data.
        if (whole <= 0) return m_Convert ? Flush(out) : 0;
        if (!m_Convert) {
            out.insert(out.end(), m_Read.begin(), m_Read.begin() + whole);
            return whole;
        }
        uint8_t* converted = nullptr;
        int64_t length = 0;
        if (m_Convert->Convert(m_Read.data(), &converted, whole, &length) < 0) {
            m_Error = 2;
            return -1;
        }
        if (converted && length > 0) out.insert(out.end(), converted, converted + length);
        // The converter may hand back the input pointer itself, which belongs to m_Read and must
        // not be freed here.
        if (converted && converted != m_Read.data()) PCM_CODEC::CPcmConvert::FreeBlock(converted);
        // A block that yields no output yet is followed by another read, because returning 0 would
        // tell the caller that the data has ended.
        if (length > 0) return length;
    }
}

int64_t CClipboardFileSource::Flush(std::vector<BYTE>& out)
{
    // Next gets here again after the tail was delivered, and this 0 is what ends the paste.
    if (m_Flushed) return 0;
    m_Flushed = true;
    uint8_t* tail = nullptr;
    const int64_t n = m_Convert->Flush(&tail);
    if (tail && n > 0) out.insert(out.end(), tail, tail + n);
    PCM_CODEC::CPcmConvert::FreeBlock(tail);
    return n > 0 ? n : 0;
}

double CClipboardFileSource::Progress() const
{
    return m_File.m_DataSize ? std::min(1.0, double(m_File.m_Position) / double(m_File.m_DataSize)) : 1.0;
}
