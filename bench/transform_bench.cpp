// Operations over a whole 3-minute 44.1 kHz stereo document through the editor control, each
// against the nearest sox effect on the same audio in the same run (Amplify / `vol 2`, Reverb /
// `reverb`, TimeStretch / `tempo`, PitchShift / `pitch`, NoiseRemove / `noisered`, Resample /
// `rate`); prints both times and the ratio (targets: Amplify at most 1.5, the others 1.0), then
// a batch of three effects against the same operations one after another, and the real-time
// factor of DTMF recognition over 10 minutes of mono 8 kHz tones.
#include "bench/BenchSupport.h"
#include "interfaces/wavepane.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main()
{
    // A private registry store and temporary folder for this run.
    const std::string dir = bench::TempPath("");
    // Both variables are set before COM starts and before the servers register, so that code
    // reading them from here on sees this run's folder.
    setenv("TERNSUITE_REGISTRY_DIR", dir.c_str(), 1);
    setenv("TMPDIR", dir.c_str(), 1);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Registration comes before CoCreateInstance, which needs the editor's class in the registry.
    // The first library that fails ends the run.
    for (const char* lib : {"libsonoforge.so", "libsuite.so", "libwavepane.so"})
        if (!bench::RegisterBuiltServer(lib)) {
            std::fprintf(stderr, "cannot register %s\n", lib);
            return 1;
        }

    const int rate = 44100, seconds = 180;
    // Interleaved left and right samples: 2 * 44100 * 180 = 15,876,000 shorts, or 7,938,000
    // frames.
    std::vector<short> pcm(size_t(2 * rate * seconds));
    for (size_t i = 0; i < pcm.size(); i += 2) {
        // i / 2 is the frame number, so both channels share one time: i = 88200 is frame 44100, t
        // = 1 s.
        const double t = double(i / 2) / rate;
        // The peak of 9000 leaves headroom: sox's `vol 2` takes it to 18000, under the 16-bit
        // limit of 32767, so clipping plays no part in the comparison.
        pcm[i] = short(9000 * std::sin(2 * M_PI * 440 * t));
        pcm[i + 1] = short(7000 * std::sin(2 * M_PI * 660 * t));
    }
    const std::string in = bench::TempPath("in.wav"), out = bench::TempPath("out.wav");
    if (!bench::WriteWav16(in, pcm, 2, rate)) return 1;

    CComPtr<IAudioEditor3> editor;
    if (FAILED(CoCreateInstance(CLSID_AudioEditor3, nullptr, CLSCTX_ALL, IID_IAudioEditor3,
                                reinterpret_cast<void**>(&editor)))) {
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
    // Read once for all rows. It stays right even after Resample changes the length, because each
    // run is undone before the next selection is made.
    position->get_TotalSamples(&total);

    // The noise profile sox's noisered reads, made once from the first second.
    const std::string profile = bench::TempPath("noise.prof");
    // With `-n` sox writes no audio, only the profile. It must exist before the NoiseRemove row
    // runs its `noisered` command.
    bench::TimeCommand({"sox", in, "-n", "trim", "0", "1", "noiseprof", profile});

    // One comparison: `run` is the timed call on the control, `sox` the effect arguments put after
    // the two file names. `target` is only printed; nothing checks the ratio against it.
    struct Row {
        const char* name;
        std::function<HRESULT()> run;
        std::vector<std::string> sox;
        const char* target;
    };
    // Each pair must describe the same job on both sides. sox takes pitch in cents, so 1200 is one
    // octave, and tempo as a factor, so 1.5 stands beside 150 %.
    const std::vector<Row> rows = {
        {"Amplify 200 %", [&] { return transform->Amplify(200.0f); }, {"vol", "2"}, "<= 1.5x"},
        {"Reverb", [&] { return transform->Reverb(60, 40, 50, 60, 6000, 4); }, {"reverb", "50"}, "<= 1.0x"},
        {"TimeStretch tempo 150 %", [&] { return transform->TimeStretch(150.0f); }, {"tempo", "1.5"}, "<= 1.0x"},
        {"PitchShift one octave", [&] { return transform->PitchShift(50.0f); }, {"pitch", "1200"}, "<= 1.0x"},
        {"NoiseRemove", [&] { return transform->NoiseRemove(50.0f, 2048); }, {"noisered", profile, "0.5"}, "<= 1.0x"},
        {"Resample to 22050 Hz",
         [&] { return transform->Resample(22050.0f, VARIANT_TRUE, VARIANT_TRUE, 1); },
         {"rate", "22050"},
         "<= 1.0x"},
    };
    std::printf("%-44s %10s %10s %8s %8s\n", "benchmark (3 min 44.1 kHz stereo 16-bit)", "control s", "sox s", "ratio",
                "target");
    for (const Row& row : rows) {
        // 1e30 means no time yet. The best of three runs is kept on each side, which dampens noise
        // from other load.
        double sox = 1e30, control = 1e30;
        for (int run = 0; run < 3; ++run) {
            std::vector<std::string> cmd = {"sox", in, out};
            cmd.insert(cmd.end(), row.sox.begin(), row.sox.end());
            const double t = bench::TimeCommand(cmd);
            // Only positive times count, so when no sox run gives one, the value stays at 1e30 and
            // the row prints -1 for the sox time and the ratio.
            if (t > 0) sox = std::min(sox, t);
        }
        for (int run = 0; run < 3; ++run) {
            // The whole document is selected again for each run, before the clock starts, so the
            // selection is not part of the measured time.
            position->put_Selected(VARIANT_TRUE);
            position->put_StartSelect(0);
            position->put_EndSelect(total);
            const auto t0 = Clock::now();
            const HRESULT hr = row.run();
            const double t = std::chrono::duration<double>(Clock::now() - t0).count();
            if (FAILED(hr)) {
                std::fprintf(stderr, "%s failed: 0x%08x\n", row.name, unsigned(hr));
                return 1;
            }
            control = std::min(control, t);
            // Undone outside the timed span. Without it the effects would pile up, and later runs
            // and rows would work on changed audio.
            editor->Undo();
        }
        // A ratio above 1 means the control is slower: 0.300 s against 0.200 s for sox prints
        // 1.50x.
        std::printf("%-44s %10.3f %10.3f %7.2fx %8s\n", row.name, control, sox < 1e29 ? sox : -1.0,
                    sox < 1e29 ? control / sox : -1.0, row.target);
    }
    std::remove(profile.c_str());

    // A batch of three effects against the same three operations one after another.
    {
        // The values mirror the three separate calls below (150; 5000 and 70; 120, 40 and 30).
        // Change both places together, or the two times no longer compare the same work.
        const CComBSTR list(
            "<effects><effect name=\"Amplify\"><param name=\"pcAmplify\" value=\"150\"/></effect>"
            "<effect name=\"BandFilters\"><param name=\"FilterType\" value=\"1\"/><param name=\"Frequency\" "
            "value=\"5000\"/>"
            "<param name=\"Steepness\" value=\"70\"/></effect>"
            "<effect name=\"Delay\"><param name=\"TypeEffect\" value=\"1\"/><param name=\"DelayTime\" value=\"120\"/>"
            "<param name=\"MixDepth\" value=\"40\"/><param name=\"FeedBackGain\" value=\"30\"/></effect></effects>");
        auto selectAll = [&] {
            position->put_Selected(VARIANT_TRUE);
            position->put_StartSelect(0);
            position->put_EndSelect(total);
        };
        double batchTime = 1e30, stepsTime = 1e30;
        for (int run = 0; run < 3; ++run) {
            selectAll();
            auto t0 = Clock::now();
            if (FAILED(transform->BatchProcess(list))) {
                std::fprintf(stderr, "BatchProcess failed\n");
                return 1;
            }
            batchTime = std::min(batchTime, std::chrono::duration<double>(Clock::now() - t0).count());
            // A single Undo takes back the whole batch, while the separate operations below need
            // one each.
            editor->Undo();
            // This span includes the three selectAll calls, since each operation gets a fresh
            // selection; the batch above is selected before its clock starts.
            t0 = Clock::now();
            selectAll();
            transform->Amplify(150.0f);
            selectAll();
            transform->LowPassFilter(5000.0f, 70.0f);
            selectAll();
            transform->Delay(120.0f, 40.0f, 30.0f);
            stepsTime = std::min(stepsTime, std::chrono::duration<double>(Clock::now() - t0).count());
            editor->Undo();
            editor->Undo();
            editor->Undo();
        }
        // The real-time factor is audio length over batch time: 180 s processed in 3.6 s gives
        // 50x.
        std::printf("%-44s %10.3f %10.3f %7.2fx %8s  (%.0fx real time)\n", "BatchProcess of 3 / the 3 operations",
                    batchTime, stepsTime, batchTime / stepsTime, "<= 1.0x", double(seconds) / batchTime);
    }

    // DTMF recognition over 10 minutes of mono 8 kHz audio: a tone pair every 120 ms.
    {
        const int drate = 8000, dseconds = 600;
        std::vector<short> tones(size_t(drate) * dseconds);
        const double rows[4] = {697, 770, 852, 941}, cols[4] = {1209, 1336, 1477, 1633};
        for (size_t i = 0; i < tones.size(); ++i) {
            // 960 samples at 8 kHz are 120 ms, so the 4,800,000 samples hold 5000 tone pairs.
            const size_t key = i / 960, within = i % 960;
            // Skipped samples keep the zero the vector was created with, which makes the gap
            // silent.
            if (within >= 560) continue;  // 70 ms tone, 50 ms gap
            const double t = double(i) / drate;
            // The row changes with each key and the column after every fourth, so all 16 pairs
            // come up in turn: key 6 gives row 2 (852 Hz) and column 1 (1336 Hz), the digit 8. Two
            // sines of 6000 add up to at most 12000, which fits a short.
            tones[i] =
                short(6000 * (std::sin(2 * M_PI * rows[key % 4] * t) + std::sin(2 * M_PI * cols[(key / 4) % 4] * t)));
        }
        const std::string dtmf = bench::TempPath("dtmf.wav");
        if (!bench::WriteWav16(dtmf, tones, 1, drate) || FAILED(editor->OpenFile(CComBSTR(dtmf.c_str())))) return 1;
        editor->put_DTMFEnabled(VARIANT_TRUE);
        // The control now holds the tone file, so the length taken from the stereo document no
        // longer applies.
        position->get_TotalSamples(&total);
        position->put_Selected(VARIANT_TRUE);
        position->put_StartSelect(0);
        position->put_EndSelect(total);
        const auto t0 = Clock::now();
        editor->RecognizeDTMFSignal(40, 2);
        const double t = std::chrono::duration<double>(Clock::now() - t0).count();
        CComBSTR symbols;
        editor->GetRecognizedSymbols(&symbols);
        // The symbol count can be held against the 5000 pairs generated. The factor is 600 s over
        // the measured time, so 0.5 s prints 1200x.
        std::printf("%-44s %10.3f %10s %7.0fx %8s  (%u symbols)\n", "RecognizeDTMFSignal, 10 min 8 kHz mono", t, "-",
                    double(dseconds) / t, "real time", symbols.Length());
        std::remove(dtmf.c_str());
    }
    editor->Close();
    editor.Release();

    std::remove(in.c_str());
    std::remove(out.c_str());
    return 0;
}
