/*
 * The tests run RegisterServersIn and IsRegistrationCurrent on real shared libraries copied into a
 * temporary folder, then compare the returned entries with what the registry holds. One class is
 * shared by the tests and is never removed, so each test copies the server into a folder of its
 * own: a registration left by another test names another path and does not count as current. The
 * order of the calls inside a test matters, since each call starts from the store the previous one
 * left.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "chimesmith/shell/ServerRegistration.h"
#include "platform/registry/registry.h"
#include "platform/testsupport/testsupport.h"

using namespace chimesmith;
namespace fs = std::filesystem;

namespace {

// The test server registers this one class, with its own path as the server.
const std::string kTestClass = "CLSID\\{6A1C0E55-2B7D-4F3A-9E61-0D2C8B4F7A10}";
const std::string kTestServer = "libregsvr_test_server.so";

// A failed read gives "(none)", which cannot equal a path, so a missing key shows up as a readable
// mismatch.
std::string RegisteredValue(const std::string& key)
{
    std::string value;
    return RegReadString(HKEY_CLASSES_ROOT, key, "", &value) ? value : std::string("(none)");
}

// A folder of the test's temporary folder holding a copy of the test server; its canonical path.
std::string FolderWithServer(const std::string& name)
{
    const fs::path folder = fs::path(testsupport::TempDir()) / name;
    fs::create_directories(folder);
    fs::copy_file(testsupport::LibraryPath(kTestServer), folder / kTestServer, fs::copy_options::overwrite_existing);
    // The expected paths are compared as strings with the stored ones, so symbolic links in the
    // temporary folder's path are resolved first.
    return fs::canonical(folder).string();
}

// Use this where each returned entry must have succeeded: a failed one is reported with its
// message, but its path is still listed. The order of the results is kept.
std::vector<std::string> Paths(const std::vector<ServerRegistration>& done)
{
    std::vector<std::string> paths;
    for (const ServerRegistration& r : done) {
        EXPECT_EQ(r.result, S_OK) << r.path << " " << r.message;
        paths.push_back(r.path);
    }
    return paths;
}

TEST(ServerRegistration, RegistersWhatIsMissingAndLeavesWhatIsCurrent)
{
    const std::string folder = FolderWithServer("first");
    const std::string server = folder + "/" + kTestServer;
    EXPECT_FALSE(IsRegistrationCurrent(server));

    // The file that does not exist gets no entry at all, not even a failed one.
    EXPECT_EQ(Paths(RegisterServersIn(folder, {kTestServer, "libnot-there.so"})), std::vector<std::string>{server});
    EXPECT_EQ(RegisteredValue(kTestClass + "\\InprocServer32"), server);
    EXPECT_TRUE(IsRegistrationCurrent(server));

    // Current: the library's registration does not run again (it would restore the class's name).
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, kTestClass, "", "renamed"));
    EXPECT_TRUE(RegisterServersIn(folder, {kTestServer}).empty());
    EXPECT_EQ(RegisteredValue(kTestClass), "renamed");
}

TEST(ServerRegistration, RegistersAgainWhenTheStoreNamesAnotherFileOrTheFileChanged)
{
    const std::string first = FolderWithServer("one");
    const std::string second = FolderWithServer("two");
    const std::string firstServer = first + "/" + kTestServer;
    const std::string secondServer = second + "/" + kTestServer;
    EXPECT_EQ(RegisterServersIn(first, {kTestServer}).size(), 1u);

    // Another copy registered: the store now names the second file, so the first is stale.
    EXPECT_EQ(Paths(RegisterServersIn(second, {kTestServer})), std::vector<std::string>{secondServer});
    EXPECT_EQ(RegisteredValue(kTestClass + "\\InprocServer32"), secondServer);
    EXPECT_FALSE(IsRegistrationCurrent(firstServer));
    EXPECT_EQ(Paths(RegisterServersIn(first, {kTestServer})), std::vector<std::string>{firstServer});
    EXPECT_EQ(RegisteredValue(kTestClass + "\\InprocServer32"), firstServer);

    // The same path, rebuilt (a new modification time): registered again.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
    // The bytes stay the same and UTIME_OMIT leaves the access time alone, so the modification
    // time by itself must make the registration stale. The assertion ends the test here because
    // the checks below depend on that change.
    ASSERT_EQ(utimensat(AT_FDCWD, firstServer.c_str(), times, 0), 0);
    EXPECT_FALSE(IsRegistrationCurrent(firstServer));
    EXPECT_EQ(Paths(RegisterServersIn(first, {kTestServer})), std::vector<std::string>{firstServer});
    EXPECT_TRUE(IsRegistrationCurrent(firstServer));
}

TEST(ServerRegistration, OneCallJudgesEachOfSeveralLibrariesAgainstTheStore)
{
    // Two copies of the server in one folder: both register the same class, so the store names
    // the one registered last and only the other is stale.
    const std::string folder = FolderWithServer("pair");
    const std::string copy = "libregsvr_test_copy.so";
    fs::copy_file(fs::path(folder) / kTestServer, fs::path(folder) / copy);
    const std::string server = folder + "/" + kTestServer;
    const std::string copyServer = folder + "/" + copy;

    EXPECT_EQ(Paths(RegisterServersIn(folder, {kTestServer, copy})), (std::vector<std::string>{server, copyServer}));
    EXPECT_EQ(RegisteredValue(kTestClass + "\\InprocServer32"), copyServer);
    // The store names the copy, so just the first file is stale. Registering it makes the copy
    // stale in turn, yet the copy is not in this result: staleness is judged for the whole list
    // before anything is registered. The next call then finds the reverse.
    EXPECT_EQ(Paths(RegisterServersIn(folder, {kTestServer, copy})), std::vector<std::string>{server});
    EXPECT_EQ(Paths(RegisterServersIn(folder, {kTestServer, copy})), std::vector<std::string>{copyServer});
    EXPECT_TRUE(IsRegistrationCurrent(copyServer));
    EXPECT_FALSE(IsRegistrationCurrent(server));
}

TEST(ServerRegistration, FailuresAreReturnedAndLeaveTheLibraryToBeRegisteredNextTime)
{
    const std::string folder = FolderWithServer("failing");
    const fs::path noExports = fs::path(folder) / "libnoexports.so";
    fs::copy_file(testsupport::LibraryPath("libregsvr_test_noexports.so"), noExports);
    std::ofstream(fs::path(folder) / "libtext.so") << "not a library\n";

    // The variable makes the test server's own registration fail. It belongs to the whole process,
    // so it is cleared before the retry at the end.
    setenv("REGSVR_TEST_FAIL", "1", 1);
    const std::vector<ServerRegistration> done =
        RegisterServersIn(folder, {kTestServer, "libnoexports.so", "libtext.so"});
    unsetenv("REGSVR_TEST_FAIL");
    // The indexing below needs three entries, one for each failure, in the order asked for.
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(done[0].result, SELFREG_E_CLASS);
    // 127 is ERROR_PROC_NOT_FOUND: the library loads but lacks the registration entry point.
    EXPECT_EQ(done[1].result, HRESULT_FROM_WIN32(127));
    EXPECT_EQ(done[2].result, TYPE_E_CANTLOADLIBRARY);
    EXPECT_NE(done[2].message.find("libtext.so"), std::string::npos) << done[2].message;
    EXPECT_FALSE(IsRegistrationCurrent(folder + "/" + kTestServer));
    EXPECT_EQ(RegisterServersIn(folder, {kTestServer}).size(), 1u);
}

}  // namespace
