// The Scale sub-object: one of the two scales (time and amplitude) of the view.
#pragma once

#include "wavepane/document/SubObject.h"

class CAudioEditor3Scale : public CSubObject<CAudioEditor3Scale, IAudioEditor3Scale, &CLSID_AudioEditor3Scale, IAudioEditor3ScalePending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);
};
