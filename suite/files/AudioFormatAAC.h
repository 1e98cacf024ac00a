// Tunemold's AAC format object: sample rate, channels, bitrate and the object type (AAC LC).
#pragma once

#include "suite/files/FilesCom.h"

// A plain holder of four values with usable defaults, so a client needs to set only what differs.
// Values are checked singly, never against each other, so the setters can be called in whatever
// order suits.
class CAudioFormatAAC : public CComObjectRootEx,
                        public CComCoClass<CAudioFormatAAC, &CLSID_AudioFormatAAC>,
                        public IDispatchImpl<IAudioFormatAAC>,
                        public ISupportErrorInfoImpl<&IID_IAudioFormatAAC> {
public:
    BEGIN_COM_MAP(CAudioFormatAAC)
    COM_INTERFACE_ENTRY(IAudioFormatAAC)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioFormatAAC)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(get_SampleRate)(LONG* pVal) override { return Get(pVal, m_rate); }
    STDMETHOD(put_SampleRate)(LONG newVal) override;
    STDMETHOD(get_Channels)(LONG* pVal) override { return Get(pVal, m_channels); }
    STDMETHOD(put_Channels)(LONG newVal) override;
    STDMETHOD(get_Bitrate)(LONG* pVal) override { return Get(pVal, m_bitrate); }
    STDMETHOD(put_Bitrate)(LONG newVal) override;
    STDMETHOD(get_ObjectType)(LONG* pVal) override { return Get(pVal, m_objectType); }
    STDMETHOD(put_ObjectType)(LONG newVal) override;

private:
    // Shared by the getters so that each tests the caller's pointer before writing through it.
    static HRESULT Get(LONG* out, LONG value)
    {
        if (!out) return E_POINTER;
        *out = value;
        return S_OK;
    }
    HRESULT Invalid(const char* text);

    // These defaults pass the setters' own checks, so an untouched object already describes 44100
    // Hz stereo AAC LC.
    LONG m_rate = 44100;
    LONG m_channels = 2;
    LONG m_bitrate = 128;
    LONG m_objectType = 2;
};
