// The standard COM interfaces. Interface classes have no virtual destructor: every slot sits where
// COM clients expect it (slot 0 QueryInterface, 1 AddRef, 2 Release, 3.. the interface's own).
#pragma once

#include "platform/com/SafeArray.h"

// Sets out the binary contract between COM clients and servers: pure virtual tables, the
// identifiers that name them, and the runtime calls that create and connect objects. A client gets
// an object through CoCreateInstance or a class factory, then reaches its other interfaces through
// QueryInterface, which hands out counted references. InterfaceId ties a C++ interface type to its
// identifier, so the typed QueryInterface and __uuidof take the IID from the type instead of from
// the caller. Method order is part of the contract: inserting or reordering a virtual method
// shifts the slots after it and breaks callers built against the old table.
inline constexpr IID IID_IUnknown = MakeGuid("00000000-0000-0000-C000-000000000046");
inline constexpr IID IID_IDispatch = MakeGuid("00020400-0000-0000-C000-000000000046");
inline constexpr IID IID_IClassFactory = MakeGuid("00000001-0000-0000-C000-000000000046");
inline constexpr IID IID_ISupportErrorInfo = MakeGuid("DF0B3D60-548F-101B-8E65-08002B2BD119");
inline constexpr IID IID_IErrorInfo = MakeGuid("1CF2B120-547D-101B-8E65-08002B2BD119");
inline constexpr IID IID_ICreateErrorInfo = MakeGuid("22F03340-547D-101B-8E65-08002B2BD119");
inline constexpr IID IID_IConnectionPointContainer = MakeGuid("B196B284-BAB4-101A-B69C-00AA00341D07");
inline constexpr IID IID_IConnectionPoint = MakeGuid("B196B286-BAB4-101A-B69C-00AA00341D07");
inline constexpr IID IID_IEnumConnections = MakeGuid("B196B287-BAB4-101A-B69C-00AA00341D07");
inline constexpr IID IID_IEnumConnectionPoints = MakeGuid("B196B285-BAB4-101A-B69C-00AA00341D07");
inline constexpr IID IID_IRunnableObject = MakeGuid("00000126-0000-0000-C000-000000000046");
inline constexpr IID IID_IObjectWithSite = MakeGuid("FC4801A3-2BA9-11CF-A229-00AA003D7352");
inline constexpr IID IID_IProvideClassInfo = MakeGuid("B196B283-BAB4-101A-B69C-00AA00341D07");
// By COM's rules this is what callers pass for the reserved riid argument of GetIDsOfNames and
// Invoke.
inline constexpr IID IID_NULL = GUID_NULL;

// Only pointers to it are used here, so a forward declaration is enough.
struct ITypeInfo;

struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) = 0;
    STDMETHOD_(ULONG, AddRef)() = 0;
    STDMETHOD_(ULONG, Release)() = 0;

    // A non-virtual template takes no slot, so the table layout is unchanged. A class that
    // overrides the two-argument form hides this one, so call it through an interface pointer.
    template <class Q>
    HRESULT QueryInterface(Q** pp);  // defined with InterfaceId in Atl.h
};

struct IDispatch : IUnknown {
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) = 0;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
    // Arguments in DISPPARAMS are stored last to first by the COM convention: for f(a, b),
    // rgvarg[0] holds b.
    STDMETHOD(Invoke)
    (DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
     EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
};

// CreateInstance makes objects of one class. LockServer(TRUE) keeps the server loaded between
// creations and has to be balanced by LockServer(FALSE).
struct IClassFactory : IUnknown {
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    STDMETHOD(LockServer)(BOOL fLock) = 0;
};

struct ISupportErrorInfo : IUnknown {
    STDMETHOD(InterfaceSupportsErrorInfo)(REFIID riid) = 0;
};

struct IErrorInfo : IUnknown {
    STDMETHOD(GetGUID)(GUID* pGUID) = 0;
    STDMETHOD(GetSource)(BSTR* pBstrSource) = 0;
    STDMETHOD(GetDescription)(BSTR* pBstrDescription) = 0;
    STDMETHOD(GetHelpFile)(BSTR* pBstrHelpFile) = 0;
    STDMETHOD(GetHelpContext)(DWORD* pdwHelpContext) = 0;
};

// The writing side of an error object. The reading side, IErrorInfo, is a separate interface on
// the same object, so after filling it in, query for IErrorInfo and pass that to SetErrorInfo.
struct ICreateErrorInfo : IUnknown {
    STDMETHOD(SetGUID)(REFGUID rguid) = 0;
    STDMETHOD(SetSource)(LPOLESTR szSource) = 0;
    STDMETHOD(SetDescription)(LPOLESTR szDescription) = 0;
    STDMETHOD(SetHelpFile)(LPOLESTR szHelpFile) = 0;
    STDMETHOD(SetHelpContext)(DWORD dwHelpContext) = 0;
};

// One live connection as IEnumConnections returns it. The enumerator adds a reference to pUnk, and
// the caller has to release it.
struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

// IConnectionPoint and its container refer to each other, so one of them must be declared ahead.
struct IConnectionPointContainer;

struct IEnumConnections : IUnknown {
    // Returns S_FALSE when fewer than cConnections entries were left, and pcFetched then tells how
    // many are filled in.
    STDMETHOD(Next)(ULONG cConnections, CONNECTDATA* rgcd, ULONG* pcFetched) = 0;
    STDMETHOD(Skip)(ULONG cConnections) = 0;
    STDMETHOD(Reset)() = 0;
    STDMETHOD(Clone)(IEnumConnections** ppEnum) = 0;
};

struct IConnectionPoint : IUnknown {
    STDMETHOD(GetConnectionInterface)(IID* pIID) = 0;
    STDMETHOD(GetConnectionPointContainer)(IConnectionPointContainer** ppCPC) = 0;
    // The cookie handed back is the only key Unadvise accepts, so the caller must keep it as long
    // as the sink is connected.
    STDMETHOD(Advise)(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    STDMETHOD(Unadvise)(DWORD dwCookie) = 0;
    STDMETHOD(EnumConnections)(IEnumConnections** ppEnum) = 0;
};

struct IEnumConnectionPoints : IUnknown {
    STDMETHOD(Next)(ULONG cConnections, IConnectionPoint** ppCP, ULONG* pcFetched) = 0;
    STDMETHOD(Skip)(ULONG cConnections) = 0;
    STDMETHOD(Reset)() = 0;
    STDMETHOD(Clone)(IEnumConnectionPoints** ppEnum) = 0;
};

// The entry point for events: a client finds the connection point for its sink's interface here,
// then calls Advise on it.
struct IConnectionPointContainer : IUnknown {
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) = 0;
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) = 0;
};

struct IRunnableObject : IUnknown {
    STDMETHOD(GetRunningClass)(CLSID* lpClsid) = 0;
    // The bind context is passed untyped, since this header declares no interface for it.
    STDMETHOD(Run)(void* pbc) = 0;
    STDMETHOD_(BOOL, IsRunning)() = 0;
    STDMETHOD(LockRunning)(BOOL fLock, BOOL fLastUnlockCloses) = 0;
    STDMETHOD(SetContainedObject)(BOOL fContained) = 0;
};

// Gives an object a pointer to its host. SetSite(nullptr) detaches it, and an object that keeps
// the site must release the old one when a new one arrives.
struct IObjectWithSite : IUnknown {
    STDMETHOD(SetSite)(IUnknown* pUnkSite) = 0;
    STDMETHOD(GetSite)(REFIID riid, void** ppvSite) = 0;
};

// Maps an interface type to its IID; the generated headers add a specialisation per interface.
template <class T>
struct InterfaceId;
// Pastes IID_ and the interface name together, so a constant of exactly that name must already
// exist. Use it at namespace scope, where InterfaceId can be specialised.
#define COM_DECLARE_IID(I)                           \
    template <>                                      \
    struct InterfaceId<I> {                          \
        static constexpr const IID& value = IID_##I; \
    };
// An interface without such a line still works with the two-argument QueryInterface, but __uuidof
// and the typed overload don't compile for it.
COM_DECLARE_IID(IUnknown)
COM_DECLARE_IID(IDispatch)
COM_DECLARE_IID(IClassFactory)
COM_DECLARE_IID(ISupportErrorInfo)
COM_DECLARE_IID(IErrorInfo)
COM_DECLARE_IID(ICreateErrorInfo)
COM_DECLARE_IID(IConnectionPointContainer)
COM_DECLARE_IID(IConnectionPoint)
COM_DECLARE_IID(IEnumConnections)
COM_DECLARE_IID(IEnumConnectionPoints)
COM_DECLARE_IID(IRunnableObject)
COM_DECLARE_IID(IObjectWithSite)

#define __uuidof(I) (InterfaceId<I>::value)

template <class Q>
HRESULT IUnknown::QueryInterface(Q** pp)
{
    // The two arguments select the virtual overload, so this adds no behaviour beyond supplying
    // the IID that belongs to Q.
    return QueryInterface(InterfaceId<Q>::value, reinterpret_cast<void**>(pp));
}

// COM runtime.
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
// Bits combine: 0x17 is the three server and handler bits above, 0x1, 0x2 and 0x4, plus 0x10.
constexpr DWORD CLSCTX_ALL = 0x17;
constexpr DWORD CLSCTX_INPROC = 0x3;

extern "C" {
// Initialisation is counted per thread: each successful call, S_FALSE included, needs its own
// CoUninitialize.
HRESULT CoInitializeEx(void* pvReserved, DWORD dwCoInit);
HRESULT CoInitialize(void* pvReserved);
void CoUninitialize();
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void* pvReserved, REFIID riid, void** ppv);
HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid);
// The string comes from the COM task allocator, and the caller frees it.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);
int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
void CoFreeUnusedLibraries();
HRESULT OleRun(IUnknown* pUnknown);

HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);
// The error object belongs to the calling thread, and passing null clears it. GetErrorInfo takes
// it away as it returns it, so a second call finds none.
HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
}

// Server exports, as every in-process server library defines them.
using PFN_DllGetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
using PFN_DllCanUnloadNow = HRESULT (*)();
using PFN_DllRegisterServer = HRESULT (*)();
