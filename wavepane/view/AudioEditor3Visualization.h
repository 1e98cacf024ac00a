// The Visualization sub-object: marker and view display settings of the control.
#pragma once

#include "wavepane/document/SubObject.h"

class CAudioEditor3Visualization : public CSubObject<CAudioEditor3Visualization, IAudioEditor3Visualization, &CLSID_AudioEditor3Visualization, IAudioEditor3VisualizationPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);
};
