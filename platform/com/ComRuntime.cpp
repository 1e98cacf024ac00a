// The COM runtime: apartments, class lookup through the registry, in-process servers by dlopen.
#include "platform/com/Interfaces.h"
#include "platform/registry/registry.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <string>

namespace {

// Each thread counts its own initializations; t_model is set only when the count leaves zero.
thread_local int t_initCount = 0;
thread_local DWORD t_model = 0;

struct ServerLibrary {
    void* handle = nullptr;
    PFN_DllGetClassObject getClassObject = nullptr;
    PFN_DllCanUnloadNow canUnloadNow = nullptr;
};

// A function-local static is built on first use, so lookups made during static initialization
// still find a constructed mutex. It guards the map in Libraries().
std::mutex& LibraryMutex()
{
    static std::mutex m;
    return m;
}

std::map<std::string, ServerLibrary>& Libraries()
{
    static std::map<std::string, ServerLibrary> libs;
    return libs;
}

bool ReadDefault(const std::string& path, std::string* out) { return RegReadString(HKEY_CLASSES_ROOT, path, "", out); }

// Returns a copy of the cached entry for this exact path, loading the library on first use. The
// lock is held across dlopen and the insertion, so two threads asking for the same path cannot
// both load it. Failures are not cached, and a later call tries again.
HRESULT LoadServer(const std::string& path, ServerLibrary* out)
{
    std::lock_guard<std::mutex> lock(LibraryMutex());
    auto it = Libraries().find(path);
    if (it != Libraries().end()) {
        *out = it->second;
        return S_OK;
    }
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return CO_E_DLLNOTFOUND;
    ServerLibrary lib;
    lib.handle = h;
    lib.getClassObject = reinterpret_cast<PFN_DllGetClassObject>(dlsym(h, "DllGetClassObject"));
    lib.canUnloadNow = reinterpret_cast<PFN_DllCanUnloadNow>(dlsym(h, "DllCanUnloadNow"));
    // Only DllGetClassObject is required; canUnloadNow may stay null in a cached entry.
    if (!lib.getClassObject) {
        dlclose(h);
        return CO_E_ERRORINDLL;
    }
    Libraries()[path] = lib;
    *out = lib;
    return S_OK;
}

}  // namespace

extern "C" {

HRESULT CoInitializeEx(void*, DWORD dwCoInit)
{
    if (t_initCount > 0) {
        ++t_initCount;
        return (t_model == dwCoInit) ? S_FALSE : RPC_E_CHANGED_MODE;
    }
    t_initCount = 1;
    t_model = dwCoInit;
    return S_OK;
}

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize()
{
    // Surplus calls leave the count at zero. t_model needs no reset, because the next first
    // initialization overwrites it.
    if (t_initCount > 0) --t_initCount;
}

// Turns a class id into a registry path, the path into a loaded library, and lets that library's
// entry point fill ppv. LoadServer has dropped its lock by the time the entry point runs, so a
// server may look up further classes from inside it.
HRESULT CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext, void*, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // One in-process bit is enough; other context bits set beside it are ignored.
    if (!(dwClsContext & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
    std::string path;
    if (!ReadDefault("CLSID\\" + GuidToString(rclsid) + "\\InprocServer32", &path) || path.empty())
        return REGDB_E_CLASSNOTREG;
    ServerLibrary lib;
    HRESULT hr = LoadServer(path, &lib);
    if (FAILED(hr)) return hr;
    return lib.getClassObject(rclsid, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // An aggregated object must first be asked for IUnknown, as the outer object needs the inner
    // one's own IUnknown to control its lifetime.
    if (pUnkOuter && riid != IID_IUnknown) return E_INVALIDARG;
    IClassFactory* cf = nullptr;
    HRESULT hr = CoGetClassObject(rclsid, dwClsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&cf));
    if (FAILED(hr)) return hr;
    hr = cf->CreateInstance(pUnkOuter, riid, ppv);
    // The factory is needed for this one call only and is released whether or not creation
    // succeeded.
    cf->Release();
    return hr;
}

// Text that starts with a brace is tried as a GUID first; if it does not parse, or has no brace,
// it is looked up as a ProgID.
HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid)
{
    if (!lpsz || !pclsid) return E_INVALIDARG;
    std::string s = Utf16ToUtf8(std::u16string_view(lpsz, OleStrLen(lpsz)));
    if (!s.empty() && s[0] == '{' && GuidFromString(s, pclsid)) return S_OK;
    return CLSIDFromProgID(lpsz, pclsid);
}

HRESULT CLSIDFromProgID(LPCOLESTR lpszProgID, CLSID* lpclsid)
{
    if (!lpszProgID || !lpclsid) return E_INVALIDARG;
    *lpclsid = GUID_NULL;
    std::string progid = Utf16ToUtf8(std::u16string_view(lpszProgID, OleStrLen(lpszProgID)));
    // A backslash would make the registry path reach into a deeper key instead of naming one
    // ProgID.
    if (progid.empty() || progid.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
    std::string text;
    if (!ReadDefault(progid + "\\CLSID", &text)) return CO_E_CLASSSTRING;
    return GuidFromString(text, lpclsid) ? S_OK : CO_E_CLASSSTRING;
}

// The caller owns the returned text and frees it with CoTaskMemFree; on failure the output stays
// null.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID)
{
    if (!lplpszProgID) return E_INVALIDARG;
    *lplpszProgID = nullptr;
    std::string progid;
    if (!ReadDefault("CLSID\\" + GuidToString(clsid) + "\\ProgID", &progid)) return REGDB_E_CLASSNOTREG;
    std::u16string w = Utf8ToUtf16(progid);
    auto* out = static_cast<OLECHAR*>(CoTaskMemAlloc((w.size() + 1) * sizeof(OLECHAR)));
    if (!out) return E_OUTOFMEMORY;
    std::memcpy(out, w.c_str(), (w.size() + 1) * sizeof(OLECHAR));
    *lplpszProgID = out;
    return S_OK;
}

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax)
{
    std::u16string w = Utf8ToUtf16(GuidToString(rguid));
    // The count includes the terminator: 38 characters need cchMax of at least 39, and 39 is
    // returned. A smaller buffer gets 0 and is not written to.
    if (!lpsz || cchMax < int(w.size() + 1)) return 0;
    std::memcpy(lpsz, w.c_str(), (w.size() + 1) * sizeof(OLECHAR));
    return int(w.size() + 1);
}

// Libraries stay loaded for the life of the process: objects and class factories handed out
// may outlive any answer DllCanUnloadNow gave.
void CoFreeUnusedLibraries() {}

HRESULT OleRun(IUnknown* pUnknown)
{
    if (!pUnknown) return E_INVALIDARG;
    IRunnableObject* run = nullptr;
    // An object without IRunnableObject has no run step, so this counts as success.
    if (FAILED(pUnknown->QueryInterface(IID_IRunnableObject, reinterpret_cast<void**>(&run))) || !run) return S_OK;
    HRESULT hr = run->Run(nullptr);
    run->Release();
    return hr;
}

}  // extern "C"
