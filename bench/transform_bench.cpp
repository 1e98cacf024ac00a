// Amplify over a whole 3-minute 44.1 kHz stereo document through the editor control, against
// `sox in.wav out.wav vol 2` on the same audio in the same run; prints both times and the ratio
// (target: at most 1.5).
#include "bench/BenchSupport.h"
#include "interfaces/wavepane.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string LibraryDir()
{
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "lib";
    std::string path(exe, size_t(n));
    path = path.substr(0, path.rfind('/'));  // bin
    return path.substr(0, path.rfind('/')) + "/lib";
}

bool Register(const std::string& lib)
{
    void* h = dlopen((LibraryDir() + "/" + lib).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) return false;
    auto reg = reinterpret_cast<PFN_DllRegisterServer>(dlsym(h, "DllRegisterServer"));
    return reg && SUCCEEDED(reg());
}

}  // namespace

int main()
{
    // A private registry store and temporary folder for this run.
    const std::string dir = bench::TempPath("");
    setenv("TERNSUITE_REGISTRY_DIR", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const char* lib : {"libsonoforge.so", "libsuite.so", "libwavepane.so"})
        if (!Register(lib)) {
            std::fprintf(stderr, "cannot register %s\n", lib);
            return 1;
        }

    const int rate = 44100, seconds = 180;
    std::vector<short> pcm(size_t(2 * rate * seconds));
    for (size_t i = 0; i < pcm.size(); i += 2) {
        const double t = double(i / 2) / rate;
        pcm[i] = short(9000 * std::sin(2 * M_PI * 440 * t));
        pcm[i + 1] = short(7000 * std::sin(2 * M_PI * 660 * t));
    }
    const std::string in = bench::TempPath("in.wav"), out = bench::TempPath("out.wav");
    if (!bench::WriteWav16(in, pcm, 2, rate)) return 1;

    double sox = 1e30;
    for (int run = 0; run < 3; ++run) {
        const double t = bench::TimeCommand({"sox", in, out, "vol", "2"});
        if (t > 0) sox = std::min(sox, t);
    }

    CComPtr<IAudioEditor3> editor;
    if (FAILED(CoCreateInstance(CLSID_AudioEditor3, nullptr, CLSCTX_ALL, IID_IAudioEditor3, reinterpret_cast<void**>(&editor)))) {
        std::fprintf(stderr, "cannot create the editor control\n");
        return 1;
    }
    if (FAILED(editor->OpenFile(CComBSTR(in.c_str())))) {
        std::fprintf(stderr, "cannot open %s\n", in.c_str());
        return 1;
    }
    CComPtr<IAudioEditor3Position> position;
    CComPtr<IAudioEditor3Transform> transform;
    editor->get_Position(&position);
    editor->get_Transform(&transform);
    LONGLONG total = 0;
    position->get_TotalSamples(&total);
    double control = 1e30;
    for (int run = 0; run < 3; ++run) {
        position->put_Selected(VARIANT_TRUE);
        position->put_StartSelect(0);
        position->put_EndSelect(total);
        const auto t0 = Clock::now();
        const HRESULT hr = transform->Amplify(200.0f);
        const double t = std::chrono::duration<double>(Clock::now() - t0).count();
        if (FAILED(hr)) {
            std::fprintf(stderr, "Amplify failed: 0x%08x\n", unsigned(hr));
            return 1;
        }
        control = std::min(control, t);
        editor->Undo();
    }
    editor->Close();
    editor.Release();

    std::printf("%-44s %10s %10s %8s %8s\n", "benchmark", "control s", "sox s", "ratio", "target");
    std::printf("%-44s %10.3f %10.3f %7.2fx %8s\n", "Amplify 200 %, 3 min 44.1 kHz stereo 16-bit", control,
                sox < 1e29 ? sox : -1.0, sox < 1e29 ? control / sox : -1.0, "<= 1.5x");
    std::remove(in.c_str());
    std::remove(out.c_str());
    return 0;
}
