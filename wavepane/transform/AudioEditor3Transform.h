// The Transform sub-object: the effect operations on the selection.
#pragma once

#include "wavepane/document/SubObject.h"

class CAudioEditor3Transform : public CSubObject<CAudioEditor3Transform, IAudioEditor3Transform, &CLSID_AudioEditor3Transform, IAudioEditor3TransformPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);
};
