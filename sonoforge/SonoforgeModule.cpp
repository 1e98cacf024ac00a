// The Sonoforge server library: its object map and the four exports.
#include "interfaces/sonoforge.h"
#include "sonoforge/EffectCoClass.h"

DECLARE_COM_MODULE()

extern const char kRgs_Sonoforge[];

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return AtlDllCanUnloadNow(); }

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    return AtlDllGetClassObject(rclsid, riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    CAtlLocaleSwitch locale;
    const std::string module = AtlThisModulePath();
    HRESULT hr = AtlRunScript(kRgs_Sonoforge, true, {{"APPID", kSonoforgeAppId}});
    if (SUCCEEDED(hr)) hr = AtlRegisterClasses(true);
    if (SUCCEEDED(hr)) hr = AtlRegisterTypeLib(TypeLib_SonoforgeLib(), module, true);
    return hr;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    CAtlLocaleSwitch locale;
    const std::string module = AtlThisModulePath();
    HRESULT hr = AtlRegisterClasses(false);
    HRESULT hrLib = AtlRegisterTypeLib(TypeLib_SonoforgeLib(), module, false);
    HRESULT hrModule = AtlRunScript(kRgs_Sonoforge, false, {{"APPID", kSonoforgeAppId}});
    if (SUCCEEDED(hr)) hr = hrLib;
    if (SUCCEEDED(hr)) hr = hrModule;
    return hr;
}
