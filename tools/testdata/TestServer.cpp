// A server library whose registration writes one class key; REGSVR_TEST_FAIL makes it fail.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "platform/com/Registrar.h"

namespace {

// The braces give nesting: the quoted text is the class key's default value, and %MODULE% is
// filled in by Run.
const char* const kScript = R"(
HKCR
{
    NoRemove CLSID
    {
        ForceRemove {6A1C0E55-2B7D-4F3A-9E61-0D2C8B4F7A10} = s 'Regsvr Test'
        {
            InprocServer32 = s '%MODULE%'
        }
    }
}
)";

HRESULT Run(bool doRegister)
{
    // Tested before any registry work, so a forced failure writes no key.
    if (std::getenv("REGSVR_TEST_FAIL")) return SELFREG_E_CLASS;
    Dl_info info{};
    // dladdr finds the library from the address of a function inside it, which gives the path for
    // %MODULE%.
    if (!dladdr(reinterpret_cast<void*>(&Run), &info) || !info.dli_fname) return E_FAIL;
    CRegObject registrar;
    registrar.AddReplacement("MODULE", info.dli_fname);
    return doRegister ? registrar.StringRegister(kScript) : registrar.StringUnregister(kScript);
}

}  // namespace

extern "C" HRESULT DllRegisterServer() { return Run(true); }

extern "C" HRESULT DllUnregisterServer() { return Run(false); }
