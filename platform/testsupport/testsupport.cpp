#include "platform/testsupport/testsupport.h"

#include <dlfcn.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string g_root;  // this process's private folder
std::string g_tempDir;  // g_root + "/tmp"
pid_t g_owner = 0;  // the process that made it (forked children leave it alone)

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    std::remove(path);
    return 0;
}

void RemovePrivateFolder()
{
    if (g_root.empty() || getpid() != g_owner || std::getenv("CHIMESMITH_KEEP_TEST_DIRS")) return;
    nftw(g_root.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void MakePrivateFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/chimesmith-test-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        pattern = "/tmp/chimesmith-test-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::perror("testsupport: mkdtemp");
            std::exit(2);
        }
    }
    g_root = pattern;
    g_owner = getpid();
    g_tempDir = g_root + "/tmp";
    const std::string reg = g_root + "/reg";
    if (mkdir(reg.c_str(), 0700) != 0 || mkdir(g_tempDir.c_str(), 0700) != 0) {
        std::perror("testsupport: mkdir");
        std::exit(2);
    }
    setenv("TERNSUITE_REGISTRY_DIR", reg.c_str(), 1);
    setenv("TMPDIR", g_tempDir.c_str(), 1);
    // Tests never reach the machine's sound setup: unless a test names its own ALSA configuration,
    // ALSA sees an empty one and so no device.
    if (!std::getenv("ALSA_CONFIG_PATH")) {
        const std::string alsa = g_root + "/alsa-none.conf";
        if (FILE* f = std::fopen(alsa.c_str(), "w")) {
            std::fclose(f);
            setenv("ALSA_CONFIG_PATH", alsa.c_str(), 1);
        }
    }
    std::atexit(RemovePrivateFolder);
    if (std::getenv("CHIMESMITH_KEEP_TEST_DIRS")) std::fprintf(stderr, "testsupport: keeping %s\n", g_root.c_str());
}

HRESULT CallExport(const std::string& libName, const char* exportName)
{
    using Entry = HRESULT (*)();
    const std::string path = testsupport::LibraryPath(libName);
    void* lib = dlopen(path.c_str(), RTLD_NOW);  // kept loaded: its objects may outlive the call
    if (!lib) {
        std::fprintf(stderr, "testsupport: %s\n", dlerror());
        return CO_E_DLLNOTFOUND;
    }
    auto entry = reinterpret_cast<Entry>(dlsym(lib, exportName));
    if (!entry) {
        std::fprintf(stderr, "testsupport: %s has no %s\n", path.c_str(), exportName);
        return CO_E_ERRORINDLL;
    }
    return entry();
}

}  // namespace

namespace testsupport {

std::string BuildDir() { return CHIMESMITH_BUILD_DIR; }

std::string LibraryPath(const std::string& name) { return BuildDir() + "/lib/" + name; }

HRESULT RegisterServer(const std::string& libName) { return CallExport(libName, "DllRegisterServer"); }

HRESULT UnregisterServer(const std::string& libName) { return CallExport(libName, "DllUnregisterServer"); }

std::string TempDir()
{
    if (!g_tempDir.empty()) return g_tempDir;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace testsupport

int main(int argc, char** argv)
{
    MakePrivateFolder();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();  // the folder goes at exit, after every later exit handler
}
