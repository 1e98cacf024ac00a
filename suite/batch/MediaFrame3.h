// Ironmarl's media frame: a block of bytes (a WAVEFORMATEX, then PCM) with its start time and
// duration in milliseconds.
#pragma once

#include "interfaces/suite_batch.h"
#include "platform/com/com.h"

#include <vector>

class CMediaFrame3 : public CComObjectRootEx,
                     public CComCoClass<CMediaFrame3, &CLSID_MediaFrame3>,
                     public IDispatchImpl<IMediaFrame3>,
                     public ISupportErrorInfoImpl<&IID_IMediaFrame3> {
public:
    BEGIN_COM_MAP(CMediaFrame3)
    COM_INTERFACE_ENTRY(IMediaFrame3)
    COM_INTERFACE_ENTRY2(IDispatch, IMediaFrame3)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(put_Size)(LONG newVal) override;
    STDMETHOD(GetData)(BYTE** Data) override;
    STDMETHOD(get_Size)(LONG* pVal) override;
    STDMETHOD(put_StartTime)(double newVal) override;
    STDMETHOD(get_StartTime)(double* pVal) override;
    STDMETHOD(put_Duration)(double newVal) override;
    STDMETHOD(get_Duration)(double* pVal) override;

    // The frame's bytes, for a frame made inside the suite.
    std::vector<BYTE>& Bytes() { return m_Data; }

private:
    std::vector<BYTE> m_Data;
    double m_StartTime = 0;
    double m_Duration = 0;
};
