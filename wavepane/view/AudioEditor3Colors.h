// The Colors sub-object: the colours of the view.
#pragma once

#include "wavepane/document/SubObject.h"

class CAudioEditor3Colors : public CSubObject<CAudioEditor3Colors, IAudioEditor3Colors, &CLSID_AudioEditor3Colors, IAudioEditor3ColorsPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);
};
