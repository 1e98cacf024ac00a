/*
 * Builds and takes down the editor control and holds its small properties. FinalConstruct creates
 * the sub-objects and outside components through CreateComponents; ReleaseComponents undoes this,
 * both after a failed start and at the end of the control's life. Each sub-object is held twice,
 * by a counted interface pointer and by a plain class pointer for direct access, and the two must
 * change together. The channel switches, StereoMode and speaker list are combined here into the
 * operation mask and the layout that sample conversion uses. Undo state is reached through the
 * Position sub-object, so it exists only while that object does.
 */
#include "wavepane/document/AudioEditor3.h"

#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/document/AudioEditor3ConvertSampleType.h"
#include "wavepane/document/AudioEditor3FileInfo.h"
#include "wavepane/document/AudioEditor3Markers.h"
#include "wavepane/document/AudioEditor3Playback.h"
#include "wavepane/document/AudioEditor3Position.h"
#include "wavepane/document/AudioEditor3Recorder.h"
#include "wavepane/document/TempFileNames.h"
#include "wavepane/transform/AudioEditor3Transform.h"
#include "wavepane/view/AudioEditor3Colors.h"
#include "wavepane/view/AudioEditor3DXTransform.h"
#include "wavepane/view/AudioEditor3Scale.h"
#include "wavepane/view/AudioEditor3VSTTransform.h"
#include "wavepane/view/AudioEditor3Visualization.h"
#include "wavepane/view/EventCallbacks.h"
// Qt's headers last: their `slots` keyword would change the headers above.
#include "platform/ui/Window.h"
#include "wavepane/view/HostBitmap.h"

#include <cmath>

using namespace wavepane;

extern const char kRgs_AudioEditor3[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3, CAudioEditor3)

HRESULT CAudioEditor3::UpdateRegistry(bool bRegister)
{
    // OLE miscellaneous status of the control, written in decimal.
    return AtlRunScript(kRgs_AudioEditor3, bRegister, {{"APPID", kWavepaneAppId}, {"OLEMISC", "131473"}});
}

CAudioEditor3::CAudioEditor3()
{
    // Held for the control's whole life and made here, ahead of the CleanupStaleTempFiles call in
    // CreateComponents, which depends on whether another editor is alive.
    m_hEditorMutex = std::make_unique<CEditorInstanceLock>();
    const std::string temp = SystemTempFolder();
    m_TempDirectory = CComBSTR(temp);
    m_ClipboardFile = CComBSTR(WithSeparator(temp) + "TernClipBoard.wav");
    // A sine-squared window: with 64 points, j = 0 gives 0, j = 16 gives 0.5 and j = 32 gives 1.
    // It depends on m_FftSize, so a change of that size needs the table filled again.
    for (int j = 0; j < m_FftSize; ++j) {
        const double s = std::sin(M_PI * j / m_FftSize);
        m_SpectrumWindow[j] = float(s * s);
    }
    // The display mode's size bounds the peak tables and the spectrum images.
    SIZE screen;
    // When the screen size can't be read, both fields keep their default of 2000.
    if (platform::ui::Window::ReadScreenSize(screen)) {
        m_PeakCapacity = screen.cx;
        m_DisplayHeight = screen.cy;
    }
}

CAudioEditor3::~CAudioEditor3() = default;

// The box has no owner window, so it also works while the control is being constructed and has no
// window yet.
void CAudioEditor3::ShowError(const char* text) { MessageBox(nullptr, text, kWavepaneCaption, MB_OK | MB_ICONERROR); }

// The rate has no upper limit here, and the channel mask is not looked at. For example 44100, 2,
// 16 passes, while 12 bits or 19 channels do not.
bool CAudioEditor3::ValidFormat(LONG rate, LONG channels, LONG bits)
{
    return rate > 0 && channels >= 1 && channels <= kMaxChannels &&
           (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

// The undo list lives inside the Position sub-object: null before that is created and again after
// ReleaseComponents, so callers must test the result.
CUndoList* CAudioEditor3::History() const { return m_PositionObj ? &m_PositionObj->m_UndoList : nullptr; }

// Null both without a list and with a list that has no current record; HasDocument relies on this.
CUndoRecord* CAudioEditor3::CurrentRecord() const
{
    CUndoList* list = History();
    return list ? list->m_pCurrent : nullptr;
}

// ---- Construction and release -----------------------------------------------------------------

HRESULT CAudioEditor3::FinalConstruct()
{
    // CreateComponents returns at the first failure and leaves what it has made so far.
    // ReleaseComponents copes with such a partial set because it tests each class pointer before
    // using it.
    HRESULT hr = ComBoundary([&] { return CreateComponents(); });
    if (FAILED(hr)) ReleaseComponents();
    return hr;
}

HRESULT CAudioEditor3::CreateComponents()
{
    // Shows which component is absent, while the caller gets the same error code whatever the
    // component.
    auto fail = [](const char* text) {
        ShowError(text);
        return ReportEditorError(kErrNotInstalled);
    };
    // The fourteen sub-objects, in order, each holding one reference.
    if (FAILED(CreateSubObject(CLSID_AudioEditor3Visualization, m_pVisualization, m_VisualizationObj)))
        return fail("AudioEditorVisualization is not registered.");
    if (FAILED(CreateSubObject(CLSID_AudioEditor3Scale, m_pScaleX, m_ScaleXObj)))
        return fail("AudioEditorScale is not registered.");
    if (FAILED(CreateSubObject(CLSID_AudioEditor3Scale, m_pScaleY, m_ScaleYObj)))
        return fail("AudioEditor2Scale is not registered.");
    if (FAILED(CreateSubObject(CLSID_AudioEditor3Colors, m_pColors, m_ColorsObj)))
        return fail("AudioEditor2Colors is not registered.");
    if (FAILED(CreateSubObject(CLSID_AudioEditor3FileInfo, m_pFileInfo, m_FileInfoObj)))
        return fail("AudioEditor2FileInfo is not registered.");
    if (FAILED(CreateSubObject(CLSID_AudioEditor3Position, m_pPosition, m_PositionObj)))
        return fail("AudioEditor2Position is not registered.");
    if (FAILED(CreateSubObject(CLSID_AudioEditor3Channel, m_pChannels, m_ChannelsObj)))
        return fail("AudioEditor2Channels is not registered.");
    if (FAILED(CreateSubObject(CLSID_AudioEditor3Markers, m_pMarkers, m_MarkersObj)))
        return fail("AudioEditor2Markers is not registered.");
    if (FAILED(CreateSubObject(CLSID_AudioEditor3Recorder, m_pRecorder, m_RecorderObj)))
        return fail("AudioEditorRecorder is not registered.");
    // The recorder and, further down, the player receive the control through Construct and not in
    // the block of back pointers. Their failure code is passed on as it is, without a message box.
    HRESULT hr = m_RecorderObj->Construct(this);
    if (FAILED(hr)) return hr;
    if (FAILED(CreateSubObject(CLSID_AudioEditor3Playback, m_pPlayback, m_PlaybackObj)))
        return fail("AudioEditorPlayback is not registered.");
    hr = m_PlaybackObj->Construct(this);
    if (FAILED(hr)) return hr;
    if (FAILED(CreateSubObject(CLSID_AudioEditor3ConvertSampleType, m_pConvertSampleType, m_ConvertSampleTypeObj)))
        return fail("AudioEditorConvertSampleType is not registered.");
    if (FAILED(CreateSubObject(CLSID_AudioEditor3Transform, m_pTransform, m_TransformObj)))
        return fail("AudioEditor3Transform is not registered.");
    if (FAILED(CreateSubObject(CLSID_AudioEditor3DXTransform, m_pDXTransform, m_DXTransformObj)))
        return fail("AudioEditor3DXTransform is not registered.");
    if (FAILED(CreateSubObject(CLSID_AudioEditor3VSTTransform, m_pVSTTransform, m_VSTTransformObj)))
        return fail("AudioEditor3VSTTransform is not registered.");

    // Back pointers (no references).
    m_VisualizationObj->m_pOwner = this;
    // Plain pointers, because counted ones would form a cycle with the references the control
    // holds, and neither side would ever be freed. ReleaseComponents has to clear them in return.
    m_ScaleXObj->m_pOwner = this;
    m_ScaleYObj->m_pOwner = this;
    m_ColorsObj->m_pOwner = this;
    m_FileInfoObj->m_pOwner = this;
    m_PositionObj->m_pOwner = this;
    m_ChannelsObj->m_pOwner = this;
    m_MarkersObj->m_pOwner = this;
    // A second plain link, between two sub-objects; ReleaseComponents clears it separately, since
    // its `forget` step resets only m_pOwner.
    m_MarkersObj->m_pPositionObj = m_PositionObj;
    m_ConvertSampleTypeObj->m_pOwner = this;
    m_TransformObj->m_pOwner = this;
    m_DXTransformObj->m_pOwner = this;
    m_VSTTransformObj->m_pOwner = this;

    // Has to succeed before m_pInformation is used further down to switch on markers and WMA.
    if (!m_FileInfoObj->CreateAudioInformation()) return fail("Lanternby is not registered.");
    if (FAILED(m_pAudioFileReader.CoCreateInstance(CLSID_AudioFile3)) || !m_pAudioFileReader)
        return fail("Songcrate is not registered.");
    {
        CComPtr<IUnknown> unk;
        // Three steps that can each fail: create the object, run it, ask for its effect interface.
        // The message is the same for all of them.
        if (FAILED(CoCreateInstance(CLSID_AudioDeleteSilence3, nullptr, CLSCTX_ALL, IID_IUnknown,
                                    reinterpret_cast<void**>(&unk))) ||
            FAILED(OleRun(unk)) || FAILED(unk.QueryInterface(&m_pDeleteSilenceEffect)))
            return fail("Sonoforge is not registered.");
        // Emptied before its address is passed out again; otherwise the second object would
        // overwrite the pointer and the first reference would leak.
        unk.Release();
        if (FAILED(CoCreateInstance(CLSID_AudioTrim3, nullptr, CLSCTX_ALL, IID_IUnknown,
                                    reinterpret_cast<void**>(&unk))) ||
            FAILED(OleRun(unk)) || FAILED(unk.QueryInterface(&m_pTrimEffect)))
            return fail("Sonoforge is not registered.");
    }

    m_pAudioFileReader->SetFormatVOX(8000);
    m_SmoothTime = 10;
    m_SmoothEnabled = VARIANT_TRUE;
    IAudioInformation* info = m_FileInfoObj->m_pInformation;
    info->put_MarkersEnabled(1);
    // WMA is always available here (the audio-file component encodes and decodes it itself).
    info->put_WmaEnabled(1);
    m_WmaSupported = 1;
    m_pBatchMediaBuffer.Release();
    m_pBatchTransform.Release();
    ApplyColors();
    // The channel switches are set before the mask is computed, because UpdateOperationChannelMask
    // counts those switches.
    m_ChannelsObj->SelectAll(m_Channels);
    UpdateOperationChannelMask();
    CleanupStaleTempFiles();
    m_ProgressScale = 70;
    m_AutoScrollActive = 0;
    m_AutoScrollInterval = 50;
    m_RawCompressType = 0;
    return S_OK;
}

void CAudioEditor3::FinalRelease()
{
    // The window goes first, while the objects its message handlers work on still exist. The
    // document is closed before ReleaseComponents, after which History() returns null and the undo
    // list is out of reach.
    DestroyControlWindow();
    CloseDocument();
    UnadviseAllConnections();
    ReleaseComponents();
}

void CAudioEditor3::ReleaseComponents()
{
    // These three calls come first because they need the class pointers, which `forget` sets to
    // null, and because the objects can still reach the control through their back pointers.
    if (m_FileInfoObj) m_FileInfoObj->ReleaseAudioInformation();
    if (m_PlaybackObj) m_PlaybackObj->Shutdown();
    if (m_RecorderObj) m_RecorderObj->Shutdown();
    // The sub-objects may outlive the control in the host's hands: they forget it.
    auto forget = [](auto*& obj) {
        if (obj) obj->m_pOwner = nullptr;
        obj = nullptr;
    };
    // Done before the markers object is forgotten, as m_MarkersObj is null afterwards.
    if (m_MarkersObj) m_MarkersObj->m_pPositionObj = nullptr;
    forget(m_ScaleXObj);
    forget(m_ScaleYObj);
    forget(m_ColorsObj);
    forget(m_PlaybackObj);
    forget(m_FileInfoObj);
    forget(m_PositionObj);
    forget(m_RecorderObj);
    forget(m_MarkersObj);
    forget(m_ChannelsObj);
    forget(m_VisualizationObj);
    forget(m_ConvertSampleTypeObj);
    forget(m_TransformObj);
    forget(m_DXTransformObj);
    forget(m_VSTTransformObj);
    // Each Release may destroy its object. The class pointers are already null by now, so none is
    // left pointing at freed memory.
    m_pScaleX.Release();
    m_pScaleY.Release();
    m_pColors.Release();
    m_pPlayback.Release();
    m_pFileInfo.Release();
    m_pPosition.Release();
    m_pRecorder.Release();
    m_pMarkers.Release();
    m_pChannels.Release();
    m_pVisualization.Release();
    m_pConvertSampleType.Release();
    m_pTransform.Release();
    m_pDXTransform.Release();
    m_pVSTTransform.Release();

    m_pAudioFile.Release();
    m_pAudioFileReader.Release();
    m_pAudioCompress.Release();
    m_pDXHost.Release();
    m_pVSTHost.Release();
    m_pDeleteSilenceEffect.Release();
    m_pTrimEffect.Release();
    ReleaseSink(m_pDTMFCallback);
    ReleaseSink(m_pDXCallback);
    ReleaseSink(m_pVSTCallback);
    m_pDtmfGenerator.Release();
    m_pDtmfRecognizer.Release();
    for (auto& kind : m_pEffects)
        for (auto& fx : kind) fx.Release();
    // Goes with the emptied slots: CreateEffectObjects starts at this channel, and an old count
    // would make it skip channels that no longer have objects.
    m_EffectChannels = 0;
    m_pBatchMediaBuffer.Release();
    m_pBatchTransform.Release();
}

// ---- Effect objects and sample conversion -----------------------------------------------------

int CAudioEditor3::CreateEffectObjects()
{
    // Works only on channels not yet covered. With 2 channels done and a 6-channel document, it
    // fills channels 2 to 5, one object per effect kind; with a mono document the loop does not
    // run.
    const int from = m_EffectChannels;
    for (int ch = from; ch < m_Channels; ++ch) {
        for (int k = 0; k < kEffectKinds; ++k) {
            CComPtr<IUnknown> unk;
            // The index k picks both the class here and the row in m_pEffects, so the order of
            // kEffectClasses decides which slot holds which effect.
            HRESULT hr = CoCreateInstance(*wavepane::kEffectClasses[k], nullptr, CLSCTX_ALL, IID_IUnknown,
                                          reinterpret_cast<void**>(&unk));
            if (SUCCEEDED(hr) && (k == wavepane::kEffectFlanger || k == wavepane::kEffectDelay)) hr = OleRun(unk);
            if (FAILED(hr) || !unk) {
                // Only what this call made goes: the channels below `from` keep their objects.
                for (int c = from; c <= ch; ++c)
                    for (auto& kind : m_pEffects) kind[c].Release();
                ShowError("Sonoforge is not registered.");
                // m_EffectChannels is still unchanged, so a later call begins again at the same
                // channel.
                return kErrNotInstalled;
            }
            m_pEffects[k][ch] = unk;
        }
    }
    m_OverviewActive = false;
    // The count never shrinks here: after a 6-channel document, a stereo one leaves it at 6 and
    // the objects stay ready for reuse.
    m_EffectChannels = std::max(m_EffectChannels, m_Channels);
    return 0;
}

SampleLayout CAudioEditor3::Layout() const
{
    // A snapshot of the current format, apart from `operation`, which refers to the Channel
    // sub-object's own switches. It is therefore good only while that object lives, and null
    // without it.
    SampleLayout l;
    l.channels = m_Channels;
    l.sampleSize = m_SampleSize;
    l.previewMode = m_PreviewMode;
    l.stereoMode = m_PlaybackObj && m_PlaybackObj->m_StereoMode;
    l.operation = m_ChannelsObj ? m_ChannelsObj->m_OperationFlags : nullptr;
    return l;
}

void CAudioEditor3::ConvertSamples(BYTE* pcm, int64_t frames, SAFEARRAY* const* arrays, int direction, double level)
{
    CEffectSampleConverter::ConvertSamples(Layout(), pcm, frames, arrays, direction, level);
}

void CAudioEditor3::ConvertSamplesForPlugin(BYTE* pcm, int64_t frames, SAFEARRAY* const* arrays, int direction,
                                            double level)
{
    // Goes through m_PluginCarry, one object the control keeps across calls, where ConvertSamples
    // uses a static function of the converter. The two are not interchangeable in the middle of a
    // run.
    m_PluginCarry.Convert(Layout(), pcm, frames, arrays, direction, level);
}

void CAudioEditor3::UpdateOperationChannelMask()
{
    if (!m_ChannelsObj) return;
    // Counts the switched-on channels and joins their speaker bits. With speakers 1, 2 and 4 and
    // channels 0 and 2 switched on, count is 2 and mask is 1 | 4 = 5.
    int count = 0, mask = 0;
    for (int c = 0; c < m_Channels && c < kMaxChannels; ++c)
        if (m_ChannelsObj->m_OperationFlags[c]) {
            ++count;
            mask |= m_SpeakerList[c];
        }
    m_ChannelsObj->m_OperationCount = count;
    // StereoMode replaces the speaker bits for one or two operation channels: the example above
    // then gives 3 instead of 5. With no channel or more than two, the joined mask stands. Call
    // this again whenever the switches, the speaker list or StereoMode change.
    const bool stereo = m_PlaybackObj && m_PlaybackObj->m_StereoMode;
    if (stereo && count == 2)
        m_OperationMask = 3;
    else if (stereo && count == 1)
        m_OperationMask = 1;
    else
        m_OperationMask = mask;
}

void CAudioEditor3::BuildSpeakerList()
{
    // Cleared first, so entries past the number of set bits stay 0 and add nothing to a mask.
    std::fill(std::begin(m_SpeakerList), std::end(m_SpeakerList), 0);
    int j = 0;
    // Gives each channel the next set bit of the mask, lowest first: mask 51 (bits 0, 1, 4 and 5)
    // gives 1, 2, 16, 32.
    for (int bit = 0; bit < kMaxChannels && j < kMaxChannels; ++bit)
        if (m_ChannelsMask & (1 << bit)) m_SpeakerList[j++] = 1 << bit;
    // Starts with every speaker of the document; the channel switches count again only after
    // UpdateOperationChannelMask.
    m_OperationMask = m_ChannelsMask;
}

// ---- Small members ----------------------------------------------------------------------------

STDMETHODIMP CAudioEditor3::get_MarkerMouseEventsEnabled(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_MarkerMouseEventsEnabled;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::put_MarkerMouseEventsEnabled(VARIANT_BOOL v)
{
    m_MarkerMouseEventsEnabled = v;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::get_MouseEventsEnabled(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_MouseEventsEnabled;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::put_MouseEventsEnabled(VARIANT_BOOL v)
{
    m_MouseEventsEnabled = v;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::get_UndoRedoCount(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    // The list's depth is one more than the number of steps the host sees, because the current
    // state takes up a record too. Without a list the default depth answers.
    CUndoList* list = History();
    *pVal = (list ? list->m_MaxDepth : CUndoList::kDefaultDepth) - 1;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::put_UndoRedoCount(LONG v)
{
    // Adds that extra record back: 5 asks for a depth of 6. Zero or a negative value asks for 2,
    // which is one step. The limit is applied before the 1 is added, so a very large value can't
    // overflow. Without a list the value is dropped and the call still succeeds.
    if (CUndoList* list = History())
        list->SetMaxDepth(v > 0 ? int(std::min<LONG>(v, CUndoList::kMaxDepthLimit - 1)) + 1 : 2);
    return S_OK;
}

STDMETHODIMP CAudioEditor3::get_UndoEnabled(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    // A step back exists when the current record has a predecessor; get_RedoEnabled looks at the
    // successor in the same way. Without a document both answer 0.
    CUndoRecord* r = CurrentRecord();
    *pVal = (r && r->m_pPrev) ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::get_RedoEnabled(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    CUndoRecord* r = CurrentRecord();
    *pVal = (r && r->m_pNext) ? 1 : 0;
    return S_OK;
}

// The name is pasted into both the method and the field, so a property can use this macro only if
// its field is called m_ plus the property's name.
#define FLAG_GETTER(name)                                      \
    STDMETHODIMP CAudioEditor3::get_##name(VARIANT_BOOL* pVal) \
    {                                                          \
        if (!pVal) return E_POINTER;                           \
        *pVal = m_##name;                                      \
        return S_OK;                                           \
    }
FLAG_GETTER(DXTransformEnabled)
FLAG_GETTER(VSTTransformEnabled)
FLAG_GETTER(DXRecordEnabled)
FLAG_GETTER(PlayerEnabled)
FLAG_GETTER(DTMFEnabled)
#undef FLAG_GETTER

STDMETHODIMP CAudioEditor3::get_PreviewMode(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_PreviewMode;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::put_PreviewMode(LONG v)
{
    // While the control is busy (m_Status not 0), zero and negative values are ignored, yet the
    // call returns S_OK; a host that needs to know must read the property back. A positive value
    // is taken at any time.
    if (v > 0 || m_Status == 0) m_PreviewMode = v;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::GetAdditionalParam(BSTR, VARIANT* ParamValue)
{
    if (!ParamValue) return E_POINTER;
    // The result is an empty variant whatever name is given. VariantInit does not free earlier
    // contents, which suits an output argument that may arrive uninitialised.
    VariantInit(ParamValue);
    return S_OK;
}

// The control keeps a copy: the host's image may go as soon as the call returns.
STDMETHODIMP CAudioEditor3::SetSpectralBitmap(BYTE* newBitmap)
{
    if (!newBitmap) return E_POINTER;
    // A failed copy returns here, so the flag below is set only once the control has the host's
    // picture.
    if (const int error = CopyHostBitmap(newBitmap, m_SpectrumBitmap)) return ReportEditorError(error);
    m_HostSpectralBitmap = true;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::SetDarkBitmap(BYTE* newBitmap)
{
    if (!newBitmap) return E_POINTER;
    if (const int error = CopyHostBitmap(newBitmap, m_DarkSpectrumBitmap)) return ReportEditorError(error);
    m_HostDarkBitmap = true;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::get_SampleTypeChanged(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    // Compares the present format with the one the document was opened in, not with the last edit:
    // going from 44100 to 48000 Hz gives true, and going back to 44100 gives false again.
    const bool changed = m_SampleRate != m_OpenedSampleRate || m_SampleSize != m_OpenedSampleSize ||
                         m_Channels != m_OpenedChannels || m_ChannelsMask != m_OpenedChannelsMask;
    *pVal = changed ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::get_Status(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_Status;
    return S_OK;
}

STDMETHODIMP CAudioEditor3::get_FrameRate(float* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_FrameRate;
    return S_OK;
}

// ---- Sub-objects ------------------------------------------------------------------------------

#define SUBOBJECT_GETTER(prop, Itf, field)             \
    STDMETHODIMP CAudioEditor3::get_##prop(Itf** pVal) \
    {                                                  \
        if (!pVal) return E_POINTER;                   \
        return field.CopyTo(pVal);                     \
    }
// CopyTo adds a reference for the caller, who has to release it. The object may thus outlive the
// control, which is why ReleaseComponents clears its back pointer.
SUBOBJECT_GETTER(ScaleX, IAudioEditor3Scale, m_pScaleX)
SUBOBJECT_GETTER(ScaleY, IAudioEditor3Scale, m_pScaleY)
SUBOBJECT_GETTER(Colors, IAudioEditor3Colors, m_pColors)
SUBOBJECT_GETTER(FileInfo, IAudioEditor3FileInfo, m_pFileInfo)
SUBOBJECT_GETTER(Recorder, IAudioEditor3Recorder, m_pRecorder)
SUBOBJECT_GETTER(Playback, IAudioEditor3Playback, m_pPlayback)
SUBOBJECT_GETTER(Transform, IAudioEditor3Transform, m_pTransform)
SUBOBJECT_GETTER(Position, IAudioEditor3Position, m_pPosition)
SUBOBJECT_GETTER(Channels, IAudioEditor3Channel, m_pChannels)
SUBOBJECT_GETTER(Markers, IAudioEditor3Markers, m_pMarkers)
SUBOBJECT_GETTER(ConvertSampleType, IAudioEditor3ConvertSampleType, m_pConvertSampleType)
SUBOBJECT_GETTER(DXTransform, IAudioEditor3DXTransform, m_pDXTransform)
SUBOBJECT_GETTER(VSTTransform, IAudioEditor3VSTTransform, m_pVSTTransform)
SUBOBJECT_GETTER(Visualization, IAudioEditor3Visualization, m_pVisualization)
#undef SUBOBJECT_GETTER

namespace {

// Holds another object of this server's kind instead; anything else is refused.
template <class T, class Itf>
HRESULT TakeSubObject(Itf* given, CComPtr<Itf>& held, T*& object, CAudioEditor3* owner)
{
    if (!given) return E_POINTER;
    // Turns the interface into this server's own class, since the control reads the object's
    // fields directly; a foreign implementation of the same interface gives null and is refused,
    // with the held object left in place.
    T* found = T::FromInterface(given);
    if (!found) return E_INVALIDARG;
    // The old object is detached before `held` changes, because that assignment drops the
    // control's reference and may destroy it. Handing in the object already held skips this step.
    if (object && object != found) object->m_pOwner = nullptr;
    held = static_cast<Itf*>(found);
    // Keeps the class pointer in step with the counted one; if it stayed behind, it could point at
    // an object that has just been freed.
    object = found;
    object->m_pOwner = owner;
    return S_OK;
}

}  // namespace

STDMETHODIMP CAudioEditor3::put_ScaleX(IAudioEditor3Scale* v) { return TakeSubObject(v, m_pScaleX, m_ScaleXObj, this); }
STDMETHODIMP CAudioEditor3::put_ScaleY(IAudioEditor3Scale* v) { return TakeSubObject(v, m_pScaleY, m_ScaleYObj, this); }
STDMETHODIMP CAudioEditor3::put_Colors(IAudioEditor3Colors* v)
{
    return TakeSubObject(v, m_pColors, m_ColorsObj, this);
}
