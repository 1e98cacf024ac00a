/*
 * Checks the environment that the support library's main() prepares before the tests run, and how
 * library names become paths and load errors.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/testsupport/testsupport.h"

namespace {

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

TEST(TestSupport, EachProcessHasPrivateFolders)
{
    const std::string tmp = testsupport::TempDir();
    ASSERT_TRUE(IsFolder(tmp));
    EXPECT_EQ(tmp, std::getenv("TMPDIR"));
    // Drops the last component: /tmp/chimesmith-test-ab12cd/tmp gives /tmp/chimesmith-test-ab12cd,
    // which also holds reg.
    const std::string root = tmp.substr(0, tmp.rfind('/'));
    EXPECT_NE(std::string::npos, root.find("chimesmith-test-"));
    const char* reg = std::getenv("TERNSUITE_REGISTRY_DIR");
    ASSERT_NE(nullptr, reg);
    EXPECT_EQ(root + "/reg", reg);
    EXPECT_TRUE(IsFolder(reg));
}

TEST(TestSupport, LibrariesLiveInTheBuildFolder)
{
    EXPECT_TRUE(IsFolder(testsupport::BuildDir()));
    EXPECT_EQ(testsupport::BuildDir() + "/lib/libx.so", testsupport::LibraryPath("libx.so"));
    // Loading fails before the export is looked up; a library lacking the export would give
    // CO_E_ERRORINDLL.
    EXPECT_EQ(CO_E_DLLNOTFOUND, testsupport::RegisterServer("libno-such-server.so"));
    EXPECT_EQ(CO_E_DLLNOTFOUND, testsupport::UnregisterServer("libno-such-server.so"));
}
