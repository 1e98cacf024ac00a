// mainwindow_bench: time from the double click on a 3-minute MP3 in the main window's file list to
// its waveform shown (offscreen), as a ratio to the control's OpenFile of the same file alone
// (goal <= 1.2x).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QtTest/QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <unistd.h>
#include <vector>

#include "bench/BenchSupport.h"
#include "chimesmith/shell/FileListView.h"
#include "chimesmith/shell/MainQZ.h"
#include "platform/testsupport/Tools.h"
#include "platform/ui/WindowControl.h"

namespace {

using PFN_DllRegisterServer = HRESULT (*)();

// Times the opening of one three-minute MP3 in three settings: the editor control alone, the
// control in a bare widget, and the main window. main points the registry, temporary and home
// folders at the bench's own folder, has Register load each server library and call its
// DllRegisterServer, and makes the MP3. Each setting is then run three times with a fresh control
// or window, and the medians are compared. Registration must come before the first
// CoCreateInstance, which finds the editor by its class ID.
bool Register(const std::string& lib)
{
    char exe[4096];
    // readlink adds no terminating zero, so its result is needed as the length; a failure, -1, is
    // clamped to an empty string.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string dir(exe, size_t(std::max<ssize_t>(n, 0)));
    // Two cuts at the last slash drop the program's name and then its folder: /b/bin/bench becomes
    // /b/bin, then /b, and the libraries are looked for in /b/lib/.
    dir = dir.substr(0, dir.rfind('/'));
    dir = dir.substr(0, dir.rfind('/')) + "/lib/";
    void* h = dlopen((dir + lib).c_str(), RTLD_NOW | RTLD_LOCAL);
    auto reg = h ? reinterpret_cast<PFN_DllRegisterServer>(dlsym(h, "DllRegisterServer")) : nullptr;
    return reg && SUCCEEDED(reg());
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // v must not be empty. For 9, 4, 6 this gives 6; with an even count it is the upper of the two
    // middle values.
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string dir = bench::TempPath("mainwindow");
    QDir().mkpath(QString::fromStdString(dir));
    setenv("TERNSUITE_REGISTRY_DIR", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    // The 0 keeps a platform already set in the environment, while the folders above are always
    // replaced. All of this comes before QApplication, which picks its platform when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    CoInitialize(nullptr);
    for (const char* lib : {"libsonoforge.so", "libsuite.so", "libwavepane.so"})
        if (!Register(lib)) {
            std::fprintf(stderr, "cannot register %s\n", lib);
            return 1;
        }
    const std::string wav = dir + "/song.wav", mp3 = dir + "/song.mp3";
    if (!testsupport::SoxSynth(wav, 44100, 2, 16, 180, {"sine", "220-880", "sine", "330"}, "0.5") ||
        !testsupport::FfmpegEncode(wav, mp3, {"-c:a", "libmp3lame", "-b:a", "192k"})) {
        std::fprintf(stderr, "cannot make the MP3\n");
        return 1;
    }
    const QString song = QString::fromStdString(mp3);
    // Both control loops share this string, so it is freed only after them.
    BSTR name = SysAllocStringUtf8(mp3);
    const int runs = 3;

    std::vector<double> alone, placed, window;
    for (int i = 0; i < runs; ++i) {
        CComPtr<IAudioEditor3> editor;
        CoCreateInstance(CLSID_AudioEditor3, nullptr, CLSCTX_ALL, IID_IAudioEditor3, reinterpret_cast<void**>(&editor));
        QElapsedTimer t;
        t.start();
        editor->OpenFile(name);
        alone.push_back(t.nsecsElapsed() / 1e6);
    }
    for (int i = 0; i < runs; ++i) {
        // The control placed in a bare widget: its own overview and drawing included.
        QWidget host;
        host.resize(900, 500);
        host.show();
        CComPtr<IAudioEditor3> editor;
        CoCreateInstance(CLSID_AudioEditor3, nullptr, CLSCTX_ALL, IID_IAudioEditor3, reinterpret_cast<void**>(&editor));
        CComPtr<IWindowControl> control;
        editor->QueryInterface(IID_IWindowControl, reinterpret_cast<void**>(&control));
        const RECT rect{0, 0, 900, 500};
        control->CreateControlWindow(&host, &rect);
        // Lets the events from showing the widget and placing the control run before the clock
        // starts.
        QTest::qWait(20);
        QElapsedTimer t;
        t.start();
        editor->OpenFile(name);
        // repaint draws at once instead of queueing, and processEvents then runs what opening has
        // posted, so both fall inside the measured time.
        host.repaint();
        QCoreApplication::processEvents();
        placed.push_back(t.nsecsElapsed() / 1e6);
        // The control's window goes before the host widget it was placed in, which is destroyed at
        // the end of this pass.
        control->DestroyControlWindow();
    }
    for (int i = 0; i < runs; ++i) {
        chimesmith::TfrmMainVX w({});
        w.show();
        QTest::qWait(150);
        // The list is pointed at the folder holding the song and given time to settle before the
        // song is selected; none of that is timed.
        w.FileList()->SetFolder(QString::fromStdString(dir));
        QTest::qWait(50);
        w.FileList()->Select(song);
        QElapsedTimer t;
        t.start();
        // Directly connected slots run inside this call; work they post is left to processEvents
        // below.
        Q_EMIT w.FileList()->FileActivated(song);  // the list's double click
        w.EditorWidget()->repaint();
        QCoreApplication::processEvents();
        window.push_back(t.nsecsElapsed() / 1e6);
        w.close();
    }
    SysFreeString(name);
    // The bare OpenFile is the divisor of the goal: with a = 100, p = 110 and b = 115 ms the last
    // row shows 1.15x, within 1.2x, and 1.05x of the placed control.
    const double a = Median(alone), p = Median(placed), b = Median(window);
    std::printf("open a 3-minute MP3 (median of %d, offscreen)\n", runs);
    std::printf("  control OpenFile alone:                 %8.1f ms\n", a);
    std::printf("  OpenFile of the control in a bare widget: %6.1f ms  (%.2fx)\n", p, p / a);
    std::printf(
        "  double click to the waveform shown:     %8.1f ms  (%.2fx, goal <= 1.2x; %.2fx of the placed control)\n", b,
        b / a, b / p);
    return 0;
}
