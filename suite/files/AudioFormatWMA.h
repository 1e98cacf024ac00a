// Tunemold's WMA format object: the WMA profiles under a filter, and the selected one.
#pragma once

#include <vector>

#include "suite/files/FilesCom.h"
#include "suite/files/WmaProfiles.h"

// COM object whose three data members belong together: m_profiles is the result of m_filter, and
// m_selected counts into m_profiles. Code that changes one must bring the others in line, as
// put_ProfileFilter does.
class CAudioFormatWMA : public CComObjectRootEx,
                        public CComCoClass<CAudioFormatWMA, &CLSID_AudioFormatWMA>,
                        public IDispatchImpl<IAudioFormatWMA>,
                        public ISupportErrorInfoImpl<&IID_IAudioFormatWMA> {
public:
    BEGIN_COM_MAP(CAudioFormatWMA)
    COM_INTERFACE_ENTRY(IAudioFormatWMA)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioFormatWMA)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    END_COM_MAP()

    static HRESULT UpdateRegistry(bool bRegister);
    // ATL calls this once after creation, before a client gets the object, so the default filter
    // already has its list.
    HRESULT FinalConstruct();

    STDMETHOD(get_ProfileFilter)(BSTR* pVal) override;
    STDMETHOD(put_ProfileFilter)(BSTR newVal) override;
    STDMETHOD(get_ProfileCount)(LONG* pVal) override;
    STDMETHOD(get_ProfileName)(BSTR* pVal) override;
    STDMETHOD(get_Profile)(LONG* pVal) override;
    STDMETHOD(put_Profile)(LONG newVal) override;

private:
    std::string m_filter = "Query=All";
    std::vector<suitefiles::WmaProfile> m_profiles;
    // Subtract 1 before indexing m_profiles.
    LONG m_selected = 0;  // from 1; 0 none
};
