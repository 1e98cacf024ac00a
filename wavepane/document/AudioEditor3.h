// The waveform editor control: one audio document held in temporary files with its undo history,
// the settings the host writes through IAudioEditor3, the fourteen sub-objects and the outside
// components it drives.
#pragma once

#include "interfaces/sonoforge.h"
#include "interfaces/suite_devices.h"
#include "interfaces/suite_files.h"
#include "interfaces/wavepane.h"
#include "platform/ui/WindowControlImpl.h"
#include "wavepane/document/AudioTempFile.h"
#include "wavepane/document/DeviceSelectors.h"
#include "wavepane/document/EditorErrors.h"
#include "wavepane/document/EditorInstanceLock.h"
#include "wavepane/document/PendingMembers.h"
#include "wavepane/document/UndoList.h"
#include "wavepane/transform/ChannelEffects.h"
#include "wavepane/transform/EffectSampleConverter.h"
#include "wavepane/view/PeakTable.h"
#include "wavepane/view/ViewResources.h"

#include <memory>
#include <string>
#include <vector>

class CAudioEditor3;
class CAudioEditor3Visualization;
class CAudioEditor3Scale;
class CAudioEditor3Colors;
class CAudioEditor3FileInfo;
class CAudioEditor3Position;
class CAudioEditor3Channel;
class CAudioEditor3Markers;
class CAudioEditor3Recorder;
class CAudioEditor3Playback;
class CAudioEditor3ConvertSampleType;
class CAudioEditor3Transform;
class CAudioEditor3DXTransform;
class CAudioEditor3VSTTransform;
class CAudioDXTransformCallback;
class CAudioVSTTransformCallback;
class CAudioDTMFSignalsCallback;
class CPasteSource;
namespace wavepane {
struct SPcmFormat;
}
namespace wavepane::preview {
void EndPreview(CAudioEditor3& e);
}
class QImage;
class QPainter;

// The control's own interface: lets another instance of this server reach its fields
// (SynchronizeProperties). Not in the type library.
inline constexpr IID IID_IAudioEditor3Internal = MakeGuid("3CD1CFA1-A426-4FD9-A5C1-6C1E5518A590");
struct IAudioEditor3Internal : public IUnknown {
    STDMETHOD_(CAudioEditor3*, Editor)() = 0;
};
COM_DECLARE_IID(IAudioEditor3Internal)

inline constexpr const char kWavepaneAppId[] = "{8483B6F5-C666-4B27-9BBB-A42816F42148}";
inline constexpr const char kWavepaneCaption[] = "Wavepane";

class CAudioEditor3 : public CComObjectRootEx,
                      public CComCoClass<CAudioEditor3, &CLSID_AudioEditor3>,
                      public IAudioEditor3Pending,
                      public ISupportErrorInfoImpl<&IID_IAudioEditor3>,
                      public IConnectionPointContainerImpl<CAudioEditor3>,
                      public IObjectWithSiteImpl<CAudioEditor3>,
                      public CProxy_IAudioEditor3Events<CAudioEditor3>,
                      public IAudioEditor3Internal,
                      public platform::ui::IWindowControlImpl<CAudioEditor3> {
    // The tests' and benchmarks' named way into the state (AudioEditor3TestAccess.h).
    friend class CAudioEditor3TestAccess;
    // The sub-objects and the effects host's operation frame work on the control's state; the end
    // of a preview puts the channel selection it saved back.
    friend class CAudioEditor3Channel;
    friend class CAudioEditor3Colors;
    friend class CAudioEditor3ConvertSampleType;
    friend class CAudioEditor3DXTransform;
    friend class CAudioEditor3FileInfo;
    friend class CAudioEditor3Markers;
    friend class CAudioEditor3Playback;
    friend class CAudioEditor3Position;
    friend class CAudioEditor3Recorder;
    friend class CAudioEditor3VSTTransform;
    friend class CAudioEditor3Visualization;
    friend class CAudioEditor3Transform;
    friend class CTransformOperation;
    friend void wavepane::preview::EndPreview(CAudioEditor3& e);

public:
    static constexpr int kMaxChannels = 18;
    static constexpr int kEffectKinds = wavepane::kEffectKindCount;
    // The longest spectrum analysis (see m_SpectrumWindow).
    static constexpr int kMaxFftSize = 4096;

    CAudioEditor3();
    ~CAudioEditor3();

    BEGIN_COM_MAP(CAudioEditor3)
    COM_INTERFACE_ENTRY(IAudioEditor3)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioEditor3)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    COM_INTERFACE_ENTRY(IObjectWithSite)
    COM_INTERFACE_ENTRY(IAudioEditor3Internal)
    COM_INTERFACE_ENTRY(IWindowControl)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CAudioEditor3)
    CONNECTION_POINT_ENTRY(CProxy_IAudioEditor3Events<CAudioEditor3>)
    END_CONNECTION_POINT_MAP()

    static HRESULT UpdateRegistry(bool bRegister);
    HRESULT FinalConstruct();
    void FinalRelease();

    STDMETHOD_(CAudioEditor3*, Editor)() override { return this; }

    // The control's window (created by the host through IWindowControl, destroyed by FinalRelease).
    BEGIN_MSG_MAP(CAudioEditor3)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnSize)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_TIMER, OnAutoScrollTimer)
    MESSAGE_HANDLER(WM_MOUSEMOVE, OnMouseMove)
    MESSAGE_HANDLER(WM_LBUTTONDOWN, OnLButtonDown)
    MESSAGE_HANDLER(WM_LBUTTONUP, OnLButtonUp)
    MESSAGE_HANDLER(WM_LBUTTONDBLCLK, OnLButtonDblClk)
    MESSAGE_HANDLER(WM_RBUTTONDOWN, OnRButtonDown)
    MESSAGE_HANDLER(WM_RBUTTONUP, OnRButtonUp)
    MESSAGE_HANDLER(WM_RBUTTONDBLCLK, OnRButtonDblClk)
    MESSAGE_HANDLER(WM_MOUSEWHEEL, OnMouseWheel)
    END_MSG_MAP()

    // The paint request with the window's client area as its bounds.
    void OnDraw(const RECT& bounds);
    LRESULT OnSize(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnKeyDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnAutoScrollTimer(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnMouseMove(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnLButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnLButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnLButtonDblClk(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnRButtonDown(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnRButtonUp(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnRButtonDblClk(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnMouseWheel(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);

    // New and open (the document's first record).
    STDMETHOD(New)(LONG SampleRate, LONG Channels, LONG SampleSize, LONG ChannelsMask) override;
    STDMETHOD(OpenFile)(BSTR FileName) override;
    STDMETHOD(OpenFileAs)
    (BSTR FileName, LONG SampleRate, LONG SampleSize, LONG ChannelsCount, LONG ChannelsMask) override;
    STDMETHOD(OpenFileFromTmp)
    (BSTR FileName, LONG SampleRate, LONG SampleSize, LONG ChannelsCount, LONG ChannelsMask) override;
    STDMETHOD(Close)() override;
    STDMETHOD(SaveFile)(BSTR FileName, VARIANT_BOOL Selected, LONG MarkersSaveList, LONG FormatType) override;
    STDMETHOD(Save)(BSTR FileName, VARIANT_BOOL Selected, LONG MarkersSaveList) override;
    STDMETHOD(GetReadStreamName)
    (LONG SampleRate, LONG nChannels, LONG SampleSize, LONG ChannelsMask, BSTR* TmpFileName) override;
    STDMETHOD(OpenReadStream)(LONG SampleRate, LONG nChannels, LONG SampleSize, LONG ChannelsMask) override;
    STDMETHOD(Stop)() override;

    // Undo history.
    STDMETHOD(Undo)() override;
    STDMETHOD(Redo)() override;
    STDMETHOD(Cut)() override;
    STDMETHOD(Copy)() override;
    STDMETHOD(DeleteSelect)() override;
    STDMETHOD(GetAudioArray)(LONG nSamples, SAFEARRAY** Buffer) override;
    STDMETHOD(RecognizeDTMFSignal)(LONG Method, LONG Quality) override;
    STDMETHOD(GetRecognizedSymbols)(BSTR* Symbols) override;
    STDMETHOD(PutAudioArray)(SAFEARRAY** Array) override;
    STDMETHOD(BeginOperations)() override;
    STDMETHOD(EndOperations)() override;
    STDMETHOD(SynchronizeProperties)(IUnknown* Copy, LONG Type, LONG Param1, LONG Param2) override;

    // Settings and outside components.
    STDMETHOD(get_TempDirectory)(BSTR* pVal) override;
    STDMETHOD(put_TempDirectory)(BSTR newVal) override;
    STDMETHOD(get_TempFileName)(BSTR* pVal) override;
    STDMETHOD(put_TempFileName)(BSTR newVal) override;
    STDMETHOD(get_MarkerMouseEventsEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_MarkerMouseEventsEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_MouseEventsEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_MouseEventsEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_UndoRedoCount)(LONG* pVal) override;
    STDMETHOD(put_UndoRedoCount)(LONG newVal) override;
    STDMETHOD(get_UndoEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(get_RedoEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(get_DXTransformEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_DXTransformEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_VSTTransformEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_VSTTransformEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_DXRecordEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_DXRecordEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_PlayerEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_PlayerEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_DTMFEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_DTMFEnabled)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_PreviewMode)(LONG* pVal) override;
    STDMETHOD(put_PreviewMode)(LONG newVal) override;
    STDMETHOD(GetIAudioFile)(IUnknown** AudioFile) override;
    STDMETHOD(GetIAudioCompress)(IUnknown** AudioCompress) override;
    STDMETHOD(SetIAudioFile)(IUnknown* NewAudioFile) override;
    STDMETHOD(SetAdditionalParam)(BSTR ParamName, VARIANT ParamValue) override;
    STDMETHOD(GetAdditionalParam)(BSTR ParamName, VARIANT* ParamValue) override;
    STDMETHOD(SetSpectralBitmap)(BYTE* newBitmap) override;
    STDMETHOD(SetDarkBitmap)(BYTE* newBitmap) override;
    STDMETHOD(get_SampleTypeChanged)(VARIANT_BOOL* pVal) override;
    STDMETHOD(get_Status)(LONG* pVal) override;
    STDMETHOD(get_FrameRate)(float* pVal) override;

    // Paste and mix, the system clipboard and streams.
    STDMETHOD(Paste)() override;
    STDMETHOD(PasteFromFile)(BSTR FileName) override;
    STDMETHOD(Mix)(float AmplifySelect, float AmplifyPaste) override;
    STDMETHOD(MixFromFile)(float AmplifySelect, BSTR fileNamePaste, float AmplifyPaste) override;
    STDMETHOD(PasteFromClipboard)() override;
    STDMETHOD(CopyToClipboard)() override;
    STDMETHOD(OpenWriteStream)(LONG Mode, LONG msBlockSize) override;
    STDMETHOD(CloseStream)() override;
    STDMETHOD(ReadStream)(SAFEARRAY** Array) override;
    STDMETHOD(WriteStream)(SAFEARRAY** Array) override;

    // Sub-objects.
    STDMETHOD(get_ScaleX)(IAudioEditor3Scale** pVal) override;
    STDMETHOD(put_ScaleX)(IAudioEditor3Scale* newVal) override;
    STDMETHOD(get_ScaleY)(IAudioEditor3Scale** pVal) override;
    STDMETHOD(put_ScaleY)(IAudioEditor3Scale* newVal) override;
    STDMETHOD(get_Colors)(IAudioEditor3Colors** pVal) override;
    STDMETHOD(put_Colors)(IAudioEditor3Colors* newVal) override;
    STDMETHOD(get_FileInfo)(IAudioEditor3FileInfo** pVal) override;
    STDMETHOD(get_Recorder)(IAudioEditor3Recorder** pVal) override;
    STDMETHOD(get_Playback)(IAudioEditor3Playback** pVal) override;
    STDMETHOD(get_Transform)(IAudioEditor3Transform** pVal) override;
    STDMETHOD(get_Position)(IAudioEditor3Position** pVal) override;
    STDMETHOD(get_Channels)(IAudioEditor3Channel** pVal) override;
    STDMETHOD(get_Markers)(IAudioEditor3Markers** pVal) override;
    STDMETHOD(get_ConvertSampleType)(IAudioEditor3ConvertSampleType** pVal) override;
    STDMETHOD(get_DXTransform)(IAudioEditor3DXTransform** pVal) override;
    STDMETHOD(get_VSTTransform)(IAudioEditor3VSTTransform** pVal) override;
    STDMETHOD(get_Visualization)(IAudioEditor3Visualization** pVal) override;

    // ---- Services of the document core -------------------------------------------------------

    // The document's format, its size (bytes) and what the control runs (Status; PreviewMode).
    int SampleRate() const { return m_SampleRate; }
    int Channels() const { return m_Channels; }
    int SampleSize() const { return m_SampleSize; }
    int ChannelsMask() const { return m_ChannelsMask; }
    uint64_t DataBytes() const { return m_DataBytes; }
    int Status() const { return m_Status; }
    LONG PreviewMode() const { return m_PreviewMode; }
    // The Transform sub-object's smoothing settings.
    VARIANT_BOOL SmoothEnabled() const { return m_SmoothEnabled; }
    int SmoothTime() const { return m_SmoothTime; }
    // Per channel, one object of each of the 22 effects in the order of CreateEffectObjects.
    wavepane::ChannelEffectSlots& EffectObjects() { return m_pEffects; }
    // The sub-objects as this server's classes (null until FinalConstruct made them).
    CAudioEditor3Channel* ChannelsObject() const { return m_ChannelsObj; }
    CAudioEditor3Markers* MarkersObject() const { return m_MarkersObj; }
    CAudioEditor3Playback* PlaybackObject() const { return m_PlaybackObj; }
    CAudioEditor3Recorder* RecorderObject() const { return m_RecorderObj; }
    CAudioEditor3Colors* ColorsObject() const { return m_ColorsObj; }
    CAudioEditor3Scale* ScaleXObject() const { return m_ScaleXObj; }
    CAudioEditor3Scale* ScaleYObject() const { return m_ScaleYObj; }
    // The channel mask of the operation channels (UpdateOperationChannelMask).
    int OperationMask() const { return m_OperationMask; }

    // The current record (the document), or null without a document.
    CUndoRecord* CurrentRecord() const;
    CUndoList* History() const;
    bool HasDocument() const { return CurrentRecord() != nullptr; }

    // The edit protocol: copy up to the selection start, the operation's own blocks, commit.
    int BeginEdit(CAudioTempFile& target, CAudioTempFile& source, int code);
    int CommitEdit(CAudioTempFile& target, CAudioTempFile& source, int code);
    void AdjustMarkersAfterEdit();
    // After a 0 from BeginEdit or CommitEdit: true when it was a failure (error 2), not a cancel.
    bool LastEditFailed() const { return m_LastEditFailed; }

    // A new temporary file in the temporary folder; false when none can be made.
    bool MakeTempFileName(char* out, size_t size);
    // Deletes the stale "trn" files of the temporary folder when no other editor is alive.
    void CleanupStaleTempFiles();

    // Creates the per-channel effect objects of the channels not yet covered: 0, or 9.
    int CreateEffectObjects();
    void ConvertSamples(BYTE* pcm, int64_t frames, SAFEARRAY* const* arrays, int direction, double level);
    void ConvertSamplesForPlugin(BYTE* pcm, int64_t frames, SAFEARRAY* const* arrays, int direction, double level);
    wavepane::SampleLayout Layout() const;

    // Outside components made on demand.
    HRESULT EnsureAudioFile();
    HRESULT EnsureAudioCompress();

    // Shows an error box of the control ("Wavepane", error icon).
    static void ShowError(const char* text);
    // The format text of a new document: "PCM 2 Channels; 44100 Hz; 16 bit".
    static CComBSTR FormatText(int channels, int rate, int bits);
    // The format is one the control holds: 1 to 18 channels, a rate above 0, 8/16/24/32 bits.
    static bool ValidFormat(LONG rate, LONG channels, LONG bits);

    void RebuildMarkerCache();
    void BuildSpeakerList();

    // The operation channel mask from the Channel sub-object and the Playback's StereoMode.
    void UpdateOperationChannelMask();

    // ---- Documents from and to files, copies, markers and splitting --------------------------
    // (AudioEditor3Open.cpp, AudioEditor3Save.cpp, AudioEditor3CopyDelete.cpp,
    // AudioEditor3MarkerFiles.cpp, AudioEditor3Split.cpp)

    // 1 for ".wma", 2 for ".raw", else 0 (the extension of the leaf, in any case).
    static int GetFileKind(const std::string& path);
    HRESULT ReadFormatFromInfo(IAudioInfo* info);
    HRESULT OpenFileToTemp(BSTR FileName);
    // markerRatio receives the requested rate over the file's.
    HRESULT OpenFileToTempAs(BSTR FileName, LONG rate, LONG bits, LONG channels, LONG mask, double* markerRatio);
    HRESULT SaveTempToFile(IAudioFile3* file, BSTR FileName, VARIANT_BOOL Selected, LONG MarkersSaveList,
                           LONG formatType);
    void ReadMarkersFromFile(BSTR FileName, double ratio);
    void WriteMarkersToFile(BSTR FileName, VARIANT_BOOL SelectedOnly, LONG MarkersSaveList, double ratio);
    HRESULT SplitAtMarkers();
    // 0, or the error code that stopped the piece.
    int ExportRangeToTemp(CAudioTempFile& source, CAudioTempFile& target, uint64_t from, uint64_t to, BYTE* buffer,
                          uint64_t block);
    // The path names a file of this control: a state of the history, the clipboard or a split piece.
    bool OwnsFile(const std::string& path) const;
    // Recounts the Channel sub-object's switches for the document's channel count.
    void UpdateChannelCounts();
    void FreeOverview();

    // ---- The waveform view (wavepane/view/) ----------------------------------------------------
    // Redraw steps, cheapest first: repaint the window from the wave layer with the cursor,
    // selection and play cursor; rebuild the wave layer; the scale layer; all three layers.
    void RedrawCursorAndSelection();
    void InvalidateView();
    void RebuildScaleLayer();
    int UpdateScales();
    // What a change of the document or the view needs.
    void Redraw() { InvalidateView(); }
    // Geometry, channel layout and both scales' steps.
    int UpdateFonts();
    void LayoutChannels();
    void LayoutChannelHeights();
    // The channels' Visible switches changed.
    void VisibleChannelsChanged(bool countChanged);
    void ApplyColors();
    void ApplyScaleSettings();
    // The one entry that moves the view: 1, or 0 when the peak tables cannot be built.
    int SetViewRange(uint64_t start, uint64_t end);
    // Display positions of the selection from the current view, a repaint, ChangePosition.
    void UpdateDisplayRange();
    // The tail of every Position setter: with `flag` the view of the current level again.
    void ApplyPositionChange(int flag);
    // Byte positions of the current view and columns 0 .. m_WaveWidth of the waveform area.
    int PositionToPixel(uint64_t pos) const;
    int64_t PixelToPosition(int x) const;

    // The view's state as its drawing steps read it (wavepane/view/; the view's own members and
    // the Visualization sub-object set it).
    int OverviewPercent() const { return m_OverviewPercent; }
    int WaveLeft() const { return m_WaveLeft; }
    int WaveTop() const { return m_WaveTop; }
    int WaveRight() const { return m_WaveRight; }
    int WaveBottom() const { return m_WaveBottom; }
    int WaveWidth() const { return m_WaveWidth; }
    int WaveHeight() const { return m_WaveHeight; }
    int StripHeight() const { return m_StripHeight; }
    int EdgeBand() const { return m_EdgeBand; }
    int ScaleXHeight() const { return m_ScaleXHeight; }
    int ScaleYWidth() const { return m_ScaleYWidth; }
    int SliderLeft() const { return m_SliderLeft; }
    int SliderWidth() const { return m_SliderWidth; }
    int SelStartX() const { return m_SelStartX; }
    int SelEndX() const { return m_SelEndX; }
    int SmoothingLevel() const { return m_SmoothingLevel; }
    double Headroom() const { return m_Headroom; }
    const std::vector<int>& PlaceholderWave() const { return m_PlaceholderWave; }
    const wavepane::CViewPens& Pens() const { return m_Pens; }
    const std::unique_ptr<wavepane::CViewFont>& TimeFont() const { return m_TimeFont; }
    const std::unique_ptr<wavepane::CViewFont>& AmpFont() const { return m_AmpFont; }
    const std::unique_ptr<wavepane::CViewFont>& InfinityFont() const { return m_InfinityFont; }
    double TimeViewStart() const { return m_TimeViewStart; }
    double TimeViewEnd() const { return m_TimeViewEnd; }
    double TimeFirstTick() const { return m_TimeFirstTick; }
    double TimeStep() const { return m_TimeStep; }
    int TimeMinor() const { return m_TimeMinor; }
    int64_t AmpRange() const { return m_AmpRange; }
    const auto& AmpStep() const { return m_AmpStep; }
    const auto& AmpMinor() const { return m_AmpMinor; }
    const wavepane::CPeakTable& PeakTable() const { return m_PeakTable; }
    int VerticalZoom() const { return m_VerticalZoom; }
    int BorderType() const { return m_BorderType; }
    int ViewType() const { return m_ViewType; }
    int MarkerType() const { return m_MarkerType; }
    int RecordDisplay() const { return m_RecordDisplay; }
    const RECT& LayoutRect() const { return m_LayoutRect; }
    const std::unique_ptr<QImage>& SpectrumBitmap() const { return m_SpectrumBitmap; }
    const std::unique_ptr<QImage>& DarkSpectrumBitmap() const { return m_DarkSpectrumBitmap; }
    const auto& UnitLabels() const { return m_UnitLabels; }
    const auto& SpeakerList() const { return m_SpeakerList; }
    VARIANT_BOOL ChannelLabelEnabled() const { return m_ChannelLabelEnabled; }
    int ChannelsInterval() const { return m_ChannelsInterval; }
    VARIANT_BOOL CenterLineEnabled() const { return m_CenterLineEnabled; }
    int PlayCursorX() const { return m_PlayCursorX; }

    // Scales.
    void UpdateTimeScale();
    void UpdateAmplitudeScale(int channel);
    void UpdateAmplitudeScales();
    // The clock-time text of `seconds` with 0 .. 7 decimals.
    std::string FormatTimeLabel(double seconds, int decimals) const;

    // Peak tables and the overview.
    int BuildPeakTable(uint64_t start, uint64_t end);
    int BuildPeaksFromOverview(uint64_t first, uint64_t last);
    void SmoothPeaks();
    void BuildOverviewPeaks();
    void RebuildOverview() { BuildOverviewPeaks(); }
    // Markers in the wave layer: the range backgrounds (under the bands), then the lines,
    // handles and labels (over them).
    void DrawRangeMarkerBackgrounds(QPainter& p);
    void DrawMarkers(QPainter& p);
    // The colour (opaque) of the first range marker over display column x; false when none.
    bool MarkerColorAt(int x, uint32_t& argb);
    // The spectrum view (AudioEditor3Spectrum.cpp): the columns of the current view from the
    // document (1, or 0 when the file cannot be read), or from the recorder's recent audio (a
    // byte array with a WAVEFORMATEX header), each followed by the two pictures.
    int BuildSpectrum();
    int BuildRecordSpectrum(SAFEARRAY* array);
    void RenderSpectrumBitmap();
    // The colour of hue, luminance and saturation 0 .. 140 as 0x00BBGGRR.
    static uint32_t HlsToColor(uint16_t hue, uint16_t luminance, uint16_t saturation);
    STDMETHOD(put_SpectralResolution)(LONG newVal) override;
    // Shows [s, e) bytes on a new zoom level.
    void ZoomBytes(int64_t s, int64_t e);

    STDMETHOD(ZoomIn)() override;
    STDMETHOD(ZoomOut)() override;
    STDMETHOD(ZoomFull)() override;
    STDMETHOD(Zoom)(LONG Start, LONG End) override;
    STDMETHOD(Refresh)() override;
    STDMETHOD(ZoomVertical)(LONG Procent) override;
    STDMETHOD(put_FrameRate)(float newVal) override;

    // The mouse's steps (AudioEditor3Messages.cpp).
    void SetPointer(int pointer);
    int CurrentPointer() const;
    int HoverPointer(int x, int y, bool shift, bool ctrl, bool pressing);
    void SetSelectionBytes(uint64_t start, uint64_t end);
    void ToggleOperationChannel(int channel, bool only);
    void StopAutoScroll();
    int DragSelection(const wavepane::CViewMouse& m, WPARAM wParam, LPARAM lParam);
    void DragMarker(int x);
    void ResizeBands(int y);
    void TakeBandShares();
    void UpdateMarkerToolTip(int x);
    // The default mouse pointer (MousePointer, MouseCustom): a cursor id, or the custom image.
    void LoadDefaultPointer();
    void LoadCustomPointer(BSTR path);

    // ---- Paste, mix, clipboard and streams (AudioEditor3Paste.cpp, AudioEditor3Mix.cpp,
    // AudioEditor3Clipboard.cpp, AudioEditor3Streams.cpp) and the whole-document conversion
    // (wavepane/pcm/AudioEditor3SampleType.cpp)

    // The conversion of the whole document to another format: 0, 2 or 9.
    int ConvertSampleType(LONG SampleRate, LONG Channels, LONG SampleSize, LONG ChannelsMask);
    void CarryMarkersScaled(double ratio);
    // Steps 1 to 4 of pasting or mixing a file: the component holds the file open and delivers the
    // document's format; info receives its information object.
    HRESULT OpenPasteFile(BSTR FileName, bool rawSettings, CComPtr<IAudioInfo>& info);
    int PasteClipboardFile();
    HRESULT PasteDecodedFile(BSTR FileName);
    // A mixing run over [S, end) of the current record from a source of document-format PCM.
    int MixFrom(CPasteSource& added, double gainSelect, double gainPaste, uint64_t end, int code);
    HRESULT MixClipboardFile(double gainSelect, double gainPaste);
    HRESULT MixDecodedFile(double gainSelect, BSTR FileName, double gainPaste);
    // The document file's header for blocks handed to the audio-file component: 18 bytes, or the
    // 40-byte extensible form for a layout other than mono or plain stereo. Returns its length.
    size_t ComponentBlockHeader(const CAudioTempFile& source, BYTE* header) const;
    int CopySelectionToClipboard();
    HRESULT StartEmptyDocument(CUndoRecord& record, LONG SampleRate, LONG nChannels, LONG SampleSize, LONG ChannelsMask,
                               int status);
    HRESULT AppendStreamBlock(SAFEARRAY* block);
    void FollowStreamEnd();
    void WriteStreamHeader(int channels, BYTE* header) const;
    void AdoptHostFile();

    // ---- Effects host (wavepane/transform/) ----------------------------------------------------
    // The level and dynamics operations of IAudioEditor3Transform.
    HRESULT Amplify(float Amplify);
    HRESULT Fade(float AmpLeft, float AmpRight);
    HRESULT Normalize(float Normalization, VARIANT_BOOL DCBiasAdjust);
    HRESULT Envelope(SAFEARRAY** msTimeArray, SAFEARRAY** pcAmplifyArray, LONG SplineType, LONG Steepness);
    HRESULT Compressor(float dbThreshold, float CompressionRate, float RMSTime);
    HRESULT Expander(float dbThreshold, float ExpansionRate, float RMSTime);
    // Filters and equalisers (AudioEditor3Filters.cpp).
    HRESULT LowPassFilter(float Frequency, float Steepness);
    HRESULT HighPassFilter(float Frequency, float Steepness);
    HRESULT BandPassFilter(float Frequency, float Steepness);
    HRESULT NotchFilter(float Frequency, float Steepness);
    HRESULT PeakEQFilter(float dbGain, float Frequency, float Steepness);
    HRESULT LowShelfFilter(float dbGain, float Frequency, float Steepness);
    HRESULT HighShelfFilter(float dbGain, float Frequency, float Steepness);
    HRESULT Equalizer(SAFEARRAY** dbGainArray, SAFEARRAY** FreqArray);
    HRESULT FFTFilter(SAFEARRAY** FFTArray);
    HRESULT FIRFilter(SAFEARRAY** FreqArray, SAFEARRAY** dbGainArray, SAFEARRAY** WeightArray, LONG Quality);
    // "DeInit" to the FFT filter of every channel: after an edit and when its preview stops.
    void DeInitFFTFilters();
    // Resampling and noise removal (AudioEditor3Resample.cpp).
    HRESULT Resample(float Rate, VARIANT_BOOL PreFilter, VARIANT_BOOL PostFilter, LONG ResamplingMethod);
    HRESULT NoiseRemove(float ReduceLevel, SHORT FFTLength);
    // Delay, modulation, pitch and tempo (AudioEditor3Modulation.cpp).
    HRESULT PitchShift(float Rate);
    HRESULT TimeStretch(float Rate);
    HRESULT Vibrato(float SweepDepth, float SweepFrequency, float SweepPhase);
    HRESULT Delay(float DelayTime, float MixDepth, float FeedBackGain);
    HRESULT Phaser(float DelayTime, float MixDepth, float FeedBackGain);
    HRESULT Flanger(float DelayRate, float MixDepth, float FeedBackGain, float SweepDepth, float SweepRate,
                    float SweepPhase);
    HRESULT Chorus(float DelayRate, float MixDepth, float FeedBackGain, float SweepDepth, float SweepRate,
                   float SweepPhase);
    HRESULT Reverb(float DelayTime, float MixDepth, float FeedBackGain, float ReverbrationGain,
                   float ReverbrationFrequency, LONG nTapDelay);
    HRESULT WahWah(VARIANT_BOOL ClippingData, BYTE Depth, float LFOFrequency, SHORT LFOStartPhase, float Resonance,
                   BYTE WahFreqOffset);
    // Silence, Reverse and Invert (AudioEditor3Silence.cpp).
    HRESULT Silence();
    HRESULT Reverse();
    HRESULT Invert();
    // The generators (AudioEditor3Generators.cpp).
    HRESULT GenerateSilence(LONG msDuration);
    HRESULT GenerateNoise(LONG msDuration, float dbLevel, LONG Type);
    HRESULT GenerateSignal(LONG msDuration, float dbLevel, float SignalFrequency, VARIANT_BOOL UseFading,
                           float dbFadeLevel, LONGLONG FadingTime, VARIANT_BOOL UseModulation,
                           float ModulationFrequency, BYTE ModulationDepth, LONG Type);
    HRESULT GenerateChirp(LONG msDuration, float dbLevel, float SignalFrequency, float SignalFrequencyEnd,
                          LONGLONG ChirpTime, VARIANT_BOOL UseFading, float dbFadeLevel, LONGLONG FadingTime,
                          VARIANT_BOOL UseModulation, float ModulationFrequency, BYTE ModulationDepth);
    HRESULT GenerateDTMFSignal(BSTR DialString, LONG pcAmplitude, LONG msBreakDuration, BSTR PauseCharacter,
                               LONG msPauseDuration, LONG msToneDuration, LONG TypeSignals, SAFEARRAY** CustomSignals);
    // Trim, silence deletion and channel mixing (AudioEditor3Trim.cpp).
    HRESULT Trim(float dbThreshold, float FadeTime, LONG TrimType);
    HRESULT DeleteSilence(float dbThreshold, float RMSTime);
    HRESULT MixChannels(SAFEARRAY** pcGains);
    // Batch processing through the suite's batch components (AudioEditor3Batch.cpp).
    HRESULT BatchProcess(BSTR EffectsXml);
    // DTMF recognition (wavepane/view/AudioEditor3Dtmf.cpp): one symbol index (0..15) reported by
    // the recogniser, appended to the symbols of the run.
    void AppendDTMFSymbol(int index);
    // The plug-in hosts of DXTransform and VSTTransform (wavepane/view/AudioEditor3DXHost.cpp):
    // the run over the selection and the loading of the plug-ins.
    HRESULT DXProcess();
    HRESULT DXLoadLibraries(LONG method);
    HRESULT VSTProcess();
    HRESULT VSTLoadLibraries(LONG method);
    // Fired by a host before it loads a plug-in; the control's host may change Cancel.
    void OnPluginLoading(LONG num, BSTR name, SHORT* cancel, bool vst);

    // ---- Playback, recording and live preview (wavepane/view/Playback*.cpp, Record*.cpp,
    // wavepane/transform/Preview*.cpp); the components' events arrive on the UI thread ----------
    STDMETHOD(Play)(LONG PlayType, LONG MarkersPlayList) override;
    STDMETHOD(Record)(LONG RecordType) override;
    STDMETHOD(Pause)() override;
    STDMETHOD(Continue)() override;
    // Continue's work: playback or recording reopened where it paused.
    HRESULT Resume();
    // Reads, shapes and queues the next block of normal playback.
    void StartPlaybackBuffer();
    // The same for a preview: 0, 3 (the document file cannot be opened), 8 (no output yet) or
    // the player's failure code.
    HRESULT FillPlaybackBuffer();
    HRESULT FillPreviewBlock();
    void OnPlayPosition(int64_t position);
    void OnPlayerEnd();
    void AppendRecordedData();
    // The end of recording (Stop while recording or paused in it).
    void EndRecording();
    void OnRecordPosition(int64_t position);
    // The peak tables of the waveform width from recent recorded audio (display mode 2): 1.
    int BuildRecordPeaks(SAFEARRAY* array);
    HRESULT FireGainChange(LONG value);
    // The block of m_PreviewBuffer through the running operation's effects: *out is null (no
    // output yet) or a descriptor over m_PreviewBuffer (header room, then the PCM).
    void ApplyEffectToBlock(BYTE* pcm, int64_t bytes, SAFEARRAY** out, BYTE last);
    void MixChannelsPreviewBlock(BYTE* data, int64_t bytes, SAFEARRAY** out);
    // DeleteSilence's preview block: every channel through the one worker (AudioEditor3Trim.cpp).
    void DeleteSilencePreviewBlock(BYTE* data, int64_t bytes, SAFEARRAY** out);
    // A DTMF preview's one block: the whole dial string, sent with the first request
    // (AudioEditor3Generators.cpp); 0, or the player's failure code.
    HRESULT FillDtmfPreview();
    // A batch preview's next block through the batch components (AudioEditor3Batch.cpp): 0, 3
    // (the document file cannot be opened) or the player's failure code.
    HRESULT FillBatchPreview();
    // A plug-in preview's block through the channels' processing objects (AudioEditor3DXHost.cpp).
    void PluginPreviewBlock(BYTE* data, int64_t bytes, SAFEARRAY** out);
    // The preview buffer holds at least `bytes`; false when it cannot grow.
    bool ReservePreviewBuffer(uint64_t bytes);
    BYTE* PreviewBuffer() const { return m_PreviewBuffer.get(); }
    // The player and recorder in use (null without the sub-object).
    COutputSelector* Output() const;
    CInputSelector* Input() const;
    // OpenDevice with the play format; on failure once more at 44100 Hz 16 bits (the play format
    // follows). The second failure's code.
    HRESULT OpenPlayer();
    // PlayArray; a refused block reopens the player in the fallback format and is sent once more.
    // When that fails too, playback stops (EndPlay). The block stays the caller's.
    HRESULT SendBlock(SAFEARRAY** block);

private:
    HRESULT CreateComponents();
    void ReleaseComponents();
    void CloseDocument();
    bool Busy() const { return m_Status != 0; }
    // Copy loop of BeginEdit and CommitEdit; 1 done, 0 cancelled or failed.
    int CopyBlocks(CAudioTempFile& target, CAudioTempFile& source, uint64_t limit, int code);
    void EditFailed(CAudioTempFile& target, CAudioTempFile& source);
    HRESULT DecodeToTemp(BSTR FileName, const LONG* target, double* markerRatio);
    // DecodeToTemp's steps: the formats, the document file and the overview; the blocks; the
    // decoded document as the first record; the reader closed and, after a failure, the format
    // put back.
    struct SDecodeRun;
    HRESULT StartDecode(SDecodeRun& run, double* markerRatio);
    HRESULT DecodeBlocks(SDecodeRun& run);
    void FireDecodeProgress(SDecodeRun& run);
    void AdoptDecodedDocument(SDecodeRun& run);
    void EndDecode(SDecodeRun& run);
    // The first record of a new history in format f: the document's format, current and as opened,
    // becomes f, its size the record's, and the record the current one.
    void PushFirstRecord(CUndoRecord& record, const wavepane::SPcmFormat& f);
    HRESULT OpenFileKind(BSTR FileName, const LONG* target);
    bool PrepareWma(IAudioFile3* file);
    void BuildSpeakerListFor(int mask);
    int CopySelection();
    HRESULT CheckSaveTarget(BSTR FileName, bool& proceed);
    void TakeRecordFormat(const CUndoRecord& r);
    int StepHistory(bool back);
    // Undo (back) or Redo: one step of the history, then the document shown as that record has it.
    HRESULT ShowHistoryStep(bool back);
    HRESULT EnableComponent(VARIANT_BOOL& flag, VARIANT_BOOL value, int which);
    void SyncSettingsFrom(CAudioEditor3& src);
    HRESULT SyncDocumentFrom(CAudioEditor3& src, LONG type);

    std::unique_ptr<wavepane::CEditorInstanceLock> m_hEditorMutex;
    bool m_LastEditFailed = false;
    uint64_t m_LastEditNewBytes = 0;

    // ---- State of the document, its files and its overview --------------------------------------
    int m_SampleRate = 8000;
    int m_Channels = 1;
    int m_ChannelsMask = 0;
    int m_SampleSize = 16;
    uint64_t m_DataBytes = 0;
    int m_Status = 0;
    LONG m_PreviewMode = 0;  // the host's PreviewMode: 0, 1 or 2
    // The whole-document overview (built while a long file is decoded, or by BuildOverviewPeaks).
    std::vector<int32_t> m_OverviewMin[kMaxChannels];
    std::vector<int32_t> m_OverviewMax[kMaxChannels];
    std::vector<uint8_t> m_OverviewFilled;  // per entry: a sample fell into it
    uint64_t m_OverviewCount = 0;
    int64_t m_DurationMs = 0;  // of the file opened last
    int m_OverviewPercent = 0;

    // ---- State of the waveform view -------------------------------------------------------------
    // Per channel, the levels (dB) of bins 0 .. N / 2 of each column: N / 2 + 1 values a column.
    std::vector<int32_t> m_SpectrumColumns[kMaxChannels];
    int m_SpectrumColumnCount = 0;
    double m_ChannelShare[kMaxChannels] = {};
    int m_ChannelSpace = 0;
    int m_AnchorX = 0;
    int m_DragMode = 0;  // what the mouse drags: 0 nothing (see AudioEditor3Messages.cpp)
    // The cached layers, W x H premultiplied ARGB; null until built.
    std::unique_ptr<QImage> m_FrameLayer, m_ScaleLayer, m_WaveLayer;
    int m_DefaultCursor = IDC_ARROW;
    std::unique_ptr<QImage> m_CustomCursor;
    int m_MousePointer = 0;
    CComBSTR m_MouseCustom;
    // Geometry (pixels of the layout rectangle).
    int m_WaveLeft = 0, m_WaveTop = 0, m_WaveRight = 0, m_WaveBottom = 0;
    int m_WaveWidth = 0, m_WaveHeight = 0;
    int m_StripHeight = 8, m_EdgeBand = 8;
    int m_ScaleXHeight = 0, m_ScaleYWidth = 0;
    int m_SliderLeft = 0, m_SliderWidth = 0;
    int m_SelStartX = 0, m_SelEndX = 0;
    int m_SmoothingLevel = 0;
    double m_Headroom = 0.07;
    std::vector<int> m_PlaceholderWave;
    wavepane::CViewPens m_Pens;
    std::unique_ptr<wavepane::CViewFont> m_TimeFont, m_AmpFont, m_InfinityFont;
    // Scales.
    double m_TimeViewStart = 0, m_TimeViewEnd = 10, m_TimeFirstTick = 0, m_TimeStep = 0;
    int m_TimeMinor = 1;
    int64_t m_AmpRange = 0x7FFF;
    int64_t m_AmpStep[kMaxChannels] = {};
    int m_AmpMinor[kMaxChannels] = {};
    // Peak tables of the current view.
    wavepane::CPeakTable m_PeakTable;
    int m_VerticalZoom = 100;
    int m_BorderType = 1;
    int m_ViewType = 0;
    int m_MarkerType = 0;
    int m_RecordDisplay = 2;
    // Drawing bounds of the last paint request.
    RECT m_LayoutRect = {0, 0, 1, 1};
    // The spectrum images (null until made); copies of the host's when it set them.
    std::unique_ptr<QImage> m_SpectrumBitmap;
    std::unique_ptr<QImage> m_DarkSpectrumBitmap;
    OLECHAR m_UnitLabels[5][10] = {u"Hz", u"smpl", u"hms", u"frm", u"dB"};  // Hz, smpl, hms, frm, dB
    int m_SpeakerList[kMaxChannels] = {};
    VARIANT_BOOL m_ChannelLabelEnabled = VARIANT_FALSE;
    int m_ChannelsInterval = 4;
    VARIANT_BOOL m_CenterLineEnabled = VARIANT_TRUE;

    // ---- Settings, sub-objects and outside components ------------------------------------------
    int m_BlockMilliseconds = 10001;
    VARIANT_BOOL m_MarkerMouseEventsEnabled = VARIANT_TRUE;
    uint64_t m_TotalSamples = 0;
    int m_FormatTag = 0;
    int m_BlockAlign = 0;
    int m_SmoothingMode = 2;
    CComBSTR m_TempDirectory;
    CComBSTR m_ClipboardFile;
    CComPtr<IAudioEditor3ConvertSampleType> m_pConvertSampleType;
    CComPtr<IAudioEditor3Scale> m_pScaleY;
    CComPtr<IAudioEditor3Scale> m_pScaleX;
    CComPtr<IAudioEditor3Colors> m_pColors;
    CComPtr<IAudioEditor3FileInfo> m_pFileInfo;
    CComPtr<IAudioEditor3Position> m_pPosition;
    CComPtr<IAudioEditor3Channel> m_pChannels;
    CComPtr<IAudioEditor3Markers> m_pMarkers;
    CComPtr<IAudioEditor3Recorder> m_pRecorder;
    CComPtr<IAudioEditor3Playback> m_pPlayback;
    CComPtr<IAudioEditor3Transform> m_pTransform;
    CComPtr<IAudioEditor3Visualization> m_pVisualization;
    CComPtr<IAudioEditor3DXTransform> m_pDXTransform;
    CComPtr<IAudioEditor3VSTTransform> m_pVSTTransform;
    // The same objects as this server's classes.
    CAudioEditor3Visualization* m_VisualizationObj = nullptr;
    CAudioEditor3FileInfo* m_FileInfoObj = nullptr;
    CAudioEditor3Position* m_PositionObj = nullptr;
    CAudioEditor3ConvertSampleType* m_ConvertSampleTypeObj = nullptr;
    CAudioEditor3Transform* m_TransformObj = nullptr;
    CAudioEditor3DXTransform* m_DXTransformObj = nullptr;
    CAudioEditor3VSTTransform* m_VSTTransformObj = nullptr;
    CAudioEditor3Scale* m_ScaleXObj = nullptr;
    CAudioEditor3Scale* m_ScaleYObj = nullptr;
    CAudioEditor3Colors* m_ColorsObj = nullptr;
    CAudioEditor3Channel* m_ChannelsObj = nullptr;
    CAudioEditor3Markers* m_MarkersObj = nullptr;
    CAudioEditor3Recorder* m_RecorderObj = nullptr;
    CAudioEditor3Playback* m_PlaybackObj = nullptr;
    CComPtr<IAudioFile3> m_pAudioFile;
    CComPtr<IAudioFile3> m_pAudioFileReader;
    CComPtr<IAudioDeleteSilence3> m_pDeleteSilenceEffect;
    CComPtr<IAudioTrim3> m_pTrimEffect;
    CComPtr<IUnknown> m_pAudioCompress;
    CComPtr<IUnknown> m_pDtmfGenerator;
    CComPtr<IUnknown> m_pDtmfRecognizer;
    CAudioDXTransformCallback* m_pDXCallback = nullptr;
    CAudioVSTTransformCallback* m_pVSTCallback = nullptr;
    CAudioDTMFSignalsCallback* m_pDTMFCallback = nullptr;
    // Peak tables (the view builds them): the screen's width and height.
    int m_PeakCapacity = 2000;
    int m_DisplayHeight = 2000;
    int m_FftSize = 64;
    float m_SpectrumWindow[kMaxFftSize] = {};
    bool m_OverviewActive = false;
    VARIANT_BOOL m_MouseEventsEnabled = VARIANT_TRUE;
    // The mouse (wavepane/view/AudioEditor3Messages.cpp): see m_DragMode.
    int m_DragAnchor = 0;
    int m_ResizeUpper = -1, m_ResizeLower = -1;
    int m_ResizeAnchorY = 0;
    WPARAM m_LastMoveWParam = 0;
    LPARAM m_LastMoveLParam = 0;
    BYTE m_AutoScrollActive = 0;
    int m_AutoScrollInterval = 50;
    int m_BatchCount = 0;
    VARIANT_BOOL m_BatchMode = VARIANT_FALSE;
    int m_BatchId = 0;  // non-zero while a batch runs: the id its records get
    int m_LastBatchId = 0;
    int m_RawCompressType = 0;
    int m_EffectChannels = 0;
    float m_FrameRate = 25.0f;
    VARIANT_BOOL m_DTMFEnabled = VARIANT_FALSE;
    int m_SelectionZoomLevel = 0;
    // What the host supplied: the control never frees these.
    bool m_HostAudioFile = false;
    bool m_HostSpectralBitmap = false;
    bool m_HostDarkBitmap = false;
    int m_OpenedSampleRate = 8000;
    int m_OpenedChannels = 1;
    int m_OpenedSampleSize = 16;
    int m_OpenedChannelsMask = 0;
    BYTE m_WmaSupported = 0;
    wavepane::CPluginCarry m_PluginCarry;
    VARIANT_BOOL m_MarkerBackgroundEnabled = VARIANT_TRUE;
    VARIANT_BOOL m_MarkerBarEnabled = VARIANT_TRUE;
    VARIANT_BOOL m_MarkerToolTipEnabled = VARIANT_FALSE;
    VARIANT_BOOL m_MarkerPointEnabled = VARIANT_TRUE;
    VARIANT_BOOL m_MarkerLabelEnabled = VARIANT_FALSE;
    CComBSTR m_FormatString;
    int m_RecordType = 2;
    CComPtr<IUnknown> m_pDXHost;
    CComPtr<IUnknown> m_pVSTHost;
    VARIANT_BOOL m_FastChannelResize = VARIANT_TRUE;
    VARIANT_BOOL m_BoundaryEnabled = VARIANT_TRUE;
    VARIANT_BOOL m_DXTransformEnabled = VARIANT_FALSE;
    VARIANT_BOOL m_VSTTransformEnabled = VARIANT_FALSE;
    VARIANT_BOOL m_DXRecordEnabled = VARIANT_FALSE;
    VARIANT_BOOL m_PlayerEnabled = VARIANT_FALSE;
    int m_OperationMask = 0;

    // ---- State of the streams -------------------------------------------------------------------
    uint32_t m_StreamBlockBytes = 0;
    uint64_t m_StreamProcessTime = 0;  // the process's CPU time at the last stream block

    // ---- State of the effects host --------------------------------------------------------------
    BYTE m_StopRequest = 0;
    VARIANT_BOOL m_SmoothEnabled = VARIANT_TRUE;
    int m_SmoothTime = 10;
    // Per channel, one object of each of the 22 effects in the order of CreateEffectObjects.
    CComPtr<IUnknown> m_pEffects[kEffectKinds][kMaxChannels];
    CComPtr<IUnknown> m_pBatchMediaBuffer;
    CComPtr<IUnknown> m_pBatchTransform;
    int m_ProgressScale = 70;
    double m_SampleScale = 0;
    // The symbols of the last DTMF recognition.
    CComBSTR m_DTMFSymbols;
    CComPtr<IUnknown> m_pDXChannel[kMaxChannels];
    CComPtr<IUnknown> m_pVSTChannel[kMaxChannels];
    // The dial string of a DTMF preview, for the generator's first call.
    CComBSTR m_DtmfPending;
    // MixChannels' gains: row = destination channel, column = source channel (factors for the
    // document's channels).
    float m_MixGains[kMaxChannels][kMaxChannels] = {};
    // The gains of the last Fade that started a preview.
    float m_FadeAmpLeft = 0;
    float m_FadeAmpRight = 0;
    // The plug-in host of DXTransform (wavepane/view/AudioEditor3DXHost.cpp): the plug-ins the
    // host reported, how many this control switched on since the last load, and the run.
    int m_DXPluginCount = 0;
    int m_DXActiveCount = 0;
    // The same for VSTTransform (Hollowbrim, LV2 plug-ins).
    int m_VSTPluginCount = 0;
    int m_VSTActiveCount = 0;
    // A generator preview: the milliseconds asked for and those produced so far.
    int m_GenerateTotal = 0;
    int m_GenerateDone = 0;
    // The channel selection an operation started with (put back when it ends or its preview stops).
    SHORT m_SavedOperation[kMaxChannels] = {};
    int m_SavedOperationCount = 0;

    // ---- State of playback, recording and live preview ------------------------------------------
    int64_t m_LastDevicePosition = 0;  // frames, as the device last reported them
    LONG m_SavedDirection = 1;  // Direction when Play started
    uint32_t m_PreviewBufferSize = 0;
    // The RecordType argument of the last Record: 2 mixes into existing audio, others overwrite.
    // (m_RecordType holds the display mode the Visualization's RecordType configures.)
    LONG m_RecordArgument = 1;
    // Process times at the last recorded block: creation, exit, kernel, user (100 ns units).
    uint64_t m_ProcessTimes[4] = {};
    std::unique_ptr<BYTE[]> m_PreviewBuffer;
    int m_PlaySampleRate = 44100;  // the format the player was last opened with
    int m_PlaySampleSize = 16;
    int m_PlayChannels = 2;
    uint64_t m_BlocksSent = 0;  // blocks the player took since the control was made
    int m_PlayCursorX = -1;  // pixel column of the play cursor (-1: none), drawn by the view
};
