/*
 * Runs the built regsvr program as a child process and checks its exit code, its two output
 * streams and the registry it leaves behind. The Regsvr helper spawns the program with both
 * streams sent to files and returns them in an Outcome, while Registered looks up the test
 * server's key directly in this process. The tests share that one key and the same output files,
 * so they rely on running one after another and on each test removing the registration it made.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/testsupport/testsupport.h"

extern char** environ;

namespace {

// Must name the same class identifier as the script in TestServer.cpp; the default value of this
// key is the path of the server library.
const char* const kClassKey = "CLSID\\{6A1C0E55-2B7D-4F3A-9E61-0D2C8B4F7A10}\\InprocServer32";

struct Outcome {
    // Stays -1 when the program could not be started or did not exit normally, so it never equals
    // an expected code of 0, 1 or 2.
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the regsvr program with `args`, adding `extraEnv` ("NAME=value") to this process's environment.
Outcome Regsvr(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {})
{
    const std::string program = testsupport::BuildDir() + "/bin/regsvr";
    const std::string outPath = testsupport::TempDir() + "/regsvr.out";
    const std::string errPath = testsupport::TempDir() + "/regsvr.err";
    // argv holds bare pointers into `program` and `args`, which both outlive the spawn; the casts
    // are there because posix_spawn takes pointers to non-const char.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env(extraEnv);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Files instead of pipes: the child can't block on a full pipe while this process waits for
    // it. O_TRUNC drops the text of the run before.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    Outcome outcome;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // Returns before the files are read, as they may still hold the output of an earlier run.
    if (rc != 0) return outcome;
    int status = 0;
    // The output is complete only once the child has ended, so the wait comes before both reads.
    waitpid(pid, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = ReadFile(outPath);
    outcome.err = ReadFile(errPath);
    return outcome;
}

std::string Server() { return testsupport::LibraryPath("libregsvr_test_server.so"); }

bool Registered(std::string* module = nullptr)
{
    std::string path;
    const bool found = RegReadString(HKEY_CLASSES_ROOT, kClassKey, "", &path);
    if (module) *module = path;
    return found;
}

}  // namespace

TEST(Regsvr, RegistersAndUnregistersAServer)
{
    const Outcome reg = Regsvr({Server()});
    EXPECT_EQ(0, reg.exitCode) << reg.err;
    EXPECT_EQ("DllRegisterServer in " + Server() + " succeeded.\n", reg.out);
    std::string module;
    ASSERT_TRUE(Registered(&module));
    // The registered path must equal the path given on the command line, which ties the program's
    // argument to what the server found out about itself.
    EXPECT_EQ(Server(), module);

    const Outcome unreg = Regsvr({"/u", Server()});
    EXPECT_EQ(0, unreg.exitCode) << unreg.err;
    EXPECT_EQ("DllUnregisterServer in " + Server() + " succeeded.\n", unreg.out);
    EXPECT_FALSE(Registered());
}

TEST(Regsvr, OptionSpellings)
{
    struct Case {
        std::vector<std::string> options;
        bool registered;
        bool quiet;
    };
    // The order matters, since the key carries over from case to case: the second case registers
    // over an existing key, the fourth and fifth unregister one that is already gone, and both
    // must still exit with 0.
    const Case cases[] = {
        {{"-s"}, true, true},        {{"/S"}, true, true},        {{"-u"}, false, false},
        {{"/s", "/u"}, false, true}, {{"-U", "-S"}, false, true}, {{}, true, false},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(Server());
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome outcome = Regsvr(args);
        EXPECT_EQ(0, outcome.exitCode) << outcome.err;
        EXPECT_EQ(c.quiet, outcome.out.empty());
        EXPECT_EQ(c.registered, Registered());
    }
    // The last case leaves the server registered; this removes it for the tests that follow.
    Regsvr({"/u", Server()});
}

TEST(Regsvr, FailuresExitNonZero)
{
    const std::string missing = testsupport::TempDir() + "/libmissing.so";
    const std::string noExports = testsupport::LibraryPath("libregsvr_test_noexports.so");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        int exitCode;
        std::string errorText;
    };
    // Code 2 stands for a wrong command line and 1 for a library that failed. 0x80040201 is
    // SELFREG_E_CLASS, which the test server returns when REGSVR_TEST_FAIL is set; the variable
    // goes to that one child only.
    const Case cases[] = {
        {{}, {}, 2, "usage: regsvr"},
        {{"/x", Server()}, {}, 2, "usage: regsvr"},
        {{missing}, {}, 1, "The module \"" + missing + "\" failed to load"},
        {{noExports}, {}, 1, "the entry point DllRegisterServer was not found"},
        {{"/u", noExports}, {}, 1, "the entry point DllUnregisterServer was not found"},
        {{Server()},
         {"REGSVR_TEST_FAIL=1"},
         1,
         "DllRegisterServer in " + Server() + " failed. Return code was: 0x80040201"},
        {{"/s", missing}, {}, 1, "failed to load"},  // errors are reported even when silent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome outcome = Regsvr(c.args, c.env);
        EXPECT_EQ(c.exitCode, outcome.exitCode);
        EXPECT_NE(std::string::npos, outcome.err.find(c.errorText)) << outcome.err;
        EXPECT_FALSE(Registered());
    }
}

TEST(Regsvr, OneFailureDoesNotStopTheOthers)
{
    // The library that can't be loaded comes first, so the registered key proves that the run went
    // on after it, while the exit code still reports the failure.
    const Outcome outcome = Regsvr({testsupport::TempDir() + "/libmissing.so", Server()});
    EXPECT_EQ(1, outcome.exitCode);
    EXPECT_TRUE(Registered());
    EXPECT_EQ(0, Regsvr({"/u", "/s", Server()}).exitCode);
    EXPECT_FALSE(Registered());
}
