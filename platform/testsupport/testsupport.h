// Helpers for test programs. The library's main() gives each test process a private registry
// store and temporary folder (removed at exit unless CHIMESMITH_KEEP_TEST_DIRS is set).
#pragma once

#include <string>

#include "platform/com/types.h"

namespace testsupport {

// The build folder.
std::string BuildDir();
// Path of a built library: BuildDir() + "/lib/" + name.
std::string LibraryPath(const std::string& name);
// Loads the library from LibraryPath(libName) and calls its DllRegisterServer / DllUnregisterServer.
HRESULT RegisterServer(const std::string& libName);
HRESULT UnregisterServer(const std::string& libName);
// This process's temporary folder (also $TMPDIR).
std::string TempDir();

}  // namespace testsupport
