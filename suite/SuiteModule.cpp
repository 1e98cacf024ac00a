// The suite's server library: the object map of every component and the four exports.
#include "platform/com/com.h"

#include "interfaces/suite_devices.h"
#include "interfaces/suite_files.h"

DECLARE_COM_MODULE()

namespace {

HRESULT RegisterTypeLibs(bool bRegister)
{
    const std::string module = AtlThisModulePath();
    HRESULT hr = AtlRegisterTypeLib(TypeLib_SuiteFilesLib(), module, bRegister);
    HRESULT hr2 = AtlRegisterTypeLib(TypeLib_SuiteDevicesLib(), module, bRegister);
    return SUCCEEDED(hr) ? hr2 : hr;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return AtlDllCanUnloadNow(); }

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    return AtlDllGetClassObject(rclsid, riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    CAtlLocaleSwitch locale;
    HRESULT hr = AtlRegisterClasses(true);
    if (SUCCEEDED(hr)) hr = RegisterTypeLibs(true);
    return hr;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()
{
    CAtlLocaleSwitch locale;
    HRESULT hr = AtlRegisterClasses(false);
    HRESULT hrLib = RegisterTypeLibs(false);
    return SUCCEEDED(hr) ? hrLib : hr;
}
