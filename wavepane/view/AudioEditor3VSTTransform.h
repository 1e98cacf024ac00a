// The VSTTransform sub-object: the VST plug-in host of the control.
#pragma once

#include "wavepane/document/SubObject.h"

class CAudioEditor3VSTTransform : public CSubObject<CAudioEditor3VSTTransform, IAudioEditor3VSTTransform, &CLSID_AudioEditor3VSTTransform, IAudioEditor3VSTTransformPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);
};
