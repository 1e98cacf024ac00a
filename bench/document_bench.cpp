// Documents through the editor control, each beside a tool on the same files in the same run:
// opening a 3-minute 44.1 kHz stereo MP3 against `ffmpeg -i f.mp3 -f s16le -y /dev/null`
// (target: at most 1.3), and deleting 10 s from the middle of a 10-minute stereo document against
// `cp` of its temporary file (target: at most 1.5), pasting 60 s of stereo into the middle of a
// 10-minute document against `cp` of its temporary file (target: at most 1.5), and converting a
// 10-minute stereo document from 44.1 to 48 kHz against `sox in.wav -r 48000 out.wav` (target: at
// most 1.0). Prints the times and the ratios.
#include "bench/BenchSupport.h"
#include "interfaces/wavepane.h"

#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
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

std::vector<short> Tones(int rate, int seconds)
{
    std::vector<short> pcm(size_t(2) * size_t(rate) * size_t(seconds));
    for (size_t i = 0; i < pcm.size(); i += 2) {
        const double t = double(i / 2) / rate;
        pcm[i] = short(9000 * std::sin(2 * M_PI * 440 * t));
        pcm[i + 1] = short(7000 * std::sin(2 * M_PI * 660 * t));
    }
    return pcm;
}

CComPtr<IAudioEditor3> NewEditor()
{
    CComPtr<IAudioEditor3> e;
    CoCreateInstance(CLSID_AudioEditor3, nullptr, CLSCTX_ALL, IID_IAudioEditor3, reinterpret_cast<void**>(&e));
    return e;
}

// The newest "trn" file of the folder: the document the control has just opened.
std::string NewestTempFile(const std::string& folder)
{
    std::string best;
    struct timespec bestTime {};
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name.rfind("trn", 0) != 0) continue;
            struct stat st;
            if (stat((folder + name).c_str(), &st) != 0) continue;
            if (best.empty() || st.st_mtim.tv_sec > bestTime.tv_sec ||
                (st.st_mtim.tv_sec == bestTime.tv_sec && st.st_mtim.tv_nsec > bestTime.tv_nsec)) {
                best = folder + name;
                bestTime = st.st_mtim;
            }
        }
        closedir(d);
    }
    return best;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void Row(const char* what, double ours, double tool, double target)
{
    std::printf("%-44s %8.3f s   tool %8.3f s   ratio %5.2f (target <= %.1f)\n", what, ours, tool, ours / tool, target);
}

}  // namespace

int main()
{
    const std::string dir = bench::TempPath("");
    setenv("TERNSUITE_REGISTRY_DIR", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const char* lib : {"libsonoforge.so", "libsuite.so", "libwavepane.so"})
        if (!bench::RegisterBuiltServer(lib)) {
            std::fprintf(stderr, "cannot register %s\n", lib);
            return 1;
        }
    const int rate = 44100;

    // Opening a 3-minute MP3.
    const std::string wav = bench::TempPath("three.wav"), mp3 = bench::TempPath("three.mp3");
    if (!bench::WriteWav16(wav, Tones(rate, 180), 2, rate)) return 1;
    if (bench::TimeCommand({"ffmpeg", "-v", "error", "-y", "-i", wav, "-c:a", "libmp3lame", "-b:a", "192k", mp3}) < 0) {
        std::fprintf(stderr, "cannot make %s\n", mp3.c_str());
        return 1;
    }
    double ffmpeg = 1e30, open = 1e30;
    for (int run = 0; run < 3; ++run) {
        const double t = bench::TimeCommand({"ffmpeg", "-v", "error", "-i", mp3, "-f", "s16le", "-y", "/dev/null"});
        if (t > 0) ffmpeg = std::min(ffmpeg, t);
        CComPtr<IAudioEditor3> e = NewEditor();
        if (!e) return 1;
        const auto a = Clock::now();
        const HRESULT hr = e->OpenFile(CComBSTR(mp3.c_str()));
        const auto b = Clock::now();
        if (FAILED(hr)) {
            std::fprintf(stderr, "cannot open %s\n", mp3.c_str());
            return 1;
        }
        open = std::min(open, Seconds(a, b));
    }
    Row("OpenFile, 3 min 44.1 kHz stereo MP3", open, ffmpeg, 1.3);

    // Deleting 10 s from the middle of a 10-minute document.
    const std::string ten = bench::TempPath("ten.wav");
    if (!bench::WriteWav16(ten, Tones(rate, 600), 2, rate)) return 1;
    double cp = 1e30, del = 1e30;
    for (int run = 0; run < 3; ++run) {
        CComPtr<IAudioEditor3> e = NewEditor();
        if (!e || FAILED(e->OpenFile(CComBSTR(ten.c_str())))) return 1;
        CComBSTR folder;
        e->get_TempDirectory(&folder);
        const std::string newest = NewestTempFile(folder.Utf8());
        const double t = bench::TimeCommand({"cp", newest, bench::TempPath("copy.tmp")});
        if (t > 0) cp = std::min(cp, t);
        CComPtr<IAudioEditor3Position> pos;
        e->get_Position(&pos);
        pos->put_Selected(VARIANT_TRUE);
        pos->put_StartSelect(LONGLONG(rate) * 295);
        pos->put_EndSelect(LONGLONG(rate) * 305);
        const auto a = Clock::now();
        const HRESULT hr = e->DeleteSelect();
        const auto b = Clock::now();
        if (FAILED(hr)) return 1;
        del = std::min(del, Seconds(a, b));
    }
    Row("DeleteSelect, 10 s of a 10 min stereo document", del, cp, 1.5);

    // Pasting 60 s of stereo 16-bit into the middle of the 10-minute document.
    const std::string minute = bench::TempPath("minute.wav");
    if (!bench::WriteWav16(minute, Tones(rate, 60), 2, rate)) return 1;
    double pasteCp = 1e30, paste = 1e30;
    for (int run = 0; run < 3; ++run) {
        CComPtr<IAudioEditor3> e = NewEditor();
        if (!e || FAILED(e->OpenFile(CComBSTR(minute.c_str())))) return 1;
        CComPtr<IAudioEditor3Position> pos;
        e->get_Position(&pos);
        pos->put_Selected(VARIANT_TRUE);
        pos->put_StartSelect(0);
        pos->put_EndSelect(LONGLONG(rate) * 60);
        if (FAILED(e->Copy()) || FAILED(e->OpenFile(CComBSTR(ten.c_str())))) return 1;
        CComBSTR folder;
        e->get_TempDirectory(&folder);
        const double t = bench::TimeCommand({"cp", NewestTempFile(folder.Utf8()), bench::TempPath("copy.tmp")});
        if (t > 0) pasteCp = std::min(pasteCp, t);
        pos.Release();
        e->get_Position(&pos);
        pos->put_Selected(VARIANT_FALSE);
        pos->put_Current(LONGLONG(rate) * 300);
        const auto a = Clock::now();
        const HRESULT hr = e->Paste();
        const auto b = Clock::now();
        if (FAILED(hr)) return 1;
        paste = std::min(paste, Seconds(a, b));
    }
    Row("Paste, 60 s into a 10 min stereo document", paste, pasteCp, 1.5);

    // Converting the 10-minute document to 48 kHz.
    double sox = 1e30, convert = 1e30;
    for (int run = 0; run < 3; ++run) {
        const double t = bench::TimeCommand({"sox", ten, "-r", "48000", bench::TempPath("ten48.wav")});
        if (t > 0) sox = std::min(sox, t);
        CComPtr<IAudioEditor3> e = NewEditor();
        if (!e || FAILED(e->OpenFile(CComBSTR(ten.c_str())))) return 1;
        CComPtr<IAudioEditor3ConvertSampleType> c;
        e->get_ConvertSampleType(&c);
        const auto a = Clock::now();
        const HRESULT hr = c->Process(48000, 2, 16, 3);
        const auto b = Clock::now();
        if (FAILED(hr)) return 1;
        convert = std::min(convert, Seconds(a, b));
    }
    Row("ConvertSampleType, 10 min stereo 44.1 -> 48 kHz", convert, sox, 1.0);
    return 0;
}
