#include "chimesmith/shell/ServerRegistration.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "platform/com/com.h"
#include "platform/registry/registry.h"

namespace chimesmith {

namespace {

// What each registration recorded: value name = the library's path, data = its file stamp.
const char* const kRegisteredServersKey = "Software\\Ternsuite\\Registered Servers";
constexpr LONG ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD kMaxKeyName = 256;

// "<modification time in ns>:<size>" of the file, empty when it can't be read.
std::string FileStamp(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    const long long mtime = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return std::to_string(mtime) + ":" + std::to_string(static_cast<long long>(st.st_size));
}

std::string CanonicalPath(const std::string& path)
{
    char buf[PATH_MAX];
    return ::realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Those of `servers` that some class of the store names as its in-process server. One pass over
// the classes, which ends as soon as every one of them is found.
std::set<std::string> ServersNamedInStore(const std::set<std::string>& servers)
{
    std::set<std::string> named;
    HKEY classes = nullptr;
    if (servers.empty() || RegOpenKeyEx(HKEY_CLASSES_ROOT, "CLSID", 0, KEY_READ, &classes) != ERROR_SUCCESS)
        return named;
    char name[kMaxKeyName];
    for (DWORD i = 0; named.size() < servers.size(); ++i) {
        DWORD length = kMaxKeyName;
        if (RegEnumKeyEx(classes, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        std::string server;
        if (RegReadString(HKEY_CLASSES_ROOT, std::string("CLSID\\") + name + "\\InprocServer32", "", &server) &&
            servers.contains(server))
            named.insert(std::move(server));
    }
    RegCloseKey(classes);
    return named;
}

// True when the file stamp recorded at the library's last registration is the file's own.
bool StampIsCurrent(const std::string& path)
{
    const std::string stamp = FileStamp(path);
    std::string recorded;
    return !stamp.empty() && RegReadString(HKEY_CURRENT_USER, kRegisteredServersKey, path, &recorded) &&
           recorded == stamp;
}

ServerRegistration Register(const std::string& path)
{
    void* library = ::dlopen(path.c_str(), RTLD_NOW);
    if (!library) return {path, TYPE_E_CANTLOADLIBRARY, ::dlerror()};
    auto entry = reinterpret_cast<PFN_DllRegisterServer>(::dlsym(library, "DllRegisterServer"));
    if (!entry) return {path, HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND), "no DllRegisterServer"};
    // The library stays loaded: the program creates its classes next.
    const HRESULT hr = entry();
    if (SUCCEEDED(hr)) RegWriteString(HKEY_CURRENT_USER, kRegisteredServersKey, path, FileStamp(path));
    return {path, hr, {}};
}

std::string ProgramLibFolder()
{
    const std::string program = CanonicalPath("/proc/self/exe");
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : program.substr(0, slash) + "/../lib";
}

}  // namespace

const std::vector<std::string>& ServerLibraryNames()
{
    static const std::vector<std::string> names = {"libsonoforge.so", "libsuite.so", "libwavepane.so"};
    return names;
}

bool IsRegistrationCurrent(const std::string& path)
{
    return StampIsCurrent(path) && ServersNamedInStore({path}).contains(path);
}

std::vector<ServerRegistration> RegisterServersIn(const std::string& folder, const std::vector<std::string>& names)
{
    std::vector<std::string> paths;
    std::set<std::string> stamped;  // recorded stamp current: the store is asked about these, once
    for (const std::string& name : names) {
        const std::string path = CanonicalPath(folder + "/" + name);
        if (path.empty()) continue;
        paths.push_back(path);
        if (StampIsCurrent(path)) stamped.insert(path);
    }
    const std::set<std::string> current = ServersNamedInStore(stamped);
    std::vector<std::string> stale;
    for (const std::string& path : paths)
        if (!current.contains(path)) stale.push_back(path);
    std::vector<ServerRegistration> done;
    if (stale.empty()) return done;
    const HRESULT init = CoInitializeEx(nullptr, 0);
    for (const std::string& path : stale) done.push_back(Register(path));
    if (SUCCEEDED(init)) CoUninitialize();
    return done;
}

std::vector<ServerRegistration> RegisterProgramServers()
{
    const std::string folder = ProgramLibFolder();
    if (folder.empty()) return {};
    std::vector<ServerRegistration> done = RegisterServersIn(folder, ServerLibraryNames());
    for (const ServerRegistration& r : done)
        if (FAILED(r.result))
            std::fprintf(stderr, "chimesmith: registering %s failed (0x%08X) %s\n", r.path.c_str(),
                         static_cast<unsigned>(r.result), r.message.c_str());
    return done;
}

}  // namespace chimesmith
