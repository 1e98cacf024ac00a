// Figures of the sound-card components: block conversion speed and how fast the I/O threads move
// audio through PortAudio when the device (ALSA's null device, which has no clock) takes it at
// once. Printed as multiples of real time.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "suite/devices/BlockConverter.h"
#include "suite/devices/CaptureEngine.h"
#include "suite/devices/PlaybackEngine.h"
#include "suite/devices/PortAudioSession.h"

using namespace suitedevices;

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Row(const char* name, double realTime) { std::printf("%-58s %10.1f x real time\n", name, realTime); }

void Conversion(const char* name, PcmFormat from, PcmFormat to)
{
    // A tenth of a second of frames: 2205 at 22050 Hz, 4410 at 44100 Hz. The result below counts
    // each block as 0.1 s, so the two must change together.
    const size_t frames = size_t(from.rate) / 10;  // 100 ms blocks
    std::vector<uint8_t> block(frames * size_t(from.FrameBytes()));
    // The bytes swing between 28 and 228, so they fit without wrapping whatever sample width the
    // format reads them as.
    for (size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(128 + 100 * std::sin(double(i) * 0.05));
    BlockConverter conv;
    std::vector<uint8_t> out;
    size_t blocks = 0;
    const auto start = std::chrono::steady_clock::now();
    while (Seconds(start) < 0.5) {
        // Clearing keeps the vector's capacity, so after the first blocks the loop measures
        // conversion rather than memory allocation.
        out.clear();
        conv.Convert(from, block.data(), frames, to, out, nullptr);
        ++blocks;
    }
    // Audio time over elapsed time: 5000 blocks in 0.5 s are 500 s of audio, or 1000 times real
    // time.
    Row(name, double(blocks) * 0.1 / Seconds(start));
}

}  // namespace

int main()
{
    std::printf("Sound-card components\n");
    Conversion("convert 22050 Hz 8-bit mono -> 44100 Hz 16-bit mono", {22050, 1, 8, 0}, {44100, 1, 16, 0});
    Conversion("convert 48000 Hz 16-bit stereo -> 44100 Hz 16-bit stereo", {48000, 2, 16, 0}, {44100, 2, 16, 0});
    Conversion("convert 44100 Hz 24-bit stereo -> 44100 Hz 16-bit stereo", {44100, 2, 24, 0}, {44100, 2, 16, 0});

    const std::string dir = bench::TempPath("devices");
    // TempPath only forms a name inside its folder, so this subfolder has to be created before
    // files are written into it.
    std::system(("mkdir -p '" + dir + "'").c_str());
    const std::string capture = dir + "/capture.raw";
    {
        // Twelve seconds at 4 bytes a frame, more than the ten seconds recorded below. The inner
        // scope frees the buffer before the timed parts.
        std::vector<char> silence(44100 * 4 * 12, 1);
        std::ofstream(capture, std::ios::binary).write(silence.data(), std::streamsize(silence.size()));
    }
    const std::string config = dir + "/asound.conf";
    std::ofstream(config) << "pcm.!default { type file slave.pcm \"nullsink\" file \"/dev/null\" infile \"" << capture
                          << "\" format \"raw\" }\npcm.nullsink { type null }\n";
    // This has to come before the session is acquired, since ALSA reads the variable when it loads
    // its configuration. The default device then discards playback into /dev/null and captures
    // from the raw file.
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    auto session = PortAudioSession::Acquire();
    const auto& outputs = session->Devices(Direction::Output);
    const auto& inputs = session->Devices(Direction::Input);
    // A negative index would turn into a huge size_t in the lookups below, so the run ends here,
    // and successfully, when either direction has no default device.
    if (session->DefaultDevice(Direction::Output) < 0 || session->DefaultDevice(Direction::Input) < 0) {
        std::printf("no test device: the PortAudio figures are skipped\n");
        return 0;
    }
    const PcmFormat cd{44100, 2, 16, 3};
    {
        PlaybackEngine engine([] {});
        bool refused = false;
        std::string why;
        if (engine.Open(outputs[size_t(session->DefaultDevice(Direction::Output))], cd, 100, &refused, &why)) {
            const std::vector<uint8_t> block(4410 * 4, 1);
            // The clock starts before queueing, so the figure covers handing over all 100 blocks
            // as well as playing them out. Polling every 200 microseconds adds little to it.
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < 100; ++i) engine.Queue(block);  // 10 s
            while (!engine.TakeProgress().drained) std::this_thread::sleep_for(std::chrono::microseconds(200));
            Row("play 10 s of 44100 Hz 16-bit stereo in 100 ms blocks", 10.0 / Seconds(start));
        }
    }
    {
        CaptureEngine engine([] {});
        bool refused = false;
        std::string why;
        if (engine.Open(inputs[size_t(session->DefaultDevice(Direction::Input))], cd, 100, 44100 * 12, &refused,
                        &why)) {
            const auto start = std::chrono::steady_clock::now();
            // 441000 frames are ten seconds at 44100 Hz, below the limit of twelve seconds passed
            // to Open.
            while (engine.TakeProgress().framesRecorded < 441000)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            // Read before Close, so that stopping the engine is not counted.
            const double t = Seconds(start);
            engine.Close();
            Row("record 10 s of 44100 Hz 16-bit stereo", 10.0 / t);
        }
    }
    return 0;
}
