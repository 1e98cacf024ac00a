// Playback of a stereo 44.1 kHz document through the editor control and the DirectX player over
// ALSA's null device (no clock: the device takes blocks as fast as they come): the time from Play
// to the first frames played (the first position event; for the preview its first block handed
// over), and the UI thread's processor time per 100 ms block of plain playback and of a reverb
// preview, as a share of the block's real time (target: under 5 %).
#include "bench/BenchSupport.h"
#include "platform/ui/Apartment.h"
#include "interfaces/wavepane.h"

#include <QCoreApplication>

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Counts the play position events and the end.
class Events : public IDispEventImpl<_IAudioEditor3EventsHandler> {
public:
    HRESULT ChangePlayPosition() override
    {
        if (positions++ == 0) firstPosition = Clock::now();
        return S_OK;
    }
    HRESULT BlockOperation(LONG) override
    {
        if (blocks++ == 0) firstBlock = Clock::now();
        return S_OK;
    }
    HRESULT EndPlay() override
    {
        ++ends;
        return S_OK;
    }
    HRESULT EndOperation() override
    {
        ++ends;
        return S_OK;
    }
    int positions = 0, ends = 0, blocks = 0;
    Clock::time_point firstPosition, firstBlock;
};

struct Run {
    double firstMs = 0;  // Play to the first position event
    double playCallMs = 0;  // the Play call itself
    double uiShare = 0;  // UI thread processor time per block over the block's 100 ms
};

Run PlayOnce(IAudioEditor3* editor, double seconds, bool reverbPreview)
{
    auto& apartment = platform::ui::Apartment::Instance();
    Events events;
    if (FAILED(events.DispEventAdvise(editor))) std::fprintf(stderr, "no advise\n");
    CComPtr<IAudioEditor3Transform> transform;
    editor->get_Transform(&transform);
    Run run;
    const double cpu0 = ThreadSeconds();
    const auto t0 = Clock::now();
    // The preview starts inside the operation's call, as a dialog's Preview button does.
    if (reverbPreview) editor->put_PreviewMode(1);
    const HRESULT hr = reverbPreview ? transform->Reverb(60, 40, 50, 60, 6000, 4) : editor->Play(1, 0);
    LONG status = 0;
    editor->get_Status(&status);
    if (FAILED(hr) || status == 0) std::fprintf(stderr, "Play: 0x%08X, Status %d\n", unsigned(hr), int(status));
    run.playCallMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    apartment.PumpUntil([&] { return events.ends > 0; }, std::chrono::seconds(120));
    const double cpu = ThreadSeconds() - cpu0;
    // A preview reports its blocks, not the position.
    run.firstMs =
        std::chrono::duration<double, std::milli>((reverbPreview ? events.firstBlock : events.firstPosition) - t0)
            .count();
    const double blocks = seconds * 10;
    run.uiShare = cpu / blocks / 0.1 * 100;
    editor->Stop();
    events.DispEventUnadvise();
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string dir = bench::TempPath("");
    setenv("TERNSUITE_REGISTRY_DIR", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    const std::string alsa = dir + "/null.conf";
    std::ofstream(alsa) << "pcm.nullsink { type null }\npcm.!default { type file slave.pcm \"nullsink\" file \"" << dir
                        << "/played.raw\" format \"raw\" }\n";
    setenv("ALSA_CONFIG_PATH", alsa.c_str(), 1);
    platform::ui::Apartment::Instance();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    for (const char* lib : {"libsonoforge.so", "libsuite.so", "libwavepane.so"})
        if (!bench::RegisterBuiltServer(lib)) {
            std::fprintf(stderr, "cannot register %s\n", lib);
            return 1;
        }

    const int rate = 44100, seconds = 20;
    const std::string name = dir + "/doc.pcm";
    {
        // The document file: its WAVEFORMATEX, then the PCM.
        WAVEFORMATEX wf{};
        wf.wFormatTag = WAVE_FORMAT_PCM;
        wf.nChannels = 2;
        wf.nSamplesPerSec = rate;
        wf.nBlockAlign = 4;
        wf.nAvgBytesPerSec = rate * 4;
        wf.wBitsPerSample = 16;
        BYTE header[18];
        WriteWaveFormatEx(wf, header);
        std::vector<short> pcm(size_t(2 * rate * seconds));
        for (size_t i = 0; i < pcm.size(); i += 2) {
            const double t = double(i / 2) / rate;
            pcm[i] = short(9000 * std::sin(2 * M_PI * 440 * t));
            pcm[i + 1] = short(7000 * std::sin(2 * M_PI * 660 * t));
        }
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        out.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size() * sizeof(short)));
    }
    CComPtr<IAudioEditor3> editor;
    if (FAILED(CoCreateInstance(CLSID_AudioEditor3, nullptr, CLSCTX_ALL, IID_IAudioEditor3,
                                reinterpret_cast<void**>(&editor))) ||
        FAILED(editor->OpenFileFromTmp(CComBSTR(name.c_str()), rate, 16, 2, 3))) {
        std::fprintf(stderr, "cannot open the document\n");
        return 1;
    }
    CComPtr<IAudioEditor3Position> position;
    editor->get_Position(&position);
    position->put_StartSelect(0);
    position->put_Selected(VARIANT_TRUE);
    position->put_EndSelect(int64_t(rate) * seconds);

    std::printf("%-34s %12s %12s %16s\n", "playback (20 s, 44.1 kHz stereo)", "Play/Reverb", "first block",
                "UI time/block");
    for (bool reverb : {false, true}) {
        const Run run = PlayOnce(editor, seconds, reverb);
        std::printf("%-34s %9.2f ms %9.2f ms %13.2f %% %s\n", reverb ? "reverb preview" : "plain playback",
                    run.playCallMs, run.firstMs, run.uiShare,
                    run.uiShare < 5 ? "(target < 5 %)" : "(above the 5 % target)");
    }
    editor.Release();
    return 0;
}
