// The Markers sub-object: the markers of the current document state.
#pragma once

#include "wavepane/document/SubObject.h"

class CAudioEditor3Position;

class CAudioEditor3Markers : public CSubObject<CAudioEditor3Markers, IAudioEditor3Markers, &CLSID_AudioEditor3Markers, IAudioEditor3MarkersPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    // The Position sub-object, whose history holds the markers.
    CAudioEditor3Position* m_pPositionObj = nullptr;
};
