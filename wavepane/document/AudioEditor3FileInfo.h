// The FileInfo sub-object: the document's format and the tags of its file, kept by the
// audio-information component it owns.
#pragma once

#include "interfaces/suite_files.h"
#include "wavepane/document/SubObject.h"

class CAudioEditor3FileInfo
    : public CSubObject<CAudioEditor3FileInfo, IAudioEditor3FileInfo, &CLSID_AudioEditor3FileInfo, IAudioEditor3FileInfoPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);
    void FinalRelease();

    // Creates the audio-information component; false when it is not registered.
    bool CreateAudioInformation();
    void ReleaseAudioInformation() { m_pAudioInfo.Release(); }

    CComPtr<IAudioInformation> m_pAudioInfo;
};
