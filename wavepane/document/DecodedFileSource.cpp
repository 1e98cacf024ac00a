/*
 * Delivers a decoder component's blocks to a paste, stripping the wave header from each one. Next
 * pulls one block per call and appends its PCM only after the checks pass, so a rejected block
 * leaves the caller's vector unchanged. The two interface pointers are kept without a reference,
 * so the caller must keep both objects alive longer than this one.
 */
#include "wavepane/document/DecodedFileSource.h"

#include <algorithm>

namespace {

// A null interface, a failed getter, a value that cannot become an integer and a negative one all
// give 0.
uint64_t InfoCount(IAudioInfo* info, HRESULT (STDMETHODCALLTYPE IAudioInfo::*get)(VARIANT*))
{
    CComVariant v;
    if (!info || FAILED((info->*get)(&v)) || FAILED(v.ChangeType(VT_I8))) return 0;
    return v.llVal > 0 ? uint64_t(v.llVal) : 0;
}

}  // namespace

CDecodedFileSource::CDecodedFileSource(IAudioFile3* file, IAudioInfo* info, int fileRate, int rate, int channels,
                                       int bits)
    : m_File(file), m_Info(info), m_FileRate(fileRate), m_Rate(rate), m_Channels(channels), m_Bits(bits)
{
    m_Total = InfoCount(m_Info, &IAudioInfo::get_DataBytes);
}

int64_t CDecodedFileSource::Next(std::vector<BYTE>& out)
{
    SAFEARRAY* array = nullptr;
    const HRESULT hr = m_File->ReadArray(std::max(m_FileRate, 1), &array);
    struct Destroy {
        SAFEARRAY* a;
        ~Destroy()
        {
            // Frees the array on every return below, including the error ones.
            if (a) SafeArrayDestroy(a);
        }
    } destroy{array};
    if (FAILED(hr)) {
        m_Error = 4;
        return -1;
    }
    const ULONGLONG length = array ? SafeArrayElementCount(array) : 0;
    // No array or a tiny one means the end, whereas a longer block with a cut header is an error.
    if (length < 2) return 0;
    const BYTE* data = static_cast<const BYTE*>(array->pvData);
    WAVEFORMATEX wf{};
    if (!ReadWaveFormatEx(data, size_t(length), &wf) || length < 18u + wf.cbSize) {
        m_Error = 4;
        return -1;
    }
    // With cbSize 22 the PCM starts at byte 40, so a block of 4136 bytes holds 4096.
    const size_t header = 18u + wf.cbSize;
    const uint64_t frame = uint64_t(m_Channels) * uint64_t(m_Bits / 8);
    const uint64_t n = length - header;
    if (n == 0) return 0;
    // Blocks in another format than asked for, or not in whole frames, would corrupt the document.
    if (wf.nChannels != m_Channels || int(wf.nSamplesPerSec) != m_Rate || wf.wBitsPerSample != m_Bits ||
        n % frame != 0) {
        m_Error = 4;
        return -1;
    }
    out.insert(out.end(), data + header, data + length);
    return int64_t(n);
}

uint64_t CDecodedFileSource::Position() const { return InfoCount(m_Info, &IAudioInfo::get_BytesDecoded); }

uint64_t CDecodedFileSource::Size() const { return m_Total; }

double CDecodedFileSource::Progress() const
{
    // An unknown total gives 0, which also avoids dividing by zero.
    return m_Total ? std::min(double(Position()) / double(m_Total), 0.999) : 0.0;
}
