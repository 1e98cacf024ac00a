// Checks the leak check of the sanitizer build: memory held only through the dynamic TLS of a
// dlopen'd module, on the main thread and on a thread still running at exit, is not reported, and
// a block lost on purpose is. With the runtime's default options, the exit scan of this program
// faults (see SanitizerOptions.cpp).
#include <dlfcn.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {
constexpr std::size_t kHeldBytes = 100;
constexpr std::size_t kLostBytes = 77;  // the one leak the test expects
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: dtls_check <module.so>\n");
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "dtls_check: %s\n", dlerror());
        return 2;
    }
    auto hold = reinterpret_cast<void (*)(std::size_t)>(dlsym(module, "HoldInThreadLocal"));
    auto lose = reinterpret_cast<void (*)(std::size_t)>(dlsym(module, "Lose"));
    if (!hold || !lose) return 2;

    hold(kHeldBytes);
    lose(kLostBytes);

    std::mutex mutex;
    std::condition_variable held;
    bool ready = false;
    std::thread([&] {
        hold(kHeldBytes);
        {
            std::lock_guard<std::mutex> lock(mutex);
            ready = true;
        }
        held.notify_one();
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }).detach();
    std::unique_lock<std::mutex> lock(mutex);
    held.wait(lock, [&] { return ready; });
    return 0;
}
