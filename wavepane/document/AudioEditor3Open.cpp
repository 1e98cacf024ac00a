// Opening documents: decoding a file through the audio-file component into the first temporary
// file of a new history, optionally converted to a requested format on the way.
#include "wavepane/document/AudioEditor3.h"

#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/document/EndOperationGuard.h"
#include "wavepane/document/TempFileNames.h"
#include "wavepane/pcm/PcmConvert.h"
#include "wavepane/view/OverviewBuilder.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cctype>
#include <cmath>
#include <memory>

using namespace wavepane;

namespace {

constexpr uint64_t kOverviewFramesPerPass = 3000000;
// While a file decodes, the growing view is redrawn at most this often: a fast decode delivers
// its blocks far quicker than a screen shows them, and each redraw rebuilds the wave layer.
constexpr std::chrono::milliseconds kOpenRedrawInterval{50};

int64_t VariantInt64(const VARIANT& v)
{
    CComVariant c(v);
    if (FAILED(c.ChangeType(VT_I8))) return 0;
    return c.llVal;
}

// A mask whose speakers match the channel count, for the converter's layouts.
int UsableMask(int channels, int mask)
{
    if (std::popcount(static_cast<uint32_t>(mask) & 0x3FFFFu) == channels) return mask;
    int m = 0;
    PCM_CODEC::CPcmConvert::GetDefaultChannelMask(channels, m);
    if (std::popcount(static_cast<uint32_t>(m)) == channels) return m;
    return channels >= 32 ? -1 : static_cast<int>((1u << channels) - 1u);
}

}  // namespace

int CAudioEditor3::GetFileKind(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
    std::string ext = path.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".wma") return 1;
    if (ext == ".raw") return 2;
    return 0;
}

bool CAudioEditor3::PrepareWma(IAudioFile3* file)
{
    if (!m_WmaSupported || !file) return false;
    if (FAILED(ComBoundary([&] { return file->put_wmaFormatEnabled(VARIANT_TRUE); }))) {
        m_WmaSupported = 0;
        return false;
    }
    return true;
}

HRESULT CAudioEditor3::ReadFormatFromInfo(IAudioInfo* info)
{
    LONG rate = 0, bits = 0, align = 0, tag = 0, channels = 0, mask = 0;
    CComVariant total, duration, bytes;
    CComBSTR text;
    info->get_SampleRate(&rate);
    info->get_BitsPerSample(&bits);
    info->get_TotalSamples(&total);
    info->get_FormatString(&text);
    info->get_BlockAlign(&align);
    info->get_Duration(&duration);
    info->get_FormatTag(&tag);
    info->get_Channels(&channels);
    info->get_DataBytes(&bytes);
    info->get_ChannelsMask(&mask);
    if (!ValidFormat(rate, channels, bits)) return ReportEditorError(kErrFileFormat);
    m_SampleRate = rate;
    m_SampleSize = bits;
    m_TotalSamples = uint64_t(std::max<int64_t>(VariantInt64(total), 0));
    m_FormatString = text;
    // The document holds the decoded PCM, whatever the file's own block alignment.
    m_BlockAlign = channels * (bits / 8);
    m_DurationMs = std::max<int64_t>(VariantInt64(duration), 0);
    m_FormatTag = tag;
    m_Channels = channels;
    m_DataBytes = uint64_t(std::max<int64_t>(VariantInt64(bytes), 0));
    m_ChannelsMask = channels == 1 ? 1 : mask;
    return S_OK;
}

HRESULT CAudioEditor3::OpenFileToTemp(BSTR FileName) { return DecodeToTemp(FileName, nullptr, nullptr); }

HRESULT CAudioEditor3::OpenFileToTempAs(BSTR FileName, LONG rate, LONG bits, LONG channels, LONG mask,
                                        double* markerRatio)
{
    const LONG target[4] = {rate, bits, channels, mask};
    return DecodeToTemp(FileName, target, markerRatio);
}

// target: rate, bits, channels, mask of the document to make, or null for the file's own format.
HRESULT CAudioEditor3::DecodeToTemp(BSTR FileName, const LONG* target, double* markerRatio)
{
    m_ProgressScale = 100;
    m_Status = kStatusOpening;
    if (markerRatio) *markerRatio = 1.0;
    CComPtr<IAudioInfo> info;
    CAudioTempFile temp;
    CUndoRecord record;
    record.m_OwnsFile = 1;
    bool created = false, pushed = false, cancelled = false;
    uint64_t framesWritten = 0, announced = 0;
    // A failed open leaves the format as it was.
    const int saved[8] = {m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask, m_FormatTag, m_BlockAlign, 0, 0};
    const uint64_t savedTotal = m_TotalSamples, savedBytes = m_DataBytes;
    const CComBSTR savedText = m_FormatString;

    HRESULT hr = m_pAudioFileReader ? m_pAudioFileReader->OpenRead(FileName) : E_POINTER;
    if (hr == S_OK)
        hr = ComBoundary([&]() -> HRESULT {
            if (FAILED(m_pAudioFileReader->get_AudioInfo(&info)) || !info) return ReportEditorError(kErrFileFormat);
            HRESULT r = ReadFormatFromInfo(info);
            if (FAILED(r)) return r;
            const int fileRate = m_SampleRate, fileChannels = m_Channels, fileBits = m_SampleSize;
            const int fileFrame = m_BlockAlign;
            const uint64_t fileBytes = m_DataBytes;
            announced = m_TotalSamples;

            std::unique_ptr<PCM_CODEC::CPcmConvert> convert;
            int docRate = fileRate, docChannels = fileChannels, docBits = fileBits, docMask = m_ChannelsMask;
            if (target) {
                docRate = target[0];
                docBits = target[1];
                docChannels = target[2];
                docMask = docChannels == 1 ? 1 : target[3];
                convert = std::make_unique<PCM_CODEC::CPcmConvert>();
                convert->SetInputFormat(fileRate, fileChannels, fileBits, UsableMask(fileChannels, m_ChannelsMask));
                convert->SetOutputFormat(docRate, docChannels, docBits, UsableMask(docChannels, docMask));
                convert->Prepare();
                m_Channels = docChannels;
                if (markerRatio) *markerRatio = double(docRate) / double(fileRate);
            }
            const int docFrame = docChannels * (docBits / 8);

            if (!MakeTempFileName(record.m_FileName, sizeof(record.m_FileName))) return ReportEditorError(kErrMemory);
            created = true;
            if (!temp.Create(record.m_FileName, docRate, docChannels, docBits, docMask))
                return ReportEditorError(kErrMemory);
            if (CreateEffectObjects() != 0) return ReportEditorError(kErrNotInstalled);
            UpdateChannelCounts();
            UpdateScales();

            // The whole-document overview is built while decoding when the document is long. Its
            // tables grow with the decoded data: a file's claimed length never sizes them.
            const uint64_t frames = target ? uint64_t(docRate) * uint64_t(m_DurationMs) / 1000 + 1 : announced;
            const uint64_t F = std::max<uint64_t>(1, (frames + kOverviewFramesPerPass - 1) / kOverviewFramesPerPass);
            const bool overview = F > 1;
            COverviewBuilder builder(m_OverviewMin, m_OverviewMax, m_OverviewFilled);
            if (overview) {
                // The width of the waveform area; the peak capacity until the view has one.
                const uint64_t W = uint64_t(m_WaveWidth > 0 ? m_WaveWidth : std::max(m_PeakCapacity, 1));
                const uint64_t entries = F * W;
                const uint64_t K =
                    std::max<uint64_t>(1, ((frames + 1) * docFrame / entries) / (uint64_t(docFrame) * 500));
                builder.Start(docChannels, docBits, entries,
                              double(entries) / (double(docFrame) * double(std::max<uint64_t>(frames, 1))), K);
                m_OverviewActive = true;
                m_OverviewCount = 0;
            }

            r = m_pAudioFileReader->SetAdditionalParam(CComBSTR("AudioArrayEnabled"), CComVariant(true));
            if (FAILED(r)) return ReportEditorError(kErrNotInstalled);
            std::chrono::steady_clock::time_point redrawn{};
            for (;;) {
                SAFEARRAY* array = nullptr;
                r = m_pAudioFileReader->ReadArray(LONG(std::min<int64_t>(4LL * fileRate, INT32_MAX)), &array);
                if (FAILED(r)) return r;
                struct Destroy {
                    SAFEARRAY* a;
                    ~Destroy()
                    {
                        if (a) SafeArrayDestroy(a);
                    }
                } destroy{array};
                const ULONGLONG length = array ? SafeArrayElementCount(array) : 0;
                if (length < 2 || m_Status == 0) break;
                const BYTE* data = static_cast<const BYTE*>(array->pvData);
                WAVEFORMATEX wf{};
                if (!ReadWaveFormatEx(data, size_t(length), &wf) || length < 18u + wf.cbSize)
                    return ReportEditorError(kErrFileFormat);
                const size_t header = 18u + wf.cbSize;
                // Every block must carry the format the file announced.
                if (wf.nChannels != fileChannels || int(wf.nSamplesPerSec) != fileRate || wf.wBitsPerSample != fileBits)
                    return ReportEditorError(kErrFileFormat);
                if (wf.wFormatTag == WAVE_FORMAT_EXTENSIBLE && wf.cbSize >= 22 && !target) {
                    WAVEFORMATEXTENSIBLE ext{};
                    if (ReadWaveFormatExtensible(data, size_t(length), &ext))
                        m_ChannelsMask = fileChannels == 1 ? 1 : int(ext.dwChannelMask);
                }
                const uint64_t n = length - header;
                if (n == 0) break;
                if (n % uint64_t(fileFrame) != 0) return ReportEditorError(kErrFileFormat);
                const BYTE* pcm = data + header;
                BYTE* out = const_cast<BYTE*>(pcm);
                int64_t outBytes = int64_t(n);
                if (convert && convert->Convert(pcm, &out, int64_t(n), &outBytes) < 0)
                    return ReportEditorError(kErrMemory);
                struct Free {
                    BYTE* p;
                    const BYTE* in;
                    ~Free()
                    {
                        if (p && p != in) PCM_CODEC::CPcmConvert::FreeBlock(p);
                    }
                } freeOut{out, pcm};
                const uint64_t at = temp.m_DataSize;
                if (outBytes > 0 && !temp.Write(out, uint64_t(outBytes))) return ReportEditorError(kErrMemory);
                const uint64_t blockFrames = uint64_t(outBytes) / uint64_t(docFrame);
                if (overview) builder.Add(out, blockFrames * uint64_t(docFrame), at);
                framesWritten += blockFrames;
                CComVariant decoded;
                info->get_BytesDecoded(&decoded);
                const double part =
                    fileBytes ? std::min(double(VariantInt64(decoded)) / double(fileBytes), 0.999) : 0.0;
                m_OverviewPercent = int(std::trunc(part * 100));
                Fire_BlockOperation(m_OverviewPercent);
                if (const auto now = std::chrono::steady_clock::now(); now - redrawn >= kOpenRedrawInterval) {
                    Redraw();
                    redrawn = now;
                }
                if (m_Status == 0) break;
            }
            cancelled = m_Status == 0;
            BuildSpeakerListFor(docMask);
            if (overview) m_OverviewCount = builder.Count();
            m_OverviewPercent = 100;
            Fire_BlockOperation(100);

            m_SampleRate = docRate;
            m_SampleSize = docBits;
            m_Channels = docChannels;
            m_ChannelsMask = docMask;
            m_BlockAlign = docFrame;
            m_OpenedSampleRate = docRate;
            m_OpenedChannels = docChannels;
            m_OpenedSampleSize = docBits;
            m_OpenedChannelsMask = docMask;
            record.m_Format[0] = docRate;
            record.m_Format[1] = docChannels;
            record.m_Format[2] = docBits;
            record.m_Format[3] = docMask;
            record.m_DataBytes = temp.m_DataSize;
            temp.Close();
            History()->Push(record);
            pushed = true;
            m_DataBytes = record.m_DataBytes;
            m_SelectionZoomLevel = 0;
            return S_OK;
        });

    info.Release();
    temp.Close();
    if (m_pAudioFileReader) m_pAudioFileReader->Close();
    m_OverviewPercent = 0;
    if (!pushed) {
        if (created) DeleteOwnFile(record.m_FileName);
        FreeOverview();
        m_SampleRate = saved[0];
        m_Channels = saved[1];
        m_SampleSize = saved[2];
        m_ChannelsMask = saved[3];
        m_FormatTag = saved[4];
        m_BlockAlign = saved[5];
        m_TotalSamples = savedTotal;
        m_DataBytes = savedBytes;
        m_FormatString = savedText;
    } else {
        const uint64_t slack = m_DataBytes / 100;
        const uint64_t diff = framesWritten > announced ? framesWritten - announced : announced - framesWritten;
        if (cancelled || diff > slack) RebuildOverview();
    }
    UpdateScales();
    m_Status = 0;
    if (pushed) m_TotalSamples = m_BlockAlign ? m_DataBytes / uint64_t(m_BlockAlign) : 0;
    return hr;
}

void CAudioEditor3::FreeOverview()
{
    for (auto& t : m_OverviewMin) std::vector<int32_t>().swap(t);
    for (auto& t : m_OverviewMax) std::vector<int32_t>().swap(t);
    std::vector<uint8_t>().swap(m_OverviewFilled);
    m_OverviewCount = 0;
    m_OverviewActive = false;
}

void CAudioEditor3::BuildSpeakerListFor(int mask)
{
    const int saved = m_ChannelsMask;
    m_ChannelsMask = mask;
    BuildSpeakerList();
    m_ChannelsMask = saved;
}

HRESULT CAudioEditor3::OpenFileKind(BSTR FileName, const LONG* target)
{
    if (HasDocument()) CloseDocument();
    const int kind = GetFileKind(BstrToUtf8(FileName));
    HRESULT hr = S_OK;
    double ratio = 1.0;
    if (kind == 2) {
        // Raw data has no header: only OpenFileAs, which gives its format, can open it.
        if (!target) return ReportEditorError(kErrAudioFormat);
        if (m_RawCompressType != 0)
            m_pAudioFileReader->SetRawFormat(m_RawCompressType, target[0], target[2]);
        else
            m_pAudioFileReader->SetRawPCM(target[0], target[2], target[1], target[3], 1);
        hr = OpenFileToTemp(FileName);
    } else {
        if (kind == 1 && !PrepareWma(m_pAudioFileReader)) return kHrFileFormat;
        hr = target ? OpenFileToTempAs(FileName, target[0], target[1], target[2], target[3], &ratio)
                    : OpenFileToTemp(FileName);
    }
    if (FAILED(hr)) return hr;
    ReadMarkersFromFile(FileName, ratio);
    if (HasDocument()) SetViewRange(0, m_DataBytes);
    Redraw();
    return S_OK;
}

STDMETHODIMP CAudioEditor3::OpenFile(BSTR FileName)
{
    if (Busy()) return ReportEditorError(kErrBusy);
    CEndOperationGuard<CAudioEditor3> end(this);
    return ComBoundary([&] { return OpenFileKind(FileName, nullptr); });
}

STDMETHODIMP CAudioEditor3::OpenFileAs(BSTR FileName, LONG SampleRate, LONG SampleSize, LONG ChannelsCount,
                                       LONG ChannelsMask)
{
    if (Busy()) return ReportEditorError(kErrBusy);
    CEndOperationGuard<CAudioEditor3> end(this);
    if (!ValidFormat(SampleRate, ChannelsCount, SampleSize)) return ReportEditorError(kErrInvalidArgument);
    const LONG target[4] = {SampleRate, SampleSize, ChannelsCount, ChannelsMask};
    return ComBoundary([&] { return OpenFileKind(FileName, target); });
}

void CAudioEditor3::UpdateChannelCounts()
{
    if (m_ChannelsObj) m_ChannelsObj->UpdateChannelCounts(m_Channels);
    // A new channel count or sample size: new bands and a new amplitude scale.
    LayoutChannels();
    UpdateFonts();
    UpdateScales();
}
