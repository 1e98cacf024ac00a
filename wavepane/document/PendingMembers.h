// Every member of the automation interfaces answering E_NOTIMPL: a class derives from the
// interface's base here and overrides the members it implements.
#pragma once

#include "interfaces/wavepane.h"

// E_NOTIMPL is a failure code, and the getters return it without touching the out parameter, so a
// caller has to test the HRESULT before using the value. These answers do not pass through
// ReportEditorError, so they set no error info for the thread. The override keyword makes the
// compiler reject a member whose signature no longer matches the interface, which keeps this list
// and the interface in step.
class IAudioEditor3FileInfoPending : public IDispatchImpl<IAudioEditor3FileInfo> {
public:
    // The four format values from here to get_ChannelsMask have getters only, so a deriving class
    // has to fill them from its own state.
    STDMETHOD(get_SampleRate)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(get_Channels)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(get_SampleSize)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(get_ChannelsMask)(LONG*) override { return E_NOTIMPL; }
    // No string is handed out here, so there is nothing to free. By COM rules an override that
    // succeeds allocates a BSTR and the caller frees it, so it must return a copy and not its own
    // member.
    STDMETHOD(get_Title)(BSTR*) override { return E_NOTIMPL; }
    // The BSTR passed in stays the caller's; an override that keeps the text has to copy it.
    STDMETHOD(put_Title)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_Year)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_Year)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_Artist)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_Artist)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_Album)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_Album)(BSTR) override { return E_NOTIMPL; }
    // Unlike the text properties around it, this one has no put.
    STDMETHOD(get_FormatString)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(get_Composer)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_Composer)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_URL)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_URL)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_Track)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_Track)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_EncodedBy)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_EncodedBy)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_Comments)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_Comments)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_Copyright)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_Copyright)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_Genre)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_Genre)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_OriginalArtist)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_OriginalArtist)(BSTR) override { return E_NOTIMPL; }
    // VARIANT_BOOL is a 16-bit type whose true value is -1, so an override should store
    // VARIANT_TRUE or VARIANT_FALSE rather than a C++ bool's 1.
    STDMETHOD(get_SaveExtraInfoEnabled)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_SaveExtraInfoEnabled)(VARIANT_BOOL) override { return E_NOTIMPL; }
    // SHORT, where the other numeric properties of this class use LONG; an override written with
    // LONG would not compile.
    STDMETHOD(get_Mp3TagInfoVersion)(SHORT*) override { return E_NOTIMPL; }
    STDMETHOD(put_Mp3TagInfoVersion)(SHORT) override { return E_NOTIMPL; }
    STDMETHOD(SetAudioInformation)(BSTR) override { return E_NOTIMPL; }
};

// Mixes operations with two stored settings. A deriving class can take over the operations one by
// one, since the members here do not call one another; whatever it leaves alone keeps failing with
// E_NOTIMPL instead of silently doing nothing.
class IAudioEditor3TransformPending : public IDispatchImpl<IAudioEditor3Transform> {
public:
    STDMETHOD(Amplify)(float) override { return E_NOTIMPL; }
    STDMETHOD(Fade)(float, float) override { return E_NOTIMPL; }
    STDMETHOD(Normalize)(float, VARIANT_BOOL) override { return E_NOTIMPL; }
    // The arrays arrive as pointers to SAFEARRAY pointers, so an override has to check both levels
    // for null before it reads the bounds.
    STDMETHOD(Envelope)(SAFEARRAY**, SAFEARRAY**, LONG, LONG) override { return E_NOTIMPL; }
    STDMETHOD(Compressor)(float, float, float) override { return E_NOTIMPL; }
    STDMETHOD(Expander)(float, float, float) override { return E_NOTIMPL; }
    // Getter and setter are separate virtual functions: overriding just one leaves a property that
    // can be written but not read, or the reverse.
    STDMETHOD(get_SmoothEnabled)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_SmoothEnabled)(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_SmoothTime)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_SmoothTime)(LONG) override { return E_NOTIMPL; }
};

// Adds no overrides, so a deriving class gets just what IDispatchImpl and the interface bring. If
// the interface gains a pure virtual member, either this class or the deriving one has to define
// it before an object can be created.
class IAudioEditor3DXTransformPending : public IDispatchImpl<IAudioEditor3DXTransform> {
public:
};

// Empty in the same way as the DirectX base above, and the same rule holds for pure virtual
// members added to its interface.
class IAudioEditor3VSTTransformPending : public IDispatchImpl<IAudioEditor3VSTTransform> {
public:
};

// The Visible and Operation members carry no channel number in their signatures, so an override
// has to take the channel from state kept in the object; put_Num is the setter here that can
// select it. Callers therefore have to select first and read or write afterwards.
class IAudioEditor3ChannelPending : public IDispatchImpl<IAudioEditor3Channel> {
public:
    STDMETHOD(get_Count)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(get_Num)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_Num)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_Visible)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_Visible)(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_Operation)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_Operation)(VARIANT_BOOL) override { return E_NOTIMPL; }
};

// Settings of a mixer line, reached in two ways: plain properties without an index, which need a
// line chosen beforehand, and the Advanced members, which take a LONG index as their first
// argument. Since the plain ones depend on the selection, code that walks the lines has to restore
// Num if others rely on it.
class IAudioEditor3DeviceLinePending : public IDispatchImpl<IAudioEditor3DeviceLine> {
public:
    STDMETHOD(get_Count)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(get_Num)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_Num)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_Name)(BSTR*) override { return E_NOTIMPL; }
    // An indexed property: the index comes first and the result last, the order COM uses for a
    // property with arguments.
    STDMETHOD(get_AdvancedName)(LONG, BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(get_AdvancedCount)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(get_VolumeBalance)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_VolumeBalance)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_Volume)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_Volume)(LONG) override { return E_NOTIMPL; }
    // The caller's VARIANT is left as it was, so it has to be initialised before the call. An
    // override that succeeds passes ownership of the contents, which the caller releases with
    // VariantClear.
    STDMETHOD(get_AdvancedValue)(LONG, VARIANT*) override { return E_NOTIMPL; }
    // The VARIANT is passed by value, but a string or object inside it still belongs to the
    // caller; an override that keeps it needs VariantCopy.
    STDMETHOD(put_AdvancedValue)(LONG, VARIANT) override { return E_NOTIMPL; }
    STDMETHOD(get_Select)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_Select)(VARIANT_BOOL) override { return E_NOTIMPL; }
};

// Device settings plus the way to the mixer lines. As with the lines, no property takes a device
// index, so an override depends on the device selected through Num.
class IAudioEditor3DevicePending : public IDispatchImpl<IAudioEditor3Device> {
public:
    STDMETHOD(get_Count)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(get_Num)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_Num)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_Name)(BSTR*) override { return E_NOTIMPL; }
    // Leaves the pointer unset, so a caller must not use or release it after the failure. An
    // override has to AddRef the object it returns, because the caller releases it.
    STDMETHOD(get_DeviceLines)(IAudioEditor3DeviceLine**) override { return E_NOTIMPL; }
    STDMETHOD(get_BufferSize)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_BufferSize)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_TimerInterval)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_TimerInterval)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_BufferCount)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_BufferCount)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_Type)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_Type)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_LevelDynamicRange)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_LevelDynamicRange)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_LevelTimeRange)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_LevelTimeRange)(LONG) override { return E_NOTIMPL; }
};

// The automation face of what CMarkerList does on a marker array: Insert's four arguments are the
// first four of CMarkerList::Insert, and the remaining ones, such as the data size and frame size,
// have to come from the document. Length, Position, Label and the other plain properties refer to
// the current marker, so they need a valid Num.
class IAudioEditor3MarkersPending : public IDispatchImpl<IAudioEditor3Markers> {
public:
    STDMETHOD(Insert)(LONG, LONG, BSTR, BSTR) override { return E_NOTIMPL; }
    STDMETHOD(Delete)() override { return E_NOTIMPL; }
    STDMETHOD(SortByPosition)() override { return E_NOTIMPL; }
    STDMETHOD(get_Count)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(get_Num)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_Num)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_Length)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_Length)(LONG) override { return E_NOTIMPL; }
    // CMarkerRecord holds positions as 64-bit frames, while this is a 32-bit LONG. An override has
    // to handle values above 2147483647, which at 44100 frames per second is reached after about
    // 13.5 hours.
    STDMETHOD(get_Position)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_Position)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_Label)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_Label)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_Note)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_Note)(BSTR) override { return E_NOTIMPL; }
    // OLE_COLOR is an unsigned 32-bit value, the same width as CMarkerRecord::m_Color, so no
    // conversion is needed.
    STDMETHOD(get_Color)(OLE_COLOR*) override { return E_NOTIMPL; }
    STDMETHOD(put_Color)(OLE_COLOR) override { return E_NOTIMPL; }
    // Play list 0 belongs to every list, and CMarkerList::SetPlayList turns negative values into
    // 0.
    STDMETHOD(get_PlayList)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_PlayList)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(SplitFile)() override { return E_NOTIMPL; }
    STDMETHOD(get_SplitFilesCount)(LONG*) override { return E_NOTIMPL; }
    // Takes an index, so an override has to check it against the number that get_SplitFilesCount
    // reports.
    STDMETHOD(get_SplitFilesName)(LONG, BSTR*) override { return E_NOTIMPL; }
};

// Sample positions are LONGLONG here, unlike the LONG positions of the markers interface, so a
// value passed from this interface to that one may not fit. Seconds stay LONG in both conversions,
// so fractions of a second cannot be expressed.
class IAudioEditor3PositionPending : public IDispatchImpl<IAudioEditor3Position> {
public:
    STDMETHOD(SecToSamples)(LONG, LONGLONG*) override { return E_NOTIMPL; }
    STDMETHOD(SamplesToSec)(LONGLONG, LONG*) override { return E_NOTIMPL; }
    STDMETHOD(GoToMarker)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_StartSelect)(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_StartSelect)(LONGLONG) override { return E_NOTIMPL; }
    STDMETHOD(get_EndSelect)(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_EndSelect)(LONGLONG) override { return E_NOTIMPL; }
    STDMETHOD(get_StartView)(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_StartView)(LONGLONG) override { return E_NOTIMPL; }
    STDMETHOD(get_EndView)(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_EndView)(LONGLONG) override { return E_NOTIMPL; }
    STDMETHOD(get_Selected)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_Selected)(VARIANT_BOOL) override { return E_NOTIMPL; }
    // A getter without a put: the total follows from the document and cannot be set here.
    STDMETHOD(get_TotalSamples)(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHOD(get_Current)(LONGLONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_Current)(LONGLONG) override { return E_NOTIMPL; }
};

// Playback settings, with the device reached through a sub-object. The speed is a double, while
// Direction and PlayerType are plain LONG values, so an override has to check their range itself.
class IAudioEditor3PlaybackPending : public IDispatchImpl<IAudioEditor3Playback> {
public:
    STDMETHOD(get_Device)(IAudioEditor3Device**) override { return E_NOTIMPL; }
    STDMETHOD(get_SpeedEnabled)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_SpeedEnabled)(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_SpeedPercent)(double*) override { return E_NOTIMPL; }
    STDMETHOD(put_SpeedPercent)(double) override { return E_NOTIMPL; }
    STDMETHOD(get_Direction)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_Direction)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_PlayerType)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_PlayerType)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_StereoMode)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_StereoMode)(VARIANT_BOOL) override { return E_NOTIMPL; }
};

// Recorder settings, mostly LONG pairs. Overrides have to follow the exact types, as the flags
// here differ from those of the other interfaces.
class IAudioEditor3RecorderPending : public IDispatchImpl<IAudioEditor3Recorder> {
public:
    STDMETHOD(get_Device)(IAudioEditor3Device**) override { return E_NOTIMPL; }
    STDMETHOD(get_AccuAttackTime)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_AccuAttackTime)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_AccuAttackLevel)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_AccuAttackLevel)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_AccuReleaseTime)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_AccuReleaseTime)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_AccuReleaseLevel)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_AccuReleaseLevel)(LONG) override { return E_NOTIMPL; }
    // This flag and AGCEnabled are LONG, whereas SpeedEnabled and SmoothEnabled are VARIANT_BOOL;
    // an override may therefore receive values other than 0 and -1.
    STDMETHOD(get_AccuEnabled)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_AccuEnabled)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_AGCLowLevel)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_AGCLowLevel)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_AGCHighLevel)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_AGCHighLevel)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_AGCAttackTime)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_AGCAttackTime)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_AGCEnabled)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_AGCEnabled)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_RecorderType)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_RecorderType)(LONG) override { return E_NOTIMPL; }
};

// The control's main interface: document operations, settings and getters for the sub-objects.
// Since no member here changes state, a deriving class can override them in any order, but members
// that belong together, such as BeginOperations and EndOperations or a get and its put, should be
// taken over as a pair.
class IAudioEditor3Pending : public IDispatchImpl<IAudioEditor3> {
public:
    STDMETHOD(New)(LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    STDMETHOD(OpenFile)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(SaveFile)(BSTR, VARIANT_BOOL, LONG, LONG) override { return E_NOTIMPL; }
    STDMETHOD(Close)() override { return E_NOTIMPL; }
    STDMETHOD(Play)(LONG, LONG) override { return E_NOTIMPL; }
    STDMETHOD(Record)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(Stop)() override { return E_NOTIMPL; }
    STDMETHOD(Pause)() override { return E_NOTIMPL; }
    STDMETHOD(Continue)() override { return E_NOTIMPL; }
    STDMETHOD(GetAudioArray)(LONG, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHOD(PutAudioArray)(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHOD(Undo)() override { return E_NOTIMPL; }
    STDMETHOD(Redo)() override { return E_NOTIMPL; }
    STDMETHOD(Copy)() override { return E_NOTIMPL; }
    STDMETHOD(Cut)() override { return E_NOTIMPL; }
    STDMETHOD(DeleteSelect)() override { return E_NOTIMPL; }
    // Returned as a bare IUnknown, so the caller has to call QueryInterface for the interface it
    // needs and release both pointers.
    STDMETHOD(GetIAudioFile)(IUnknown**) override { return E_NOTIMPL; }
    STDMETHOD(GetIAudioCompress)(IUnknown**) override { return E_NOTIMPL; }
    STDMETHOD(BeginOperations)() override { return E_NOTIMPL; }
    STDMETHOD(EndOperations)() override { return E_NOTIMPL; }
    STDMETHOD(SynchronizeProperties)(IUnknown*, LONG, LONG, LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_TempDirectory)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_TempDirectory)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_TempFileName)(BSTR*) override { return E_NOTIMPL; }
    STDMETHOD(put_TempFileName)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_MarkerMouseEventsEnabled)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_MarkerMouseEventsEnabled)(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_MouseEventsEnabled)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_MouseEventsEnabled)(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_UndoRedoCount)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_UndoRedoCount)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_UndoEnabled)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(get_RedoEnabled)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(get_DXTransformEnabled)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_DXTransformEnabled)(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_VSTTransformEnabled)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_VSTTransformEnabled)(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_DXRecordEnabled)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_DXRecordEnabled)(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_PlayerEnabled)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_PlayerEnabled)(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_DTMFEnabled)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(put_DTMFEnabled)(VARIANT_BOOL) override { return E_NOTIMPL; }
    STDMETHOD(get_PreviewMode)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_PreviewMode)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_ScaleX)(IAudioEditor3Scale**) override { return E_NOTIMPL; }
    // The pointer is borrowed for the call; an override that stores it has to AddRef it and
    // release the one it replaces.
    STDMETHOD(put_ScaleX)(IAudioEditor3Scale*) override { return E_NOTIMPL; }
    STDMETHOD(get_ScaleY)(IAudioEditor3Scale**) override { return E_NOTIMPL; }
    STDMETHOD(put_ScaleY)(IAudioEditor3Scale*) override { return E_NOTIMPL; }
    STDMETHOD(get_Colors)(IAudioEditor3Colors**) override { return E_NOTIMPL; }
    STDMETHOD(put_Colors)(IAudioEditor3Colors*) override { return E_NOTIMPL; }
    // From here to get_Visualization the sub-objects have getters only, so a caller changes them
    // through their own members and cannot swap them.
    STDMETHOD(get_FileInfo)(IAudioEditor3FileInfo**) override { return E_NOTIMPL; }
    STDMETHOD(get_Recorder)(IAudioEditor3Recorder**) override { return E_NOTIMPL; }
    STDMETHOD(get_Playback)(IAudioEditor3Playback**) override { return E_NOTIMPL; }
    STDMETHOD(get_Transform)(IAudioEditor3Transform**) override { return E_NOTIMPL; }
    STDMETHOD(get_Position)(IAudioEditor3Position**) override { return E_NOTIMPL; }
    STDMETHOD(get_Channels)(IAudioEditor3Channel**) override { return E_NOTIMPL; }
    STDMETHOD(get_Markers)(IAudioEditor3Markers**) override { return E_NOTIMPL; }
    STDMETHOD(get_ConvertSampleType)(IAudioEditor3ConvertSampleType**) override { return E_NOTIMPL; }
    STDMETHOD(get_DXTransform)(IAudioEditor3DXTransform**) override { return E_NOTIMPL; }
    STDMETHOD(get_VSTTransform)(IAudioEditor3VSTTransform**) override { return E_NOTIMPL; }
    STDMETHOD(get_Visualization)(IAudioEditor3Visualization**) override { return E_NOTIMPL; }
    // An override reports EditorStatus values, where 0 means idle. The failure here writes no
    // status, so a caller that ignores the HRESULT may mistake its own initial 0 for an idle
    // control.
    STDMETHOD(get_Status)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(get_FrameRate)(float*) override { return E_NOTIMPL; }
    STDMETHOD(SetAdditionalParam)(BSTR, VARIANT) override { return E_NOTIMPL; }
    STDMETHOD(GetAdditionalParam)(BSTR, VARIANT*) override { return E_NOTIMPL; }
    STDMETHOD(Save)(BSTR, VARIANT_BOOL, LONG) override { return E_NOTIMPL; }
    // A raw byte pointer without a length: an override has to know the expected size from
    // elsewhere before it reads.
    STDMETHOD(SetSpectralBitmap)(BYTE*) override { return E_NOTIMPL; }
    STDMETHOD(SetDarkBitmap)(BYTE*) override { return E_NOTIMPL; }
    STDMETHOD(SetIAudioFile)(IUnknown*) override { return E_NOTIMPL; }
    STDMETHOD(OpenFileAs)(BSTR, LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_SampleTypeChanged)(VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHOD(OpenFileFromTmp)(BSTR, LONG, LONG, LONG, LONG) override { return E_NOTIMPL; }
};
