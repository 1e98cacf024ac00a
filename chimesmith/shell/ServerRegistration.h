// The program's server libraries (the effects, the suite's components, the editor control) kept
// registered in the user's registry store. A library's registration is current when the store
// names that very file as a class's server and records the file's modification time and size as
// those it registered; otherwise its DllRegisterServer runs again. No Qt: the start-up calls it
// before the application exists, and the build's registration tool links only the platform.
#pragma once

#include <string>
#include <vector>

#include "platform/com/types.h"

namespace chimesmith {

// The server libraries, in registration order: libsonoforge.so, libsuite.so, libwavepane.so.
const std::vector<std::string>& ServerLibraryNames();

// One library that was registered (or tried to be) and the outcome of its DllRegisterServer.
struct ServerRegistration {
    std::string path;  // canonical path of the library
    HRESULT result;  // of DllRegisterServer, or of loading the library
    std::string message;  // the loader's reason when the library could not be loaded
};

// True when the store's registration of the library at `path` (a canonical path) is current.
// Reads the store's classes; RegisterServersIn reads them once for all its libraries.
bool IsRegistrationCurrent(const std::string& path);

// Registers each library of `names` found in `folder` whose registration is not current. Missing
// files are skipped. Returns the libraries it registered, with their results.
std::vector<ServerRegistration> RegisterServersIn(const std::string& folder, const std::vector<std::string>& names);

// The same for the servers of the running program: ServerLibraryNames() in the lib folder beside
// the program's folder (bin/../lib, as built and as installed). Failures are reported on stderr.
std::vector<ServerRegistration> RegisterProgramServers();

}  // namespace chimesmith
