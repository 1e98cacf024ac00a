// Helpers of the sound-device tests. UseTestAlsa points ALSA (through ALSA_CONFIG_PATH, before
// any component is made) at a configuration whose default device writes what it plays to a raw
// file over the null device and reads what it records from a raw file, with the test mixer
// plugin as its control device; "stereoonly" takes at most two channels and "nullsink" is a
// plain null device without a mixer.
#pragma once

#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/com/com.h"
#include "platform/testsupport/testsupport.h"
#include "platform/ui/Apartment.h"

namespace devicetest {

inline platform::ui::Apartment& UiApartment()
{
    static int argc = 1;
    static char name[] = "suite_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    return platform::ui::Apartment::Instance();
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void UseAlsaConfigText(const std::string& name, const std::string& text)
{
    const std::string path = testsupport::TempDir() + "/" + name + ".conf";
    std::ofstream(path, std::ios::trunc) << text;
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
}

struct TestAlsa {
    std::string playbackFile;  // what the default device played
    std::string captureFile;  // what the default device records
};

// `capture`: the bytes the default device records (it has no input when empty).
inline TestAlsa UseTestAlsa(const std::vector<uint8_t>& capture = {})
{
    TestAlsa files;
    files.playbackFile = testsupport::TempDir() + "/played.raw";
    files.captureFile = testsupport::TempDir() + "/captured.raw";
    std::remove(files.playbackFile.c_str());
    std::remove(files.captureFile.c_str());
    if (!capture.empty()) WriteFile(files.captureFile, capture);
    std::string text;
    text += "ctl_type.chimetest { lib \"" + testsupport::LibraryPath("libasound_module_ctl_chimetest.so") + "\" }\n";
    text += "pcm.nullsink { type null }\n";
    text +=
        "pcm.stereoonly { type multi slaves.a.pcm \"nullsink\" slaves.a.channels 2 "
        "bindings.0.slave a bindings.0.channel 0 bindings.1.slave a bindings.1.channel 1 }\n";
    text += "pcm.!default { type file slave.pcm \"nullsink\" file \"" + files.playbackFile + "\" ";
    if (!capture.empty()) text += "infile \"" + files.captureFile + "\" ";
    text += "format \"raw\" }\n";
    text += "ctl.!default { type chimetest }\n";
    UseAlsaConfigText("test-alsa", text);
    return files;
}

inline bool MachineHasSoundCards()
{
    struct stat st;
    return stat("/dev/snd", &st) == 0;
}

// A stereo 16-bit signal with no silent frame: frame n holds (n % 30000 + 1, -(n % 29000 + 1)).
inline std::vector<uint8_t> KnownStereo16(size_t frames, size_t first = 0)
{
    std::vector<uint8_t> out(frames * 4);
    for (size_t i = 0; i < frames; ++i) {
        const size_t n = first + i;
        const int16_t l = int16_t(n % 30000 + 1), r = int16_t(-int(n % 29000 + 1));
        out[4 * i] = uint8_t(l);
        out[4 * i + 1] = uint8_t(uint16_t(l) >> 8);
        out[4 * i + 2] = uint8_t(r);
        out[4 * i + 3] = uint8_t(uint16_t(r) >> 8);
    }
    return out;
}

// The bytes after the leading silent frames.
inline std::vector<uint8_t> AfterLeadingSilence(const std::vector<uint8_t>& pcm, size_t frameBytes)
{
    size_t at = 0;
    while (at + frameBytes <= pcm.size()) {
        bool silent = true;
        for (size_t k = 0; k < frameBytes; ++k) silent = silent && pcm[at + k] == 0;
        if (!silent) break;
        at += frameBytes;
    }
    return std::vector<uint8_t>(pcm.begin() + std::ptrdiff_t(at), pcm.end());
}

// A block as the players take it: an 18-byte WAVEFORMATEX (tag 1), then the PCM.
inline SAFEARRAY* MakeBlock(int rate, int channels, int bits, const uint8_t* pcm, size_t bytes)
{
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, ULONG(18 + bytes));
    uint8_t* p = nullptr;
    SafeArrayAccessData(sa, reinterpret_cast<void**>(&p));
    WAVEFORMATEX wf{};
    wf.wFormatTag = WAVE_FORMAT_PCM;
    wf.nChannels = WORD(channels);
    wf.nSamplesPerSec = DWORD(rate);
    wf.nBlockAlign = WORD(channels * bits / 8);
    wf.nAvgBytesPerSec = DWORD(rate) * wf.nBlockAlign;
    wf.wBitsPerSample = WORD(bits);
    WriteWaveFormatEx(wf, p);
    if (bytes) std::memcpy(p + 18, pcm, bytes);
    SafeArrayUnaccessData(sa);
    return sa;
}

// The header and the PCM of a block the components hand out.
struct Block {
    WAVEFORMATEX format{};
    std::vector<uint8_t> pcm;
};
inline Block ReadBlock(SAFEARRAY* sa)
{
    Block b;
    if (!sa) return b;
    const size_t n = size_t(SafeArrayElementCount(sa));
    uint8_t* p = nullptr;
    SafeArrayAccessData(sa, reinterpret_cast<void**>(&p));
    if (n >= 18 && ReadWaveFormatEx(p, n, &b.format) && 18u + b.format.cbSize <= n)
        b.pcm.assign(p + 18 + b.format.cbSize, p + n);
    SafeArrayUnaccessData(sa);
    return b;
}

// The description of the calling thread's error info.
inline std::string LastErrorText()
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return {};
    BSTR text = nullptr;
    info->GetDescription(&text);
    info->Release();
    std::string s = BstrToUtf8(text);
    SysFreeString(text);
    return s;
}

}  // namespace devicetest
