// regsvr [/u|-u] [/s|-s] <library.so>...: registers (or with /u unregisters) COM server libraries
// by calling their DllRegisterServer / DllUnregisterServer, like regsvr32.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/com.h"

namespace {

// Loads each library named on the command line and calls its register or unregister function by
// name. main reads all the arguments first, so an option applies to the whole list even when it
// stands behind a library. The exit code is 0 if all calls succeeded, 1 if one failed and 2 for
// wrong usage.
void Usage()
{
    std::fprintf(stderr,
                 "usage: regsvr [/u|-u] [/s|-s] <library.so>...\n"
                 "  /u  unregister (call DllUnregisterServer)\n"
                 "  /s  silent: print nothing on success\n");
}

// Calls the entry point of one library; prints the outcome.
bool Run(const std::string& path, const char* entryName, bool silent)
{
    // A bare file name means the file in the current folder, not a search of the library path.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW resolves the functions at load time, so a missing one is reported here and not in
    // the middle of the registration.
    void* lib = dlopen(file.c_str(), RTLD_NOW);
    if (!lib) {
        std::fprintf(stderr, "The module \"%s\" failed to load: %s\n", path.c_str(), dlerror());
        return false;
    }
    using Entry = HRESULT (*)();
    auto entry = reinterpret_cast<Entry>(dlsym(lib, entryName));
    if (!entry) {
        std::fprintf(stderr, "The module \"%s\" was loaded but the entry point %s was not found: %s\n", path.c_str(),
                     entryName, dlerror());
        return false;
    }
    const HRESULT hr = entry();
    if (FAILED(hr)) {
        std::fprintf(stderr, "%s in %s failed. Return code was: 0x%08X\n", entryName, path.c_str(),
                     static_cast<unsigned>(hr));
        return false;
    }
    if (!silent) std::printf("%s in %s succeeded.\n", entryName, path.c_str());
    return true;
}

// The letter must be given in lower case; the upper-case form is derived from it. The checks run
// left to right and stop at the first mismatch, so a shorter argument is not read past its end.
bool IsOption(const char* arg, char letter)
{
    return (arg[0] == '/' || arg[0] == '-') && (arg[1] == letter || arg[1] == (letter - 'a' + 'A')) && arg[2] == '\0';
}

}  // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    bool silent = false;
    std::vector<std::string> libraries;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (IsOption(arg, 'u')) {
            unregister = true;
        } else if (IsOption(arg, 's')) {
            silent = true;
        } else if ((arg[0] == '/' || arg[0] == '-') && std::strlen(arg) == 2) {
            Usage();
            return 2;
        } else {
            libraries.push_back(arg);
        }
    }
    if (libraries.empty()) {
        Usage();
        return 2;
    }
    const HRESULT init = CoInitializeEx(nullptr, 0);
    bool ok = true;
    for (const auto& library : libraries) {
        // Run stands before "&& ok" so that it is still called after an earlier library failed.
        ok = Run(library, unregister ? "DllUnregisterServer" : "DllRegisterServer", silent) && ok;
    }
    // Balances the initialisation just when it succeeded.
    if (SUCCEEDED(init)) CoUninitialize();
    return ok ? 0 : 1;
}
