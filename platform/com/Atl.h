// ATL-style helpers: smart pointers, object roots, COM maps, class factories, the per-module
// object map, IDispatch over the generated tables, error info, sites and connection points.
#pragma once

#include "platform/com/Dispatch.h"

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Smart types.

template <class T>
class CComPtr {
public:
    CComPtr() = default;
    CComPtr(T* p) : p(p)
    {
        if (p) p->AddRef();
    }
    CComPtr(const CComPtr& o) : p(o.p)
    {
        if (p) p->AddRef();
    }
    CComPtr(CComPtr&& o) noexcept : p(o.p) { o.p = nullptr; }
    ~CComPtr() { Release(); }
    CComPtr& operator=(T* q)
    {
        if (q) q->AddRef();
        Release();
        p = q;
        return *this;
    }
    CComPtr& operator=(const CComPtr& o) { return *this = o.p; }
    CComPtr& operator=(CComPtr&& o) noexcept
    {
        if (this != std::addressof(o)) {
            Release();
            p = o.p;
            o.p = nullptr;
        }
        return *this;
    }
    void Release()
    {
        if (p) {
            T* q = p;
            p = nullptr;
            q->Release();
        }
    }
    T* operator->() const { return p; }
    operator T*() const { return p; }
    T** operator&() { return &p; }
    T* Detach()
    {
        T* q = p;
        p = nullptr;
        return q;
    }
    void Attach(T* q)
    {
        Release();
        p = q;
    }
    template <class Q>
    HRESULT QueryInterface(Q** pp) const
    {
        if (!p) return E_POINTER;
        return p->QueryInterface(InterfaceId<Q>::value, reinterpret_cast<void**>(pp));
    }
    HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD ctx = CLSCTX_ALL)
    {
        Release();
        return ::CoCreateInstance(clsid, outer, ctx, InterfaceId<T>::value, reinterpret_cast<void**>(&p));
    }
    HRESULT CopyTo(T** pp) const
    {
        if (!pp) return E_POINTER;
        *pp = p;
        if (p) p->AddRef();
        return S_OK;
    }
    T* p = nullptr;
};

template <class T>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() = default;
    explicit CComQIPtr(IUnknown* u)
    {
        if (u) u->QueryInterface(InterfaceId<T>::value, reinterpret_cast<void**>(&this->p));
    }
};

// Creates a class's object for IUnknown, puts it in the running state (OleRun, whose result is
// not looked at) and asks it for `iid` (by default I's) into `out`, released first.
template <class I>
HRESULT AtlCreateRunning(REFCLSID clsid, CComPtr<I>& out, REFIID iid = InterfaceId<I>::value)
{
    out.Release();
    CComPtr<IUnknown> unk;
    HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unk));
    if (FAILED(hr) || !unk) return FAILED(hr) ? hr : E_NOINTERFACE;
    OleRun(unk);
    return unk->QueryInterface(iid, reinterpret_cast<void**>(&out));
}

class CComBSTR {
public:
    CComBSTR() = default;
    CComBSTR(const OLECHAR* s) : m_str(SysAllocString(s)) {}
    CComBSTR(const char* utf8) : m_str(utf8 ? SysAllocStringUtf8(utf8) : nullptr) {}
    CComBSTR(const std::string& utf8) : m_str(SysAllocStringUtf8(utf8)) {}
    CComBSTR(const CComBSTR& o) : m_str(o.Copy()) {}
    CComBSTR(CComBSTR&& o) noexcept : m_str(o.m_str) { o.m_str = nullptr; }
    ~CComBSTR() { SysFreeString(m_str); }
    CComBSTR& operator=(const CComBSTR& o)
    {
        if (this != std::addressof(o)) {
            SysFreeString(m_str);
            m_str = o.Copy();
        }
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& o) noexcept
    {
        if (this != std::addressof(o)) {
            SysFreeString(m_str);
            m_str = o.m_str;
            o.m_str = nullptr;
        }
        return *this;
    }
    operator BSTR() const { return m_str; }
    BSTR* operator&() { return &m_str; }
    BSTR Copy() const { return m_str ? SysAllocStringLen(m_str, SysStringLen(m_str)) : nullptr; }
    HRESULT CopyTo(BSTR* out) const
    {
        if (!out) return E_POINTER;
        *out = Copy();
        return (m_str && !*out) ? E_OUTOFMEMORY : S_OK;
    }
    BSTR Detach()
    {
        BSTR s = m_str;
        m_str = nullptr;
        return s;
    }
    void Attach(BSTR s)
    {
        SysFreeString(m_str);
        m_str = s;
    }
    void Empty()
    {
        SysFreeString(m_str);
        m_str = nullptr;
    }
    UINT Length() const { return SysStringLen(m_str); }
    std::string Utf8() const { return BstrToUtf8(m_str); }
    BSTR m_str = nullptr;
};

class CComVariant : public VARIANT {
public:
    CComVariant() { VariantInit(this); }
    CComVariant(const VARIANT& v)
    {
        VariantInit(this);
        VariantCopy(this, &v);
    }
    CComVariant(const CComVariant& v)
    {
        VariantInit(this);
        VariantCopy(this, &v);
    }
    CComVariant(LONG v)
    {
        VariantInit(this);
        vt = VT_I4;
        lVal = v;
    }
    CComVariant(double v)
    {
        VariantInit(this);
        vt = VT_R8;
        dblVal = v;
    }
    CComVariant(float v)
    {
        VariantInit(this);
        vt = VT_R4;
        fltVal = v;
    }
    CComVariant(bool v)
    {
        VariantInit(this);
        vt = VT_BOOL;
        boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    }
    CComVariant(const char* s)
    {
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = SysAllocStringUtf8(s ? s : "");
    }
    CComVariant(IUnknown* u)
    {
        VariantInit(this);
        vt = VT_UNKNOWN;
        punkVal = u;
        if (u) u->AddRef();
    }
    ~CComVariant() { VariantClear(this); }
    CComVariant& operator=(const CComVariant& v)
    {
        if (this != std::addressof(v)) VariantCopy(this, &v);
        return *this;
    }
    HRESULT Clear() { return VariantClear(this); }
    HRESULT ChangeType(VARTYPE t) { return VariantChangeType(this, this, 0, t); }
    HRESULT Detach(VARIANT* out)
    {
        if (!out) return E_POINTER;
        VariantClear(out);
        *out = *this;
        VariantInit(this);
        return S_OK;
    }
};

// ---------------------------------------------------------------------------------------------
// Error info.

// Publishes error info (interface IID, source, description) on this thread and returns hr.
HRESULT AtlSetErrorInfo(REFIID iid, const std::string& source, const std::string& description, HRESULT hr);
// The ProgID registered for a class, or "" when it has none.
std::string AtlProgIDFromCLSID(REFCLSID clsid);

// ---------------------------------------------------------------------------------------------
// Object roots and COM maps.

struct _ATL_INTMAP_ENTRY {
    const IID* piid;
    IUnknown* (*cast)(void* pThis);
};

HRESULT AtlInternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* entries, REFIID iid, void** ppv);

// Module lock count of the server library the object lives in (per module).
class CAtlModule;
__attribute__((visibility("hidden"))) CAtlModule& AtlModule();

class CAtlModule {
public:
    LONG Lock() { return ++m_lockCount; }
    LONG Unlock() { return --m_lockCount; }
    LONG GetLockCount() const { return m_lockCount; }
    std::mutex& CreationLock() { return m_cs; }

private:
    std::atomic<LONG> m_lockCount{0};
    std::mutex m_cs;
};

class CComObjectRootBase {
public:
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    void SetOuterUnknown(IUnknown* outer) { m_pOuterUnknown = outer; }
    IUnknown* GetOuterUnknown() const { return m_pOuterUnknown; }
    ULONG InternalAddRef() { return ++m_dwRef; }
    ULONG InternalRelease() { return --m_dwRef; }
    ULONG OuterAddRef() { return m_pOuterUnknown->AddRef(); }
    ULONG OuterRelease() { return m_pOuterUnknown->Release(); }
    HRESULT OuterQueryInterface(REFIID iid, void** ppv) { return m_pOuterUnknown->QueryInterface(iid, ppv); }

protected:
    ULONG m_dwRef = 0;
    IUnknown* m_pOuterUnknown = nullptr;
};

// Objects are used by one thread at a time (apartment model); the count need not be atomic.
class CComObjectRootEx : public CComObjectRootBase {};
using CComObjectRoot = CComObjectRootEx;
class CComSingleThreadModel {};
class CComMultiThreadModel {};

#define BEGIN_COM_MAP(x)                          \
public:                                           \
    using _ComMapClass = x;                       \
    static const _ATL_INTMAP_ENTRY* _GetEntries() \
    {                                             \
        static const _ATL_INTMAP_ENTRY _entries[] = {
#define COM_INTERFACE_ENTRY(I) \
    {&InterfaceId<I>::value, [](void* p) -> IUnknown* { return static_cast<I*>(static_cast<_ComMapClass*>(p)); }},
#define COM_INTERFACE_ENTRY2(I, via) \
    {&InterfaceId<I>::value,         \
     [](void* p) -> IUnknown* { return static_cast<I*>(static_cast<via*>(static_cast<_ComMapClass*>(p))); }},
#define COM_INTERFACE_ENTRY_IID(iid, I) \
    {&iid, [](void* p) -> IUnknown* { return static_cast<I*>(static_cast<_ComMapClass*>(p)); }},
#define END_COM_MAP()                                                    \
    {                                                                    \
        nullptr, nullptr                                                 \
    }                                                                    \
    }                                                                    \
    ;                                                                    \
    return _entries;                                                     \
    }                                                                    \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppv)              \
    {                                                                    \
        return AtlInternalQueryInterface(this, _GetEntries(), iid, ppv); \
    }                                                                    \
    IUnknown* GetUnknown() { return _GetEntries()[0].cast(this); }       \
    IUnknown* GetControllingUnknown() { return m_pOuterUnknown ? m_pOuterUnknown : GetUnknown(); }

// The most derived object: its IUnknown members override every interface's.
template <class Base>
class CComObject final : public Base {
public:
    CComObject(void* = nullptr) { AtlModule().Lock(); }
    ~CComObject()
    {
        this->m_dwRef = 1;  // guard against re-entrant deletion during FinalRelease
        this->FinalRelease();
        AtlModule().Unlock();
    }
    STDMETHODIMP_(ULONG) AddRef() override { return this->InternalAddRef(); }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = this->InternalRelease();
        if (n == 0) delete this;
        return n;
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override { return this->_InternalQueryInterface(iid, ppv); }

    // A new object with a reference count of 0 (FinalConstruct has run).
    static HRESULT CreateInstance(CComObject<Base>** pp)
    {
        if (!pp) return E_POINTER;
        *pp = nullptr;
        auto* p = new (std::nothrow) CComObject<Base>();
        if (!p) return E_OUTOFMEMORY;
        p->InternalAddRef();
        HRESULT hr = p->FinalConstruct();
        p->InternalRelease();
        if (FAILED(hr)) {
            delete p;
            return hr;
        }
        *pp = p;
        return S_OK;
    }
};

// The inner object of an aggregate: interface IUnknowns delegate to the outer object.
template <class Base>
class CComContainedObject : public Base {
public:
    STDMETHODIMP_(ULONG) AddRef() override { return this->OuterAddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return this->OuterRelease(); }
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override { return this->OuterQueryInterface(iid, ppv); }
};

template <class Contained>
class CComAggObject final : public IUnknown {
public:
    explicit CComAggObject(IUnknown* outer)
    {
        AtlModule().Lock();
        m_contained.SetOuterUnknown(outer);
    }
    ~CComAggObject()
    {
        m_contained.FinalRelease();
        AtlModule().Unlock();
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_ref; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_ref;
        if (n == 0) {
            m_ref = 1;
            delete this;
        }
        return n;
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (iid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        return m_contained._InternalQueryInterface(iid, ppv);
    }
    HRESULT FinalConstruct() { return m_contained.FinalConstruct(); }

    ULONG m_ref = 0;
    CComContainedObject<Contained> m_contained;
};

// Creates T (plain or aggregated) and asks it for riid.
template <class T>
struct CComCreator2 {
    static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        try {
            if (outer) {
                if (riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
                auto* agg = new (std::nothrow) CComAggObject<T>(outer);
                if (!agg) return E_OUTOFMEMORY;
                agg->m_ref = 1;
                HRESULT hr = agg->FinalConstruct();
                agg->m_ref = 0;
                if (FAILED(hr)) {
                    delete agg;
                    return hr;
                }
                agg->AddRef();
                hr = agg->QueryInterface(riid, ppv);
                agg->Release();
                return hr;
            }
            CComObject<T>* obj = nullptr;
            HRESULT hr = CComObject<T>::CreateInstance(&obj);
            if (FAILED(hr)) return hr == E_OUTOFMEMORY ? E_OUTOFMEMORY : hr;
            obj->AddRef();
            hr = obj->QueryInterface(riid, ppv);
            obj->Release();
            return hr;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_UNEXPECTED;
        }
    }
};

// ---------------------------------------------------------------------------------------------
// The object map of a server library and its exports.

struct _ATL_OBJMAP_ENTRY {
    const CLSID* pclsid;
    HRESULT (*UpdateRegistry)(bool bRegister);
    HRESULT (*CreateInstance)(IUnknown* outer, REFIID riid, void** ppv);
    IClassFactory* pCF;  // made on the first request
    _ATL_OBJMAP_ENTRY* pNext;
};

__attribute__((visibility("hidden"))) _ATL_OBJMAP_ENTRY*& AtlObjectMapHead();

struct CAtlObjectMapAutoEntry {
    explicit CAtlObjectMapAutoEntry(_ATL_OBJMAP_ENTRY* e)
    {
        // Appended so the map keeps the order of registration.
        _ATL_OBJMAP_ENTRY** p = &AtlObjectMapHead();
        while (*p) p = &(*p)->pNext;
        *p = e;
    }
};

#define OBJECT_ENTRY_AUTO(clsid, class_)                                                                          \
    namespace {                                                                                                   \
    _ATL_OBJMAP_ENTRY _objmap_##class_ = {&clsid, &class_::UpdateRegistry, &CComCreator2<class_>::CreateInstance, \
                                          nullptr, nullptr};                                                      \
    CAtlObjectMapAutoEntry _objmap_auto_##class_(&_objmap_##class_);                                              \
    }

// Class factory shared by every class of a module. The object map's cached reference does not
// lock the module; every further reference and LockServer do.
class CComClassFactory final : public IClassFactory {
public:
    CComClassFactory(HRESULT (*create)(IUnknown*, REFIID, void**), CAtlModule* module)
        : m_create(create), m_module(module)
    {
    }
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    STDMETHODIMP LockServer(BOOL fLock) override;

private:
    HRESULT (*m_create)(IUnknown*, REFIID, void**);
    CAtlModule* m_module;
    std::atomic<ULONG> m_ref{1};
};

// Module state of a server library: path, replacements for its scripts, exports.
struct ModuleInfo {
    std::string path;  // full path of the loaded library
};
std::string AtlModulePath(const void* addressInModule);

using AtlReplacements = std::vector<std::pair<std::string, std::string>>;

// Runs a registration script with %MODULE% = modulePath and the given extra replacements.
HRESULT AtlRunScriptForModule(const char* script, bool bRegister, const std::string& modulePath,
                              const AtlReplacements& replacements);
// The same for the calling module (the library this inline function is compiled into).
inline HRESULT AtlRunScript(const char* script, bool bRegister, const AtlReplacements& replacements = {})
{
    return AtlRunScriptForModule(script, bRegister, AtlModulePath(reinterpret_cast<const void*>(&AtlObjectMapHead)),
                                 replacements);
}
inline std::string AtlThisModulePath() { return AtlModulePath(reinterpret_cast<const void*>(&AtlObjectMapHead)); }

// A type library as the generated headers describe it; registered under HKCR\TypeLib and
// HKCR\Interface.
struct TypeLibInterfaceInfo {
    const IID* iid;
    const char* name;
};
struct TypeLibInfo {
    const GUID* libid;
    const char* name;
    const char* helpstring;
    WORD major, minor;
    const TypeLibInterfaceInfo* interfaces;
    size_t count;
};
HRESULT AtlRegisterTypeLib(const TypeLibInfo& lib, const std::string& modulePath, bool bRegister);
// The locale switch of registration: the calling thread's locale is restored in every case.
class CAtlLocaleSwitch {
public:
    CAtlLocaleSwitch();
    ~CAtlLocaleSwitch();

private:
    void* m_saved;
};

// Export helpers of a server library (inline: they act on the calling module's map and locks).
inline HRESULT AtlDllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (_ATL_OBJMAP_ENTRY* e = AtlObjectMapHead(); e; e = e->pNext) {
        if (*e->pclsid != rclsid) continue;
        {
            std::lock_guard<std::mutex> lock(AtlModule().CreationLock());
            if (!e->pCF) {
                e->pCF = new (std::nothrow) CComClassFactory(e->CreateInstance, &AtlModule());
                if (!e->pCF) return E_OUTOFMEMORY;
            }
        }
        return e->pCF->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}
inline HRESULT AtlDllCanUnloadNow() { return AtlModule().GetLockCount() == 0 ? S_OK : S_FALSE; }
// Runs every class's UpdateRegistry in map order; the first failure ends the sequence.
inline HRESULT AtlRegisterClasses(bool bRegister)
{
    for (_ATL_OBJMAP_ENTRY* e = AtlObjectMapHead(); e; e = e->pNext) {
        HRESULT hr = e->UpdateRegistry(bRegister);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

// What a server library registers beside its classes: an optional module script (with its
// replacements, e.g. the AppID), its type libraries, and optionally its own class registration
// (by default AtlRegisterClasses over the object map).
struct AtlServerInfo {
    const char* script = nullptr;
    AtlReplacements replacements;
    std::vector<const TypeLibInfo*> typeLibs;
    HRESULT (*registerClasses)(bool bRegister) = nullptr;
};

// Registers or unregisters every type library of the calling module; all are tried, the first
// failure is returned.
__attribute__((visibility("hidden"))) inline HRESULT AtlRegisterTypeLibs(const std::vector<const TypeLibInfo*>& libs,
                                                                         bool bRegister)
{
    const std::string module = AtlThisModulePath();
    HRESULT hr = S_OK;
    for (const TypeLibInfo* lib : libs) {
        const HRESULT h = AtlRegisterTypeLib(*lib, module, bRegister);
        if (SUCCEEDED(hr)) hr = h;
    }
    return hr;
}

// DllRegisterServer: the module script, then the classes, then the type libraries; the first
// failure ends the sequence.
__attribute__((visibility("hidden"))) inline HRESULT AtlDllRegisterServer(const AtlServerInfo& server)
{
    CAtlLocaleSwitch locale;
    HRESULT hr = server.script ? AtlRunScript(server.script, true, server.replacements) : S_OK;
    if (SUCCEEDED(hr)) hr = server.registerClasses ? server.registerClasses(true) : AtlRegisterClasses(true);
    if (SUCCEEDED(hr)) hr = AtlRegisterTypeLibs(server.typeLibs, true);
    return hr;
}

// DllUnregisterServer: the classes, the type libraries and the module script are all removed;
// the first failure (in that order) is returned.
__attribute__((visibility("hidden"))) inline HRESULT AtlDllUnregisterServer(const AtlServerInfo& server)
{
    CAtlLocaleSwitch locale;
    HRESULT hr = server.registerClasses ? server.registerClasses(false) : AtlRegisterClasses(false);
    const HRESULT hrLib = AtlRegisterTypeLibs(server.typeLibs, false);
    if (SUCCEEDED(hr)) hr = hrLib;
    if (server.script) {
        const HRESULT hrModule = AtlRunScript(server.script, false, server.replacements);
        if (SUCCEEDED(hr)) hr = hrModule;
    }
    return hr;
}

// Defines the four exports of a server library; `server` is an expression of type
// AtlServerInfo, evaluated on each registration call.
#define DECLARE_SERVER_EXPORTS(server)                                                                           \
    extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return AtlDllCanUnloadNow(); } \
    extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid,    \
                                                                                void** ppv)                      \
    {                                                                                                            \
        return AtlDllGetClassObject(rclsid, riid, ppv);                                                          \
    }                                                                                                            \
    extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()                                \
    {                                                                                                            \
        return AtlDllRegisterServer(server);                                                                     \
    }                                                                                                            \
    extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()                              \
    {                                                                                                            \
        return AtlDllUnregisterServer(server);                                                                   \
    }

// Defines the module's object map and module object (hidden per library) in one source file.
#define DECLARE_COM_MODULE()                                                     \
    __attribute__((visibility("hidden"))) _ATL_OBJMAP_ENTRY*& AtlObjectMapHead() \
    {                                                                            \
        static _ATL_OBJMAP_ENTRY* head = nullptr;                                \
        return head;                                                             \
    }                                                                            \
    __attribute__((visibility("hidden"))) CAtlModule& AtlModule()                \
    {                                                                            \
        static CAtlModule module;                                                \
        return module;                                                           \
    }

// The script text and extra replacements of a class, for UpdateRegistry.
#define DECLARE_REGISTRY_SCRIPT(script) \
    static HRESULT UpdateRegistry(bool bRegister) { return AtlRunScript(script, bRegister); }

// ---------------------------------------------------------------------------------------------
// Coclass helpers.

template <class T, const CLSID* pclsid>
class CComCoClass {
public:
    static const CLSID& GetObjectCLSID() { return *pclsid; }
    static HRESULT Error(const char* text, REFIID iid, HRESULT hr)
    {
        return AtlSetErrorInfo(iid, AtlProgIDFromCLSID(*pclsid), text, hr);
    }
    template <class Q>
    static HRESULT CreateInstance(Q** pp)
    {
        return CComCreator2<T>::CreateInstance(nullptr, InterfaceId<Q>::value, reinterpret_cast<void**>(pp));
    }
};

template <class T>
class IDispatchImpl : public T {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override
    {
        if (ppTInfo) *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override
    {
        return DispGetIDsOfNames(DispatchInfo<T>::Get(), rgszNames, cNames, rgDispId);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD wFlags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep,
                        UINT* argErr) override
    {
        return DispInvokeTable(static_cast<T*>(this), DispatchInfo<T>::Get(), id, wFlags, params, result, excep,
                               argErr);
    }
};

template <const IID* piid>
class ISupportErrorInfoImpl : public ISupportErrorInfo {
public:
    STDMETHODIMP InterfaceSupportsErrorInfo(REFIID riid) override { return riid == *piid ? S_OK : S_FALSE; }
};

template <class T>
class IObjectWithSiteImpl : public IObjectWithSite {
public:
    STDMETHODIMP SetSite(IUnknown* site) override
    {
        m_spUnkSite = site;
        return S_OK;
    }
    STDMETHODIMP GetSite(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (!m_spUnkSite) return E_FAIL;
        return m_spUnkSite->QueryInterface(riid, ppv);
    }
    CComPtr<IUnknown> m_spUnkSite;
};

// ---------------------------------------------------------------------------------------------
// Connection points.

// One outgoing interface of a source object. Lives inside its container and takes its references
// on the container's controlling unknown.
class CComConnectionPoint final : public IConnectionPoint {
public:
    CComConnectionPoint(const IID& iid) : m_iid(iid) {}
    ~CComConnectionPoint();
    void SetContainer(IUnknown* controlling, IConnectionPointContainer* container)
    {
        m_controlling = controlling;
        m_container = container;
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return m_controlling ? m_controlling->AddRef() : 1; }
    STDMETHODIMP_(ULONG) Release() override { return m_controlling ? m_controlling->Release() : 1; }
    STDMETHODIMP GetConnectionInterface(IID* pIID) override;
    STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    STDMETHODIMP Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    STDMETHODIMP Unadvise(DWORD dwCookie) override;
    STDMETHODIMP EnumConnections(IEnumConnections** ppEnum) override;

    const IID& iid() const { return m_iid; }
    // The sinks in connection order, each with a reference the caller releases.
    std::vector<IDispatch*> SnapshotSinks();
    // Calls Invoke(dispid) on every sink; the source stays alive during the calls.
    HRESULT FireDispatch(DISPID dispid, VARIANT* argsReversed, UINT cArgs);
    void UnadviseAll();

private:
    struct Connection {
        DWORD cookie;
        IUnknown* sink;  // the sink's answer to the outgoing IID
    };
    const IID& m_iid;
    IUnknown* m_controlling = nullptr;
    IConnectionPointContainer* m_container = nullptr;
    std::vector<Connection> m_connections;
    DWORD m_nextCookie = 1;
};

struct _ATL_CONNMAP_ENTRY {
    CComConnectionPoint* (*get)(void* pThis);
};

// Container over the class's connection point map (BEGIN_CONNECTION_POINT_MAP).
template <class T>
class IConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override
    {
        if (ppEnum) *ppEnum = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override
    {
        if (!ppCP) return E_POINTER;
        *ppCP = nullptr;
        T* self = static_cast<T*>(this);
        for (const _ATL_CONNMAP_ENTRY* e = T::_GetConnMap(); e->get; ++e) {
            CComConnectionPoint* cp = e->get(self);
            if (cp->iid() == riid) {
                cp->SetContainer(self->GetControllingUnknown(), this);
                cp->AddRef();
                *ppCP = cp;
                return S_OK;
            }
        }
        return CONNECT_E_NOCONNECTION;
    }
    // Called from FinalRelease: drops every sink.
    void UnadviseAllConnections()
    {
        T* self = static_cast<T*>(this);
        for (const _ATL_CONNMAP_ENTRY* e = T::_GetConnMap(); e->get; ++e) e->get(self)->UnadviseAll();
    }
};

#define BEGIN_CONNECTION_POINT_MAP(x)              \
    using _CPMapClass = x;                         \
    static const _ATL_CONNMAP_ENTRY* _GetConnMap() \
    {                                              \
        static const _ATL_CONNMAP_ENTRY _entries[] = {
// Names the generated proxy class (CProxy_<events><T>) that owns the connection point.
#define CONNECTION_POINT_ENTRY(proxy) \
    {[](void* p) -> CComConnectionPoint* { return &static_cast<proxy*>(static_cast<_CPMapClass*>(p))->m_cp; }},
#define END_CONNECTION_POINT_MAP() \
    {                              \
        nullptr                    \
    }                              \
    }                              \
    ;                              \
    return _entries;               \
    }

// Base of the generated proxies: owns the connection point of one outgoing interface.
template <class T, const IID* piid>
class IConnectionPointImpl {
public:
    IConnectionPointImpl() : m_cp(*piid) {}
    CComConnectionPoint m_cp;

protected:
    HRESULT FireEvent(DISPID dispid, VARIANT* argsReversed, UINT cArgs)
    {
        T* self = static_cast<T*>(this);
        m_cp.SetContainer(self->GetControllingUnknown(), static_cast<IConnectionPointContainer*>(self));
        return m_cp.FireDispatch(dispid, argsReversed, cArgs);
    }
};

// Connects a sink to a source's connection point.
HRESULT AtlAdvise(IUnknown* pUnkCP, IUnknown* pUnk, const IID& iid, DWORD* pdw);
HRESULT AtlUnadvise(IUnknown* pUnkCP, const IID& iid, DWORD dw);

// Runs a COM method body, turning any escaping exception into an HRESULT with its error info.
template <class F>
HRESULT ComBoundary(F&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return AtlSetErrorInfo(IID_NULL, std::string(), "Out of memory.", E_OUTOFMEMORY);
    } catch (const std::exception& e) {
        return AtlSetErrorInfo(IID_NULL, std::string(), e.what(), E_UNEXPECTED);
    } catch (...) {
        return AtlSetErrorInfo(IID_NULL, std::string(), "Unexpected error.", E_UNEXPECTED);
    }
}

// The IDispatch side every event sink shares: QueryInterface answers IUnknown, IDispatch and the
// outgoing IID given at construction (which a sink may choose at run time), and there is no type
// information. The reference count, the names and Invoke are the sink's own.
class CDispEventSinkBase : public IDispatch {
public:
    explicit CDispEventSinkBase(const IID& events) : m_events(events) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == m_events) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* p) override
    {
        if (!p) return E_POINTER;
        *p = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** pp) override
    {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    // The outgoing interface this sink answers.
    const IID& EventsIid() const { return m_events; }

private:
    const IID m_events;
};

// A sink for a dispinterface: answers IDispatch for the outgoing IID and unpacks each event into
// a call of the generated <events>Handler's virtual member. Owned by its holder (not reference
// counted to death); Advise/Unadvise against a source's connection point.
template <class Handler>
class IDispEventImpl : public CDispEventSinkBase, public Handler {
public:
    IDispEventImpl() : CDispEventSinkBase(InterfaceId<Handler>::value) {}
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_sinkRefs; }
    STDMETHODIMP_(ULONG) Release() override { return --m_sinkRefs; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT c, LCID, DISPID* ids) override
    {
        return DispGetIDsOfNames(DispatchInfo<Handler>::Get(), names, c, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result, EXCEPINFO* ei,
                        UINT* argErr) override
    {
        return DispInvokeTable(static_cast<Handler*>(this), DispatchInfo<Handler>::Get(), id, flags, dp, result, ei,
                               argErr);
    }

    HRESULT DispEventAdvise(IUnknown* source)
    {
        if (m_source) return E_UNEXPECTED;
        HRESULT hr = AtlAdvise(source, static_cast<IDispatch*>(this), InterfaceId<Handler>::value, &m_cookie);
        if (SUCCEEDED(hr)) m_source = source;
        return hr;
    }
    HRESULT DispEventUnadvise()
    {
        if (!m_source) return S_FALSE;
        IUnknown* source = m_source;
        m_source = nullptr;
        return AtlUnadvise(source, InterfaceId<Handler>::value, m_cookie);
    }
    bool IsAdvised() const { return m_source != nullptr; }

private:
    ULONG m_sinkRefs = 0;
    IUnknown* m_source = nullptr;  // not held: the holder keeps the source alive while advised
    DWORD m_cookie = 0;
};
