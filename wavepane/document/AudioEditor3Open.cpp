// Opening documents: decoding a file through the audio-file component into the first temporary
// file of a new history, optionally converted to a requested format on the way.
#include "wavepane/document/AudioEditor3.h"

#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/document/DecodeSession.h"
#include "wavepane/document/EndOperationGuard.h"
#include "wavepane/document/TempFileNames.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <memory>

using namespace wavepane;

namespace {

// While a file decodes, the growing view is redrawn this often (from the decode's start): a fast
// decode delivers its blocks far quicker than a screen shows them, and each redraw rebuilds the
// wave layer.
constexpr std::chrono::milliseconds kOpenRedrawInterval{100};

// Converts a copy, because ChangeType works in place and v is const. A double of 1234.0 gives
// 1234; a value that cannot be converted, such as the text "abc", gives 0.
int64_t VariantInt64(const VARIANT& v)
{
    CComVariant c(v);
    if (FAILED(c.ChangeType(VT_I8))) return 0;
    return c.llVal;
}

// Destroys the array the reader returned.
struct SArrayOwner {
    SAFEARRAY* array;
    ~SArrayOwner()
    {
        if (array) SafeArrayDestroy(array);
    }
};

}  // namespace

int CAudioEditor3::GetFileKind(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name: in "/my.raw/take" the dot is at 3 and
    // the slash at 7, so the file has no extension and the kind is 0.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
    std::string ext = path.substr(dot);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes of UTF-8 text can be.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".wma") return 1;
    if (ext == ".raw") return 2;
    return 0;
}

bool CAudioEditor3::PrepareWma(IAudioFile3* file)
{
    if (!m_WmaSupported || !file) return false;
    if (FAILED(ComBoundary([&] { return file->put_wmaFormatEnabled(VARIANT_TRUE); }))) {
        // The refusal is remembered, so later WMA files are turned down without asking the
        // component again.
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
    // Nothing has been assigned yet, so a rejected format leaves the document's members unchanged.
    if (!ValidFormat(rate, channels, bits)) return ReportEditorError(kErrFileFormat);
    m_SampleRate = rate;
    m_SampleSize = bits;
    // Negative counts become 0 before the cast; -1 would otherwise turn into the largest unsigned
    // value.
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

// What one DecodeToTemp carries from step to step. target: rate, bits, channels, mask of the
// document to make, or null for the file's own format.
struct CAudioEditor3::SDecodeRun {
    // Has to be constructed before ReadFormatFromInfo overwrites the members, since the copies
    // taken here are what EndDecode restores after a failure.
    SDecodeRun(CAudioEditor3& e, const LONG* target)
        : target(target), session(e.m_OverviewMin, e.m_OverviewMax, e.m_OverviewFilled)
    {
        record.m_OwnsFile = 1;
        saved = {e.SampleRate(), e.Channels(), e.SampleSize(), e.ChannelsMask()};
        savedTag = e.m_FormatTag;
        savedAlign = e.m_BlockAlign;
        savedTotal = e.m_TotalSamples;
        savedBytes = e.DataBytes();
        savedText = e.m_FormatString;
    }

    const LONG* target;
    CComPtr<IAudioInfo> info;
    CDecodeSession session;
    CUndoRecord record;
    SPcmFormat file, doc;
    uint64_t fileBytes = 0;  // the file's data bytes, as its information gives them
    uint64_t announced = 0;  // the frames the file claims
    // EndDecode steers by these: created means a temporary file name exists, pushed that the
    // history has taken the record, and cancelled that m_Status was 0 when the block loop ended.
    bool created = false, pushed = false, cancelled = false;
    // The format before the open: a failed open leaves it as it was.
    SPcmFormat saved;
    int savedTag = 0, savedAlign = 0;
    uint64_t savedTotal = 0, savedBytes = 0;
    CComBSTR savedText;
};

HRESULT CAudioEditor3::DecodeToTemp(BSTR FileName, const LONG* target, double* markerRatio)
{
    m_ProgressScale = 100;
    m_Status = kStatusOpening;
    if (markerRatio) *markerRatio = 1.0;
    SDecodeRun run(*this, target);
    HRESULT hr = m_pAudioFileReader ? m_pAudioFileReader->OpenRead(FileName) : E_POINTER;
    if (hr == S_OK)
        hr = ComBoundary([&]() -> HRESULT {
            // Each step runs only if the one before it succeeded, so a record enters the history
            // only after the block loop has ended without an error.
            HRESULT r = StartDecode(run, markerRatio);
            if (SUCCEEDED(r)) r = DecodeBlocks(run);
            if (SUCCEEDED(r)) AdoptDecodedDocument(run);
            return r;
        });
    // Runs after success and failure alike, also when OpenRead failed; it closes the reader and
    // sets m_Status back to 0.
    EndDecode(run);
    return hr;
}

HRESULT CAudioEditor3::StartDecode(SDecodeRun& run, double* markerRatio)
{
    if (FAILED(m_pAudioFileReader->get_AudioInfo(&run.info)) || !run.info) return ReportEditorError(kErrFileFormat);
    const HRESULT r = ReadFormatFromInfo(run.info);
    if (FAILED(r)) return r;
    // Captured now because a target's channel count replaces m_Channels a few lines below.
    run.file = {m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask};
    run.fileBytes = m_DataBytes;
    run.announced = m_TotalSamples;
    run.doc = run.file;
    if (run.target) {
        const LONG* t = run.target;
        // target is ordered rate, bits, channels, mask, but SPcmFormat takes channels before bits.
        // {44100, 16, 2, 3} therefore becomes rate 44100, 2 channels, 16 bits, mask 3. One channel
        // always gets mask 1.
        run.doc = {t[0], t[2], t[1], t[2] == 1 ? 1 : t[3]};
        // UpdateChannelCounts below passes m_Channels on, so it must already be the document's
        // count and not the file's.
        m_Channels = run.doc.channels;
        if (markerRatio) *markerRatio = double(run.doc.rate) / double(run.file.rate);
    }
    if (!MakeTempFileName(run.record.m_FileName, sizeof(run.record.m_FileName))) return ReportEditorError(kErrMemory);
    // Set as soon as the name exists, so that a failure in any later step makes EndDecode delete
    // the file.
    run.created = true;
    if (!run.session.Init(run.record.m_FileName, run.file, run.doc, run.target != nullptr))
        return ReportEditorError(kErrMemory);
    if (CreateEffectObjects() != 0) return ReportEditorError(kErrNotInstalled);
    UpdateChannelCounts();
    UpdateScales();

    // The whole-document overview is built while decoding when the document is long: as wide as
    // the waveform area, or the peak capacity until the view has one.
    const uint64_t frames = run.target ? uint64_t(run.doc.rate) * uint64_t(m_DurationMs) / 1000 + 1 : run.announced;
    const uint64_t width = uint64_t(m_WaveWidth > 0 ? m_WaveWidth : std::max(m_PeakCapacity, 1));
    // A converted document has another rate than the file, so its frames are worked out from the
    // duration: 3000 ms at 48000 Hz gives 48000 * 3000 / 1000 + 1 = 144001. Otherwise the file's
    // claimed count is used.
    if (run.session.StartOverview(frames, width)) {
        m_OverviewActive = true;
        m_OverviewCount = 0;
    }
    if (FAILED(m_pAudioFileReader->SetAdditionalParam(CComBSTR("AudioArrayEnabled"), CComVariant(true))))
        return ReportEditorError(kErrNotInstalled);
    return S_OK;
}

HRESULT CAudioEditor3::DecodeBlocks(SDecodeRun& run)
{
    // Computed in 64 bits and capped so that it fits a LONG; a rate of 44100 asks for 176400.
    const LONG request = LONG(std::min<int64_t>(4LL * run.file.rate, INT32_MAX));
    auto redrawn = std::chrono::steady_clock::now();
    for (;;) {
        SAFEARRAY* array = nullptr;
        HRESULT r = m_pAudioFileReader->ReadArray(request, &array);
        if (FAILED(r)) return r;
        // The loop body is left by return, by break and at its end; the owner frees the block on
        // each of these paths.
        const SArrayOwner owner{array};
        const ULONGLONG length = array ? SafeArrayElementCount(array) : 0;
        // A missing array or one with fewer than 2 elements ends the decode. An m_Status of 0 is a
        // cancel, tested here after the read and once more after the progress event.
        if (length < 2 || m_Status == 0) break;
        r = run.session.Process(static_cast<const BYTE*>(array->pvData), size_t(length));
        if (!run.target) m_ChannelsMask = run.session.FileMask();
        if (FAILED(r)) return r;
        // S_FALSE counts as success in the FAILED test, so it needs its own check; it ends the
        // loop and keeps what was decoded.
        if (r == S_FALSE) break;
        FireDecodeProgress(run);
        if (const auto now = std::chrono::steady_clock::now(); now - redrawn >= kOpenRedrawInterval) {
            Redraw();
            redrawn = now;
        }
        if (m_Status == 0) break;
    }
    // A cancel still returns S_OK: the part decoded so far becomes the document, and the flag
    // makes EndDecode rebuild the overview.
    run.cancelled = m_Status == 0;
    BuildSpeakerListFor(run.doc.mask);
    if (run.session.BuildsOverview()) m_OverviewCount = run.session.OverviewCount();
    m_OverviewPercent = 100;
    Fire_BlockOperation(100);
    return S_OK;
}

void CAudioEditor3::FireDecodeProgress(SDecodeRun& run)
{
    CComVariant decoded;
    run.info->get_BytesDecoded(&decoded);
    // The cap keeps progress at 99 while blocks arrive, since 0.999 * 100 is truncated to 99;
    // DecodeBlocks sends the final 100 itself. A file of unknown size reports 0.
    const double part = run.fileBytes ? std::min(double(VariantInt64(decoded)) / double(run.fileBytes), 0.999) : 0.0;
    m_OverviewPercent = int(std::trunc(part * 100));
    Fire_BlockOperation(m_OverviewPercent);
}

void CAudioEditor3::AdoptDecodedDocument(SDecodeRun& run)
{
    // Finish comes first because it returns the data length the record needs. pushed is set only
    // after the push has returned, so an exception in between still counts as a failed open.
    run.record.m_DataBytes = run.session.Finish();
    PushFirstRecord(run.record, run.doc);
    run.pushed = true;
}

void CAudioEditor3::EndDecode(SDecodeRun& run)
{
    run.info.Release();
    // Covers the runs that never reached AdoptDecodedDocument, and comes before the temporary file
    // may be deleted. After a successful decode this is the second call.
    run.session.Finish();
    if (m_pAudioFileReader) m_pAudioFileReader->Close();
    m_OverviewPercent = 0;
    if (!run.pushed) {
        // No record in the history took the file over, so it is removed here.
        if (run.created) DeleteOwnFile(run.record.m_FileName);
        FreeOverview();
        m_SampleRate = run.saved.rate;
        m_Channels = run.saved.channels;
        m_SampleSize = run.saved.bits;
        m_ChannelsMask = run.saved.mask;
        m_FormatTag = run.savedTag;
        m_BlockAlign = run.savedAlign;
        m_TotalSamples = run.savedTotal;
        m_DataBytes = run.savedBytes;
        m_FormatString = run.savedText;
    } else {
        // A length other than the file claimed, or a cancel, leaves the overview to be rebuilt.
        const uint64_t written = run.session.FramesWritten();
        const uint64_t slack = m_DataBytes / 100;
        // Both counts are unsigned, so the smaller is subtracted from the larger; a plain
        // difference would wrap for a file shorter than it claimed.
        const uint64_t diff = written > run.announced ? written - run.announced : run.announced - written;
        if (run.cancelled || diff > slack) RebuildOverview();
    }
    UpdateScales();
    m_Status = 0;
}

void CAudioEditor3::FreeOverview()
{
    // Swapping with an empty vector gives the memory back, which clear() does not promise.
    for (auto& t : m_OverviewMin) std::vector<int32_t>().swap(t);
    for (auto& t : m_OverviewMax) std::vector<int32_t>().swap(t);
    std::vector<uint8_t>().swap(m_OverviewFilled);
    m_OverviewCount = 0;
    m_OverviewActive = false;
}

void CAudioEditor3::BuildSpeakerListFor(int mask)
{
    // BuildSpeakerList takes no mask argument, so the wanted mask is put into the member for the
    // call and the former one restored.
    const int saved = m_ChannelsMask;
    m_ChannelsMask = mask;
    BuildSpeakerList();
    m_ChannelsMask = saved;
}

HRESULT CAudioEditor3::OpenFileKind(BSTR FileName, const LONG* target)
{
    // The old document is closed before the new file is looked at, so an open that fails
    // afterwards leaves none.
    if (HasDocument()) CloseDocument();
    const int kind = GetFileKind(BstrToUtf8(FileName));
    HRESULT hr = S_OK;
    double ratio = 1.0;
    if (kind == 2) {
        // Raw data has no header: only OpenFileAs, which gives its format, can open it.
        if (!target) return ReportEditorError(kErrAudioFormat);
        // Compressed raw data is described by its type, rate and channels only; plain PCM also
        // needs the sample size and mask.
        if (m_RawCompressType != 0)
            m_pAudioFileReader->SetRawFormat(m_RawCompressType, target[0], target[2]);
        else
            m_pAudioFileReader->SetRawPCM(target[0], target[2], target[1], target[3], 1);
        // For raw data target describes the file, not a conversion. It is therefore opened in its
        // own format and ratio stays 1.0.
        hr = OpenFileToTemp(FileName);
    } else {
        if (kind == 1 && !PrepareWma(m_pAudioFileReader)) return kHrFileFormat;
        hr = target ? OpenFileToTempAs(FileName, target[0], target[1], target[2], target[3], &ratio)
                    : OpenFileToTemp(FileName);
    }
    if (FAILED(hr)) return hr;
    // Has to follow the decode, because markers are added to the current record, which the decode
    // has just pushed.
    ReadMarkersFromFile(FileName, ratio);
    if (HasDocument()) SetViewRange(0, m_DataBytes);
    Redraw();
    return S_OK;
}

STDMETHODIMP CAudioEditor3::OpenFile(BSTR FileName)
{
    if (Busy()) return ReportEditorError(kErrBusy);
    // Created after the busy test, so a refused call never runs the guard's end action.
    CEndOperationGuard<CAudioEditor3> end(this);
    return ComBoundary([&] { return OpenFileKind(FileName, nullptr); });
}

STDMETHODIMP CAudioEditor3::OpenFileAs(BSTR FileName, LONG SampleRate, LONG SampleSize, LONG ChannelsCount,
                                       LONG ChannelsMask)
{
    if (Busy()) return ReportEditorError(kErrBusy);
    CEndOperationGuard<CAudioEditor3> end(this);
    if (!ValidFormat(SampleRate, ChannelsCount, SampleSize)) return ReportEditorError(kErrInvalidArgument);
    // StartDecode and the raw branch of OpenFileKind pick these values by position, so the order
    // rate, bits, channels, mask must be kept.
    const LONG target[4] = {SampleRate, SampleSize, ChannelsCount, ChannelsMask};
    return ComBoundary([&] { return OpenFileKind(FileName, target); });
}

void CAudioEditor3::UpdateChannelCounts()
{
    // m_Channels must be set before this is called. The channels object, if there is one, learns
    // the count before the layout is redone.
    if (m_ChannelsObj) m_ChannelsObj->UpdateChannelCounts(m_Channels);
    // A new channel count or sample size: new bands and a new amplitude scale.
    LayoutChannels();
    UpdateFonts();
    UpdateScales();
}
