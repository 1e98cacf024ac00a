// The DXTransform sub-object: the DirectX plug-in host of the control.
#pragma once

#include "wavepane/document/SubObject.h"

class CAudioEditor3DXTransform : public CSubObject<CAudioEditor3DXTransform, IAudioEditor3DXTransform, &CLSID_AudioEditor3DXTransform, IAudioEditor3DXTransformPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);
};
