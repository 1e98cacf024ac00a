// The two components of each side of sound input and output, and the type that picks one:
// 1 the standard component, 2 the DirectX component, anything else neither. Every call goes to
// the component of the current type: with no such type it does nothing and yields S_OK, and a
// component that was never made fails with E_POINTER.
#pragma once

#include "interfaces/suite_devices.h"

template <class Standard, class DirectX>
struct CDeviceSelector {
    CComPtr<Standard> m_pStandard;
    CComPtr<DirectX> m_pDirectX;

    // `call` is applied to the component in use (a generic lambda: both have the same members).
    template <class Call>
    HRESULT Forward(LONG type, Call&& call) const
    {
        if (type == 1) return m_pStandard ? call(m_pStandard.p) : E_POINTER;
        if (type == 2) return m_pDirectX ? call(m_pDirectX.p) : E_POINTER;
        return S_OK;
    }
};

struct COutputSelector : CDeviceSelector<IAudioPlayer3, IAudioDXPlayer3> {
    LONG m_Type = 2;

    HRESULT OpenDevice(LONG rate, LONG channels, LONG bits, LONG mask) const
    {
        return Forward(m_Type, [&](auto* p) { return p->OpenDevice(rate, channels, bits, mask); });
    }
    HRESULT CloseDevice() const
    {
        return Forward(m_Type, [](auto* p) { return p->CloseDevice(); });
    }
    HRESULT PlayArray(SAFEARRAY** array) const
    {
        return Forward(m_Type, [&](auto* p) { return p->PlayArray(array); });
    }
    HRESULT GetRecentArray(LONG frames, SAFEARRAY** array) const
    {
        return Forward(m_Type, [&](auto* p) { return p->GetRecentArray(frames, array); });
    }
    // The DirectX player only.
    HRESULT SetBufferLength(LONG milliseconds) const
    {
        if (m_Type != 2) return S_OK;
        return m_pDirectX ? m_pDirectX->SetBufferLength(milliseconds) : E_POINTER;
    }
};

struct CInputSelector : CDeviceSelector<IAudioRecord3, IAudioDXRecord3> {
    LONG m_Type = 1;

    HRESULT OpenDevice(LONG rate, LONG channels, LONG bits, LONG mask) const
    {
        return Forward(m_Type, [&](auto* p) { return p->OpenDevice(rate, channels, bits, mask); });
    }
    HRESULT CloseDevice() const
    {
        return Forward(m_Type, [](auto* p) { return p->CloseDevice(); });
    }
    HRESULT GetRecordedArray(SAFEARRAY** array) const
    {
        return Forward(m_Type, [&](auto* p) { return p->GetRecordedArray(array); });
    }
    HRESULT GetRecentArray(LONG frames, SAFEARRAY** array) const
    {
        return Forward(m_Type, [&](auto* p) { return p->GetRecentArray(frames, array); });
    }
    HRESULT SetRecordLength(LONG milliseconds) const
    {
        return Forward(m_Type, [&](auto* p) { return p->SetRecordLength(milliseconds); });
    }
};
