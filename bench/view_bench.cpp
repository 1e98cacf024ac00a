// The waveform view of the editor control in a 1920 x 1080 virtual window (offscreen):
// - a full redraw (peak tables of the view, then all three layers and the paint) of a 1-hour
//   44.1 kHz stereo document against the same redraw of a 10-second one (target: at most 1.2);
// - one ZoomIn step on the 1-hour document against its full redraw (target: at most 2);
// - the overview built while a 10-minute stereo WAV file is decoded against the whole open time
//   (target: at most 10 %);
// - the spectrum of the whole view of a 10-minute stereo document at the highest resolution
//   (4096 points), against one full waveform redraw of the same document.
// Prints the times in milliseconds and the ratios.
#include "bench/BenchSupport.h"
#include "wavepane/document/AudioEditor3TestAccess.h"
#include "wavepane/document/AudioTempFile.h"
#include "wavepane/view/OverviewBuilder.h"

#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 44100;

// A stereo 16-bit document file of `seconds` seconds of two tones under a slow envelope.
bool WriteDocument(const std::string& path, int64_t seconds)
{
    CAudioTempFile f;
    if (!f.Create(path.c_str(), kRate, 2, 16, 3)) return false;
    std::vector<short> block(size_t(2 * kRate));
    for (int64_t s = 0; s < seconds; ++s) {
        for (int i = 0; i < kRate; ++i) {
            const double t = double(s * kRate + i) / kRate;
            const double env = 0.5 + 0.5 * std::sin(2 * M_PI * t / 37);
            block[size_t(2 * i)] = short(20000 * env * std::sin(2 * M_PI * 440 * t));
            block[size_t(2 * i + 1)] = short(15000 * env * std::sin(2 * M_PI * 660 * t));
        }
        if (!f.Write(block.data(), block.size() * sizeof(short))) return false;
    }
    return true;
}

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The best of `runs` timings of `step`, after `before` (untimed) each time.
double Best(int runs, const std::function<void()>& before, const std::function<void()>& step)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        if (before) before();
        const auto a = Clock::now();
        step();
        best = std::min(best, Ms(a, Clock::now()));
    }
    return best;
}

struct Control {
    CComPtr<IAudioEditor3> e;
    CAudioEditor3TestAccess ed;
};

Control OpenInWindow(const std::string& file)
{
    Control c;
    CoCreateInstance(CLSID_AudioEditor3, nullptr, CLSCTX_ALL, IID_IAudioEditor3, reinterpret_cast<void**>(&c.e));
    if (!c.e) return c;
    CComPtr<IAudioEditor3Internal> internal;
    c.e->QueryInterface(IID_IAudioEditor3Internal, reinterpret_cast<void**>(&internal));
    c.ed = internal ? internal->Editor() : nullptr;
    CComPtr<IWindowControl> window;
    c.e->QueryInterface(IID_IWindowControl, reinterpret_cast<void**>(&window));
    if (!c.ed || !window || FAILED(window->CreateVirtualWindow(1920, 1080))) return {};
    c.ed->OnDraw(RECT{0, 0, 1920, 1080});
    if (FAILED(c.e->OpenFileFromTmp(CComBSTR(file), kRate, 16, 2, 3))) return {};
    return c;
}

// The whole view again: its peak tables, then the frame, scale and wave layers and the paint.
void FullRedraw(CAudioEditor3TestAccess ed)
{
    CUndoRecord* r = ed->CurrentRecord();
    ed->SetViewRange(r->m_ViewStart[r->m_ZoomLevel], r->m_ViewEnd[r->m_ZoomLevel]);
    ed->UpdateScales();
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string dir = bench::TempPath("");
    setenv("TERNSUITE_REGISTRY_DIR", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    // No sound devices are needed: ALSA gets an empty configuration.
    const std::string alsa = bench::TempPath("alsa-none.conf");
    if (FILE* f = std::fopen(alsa.c_str(), "w")) std::fclose(f);
    setenv("ALSA_CONFIG_PATH", alsa.c_str(), 1);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const char* lib : {"libsonoforge.so", "libsuite.so", "libwavepane.so"})
        if (!bench::RegisterBuiltServer(lib)) {
            std::fprintf(stderr, "cannot register %s\n", lib);
            return 1;
        }

    const std::string shortDoc = bench::TempPath("view-10s.tmp"), longDoc = bench::TempPath("view-1h.tmp");
    if (!WriteDocument(shortDoc, 10) || !WriteDocument(longDoc, 3600)) {
        std::fprintf(stderr, "cannot write the documents\n");
        return 1;
    }
    Control s = OpenInWindow(shortDoc), l = OpenInWindow(longDoc);
    if (!s.ed || !l.ed) {
        std::fprintf(stderr, "cannot open the documents\n");
        return 1;
    }
    const double shortRedraw = Best(20, nullptr, [&] { FullRedraw(s.ed); });
    const double longRedraw = Best(20, nullptr, [&] { FullRedraw(l.ed); });
    for (Control* c : {&s, &l}) {
        CUndoRecord* r = c->ed->CurrentRecord();
        const double peaks = Best(
            20, nullptr, [&] { c->ed->SetViewRange(r->m_ViewStart[r->m_ZoomLevel], r->m_ViewEnd[r->m_ZoomLevel]); });
        const double layers = Best(20, nullptr, [&] { c->ed->UpdateScales(); });
        const double wave = Best(20, nullptr, [&] { c->ed->InvalidateView(); });
        const double paint = Best(20, nullptr, [&] { c->ed->RedrawCursorAndSelection(); });
        std::printf("  %s: view range and peaks %6.2f ms, three layers %6.2f ms, wave layer %6.2f ms, paint %6.2f ms\n",
                    c == &s ? "10 s" : "1 h ", peaks, layers, wave, paint);
    }
    std::printf("full redraw 1920 x 1080, 10 s stereo      %8.2f ms\n", shortRedraw);
    std::printf("full redraw 1920 x 1080, 1 h stereo       %8.2f ms   ratio %5.2f (target <= 1.2)\n", longRedraw,
                longRedraw / shortRedraw);
    const double zoom = Best(
        10, [&] { l.e->ZoomFull(); }, [&] { l.e->ZoomIn(); });
    std::printf("ZoomIn on the 1 h document                %8.2f ms   ratio %5.2f to its full redraw (target <= 2)\n",
                zoom, zoom / longRedraw);
    const double deepZoom = Best(
        10,
        [&] {
            l.e->ZoomFull();
            for (int i = 0; i < 3; ++i) l.e->ZoomIn();
        },
        [&] { l.e->ZoomIn(); });
    std::printf("ZoomIn to a view of 2 min (from the file)  %8.2f ms   ratio %5.2f to its full redraw\n", deepZoom,
                deepZoom / longRedraw);

    // Opening a 10-minute WAV file (decode, temporary file, overview) and the overview alone.
    const std::string wav = bench::TempPath("view-10min.wav");
    std::vector<short> pcm(size_t(2) * kRate * 600);
    for (size_t i = 0; i < pcm.size(); i += 2) {
        const double t = double(i / 2) / kRate;
        pcm[i] = short(9000 * std::sin(2 * M_PI * 440 * t));
        pcm[i + 1] = short(7000 * std::sin(2 * M_PI * 660 * t));
    }
    if (!bench::WriteWav16(wav, pcm, 2, kRate)) return 1;
    double open = 1e30;
    for (int run = 0; run < 3; ++run) {
        Control c;
        CoCreateInstance(CLSID_AudioEditor3, nullptr, CLSCTX_ALL, IID_IAudioEditor3, reinterpret_cast<void**>(&c.e));
        CComPtr<IWindowControl> window;
        c.e->QueryInterface(IID_IWindowControl, reinterpret_cast<void**>(&window));
        window->CreateVirtualWindow(1920, 1080);
        const auto a = Clock::now();
        if (FAILED(c.e->OpenFile(CComBSTR(wav.c_str())))) return 1;
        open = std::min(open, Ms(a, Clock::now()));
    }
    // The same accumulation as while decoding: 1877 columns, factor 9, 4 s blocks.
    std::vector<int32_t> mins[18], maxs[18];
    std::vector<uint8_t> filled;
    wavepane::COverviewBuilder builder(mins, maxs, filled);
    const uint64_t frames = pcm.size() / 2, entries = 9 * uint64_t(l.ed->WaveWidth());
    const uint64_t step = std::max<uint64_t>(1, ((frames + 1) * 4 / entries) / (4 * 500));
    // Each decoded block is fresh in the cache when the overview takes it: so is each block here.
    double overview = 1e30;
    std::vector<uint8_t> scratch(size_t(4) * kRate * 4);
    for (int run = 0; run < 3; ++run) {
        builder.Start(2, 16, entries, double(entries) / (4.0 * double(frames)), step);
        const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
        double total = 0;
        for (uint64_t at = 0; at < pcm.size() * 2; at += scratch.size()) {
            const uint64_t n = std::min<uint64_t>(scratch.size(), pcm.size() * 2 - at);
            std::copy(bytes + at, bytes + at + n, scratch.begin());
            const auto a = Clock::now();
            builder.Add(scratch.data(), n, at);
            total += Ms(a, Clock::now());
        }
        overview = std::min(overview, total);
    }
    std::printf("OpenFile, 10 min 44.1 kHz stereo WAV      %8.2f ms\n", open);
    std::printf("  of which the overview                   %8.2f ms   share %5.1f %% (target <= 10 %%)\n", overview,
                100 * overview / open);
    // The spectrum view of a 10-minute document at 4096 points.
    const std::string tenDoc = bench::TempPath("view-10min.tmp");
    if (!WriteDocument(tenDoc, 600)) return 1;
    Control t = OpenInWindow(tenDoc);
    if (!t.ed) return 1;
    const double waveform = Best(10, nullptr, [&] { FullRedraw(t.ed); });
    t.e->put_SpectralResolution(5);
    CComPtr<IAudioEditor3Visualization> vis;
    t.e->get_Visualization(&vis);
    vis->put_ViewType(1);
    const double spectrum = Best(3, nullptr, [&] { FullRedraw(t.ed); });
    std::printf("spectrum, 10 min stereo, 4096 points      %8.2f ms   ratio %5.2f to a waveform redraw (%.2f ms)\n",
                spectrum, spectrum / waveform, waveform);
    t.e.Release();
    unlink(tenDoc.c_str());
    s.e.Release();
    l.e.Release();
    unlink(shortDoc.c_str());
    unlink(longDoc.c_str());
    unlink(wav.c_str());
    return 0;
}
