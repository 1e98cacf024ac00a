// A codec library of FFmpeg (libavformat, libavcodec) opened on its first call rather than with
// the suite: those two bring some hundred libraries with them, which a program that only starts,
// plays or records never needs. Any thread; the library is opened once and stays loaded.
#pragma once

#include <mutex>

namespace suitefiles {

class CodecLibrary {
public:
    // `soname`: the file name the dynamic loader looks up, e.g. "libavformat.so.59".
    explicit CodecLibrary(const char* soname) : m_soname(soname) {}
    CodecLibrary(const CodecLibrary&) = delete;
    CodecLibrary& operator=(const CodecLibrary&) = delete;

    // The library's function `name`, or nullptr when the library or the function is missing
    // (said once on stderr).
    template <typename Function>
    Function Find(const char* name)
    {
        return reinterpret_cast<Function>(Symbol(name));
    }

private:
    void* Symbol(const char* name);

    const char* m_soname;
    std::once_flag m_opened;
    void* m_handle = nullptr;
};

}  // namespace suitefiles
