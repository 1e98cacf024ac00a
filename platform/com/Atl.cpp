/*
 * Implements the non-template half of the ATL-style layer: error info, interface lookup, class
 * factories, registration and connection points. Registration finds the library's own path, runs
 * its script with that path filled in and writes the type library keys. For events, a sink enters
 * a connection point's list through Advise and gets a cookie; FireDispatch then calls a snapshot
 * of that list, and Unadvise or UnadviseAll gives the references back. Sinks may call back into
 * the connection point at these moments, so the list is brought up to date before a sink is
 * released.
 */
#include "platform/com/Atl.h"
#include "platform/com/Registrar.h"
#include "platform/registry/registry.h"

#include <dlfcn.h>
#include <limits.h>
#include <locale.h>
#include <stdlib.h>

#include <algorithm>

// Returns hr unchanged even when no error object can be made, so a method can report and return in
// one statement.
HRESULT AtlSetErrorInfo(REFIID iid, const std::string& source, const std::string& description, HRESULT hr)
{
    ICreateErrorInfo* cei = nullptr;
    if (FAILED(CreateErrorInfo(&cei))) return hr;
    cei->SetGUID(iid);
    std::u16string src = Utf8ToUtf16(source);
    std::u16string desc = Utf8ToUtf16(description);
    cei->SetSource(src.data());
    cei->SetDescription(desc.data());
    IErrorInfo* ei = nullptr;
    if (SUCCEEDED(cei->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&ei)))) {
        SetErrorInfo(0, ei);
        // SetErrorInfo keeps its own reference for the thread, so both local ones are given up
        // here and below.
        ei->Release();
    }
    cei->Release();
    return hr;
}

std::string AtlProgIDFromCLSID(REFCLSID clsid)
{
    LPOLESTR progid = nullptr;
    if (FAILED(ProgIDFromCLSID(clsid, &progid)) || !progid) return {};
    std::string s = Utf16ToUtf8(std::u16string_view(progid, OleStrLen(progid)));
    // The string was allocated for the caller by ProgIDFromCLSID and must be freed with the COM
    // allocator.
    CoTaskMemFree(progid);
    return s;
}

// Walks the COM map up to the entry with a null piid. IID_IUnknown is answered from the first
// entry whatever the order of the rest, because COM compares objects by their IUnknown pointer and
// it must be the same each time. The map therefore needs at least one real entry.
HRESULT AtlInternalQueryInterface(void* pThis, const _ATL_INTMAP_ENTRY* entries, REFIID iid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    IUnknown* found = nullptr;
    if (iid == IID_IUnknown) {
        found = entries[0].cast(pThis);
    } else {
        for (const _ATL_INTMAP_ENTRY* e = entries; e->piid; ++e)
            if (*e->piid == iid) {
                found = e->cast(pThis);
                break;
            }
    }
    if (!found) return E_NOINTERFACE;
    // Counted through the interface found, so an aggregated object's reference lands on its outer
    // object.
    found->AddRef();
    *ppv = found;
    return S_OK;
}

// ---------------------------------------------------------------------------------------------

STDMETHODIMP CComClassFactory::QueryInterface(REFIID iid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *ppv = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CComClassFactory::AddRef()
{
    // The count starts at 1 for the object map's cached reference, which does not lock the module.
    // A first client takes it from 1 to 2 and locks; its Release goes from 2 to 1 and unlocks, so
    // an idle factory does not keep the library loaded.
    ULONG n = ++m_ref;
    if (n > 1) m_module->Lock();
    return n;
}

STDMETHODIMP_(ULONG) CComClassFactory::Release()
{
    ULONG n = --m_ref;
    if (n >= 1) m_module->Unlock();
    if (n == 0) delete this;
    return n;
}

STDMETHODIMP CComClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return m_create(outer, riid, ppv);
}

STDMETHODIMP CComClassFactory::LockServer(BOOL fLock)
{
    if (fLock)
        m_module->Lock();
    else
        m_module->Unlock();
    return S_OK;
}

// ---------------------------------------------------------------------------------------------

std::string AtlModulePath(const void* addressInModule)
{
    // dladdr names the library that contains the address; realpath then makes that name absolute
    // and resolves symbolic links. If it fails, the loader's name is used as it is.
    Dl_info info{};
    if (!dladdr(addressInModule, &info) || !info.dli_fname) return {};
    char buf[PATH_MAX];
    if (realpath(info.dli_fname, buf)) return buf;
    return info.dli_fname;
}

HRESULT AtlRunScriptForModule(const char* script, bool bRegister, const std::string& modulePath,
                              const AtlReplacements& replacements)
{
    if (!script) return E_INVALIDARG;
    CRegObject reg;
    reg.AddReplacement("MODULE", modulePath);
    for (const auto& r : replacements) reg.AddReplacement(r.first.c_str(), r.second);
    return bRegister ? reg.StringRegister(script) : reg.StringUnregister(script);
}

CAtlLocaleSwitch::CAtlLocaleSwitch()
{
    // The registration texts are formatted in the "C" locale, whatever the thread uses.
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    // uselocale changes only the calling thread and returns its previous locale, which the
    // destructor puts back. If the "C" locale could not be made, m_saved stays null and nothing is
    // switched in either direction.
    m_saved = c ? uselocale(c) : nullptr;
}

CAtlLocaleSwitch::~CAtlLocaleSwitch()
{
    if (m_saved) uselocale(static_cast<locale_t>(m_saved));
}

namespace {
// Writes the key's default value, the one with an empty name, and turns the bool into a Win32 code
// that the caller can chain.
LONG CreateWithDefault(HKEY root, const std::string& path, const std::string& value)
{
    return RegWriteString(root, path, "", value) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}
}  // namespace

// Version 1.0 of a library goes under TypeLib\{libid}\1.0, and each interface gets a key that
// points back to that libid and version. While registering, rc carries the first failure past the
// remaining writes.
HRESULT AtlRegisterTypeLib(const TypeLibInfo& lib, const std::string& modulePath, bool bRegister)
{
    const std::string libid = GuidToString(*lib.libid);
    const std::string version = std::to_string(lib.major) + "." + std::to_string(lib.minor);
    const std::string base = "TypeLib\\" + libid + "\\" + version;
    // The results of the deletes are ignored, so unregistering a library that was never registered
    // still succeeds.
    if (!bRegister) {
        RegDeleteTree(HKEY_CLASSES_ROOT, base.c_str());
        RegDeleteKey(HKEY_CLASSES_ROOT, ("TypeLib\\" + libid).c_str());  // only when no other version is left
        for (size_t i = 0; i < lib.count; ++i)
            RegDeleteTree(HKEY_CLASSES_ROOT, ("Interface\\" + GuidToString(*lib.interfaces[i].iid)).c_str());
        return S_OK;
    }
    LONG rc = CreateWithDefault(HKEY_CLASSES_ROOT, base, lib.helpstring ? lib.helpstring : "");
    if (rc == ERROR_SUCCESS) rc = CreateWithDefault(HKEY_CLASSES_ROOT, base + "\\0\\linux64", modulePath);
    if (rc == ERROR_SUCCESS) rc = CreateWithDefault(HKEY_CLASSES_ROOT, base + "\\FLAGS", "0");
    if (rc == ERROR_SUCCESS) rc = CreateWithDefault(HKEY_CLASSES_ROOT, base + "\\HELPDIR", "");
    // The loop also tests rc, so a failed write ends it before the next interface.
    for (size_t i = 0; rc == ERROR_SUCCESS && i < lib.count; ++i) {
        const std::string key = "Interface\\" + GuidToString(*lib.interfaces[i].iid);
        rc = CreateWithDefault(HKEY_CLASSES_ROOT, key, lib.interfaces[i].name);
        if (rc == ERROR_SUCCESS)
            rc = CreateWithDefault(HKEY_CLASSES_ROOT, key + "\\ProxyStubClsid32",
                                   "{00020424-0000-0000-C000-000000000046}");
        if (rc == ERROR_SUCCESS) rc = CreateWithDefault(HKEY_CLASSES_ROOT, key + "\\TypeLib", libid);
        if (rc == ERROR_SUCCESS)
            rc = RegWriteString(HKEY_CLASSES_ROOT, key + "\\TypeLib", "Version", version) ? ERROR_SUCCESS
                                                                                          : ERROR_CANTWRITE;
    }
    return rc == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(rc);
}

// ---------------------------------------------------------------------------------------------
// Connection points.

CComConnectionPoint::~CComConnectionPoint() { UnadviseAll(); }

STDMETHODIMP CComConnectionPoint::QueryInterface(REFIID iid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IConnectionPoint) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP CComConnectionPoint::GetConnectionInterface(IID* pIID)
{
    if (!pIID) return E_POINTER;
    *pIID = m_iid;
    return S_OK;
}

STDMETHODIMP CComConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC)
{
    if (!ppCPC) return E_POINTER;
    *ppCPC = m_container;
    // The null container has already been stored in the output, so the caller sees a null pointer
    // along with the error.
    if (!m_container) return E_UNEXPECTED;
    m_container->AddRef();
    return S_OK;
}

// The sink is asked for the outgoing interface, and the reference from that answer belongs to the
// list until Unadvise or UnadviseAll. Cookies count up from 1; a failed call leaves 0 in the
// output. Advising the same sink twice makes two connections with their own cookies.
STDMETHODIMP CComConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie)
{
    if (!pdwCookie) return E_POINTER;
    *pdwCookie = 0;
    if (!pUnkSink) return E_POINTER;
    IUnknown* sink = nullptr;
    if (FAILED(pUnkSink->QueryInterface(m_iid, reinterpret_cast<void**>(&sink))) || !sink)
        return CONNECT_E_CANNOTCONNECT;
    DWORD cookie = m_nextCookie++;
    m_connections.push_back({cookie, sink});
    *pdwCookie = cookie;
    return S_OK;
}

STDMETHODIMP CComConnectionPoint::Unadvise(DWORD dwCookie)
{
    auto it = std::find_if(m_connections.begin(), m_connections.end(),
                           [&](const Connection& c) { return c.cookie == dwCookie; });
    if (it == m_connections.end()) return CONNECT_E_NOCONNECTION;
    IUnknown* sink = it->sink;
    m_connections.erase(it);
    sink->Release();  // may re-enter; the list is already consistent
    return S_OK;
}

STDMETHODIMP CComConnectionPoint::EnumConnections(IEnumConnections** ppEnum)
{
    if (ppEnum) *ppEnum = nullptr;
    return E_NOTIMPL;
}

// The extra reference keeps a sink valid if it is unadvised during the firing; it still gets that
// event. The cast relies on the outgoing interface being derived from IDispatch, since the stored
// pointer is the sink's answer to that IID.
std::vector<IDispatch*> CComConnectionPoint::SnapshotSinks()
{
    std::vector<IDispatch*> sinks;
    sinks.reserve(m_connections.size());
    for (const Connection& c : m_connections) {
        c.sink->AddRef();
        sinks.push_back(static_cast<IDispatch*>(c.sink));
    }
    return sinks;
}

// Arguments come last first, as DISPPARAMS wants them. Sinks' return codes and results are
// dropped, so the caller gets S_OK whatever they answer.
HRESULT CComConnectionPoint::FireDispatch(DISPID dispid, VARIANT* argsReversed, UINT cArgs)
{
    if (m_connections.empty()) return S_OK;
    // The source stays alive while sinks run, whatever they do to it.
    if (m_controlling) m_controlling->AddRef();
    std::vector<IDispatch*> sinks = SnapshotSinks();
    DISPPARAMS dp = {argsReversed, nullptr, cArgs, 0};
    for (IDispatch* sink : sinks) {
        VARIANT result;
        VariantInit(&result);
        // An exception from one sink must not keep the event from the sinks after it.
        try {
            sink->Invoke(dispid, IID_NULL, 0, DISPATCH_METHOD, &dp, &result, nullptr, nullptr);
        } catch (...) {
        }
        VariantClear(&result);
    }
    for (IDispatch* sink : sinks) sink->Release();
    // Comes last because this may destroy the source, and the connection point inside it; no
    // member may be touched afterwards.
    if (m_controlling) m_controlling->Release();
    return S_OK;
}

void CComConnectionPoint::UnadviseAll()
{
    std::vector<Connection> old;
    // Emptied before the first Release, so a sink that calls back finds no connections and cannot
    // be released twice.
    old.swap(m_connections);
    for (const Connection& c : old) c.sink->Release();
}

// Finds the source's connection point for iid and advises there. The smart pointers drop the
// container and the point on return; the cookie in pdw is what the caller needs to end the
// connection.
HRESULT AtlAdvise(IUnknown* pUnkCP, IUnknown* pUnk, const IID& iid, DWORD* pdw)
{
    if (!pUnkCP) return E_INVALIDARG;
    CComPtr<IConnectionPointContainer> cpc;
    HRESULT hr = pUnkCP->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc));
    if (FAILED(hr)) return hr;
    CComPtr<IConnectionPoint> cp;
    hr = cpc->FindConnectionPoint(iid, &cp);
    if (FAILED(hr)) return hr;
    return cp->Advise(pUnk, pdw);
}

// Needs the same iid as the matching AtlAdvise. CComConnectionPoint numbers its cookies separately
// for each point, so cookie 1 may exist on two points of one source.
HRESULT AtlUnadvise(IUnknown* pUnkCP, const IID& iid, DWORD dw)
{
    if (!pUnkCP) return E_INVALIDARG;
    CComPtr<IConnectionPointContainer> cpc;
    HRESULT hr = pUnkCP->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc));
    if (FAILED(hr)) return hr;
    CComPtr<IConnectionPoint> cp;
    hr = cpc->FindConnectionPoint(iid, &cp);
    if (FAILED(hr)) return hr;
    return cp->Unadvise(dw);
}
