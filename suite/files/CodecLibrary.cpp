/*
 * Opens a shared library on the first symbol lookup and finds functions in it; a failed load is
 * remembered as a null handle, so later lookups return null without retrying.
 */
#include "suite/files/CodecLibrary.h"

#include <dlfcn.h>

#include <cstdio>

namespace suitefiles {

void* CodecLibrary::Symbol(const char* name)
{
    std::call_once(m_opened, [this] {
        m_handle = ::dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) std::fprintf(stderr, "suite: %s could not be loaded: %s\n", m_soname, ::dlerror());
    });
    if (!m_handle) return nullptr;
    void* symbol = ::dlsym(m_handle, name);
    if (!symbol) std::fprintf(stderr, "suite: %s has no function %s\n", m_soname, name);
    return symbol;
}

}  // namespace suitefiles
