// Per-thread COM error information.
#include "platform/com/Interfaces.h"

#include <atomic>
#include <new>

namespace {

// One object with two faces: a producer fills it through ICreateErrorInfo, a consumer reads it
// through IErrorInfo. Both share one reference count.
class CErrorInfo final : public IErrorInfo, public ICreateErrorInfo {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        // IUnknown is answered through the IErrorInfo base each time, because COM compares
        // IUnknown pointers to decide whether two interfaces belong to the same object.
        if (riid == IID_IUnknown || riid == IID_IErrorInfo)
            *ppv = static_cast<IErrorInfo*>(this);
        else if (riid == IID_ICreateErrorInfo)
            *ppv = static_cast<ICreateErrorInfo*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_ref; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_ref;
        // The strings are freed here, as the class has no destructor that would do it.
        if (n == 0) {
            SysFreeString(m_source);
            SysFreeString(m_description);
            SysFreeString(m_helpFile);
            delete this;
        }
        return n;
    }

    STDMETHODIMP GetGUID(GUID* g) override
    {
        if (!g) return E_INVALIDARG;
        *g = m_guid;
        return S_OK;
    }
    STDMETHODIMP GetSource(BSTR* p) override { return CopyOut(m_source, p); }
    STDMETHODIMP GetDescription(BSTR* p) override { return CopyOut(m_description, p); }
    STDMETHODIMP GetHelpFile(BSTR* p) override { return CopyOut(m_helpFile, p); }
    STDMETHODIMP GetHelpContext(DWORD* p) override
    {
        if (!p) return E_INVALIDARG;
        *p = m_helpContext;
        return S_OK;
    }

    STDMETHODIMP SetGUID(REFGUID g) override
    {
        m_guid = g;
        return S_OK;
    }
    STDMETHODIMP SetSource(LPOLESTR s) override { return Replace(&m_source, s); }
    STDMETHODIMP SetDescription(LPOLESTR s) override { return Replace(&m_description, s); }
    STDMETHODIMP SetHelpFile(LPOLESTR s) override { return Replace(&m_helpFile, s); }
    STDMETHODIMP SetHelpContext(DWORD c) override
    {
        m_helpContext = c;
        return S_OK;
    }

private:
    // Gives the caller its own copy, to be freed with SysFreeString. A field that was never set
    // yields null and S_OK; copying by length keeps embedded NULs.
    static HRESULT CopyOut(BSTR s, BSTR* out)
    {
        if (!out) return E_INVALIDARG;
        *out = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        return (s && !*out) ? E_OUTOFMEMORY : S_OK;
    }
    static HRESULT Replace(BSTR* field, LPOLESTR s)
    {
        // The copy is made before the old string is freed, so running out of memory leaves the
        // field unchanged. A null argument clears it.
        BSTR copy = s ? SysAllocString(s) : nullptr;
        if (s && !copy) return E_OUTOFMEMORY;
        SysFreeString(*field);
        *field = copy;
        return S_OK;
    }

    // Starts at one: the creator already holds the first reference.
    std::atomic<ULONG> m_ref{1};
    GUID m_guid = GUID_NULL;
    BSTR m_source = nullptr;
    BSTR m_description = nullptr;
    BSTR m_helpFile = nullptr;
    DWORD m_helpContext = 0;
};

// Released when the thread ends.
struct ThreadErrorSlot {
    // An owned reference, or null when no error is pending.
    IErrorInfo* info = nullptr;
    ~ThreadErrorSlot()
    {
        if (info) info->Release();
    }
};
thread_local ThreadErrorSlot t_error;

}  // namespace

extern "C" {

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo)
{
    if (!pperrinfo) return E_INVALIDARG;
    auto* e = new (std::nothrow) CErrorInfo;
    *pperrinfo = e;
    return e ? S_OK : E_OUTOFMEMORY;
}

// Takes a reference of its own, so the caller still releases its pointer. Null clears the pending
// error.
HRESULT SetErrorInfo(ULONG, IErrorInfo* perrinfo)
{
    // AddRef comes before Release so that setting the object already in the slot cannot destroy it
    // in between.
    if (perrinfo) perrinfo->AddRef();
    if (t_error.info) t_error.info->Release();
    t_error.info = perrinfo;
    return S_OK;
}

// Reading consumes the error: a second call on the same thread returns S_FALSE and null until a
// new one is set.
HRESULT GetErrorInfo(ULONG, IErrorInfo** pperrinfo)
{
    if (!pperrinfo) return E_INVALIDARG;
    *pperrinfo = t_error.info;  // ownership moves to the caller; the slot is cleared
    t_error.info = nullptr;
    return *pperrinfo ? S_OK : S_FALSE;
}

}  // extern "C"
