/*
 * Writes decoded audio blocks into a new document file and gathers overview data on the way. Init
 * must succeed first, and StartOverview, if wanted, must precede the first block because earlier
 * blocks are not added later. Process checks a block's header and passes its PCM to Append, which
 * converts, writes and then summarises it, so the overview describes the document's format and not
 * the file's. Finish closes the file and gives its size.
 */
#include "wavepane/document/DecodeSession.h"

#include "wavepane/document/EditorErrors.h"

#include <algorithm>
#include <bit>

namespace wavepane {

namespace {

// A mask whose speakers match the channel count, for the converter's layouts.
int UsableMask(int channels, int mask)
{
    // Unlike the later fallback, a fitting mask is returned with its higher bits intact.
    if (std::popcount(static_cast<uint32_t>(mask) & 0x3FFFFu) == channels) return mask;
    int m = 0;
    PCM_CODEC::CPcmConvert::GetDefaultChannelMask(channels, m);
    if (std::popcount(static_cast<uint32_t>(m)) == channels) return m;
    // Shifting a 32-bit value by 32 is undefined, so 32 channels or more get all bits set.
    return channels >= 32 ? -1 : static_cast<int>((1u << channels) - 1u);
}

// A converted block, released when it is not the input itself.
struct SConvertedBlock {
    BYTE* data;
    const BYTE* input;
    // Runs on each way out of Append, including a failed write.
    ~SConvertedBlock()
    {
        if (data && data != input) PCM_CODEC::CPcmConvert::FreeBlock(data);
    }
};

}  // namespace

CDecodeSession::CDecodeSession(std::vector<int32_t>* overviewMin, std::vector<int32_t>* overviewMax,
                               std::vector<uint8_t>& overviewFilled)
    : m_Builder(overviewMin, overviewMax, overviewFilled)
{
}

CDecodeSession::~CDecodeSession() { m_File.Close(); }

bool CDecodeSession::Init(const char* name, const SPcmFormat& file, const SPcmFormat& doc, bool convert)
{
    m_FileFormat = file;
    m_DocFormat = doc;
    m_FileMask = file.mask;
    m_FramesWritten = 0;
    if (convert) {
        m_Convert = std::make_unique<PCM_CODEC::CPcmConvert>();
        m_Convert->SetInputFormat(file.rate, file.channels, file.bits, UsableMask(file.channels, file.mask));
        m_Convert->SetOutputFormat(doc.rate, doc.channels, doc.bits, UsableMask(doc.channels, doc.mask));
        m_Convert->Prepare();
    }
    return m_File.Create(name, doc.rate, doc.channels, doc.bits, doc.mask) != 0;
}

bool CDecodeSession::StartOverview(uint64_t frames, uint64_t width)
{
    // One entry per column and pass; the tables grow with the decoded data, so a file's claimed
    // length never sizes them.
    const uint64_t passes = std::max<uint64_t>(1, (frames + kOverviewFramesPerPass - 1) / kOverviewFramesPerPass);
    // 3000000 frames make one pass and no overview here; 3000001 make two.
    m_Overview = passes > 1;
    if (!m_Overview) return false;
    const uint64_t frame = uint64_t(m_DocFormat.FrameBytes());
    const uint64_t entries = passes * std::max<uint64_t>(width, 1);
    // The bytes behind one entry, counted in units of 500 frames and at least 1. For 6000000
    // frames of 4 bytes and a width of 1000 there are 2000 entries of 12000 bytes, so the step is
    // 6.
    const uint64_t step = std::max<uint64_t>(1, ((frames + 1) * frame / entries) / (frame * 500));
    m_Builder.Start(m_DocFormat.channels, m_DocFormat.bits, entries,
                    double(entries) / (double(frame) * double(std::max<uint64_t>(frames, 1))), step);
    return true;
}

HRESULT CDecodeSession::Process(const BYTE* block, size_t length)
{
    WAVEFORMATEX wf{};
    // Both header parts must fit in the block, which also keeps the subtraction for the PCM size
    // below from wrapping.
    if (!ReadWaveFormatEx(block, length, &wf) || length < 18u + wf.cbSize) return ReportEditorError(kErrFileFormat);
    const size_t header = 18u + wf.cbSize;
    // Every block must carry the format the file announced.
    if (wf.nChannels != m_FileFormat.channels || int(wf.nSamplesPerSec) != m_FileFormat.rate ||
        wf.wBitsPerSample != m_FileFormat.bits)
        return ReportEditorError(kErrFileFormat);
    // Only a full extensible header can change the mask, and a mono file gets mask 1 whatever its
    // header says.
    if (wf.wFormatTag == WAVE_FORMAT_EXTENSIBLE && wf.cbSize >= 22) {
        WAVEFORMATEXTENSIBLE ext{};
        if (ReadWaveFormatExtensible(block, length, &ext))
            m_FileMask = m_FileFormat.channels == 1 ? 1 : int(ext.dwChannelMask);
    }
    const uint64_t bytes = length - header;
    // A header without PCM marks the end of the data and is no error.
    if (bytes == 0) return S_FALSE;
    if (bytes % uint64_t(m_FileFormat.FrameBytes()) != 0) return ReportEditorError(kErrFileFormat);
    return Append(block + header, bytes) ? S_OK : ReportEditorError(kErrMemory);
}

bool CDecodeSession::Append(const BYTE* pcm, uint64_t bytes)
{
    // The cast only lets Convert replace the pointer; without a converter `out` stays the caller's
    // block, which is just read.
    BYTE* out = const_cast<BYTE*>(pcm);
    int64_t outBytes = int64_t(bytes);
    if (m_Convert && m_Convert->Convert(pcm, &out, int64_t(bytes), &outBytes) < 0) return false;
    const SConvertedBlock converted{out, pcm};
    // Taken before the write, so it is the offset at which this block starts and the overview
    // places it correctly.
    const uint64_t at = m_File.m_DataSize;
    // A converter may hold samples back and give no bytes for a block, which is not a failure.
    if (outBytes > 0 && !m_File.Write(out, uint64_t(outBytes))) return false;
    const uint64_t frame = uint64_t(m_DocFormat.FrameBytes());
    const uint64_t frames = uint64_t(outBytes) / frame;
    if (m_Overview) m_Builder.Add(out, frames * frame, at);
    m_FramesWritten += frames;
    return true;
}

uint64_t CDecodeSession::Finish()
{
    const uint64_t bytes = m_File.m_DataSize;
    m_File.Close();
    return bytes;
}

}  // namespace wavepane
