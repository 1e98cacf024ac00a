// The two components of each side of sound input and output, and the type that picks one:
// 1 the standard component, 2 the DirectX component, anything else neither.
#pragma once

#include "interfaces/suite_devices.h"

struct COutputSelector {
    CComPtr<IAudioPlayer3> m_pStandard;
    CComPtr<IAudioDXPlayer3> m_pDirectX;
    LONG m_Type = 2;
};

struct CInputSelector {
    CComPtr<IAudioRecord3> m_pStandard;
    CComPtr<IAudioDXRecord3> m_pDirectX;
    LONG m_Type = 1;
};
