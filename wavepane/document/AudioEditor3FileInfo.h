// The FileInfo sub-object: the document's format and the tags of its file, kept by the
// audio-information component it owns.
#pragma once

#include "interfaces/suite_files.h"
#include "wavepane/document/SubObject.h"

// Keeps no format values of its own: the format getters read the owner at the moment of the call.
// Its own state is one flag and one component reference, and both are public because the
// document's marker reading and writing use them directly.
class CAudioEditor3FileInfo : public CSubObject<CAudioEditor3FileInfo, IAudioEditor3FileInfo,
                                                &CLSID_AudioEditor3FileInfo, IAudioEditor3FileInfoPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);
    void FinalRelease();

    // Creates the audio-information component; false when it is not registered.
    bool CreateAudioInformation();
    // Afterwards the tag methods return E_POINTER and the document skips reading and writing
    // markers, until CreateAudioInformation succeeds again.
    void ReleaseAudioInformation() { m_pInformation.Release(); }

    STDMETHOD(get_SampleRate)(LONG* pVal) override;
    STDMETHOD(get_Channels)(LONG* pVal) override;
    STDMETHOD(get_SampleSize)(LONG* pVal) override;
    STDMETHOD(get_ChannelsMask)(LONG* pVal) override;
    STDMETHOD(get_FormatString)(BSTR* pVal) override;
    STDMETHOD(get_SaveExtraInfoEnabled)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_SaveExtraInfoEnabled)(VARIANT_BOOL newVal) override;
    // A setting of the shared component, not of this object: reading markers, writing markers and
    // SetAudioInformation each leave it at 2, whatever was put here.
    STDMETHOD(get_Mp3TagInfoVersion)(SHORT* pVal) override;
    STDMETHOD(put_Mp3TagInfoVersion)(SHORT newVal) override;
    STDMETHOD(SetAudioInformation)(BSTR FileName) override;

    STDMETHOD(get_Title)(BSTR* pVal) override;
    STDMETHOD(put_Title)(BSTR newVal) override;
    STDMETHOD(get_Year)(LONG* pVal) override;
    STDMETHOD(put_Year)(LONG newVal) override;
    STDMETHOD(get_Artist)(BSTR* pVal) override;
    STDMETHOD(put_Artist)(BSTR newVal) override;
    STDMETHOD(get_Album)(BSTR* pVal) override;
    STDMETHOD(put_Album)(BSTR newVal) override;
    STDMETHOD(get_Composer)(BSTR* pVal) override;
    STDMETHOD(put_Composer)(BSTR newVal) override;
    STDMETHOD(get_URL)(BSTR* pVal) override;
    STDMETHOD(put_URL)(BSTR newVal) override;
    STDMETHOD(get_Track)(LONG* pVal) override;
    STDMETHOD(put_Track)(LONG newVal) override;
    STDMETHOD(get_EncodedBy)(BSTR* pVal) override;
    STDMETHOD(put_EncodedBy)(BSTR newVal) override;
    STDMETHOD(get_Comments)(BSTR* pVal) override;
    STDMETHOD(put_Comments)(BSTR newVal) override;
    STDMETHOD(get_Copyright)(BSTR* pVal) override;
    STDMETHOD(put_Copyright)(BSTR newVal) override;
    STDMETHOD(get_Genre)(BSTR* pVal) override;
    STDMETHOD(put_Genre)(BSTR newVal) override;
    STDMETHOD(get_OriginalArtist)(BSTR* pVal) override;
    STDMETHOD(put_OriginalArtist)(BSTR newVal) override;

    // On by default. At 0, WriteMarkersToFile returns before it touches the component or the file;
    // SetAudioInformation does not look at this flag.
    VARIANT_BOOL m_SaveExtraInfoEnabled = 1;
    CComPtr<IAudioInformation> m_pInformation;
};
