// SynchronizeProperties: settings, and with Type 2 or more the document, from another control.
#include "wavepane/document/AudioEditor3.h"

#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/document/AudioEditor3ConvertSampleType.h"
#include "wavepane/document/AudioEditor3FileInfo.h"
#include "wavepane/document/AudioEditor3Playback.h"
#include "wavepane/document/AudioEditor3Position.h"
#include "wavepane/document/AudioEditor3Recorder.h"
#include "wavepane/document/DeviceSettingsCopy.h"
#include "wavepane/document/TempFileNames.h"

#include <algorithm>
#include <vector>

using namespace wavepane;

namespace {

// Each property is put only when its getter succeeded, so a getter that fails leaves the target's
// own value in place. A missing side, or the same object on both sides, makes the whole call do
// nothing.
void CopyScale(IAudioEditor3Scale* from, IAudioEditor3Scale* to)
{
    if (!from || !to || from == to) return;
    LONG type = 0, orientation = 0;
    VARIANT_BOOL visible = 0, grid = 0;
    if (SUCCEEDED(from->get_Type(&type))) to->put_Type(type);
    if (SUCCEEDED(from->get_Visible(&visible))) to->put_Visible(visible);
    if (SUCCEEDED(from->get_Grid(&grid))) to->put_Grid(grid);
    if (SUCCEEDED(from->get_Orientation(&orientation))) to->put_Orientation(orientation);
    CComPtr<IDispatch> font;
    // A getter may succeed and still give no font. The target then keeps the one it has.
    if (SUCCEEDED(from->get_Font(&font)) && font) to->put_Font(font);
}

// The colour pairs of the Colors sub-object.
struct ColorMember {
    // These are pointers to interface methods, so calling them through an IAudioEditor3Colors
    // pointer still dispatches virtually to the object behind it.
    HRESULT (STDMETHODCALLTYPE IAudioEditor3Colors::*get)(OLE_COLOR*);
    HRESULT (STDMETHODCALLTYPE IAudioEditor3Colors::*put)(OLE_COLOR);
};
#define COLOR_MEMBER(name)                                                 \
    {                                                                      \
        &IAudioEditor3Colors::get_##name, &IAudioEditor3Colors::put_##name \
    }
// CopyColors walks this table, so a row added here is all a further OLE_COLOR pair needs.
// SpectralLow and SpectralHigh do not fit, because their methods take a LONG, and are copied by
// hand.
const ColorMember kColorMembers[] = {
    COLOR_MEMBER(Select),
    COLOR_MEMBER(FontMarker),
    COLOR_MEMBER(Font),
    COLOR_MEMBER(Scales),
    COLOR_MEMBER(PlayCursor),
    COLOR_MEMBER(Grid),
    COLOR_MEMBER(DigitalWaveform),
    COLOR_MEMBER(Cursor),
    COLOR_MEMBER(CenterLine),
    COLOR_MEMBER(Boundary),
    COLOR_MEMBER(Background),
    COLOR_MEMBER(AnalogWaveform),
    COLOR_MEMBER(CueMarker),
    COLOR_MEMBER(RangeMarker),
    COLOR_MEMBER(RangeMarkerBackground),
    COLOR_MEMBER(EnvelopeWaveform),
    COLOR_MEMBER(EnvelopeBorder),
    COLOR_MEMBER(Slider),
    COLOR_MEMBER(UnSelectedChannel),
};
#undef COLOR_MEMBER

void CopyColors(IAudioEditor3Colors* from, IAudioEditor3Colors* to)
{
    if (!from || !to || from == to) return;
    for (const ColorMember& m : kColorMembers) {
        OLE_COLOR c = 0;
        if (SUCCEEDED((from->*m.get)(&c))) (to->*m.put)(c);
    }
    // One variable serves both calls. Because the put depends on the get, a failed getter cannot
    // pass on the value left by the one before.
    LONG v = 0;
    if (SUCCEEDED(from->get_SpectralLow(&v))) to->put_SpectralLow(v);
    if (SUCCEEDED(from->get_SpectralHigh(&v))) to->put_SpectralHigh(v);
}

// The pointer and the border and view types, put through this control's own sub-object.
void CopyVisualization(IAudioEditor3Visualization* from, IAudioEditor3Visualization* to)
{
    if (!from || !to || from == to) return;
    CComBSTR custom;
    if (SUCCEEDED(from->get_MouseCustom(&custom))) to->put_MouseCustom(custom);
    LONG v = 0;
    if (SUCCEEDED(from->get_MousePointer(&v))) to->put_MousePointer(v);
    if (SUCCEEDED(from->get_BorderType(&v))) to->put_BorderType(v);
    if (SUCCEEDED(from->get_ViewType(&v))) to->put_ViewType(v);
}

}  // namespace

// Copies settings one way, from src to this control, without touching the document. Plain values
// are assigned to the fields, while those that need more work go through this control's own
// setters or sub-objects. The setters' results are not looked at, so one refused value does not
// stop the rest.
void CAudioEditor3::SyncSettingsFrom(CAudioEditor3& src)
{
    m_MarkerBackgroundEnabled = src.m_MarkerBackgroundEnabled;
    m_MarkerBarEnabled = src.m_MarkerBarEnabled;
    m_MarkerToolTipEnabled = src.m_MarkerToolTipEnabled;
    m_MarkerMouseEventsEnabled = src.m_MarkerMouseEventsEnabled;
    m_MarkerPointEnabled = src.m_MarkerPointEnabled;
    m_MarkerLabelEnabled = src.m_MarkerLabelEnabled;
    m_MarkerType = src.m_MarkerType;
    m_RecordDisplay = src.m_RecordDisplay;
    m_RecordType = src.m_RecordType;
    // The setter is used instead of the field because it can refuse a folder, such as one that
    // does not exist here.
    put_TempDirectory(src.m_TempDirectory);
    m_SmoothEnabled = src.m_SmoothEnabled;
    m_SmoothTime = src.m_SmoothTime;
    m_PreviewMode = src.m_PreviewMode;
    m_FrameRate = src.m_FrameRate;
    m_ChannelLabelEnabled = src.m_ChannelLabelEnabled;
    m_ChannelsInterval = src.m_ChannelsInterval;
    m_FastChannelResize = src.m_FastChannelResize;
    m_MouseEventsEnabled = src.m_MouseEventsEnabled;
    // The window is compared as well as the length, since two controls can share an FFT length and
    // hold different window values. Both are then copied together, because the values belong to
    // that length.
    if (m_FftSize != src.m_FftSize ||
        !std::equal(std::begin(m_SpectrumWindow), std::end(m_SpectrumWindow), src.m_SpectrumWindow)) {
        m_FftSize = src.m_FftSize;
        std::copy(std::begin(src.m_SpectrumWindow), std::end(src.m_SpectrumWindow), m_SpectrumWindow);
    }
    CopyScale(src.m_pScaleX, m_pScaleX);
    CopyScale(src.m_pScaleY, m_pScaleY);
    CopyColors(src.m_pColors, m_pColors);
    // This must follow CopyColors, so that it works from the colours just copied.
    ApplyColors();
    CopyVisualization(src.m_pVisualization, m_pVisualization);

    // The player is only ever switched on here. If it is off in the source, this control's switch
    // and all its playback settings stay as they are. Switching on comes first, so the settings
    // below reach an enabled player.
    if (src.m_PlayerEnabled && src.m_PlaybackObj && m_PlaybackObj) {
        put_PlayerEnabled(VARIANT_TRUE);
        CAudioEditor3Playback& from = *src.m_PlaybackObj;
        m_PlaybackObj->put_SpeedPercent(from.m_SpeedPercent);
        m_PlaybackObj->put_SpeedEnabled(from.m_SpeedEnabled);
        m_PlaybackObj->put_Direction(from.m_Direction);
        m_PlaybackObj->put_PlayerType(from.m_Output.m_Type);
        m_PlaybackObj->put_StereoMode(from.m_StereoMode);
        CopyDeviceSettings(from.m_pDevice, m_PlaybackObj->m_pDevice);
    }
    if (src.m_DXRecordEnabled && src.m_RecorderObj && m_RecorderObj) {
        put_DXRecordEnabled(VARIANT_TRUE);
        CAudioEditor3Recorder& from = *src.m_RecorderObj;
        CAudioEditor3Recorder& to = *m_RecorderObj;
        // The type first: it picks the recorder the Accu values go to, as on the source.
        to.put_RecorderType(from.m_Input.m_Type);
        // As in the helpers above, a value whose getter fails is skipped. Each Enabled switch
        // follows its own levels and times, so it is set with those already in place.
        LONG v = 0;
#define COPY_RECORDER(name) \
    if (SUCCEEDED(from.get_##name(&v))) to.put_##name(v);
        COPY_RECORDER(AccuAttackTime)
        COPY_RECORDER(AccuAttackLevel)
        COPY_RECORDER(AccuReleaseTime)
        COPY_RECORDER(AccuReleaseLevel)
        COPY_RECORDER(AccuEnabled)
        COPY_RECORDER(AGCLowLevel)
        COPY_RECORDER(AGCHighLevel)
        COPY_RECORDER(AGCAttackTime)
        COPY_RECORDER(AGCEnabled)
#undef COPY_RECORDER
        CopyDeviceSettings(from.m_pDevice, to.m_pDevice);
    }
    // These three follow the player's rule: a source with the feature off does not turn it off
    // here.
    if (src.m_DXTransformEnabled) put_DXTransformEnabled(VARIANT_TRUE);
    if (src.m_VSTTransformEnabled) put_VSTTransformEnabled(VARIANT_TRUE);
    if (src.m_DTMFEnabled) put_DTMFEnabled(VARIANT_TRUE);
    if (src.m_ConvertSampleTypeObj && m_ConvertSampleTypeObj)
        m_ConvertSampleTypeObj->CopySettingsFrom(*src.m_ConvertSampleTypeObj);
}

// Replaces the document with a copy of the source's current one, held in a temporary file of its
// own, so later edits in one control do not reach the other's data. Type 3 adds the selection, the
// channel flags and heights, and the markers. The old document is closed first and is gone
// whatever happens next. A source without a document, or a file that cannot be opened or created,
// gives S_OK and leaves this control empty.
HRESULT CAudioEditor3::SyncDocumentFrom(CAudioEditor3& src, LONG type)
{
    CloseDocument();
    CUndoRecord* from = src.CurrentRecord();
    if (!from) return S_OK;
    // The record stays local until the data is copied and its fields are filled, so a failed copy
    // never enters the history.
    CUndoRecord record;
    CAudioTempFile in, out;
    if (!MakeTempFileName(record.m_FileName, sizeof(record.m_FileName))) return S_OK;
    // The new file gets the source's format, so its header describes the bytes copied below
    // unchanged. If opening the input fails, Create is not called.
    if (!in.Open(from->m_FileName, CAudioTempFile::kRead) ||
        !out.Create(record.m_FileName, src.m_SampleRate, src.m_Channels, src.m_SampleSize, src.m_ChannelsMask)) {
        in.Close();
        out.Close();
        DeleteOwnFile(record.m_FileName);
        return S_OK;
    }
    // A block holds about ten seconds of sound: at 176400 bytes per second, 10001 * 176400 / 1000
    // gives 1764176 bytes. MulDiv returns -1 on overflow, and a rate of zero gives 0; both fall
    // back to 65536.
    int64_t block = MulDiv(10001, int(in.AvgBytesPerSec()), 1000);
    if (block <= 0) block = 65536;
    std::vector<BYTE> buffer(size_t(block) + 1024);
    bool ok = true;
    for (;;) {
        const int got = in.Read(buffer.data(), uint64_t(block));
        // Read gives -1 on failure and 0 at the end. Write also returns 0 for an empty block, so
        // without the got > 0 test a normal end would count as a failed write.
        if (got < 0 || (got > 0 && !out.Write(buffer.data(), uint64_t(got)))) {
            ok = false;
            break;
        }
        if (got == 0) break;
        // Progress is scaled by the 70 that SynchronizeProperties sets: with half the data read,
        // 0.5 * 70 reports 35. An empty input counts as complete, which avoids dividing by zero.
        const double part = in.m_DataSize ? std::min(1.0, double(in.m_Position) / double(in.m_DataSize)) : 1.0;
        Fire_BlockOperation(LONG(part * m_ProgressScale));
    }
    // Taken before Close, which resets m_DataSize to zero.
    const uint64_t size = out.m_DataSize;
    in.Close();
    out.Close();
    if (!ok) {
        // A copy that could not be read or written whole is no document.
        DeleteOwnFile(record.m_FileName);
        return ReportEditorError(kErrMemory);
    }
    // The format is taken over only once the copy is whole; until here a failure has left these
    // fields alone.
    m_SampleRate = src.m_SampleRate;
    m_TotalSamples = src.m_TotalSamples;
    m_Channels = src.m_Channels;
    m_ChannelsMask = src.m_ChannelsMask;
    m_SampleSize = src.m_SampleSize;
    m_FormatTag = src.m_FormatTag;
    m_BlockAlign = src.m_BlockAlign;
    m_FormatString = src.m_FormatString;
    // The byte count comes from what was written, not from the source's field.
    m_DataBytes = size;
    m_OpenedSampleRate = src.m_OpenedSampleRate;
    m_OpenedChannels = src.m_OpenedChannels;
    m_OpenedSampleSize = src.m_OpenedSampleSize;
    m_OpenedChannelsMask = src.m_OpenedChannelsMask;
    record.m_DataBytes = size;
    // Reads the fields assigned above, so it has to come after them.
    record.SetFormat(m_SampleRate, m_Channels, m_SampleSize, m_ChannelsMask);
    record.m_ViewStart[0] = 0;
    record.m_ViewEnd[0] = size;
    // All channels are selected first; for type 3 the source's flags then replace this default.
    if (m_ChannelsObj) m_ChannelsObj->SelectAll(m_Channels);
    if (type == 3) {
        // The source's selection at its present zoom level becomes level 0 here, as the source's
        // zoom steps are not copied. Both ends are limited to the data: with 8000 bytes, a
        // selection of 4000 to 9000 becomes 4000 to 8000.
        const int z = from->m_ZoomLevel;
        record.m_SelStart[0] = std::min(from->m_SelStart[z], size);
        record.m_SelEnd[0] = std::min(from->m_SelEnd[z], size);
        record.m_Selected = from->m_Selected;
        if (m_ChannelsObj && src.m_ChannelsObj) {
            std::copy(std::begin(src.m_ChannelsObj->m_VisibleFlags), std::end(src.m_ChannelsObj->m_VisibleFlags),
                      m_ChannelsObj->m_VisibleFlags);
            std::copy(std::begin(src.m_ChannelsObj->m_OperationFlags), std::end(src.m_ChannelsObj->m_OperationFlags),
                      m_ChannelsObj->m_OperationFlags);
            std::copy(std::begin(src.m_ChannelsObj->m_Heights), std::end(src.m_ChannelsObj->m_Heights),
                      m_ChannelsObj->m_Heights);
        }
    }
    // From here on the document is reached through CurrentRecord(), no longer through the local
    // record.
    History()->Push(record);
    m_SelectionZoomLevel = CurrentRecord()->m_ZoomLevel;
    if (CreateEffectObjects() != 0) return ReportEditorError(kErrNotInstalled);
    BuildSpeakerList();
    UpdateOperationChannelMask();
    ApplyScaleSettings();
    RebuildOverview();
    // The view starts on the whole document, even for type 3. A refused range ends the work here,
    // before markers and file information.
    if (!SetViewRange(0, m_DataBytes)) return S_OK;
    if (type == 3) {
        CUndoRecord* cur = CurrentRecord();
        cur->m_Markers = from->m_Markers;
        cur->m_MarkerCount = from->m_MarkerCount;
        cur->m_MarkerNum = from->m_MarkerNum;
        // Run after the markers are in the current record, since the cache is built from them.
        RebuildMarkerCache();
    }
    IAudioInformation* fromInfo = src.m_FileInfoObj ? src.m_FileInfoObj->m_pInformation.p : nullptr;
    IAudioInformation* toInfo = m_FileInfoObj ? m_FileInfoObj->m_pInformation.p : nullptr;
    if (fromInfo && toInfo) {
// Each text gets a fresh CComBSTR in its own braces, because receiving a second string into a
// filled one would leak the first.
#define COPY_TEXT(name)                                                 \
    {                                                                   \
        CComBSTR s;                                                     \
        if (SUCCEEDED(fromInfo->get_##name(&s))) toInfo->put_##name(s); \
    }
        COPY_TEXT(Title)
        COPY_TEXT(Artist)
        COPY_TEXT(OriginalArtist)
        COPY_TEXT(Genre)
        COPY_TEXT(Album)
        COPY_TEXT(Comments)
        COPY_TEXT(Copyright)
        COPY_TEXT(EncodedBy)
        COPY_TEXT(Composer)
        COPY_TEXT(URL)
#undef COPY_TEXT
        LONG n = 0;
        if (SUCCEEDED(fromInfo->get_Year(&n))) toInfo->put_Year(n);
        if (SUCCEEDED(fromInfo->get_Track(&n))) toInfo->put_Track(n);
    }
    if (m_FileInfoObj && src.m_FileInfoObj)
        m_FileInfoObj->m_SaveExtraInfoEnabled = src.m_FileInfoObj->m_SaveExtraInfoEnabled;
    return S_OK;
}

// Type 1 or less copies settings only, and the two unnamed arguments are ignored. A null Copy, an
// object without IAudioEditor3Internal, or this control itself changes no settings and returns
// S_OK.
STDMETHODIMP CAudioEditor3::SynchronizeProperties(IUnknown* Copy, LONG Type, LONG, LONG)
{
    // Settings alone may be copied while the control is busy; replacing the document may not.
    if (Type >= 2 && Busy()) return ReportEditorError(kErrBusy);
    m_ProgressScale = 70;
    CComPtr<IAudioEditor3Internal> internal;
    CAudioEditor3* src = nullptr;
    // Editor() hands out a plain pointer. The reference held in internal keeps the source alive
    // until this method returns.
    if (Copy && SUCCEEDED(Copy->QueryInterface(IID_IAudioEditor3Internal, reinterpret_cast<void**>(&internal))) &&
        internal)
        src = internal->Editor();
    HRESULT hr = S_OK;
    if (src && src != this) {
        // The returns inside the lambda leave only the lambda, so Fire_EndOperation below still
        // runs after an early exit.
        hr = ComBoundary([&]() -> HRESULT {
            SyncSettingsFrom(*src);
            if (Type <= 1) {
                ApplyScaleSettings();
                if (HasDocument() && m_Status == 0) {
                    CUndoRecord* r = CurrentRecord();
                    // Sets the range the view already has, so that it is worked out again under
                    // the new settings.
                    SetViewRange(r->m_ViewStart[r->m_ZoomLevel], r->m_ViewEnd[r->m_ZoomLevel]);
                }
                return S_OK;
            }
            return SyncDocumentFrom(*src, Type);
        });
    }
    // Every way out ends the operation exactly once.
    Fire_EndOperation();
    return hr;
}
