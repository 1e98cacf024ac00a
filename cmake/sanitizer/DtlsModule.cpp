// A module with dynamic TLS for dtls_check: one block held through a thread_local pointer, one
// block lost on purpose.
#include <cstdlib>
#include <cstring>

namespace {
thread_local void* t_held = nullptr;
}

extern "C" void HoldInThreadLocal(std::size_t bytes)
{
    t_held = std::malloc(bytes);
    std::memset(t_held, 1, bytes);
}

extern "C" void Lose(std::size_t bytes)
{
    void* lost = std::malloc(bytes);
    std::memset(lost, 2, bytes);
}
