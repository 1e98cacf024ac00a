// Fixtures of the document tests: audio files made with sox and ffmpeg, ffprobe's view of a file,
// the bytes of WAV data chunks, and an audio-file component that forwards to Songcrate with faults
// switched in.
#pragma once

#include "EditorFixture.h"
#include "TestObject.h"

#include "platform/testsupport/Tools.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

namespace doctest {

using testsupport::ReadAll;
using testsupport::RunTool;
using testsupport::WavData;

// Joins the name to the test's temp folder without checking that the file exists, so it serves for
// outputs as well as inputs.
inline std::string Path(const std::string& name) { return testsupport::TempDir() + "/" + name; }

inline bool Exists(const std::string& p)
{
    struct stat st {};
    // lstat looks at the name itself, so a link whose target is gone still counts as existing. A
    // leftover of that kind would not go unnoticed.
    return ::lstat(p.c_str(), &st) == 0;
}

// A tone made by sox; the extension chooses the format.
inline std::string Tone(const std::string& name, int rate, int channels, int bits, double seconds,
                        const std::vector<std::string>& extra = {})
{
    const std::string p = Path(name);
    // A failed run gives an empty string, so a later OpenFile on the result fails instead of
    // finding an older file of the same name.
    return testsupport::SoxSynth(p, rate, channels, bits, seconds, {"sine", "1000", "noise"}, "0.5", extra)
               ? p
               : std::string();
}

inline std::string Ffmpeg(const std::string& src, const std::string& name, const std::vector<std::string>& codec)
{
    const std::string p = Path(name);
    // Empty on failure, like Tone; callers can assert on the string.
    return testsupport::FfmpegEncode(src, p, codec) ? p : std::string();
}

// ffprobe's first audio stream and container: codec_name, codec_long_name, sample_rate, channels,
// format_name.
inline std::map<std::string, std::string> Probe(const std::string& p)
{
    // One scratch file is shared by all calls and is overwritten each time, so probes must not run
    // at the same time.
    const std::string out = Path("probe.txt");
    std::map<std::string, std::string> r;
    // The output options ask for bare key=value lines. If ffprobe fails the map is empty, which is
    // why callers check count before using at.
    if (RunTool({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                 "stream=codec_name,codec_long_name,sample_rate,channels:format=format_name", "-of", "default=nw=1", p},
                out) != 0)
        return r;
    // Both temporary buffers live until the end of this statement, by which time the string has
    // its own copy.
    std::istringstream in(std::string(reinterpret_cast<const char*>(ReadAll(out).data()), ReadAll(out).size()));
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        // Splits at the first equals sign, so a value may contain more of them. Lines without one
        // are skipped, and a repeated key keeps its last value.
        if (eq != std::string::npos) r[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return r;
}

// The files of a folder.
inline std::vector<std::string> Folder(const std::string& dir)
{
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list rather than an error.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    // readdir has no fixed order; sorting makes results comparable from run to run.
    std::sort(names.begin(), names.end());
    return names;
}

// The returned object owns the string and lives until the end of the full expression, long enough
// for a call such as OpenFile(B(src)).
inline CComBSTR B(const std::string& s) { return CComBSTR(s); }

// Songcrate with faults switched in: writes fail after a number of blocks (a full disk), or the
// decoded blocks change their channel count from a given block on.
class FaultyAudioFile : public TestObject<IAudioFile3> {
public:
    explicit FaultyAudioFile(IAudioFile3* inner) : m_Inner(inner) {}
    virtual ~FaultyAudioFile() = default;

    STDMETHOD(OpenWrite)(BSTR FileName, LONG FormatType) override
    {
        // Counts start again with each output file, so a write fault is relative to the current
        // one.
        written = 0;
        // Keeps the name actually handed to the component, which need not be the name given to
        // SaveFile. Tests use it to check that this file is gone too.
        lastOutput = BstrToUtf8(FileName);
        return m_Inner->OpenWrite(FileName, FormatType);
    }
    STDMETHOD(WriteArray)(SAFEARRAY** Array) override
    {
        // With failWritesAfter at 2, blocks 0 and 1 go through and the third and later ones fail
        // without reaching the inner component. A value of 0 fails the first block.
        if (failWritesAfter >= 0 && written >= failWritesAfter) return static_cast<HRESULT>(0x80070070);  // disk full
        // Copies the first block with its format header before it is passed on. The element count
        // is taken as bytes, so the array has to be one of bytes.
        if (written == 0 && Array && *Array) {
            const BYTE* p = static_cast<const BYTE*>((*Array)->pvData);
            firstBlock.assign(p, p + (*Array)->rgsabound[0].cElements);
        }
        ++written;
        return m_Inner->WriteArray(Array);
    }
    // The counters and recorded data stay as they are, so a test can read them after the file is
    // closed.
    STDMETHOD(Close)() override { return m_Inner->Close(); }
    STDMETHOD(ReadArray)(LONG Size, SAFEARRAY** Array) override
    {
        const HRESULT hr = m_Inner->ReadArray(Size, Array);
        // The block counter advances only for successful reads while the fault is on. With
        // changeFormatAtBlock at 1, block 0 passes and later ones are altered. The size test
        // leaves out blocks that hold no samples after the 18-byte header.
        if (SUCCEEDED(hr) && *Array && changeFormatAtBlock >= 0 && read++ >= changeFormatAtBlock &&
            (*Array)->rgsabound[0].cElements > 18) {
            BYTE* p = static_cast<BYTE*>((*Array)->pvData);
            // Only the header's channel count changes, 1 to 2 and other values to 1; the samples
            // stay, so header and data no longer agree.
            p[2] = BYTE(p[2] == 1 ? 2 : 1);  // nChannels
        }
        return hr;
    }
    STDMETHOD(OpenRead)(BSTR FileName) override
    {
        read = 0;
        return m_Inner->OpenRead(FileName);
    }
    // From here to the last setter, calls go straight to the inner component, so chosen formats
    // take effect as if it were used directly.
    STDMETHOD(get_AudioInfo)(IAudioInfo** pVal) override { return m_Inner->get_AudioInfo(pVal); }
    STDMETHOD(SetFormatPCM)(LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelsMask) override
    {
        return m_Inner->SetFormatPCM(SampleRate, Channels, BitsPerSample, ChannelsMask);
    }
    STDMETHOD(SetFormatGSM610)(LONG SampleRate) override { return m_Inner->SetFormatGSM610(SampleRate); }
    STDMETHOD(SetFormatMSADPCM)(LONG SampleRate, LONG Channels) override
    {
        return m_Inner->SetFormatMSADPCM(SampleRate, Channels);
    }
    STDMETHOD(SetFormatIMAADPCM)(LONG SampleRate, LONG Channels, LONG Reserved) override
    {
        return m_Inner->SetFormatIMAADPCM(SampleRate, Channels, Reserved);
    }
    STDMETHOD(SetFormatALaw)(LONG SampleRate, LONG Channels) override
    {
        return m_Inner->SetFormatALaw(SampleRate, Channels);
    }
    STDMETHOD(SetFormatMuLaw)(LONG SampleRate, LONG Channels) override
    {
        return m_Inner->SetFormatMuLaw(SampleRate, Channels);
    }
    STDMETHOD(SetFormatOGG)
    (LONG SampleRate, LONG Channels, LONG Bitrate, LONG MinBitrate, LONG MaxBitrate, LONG Quality) override
    {
        return m_Inner->SetFormatOGG(SampleRate, Channels, Bitrate, MinBitrate, MaxBitrate, Quality);
    }
    STDMETHOD(SetFormatVOX)(LONG SampleRate) override { return m_Inner->SetFormatVOX(SampleRate); }
    STDMETHOD(SetFormatMP2)(LONG SampleRate, LONG Bitrate, LONG Channels) override
    {
        return m_Inner->SetFormatMP2(SampleRate, Bitrate, Channels);
    }
    STDMETHOD(SetFormatMP3)(IDispatch* Format) override { return m_Inner->SetFormatMP3(Format); }
    STDMETHOD(SetFormatMPC)(LONG SampleRate, LONG Version, float Quality) override
    {
        return m_Inner->SetFormatMPC(SampleRate, Version, Quality);
    }
    STDMETHOD(SetRawFormat)(LONG CompressionType, LONG SampleRate, LONG Channels) override
    {
        return m_Inner->SetRawFormat(CompressionType, SampleRate, Channels);
    }
    STDMETHOD(SetRawPCM)(LONG SampleRate, LONG Channels, LONG BitsPerSample, LONG ChannelsMask, LONG FormatTag) override
    {
        return m_Inner->SetRawPCM(SampleRate, Channels, BitsPerSample, ChannelsMask, FormatTag);
    }
    STDMETHOD(SetFormatAAC)(IDispatch* Format) override { return m_Inner->SetFormatAAC(Format); }
    STDMETHOD(SetFormatAMR)(LONG SampleRate, LONG BitrateIndex) override
    {
        return m_Inner->SetFormatAMR(SampleRate, BitrateIndex);
    }
    STDMETHOD(SetFormatWMA)(IDispatch* Format) override { return m_Inner->SetFormatWMA(Format); }
    STDMETHOD(get_wmaFormatEnabled)(VARIANT_BOOL* pVal) override { return m_Inner->get_wmaFormatEnabled(pVal); }
    STDMETHOD(put_wmaFormatEnabled)(VARIANT_BOOL newVal) override { return m_Inner->put_wmaFormatEnabled(newVal); }
    STDMETHOD(SetAdditionalParam)(BSTR ParamName, VARIANT ParamValue) override
    {
        return m_Inner->SetAdditionalParam(ParamName, ParamValue);
    }

    // A negative value switches this fault off; the same holds for changeFormatAtBlock.
    int failWritesAfter = -1;
    int changeFormatAtBlock = -1;
    int written = 0;
    int read = 0;
    std::string lastOutput;
    // Not cleared by OpenWrite; it holds the last recorded block until the first write of another
    // file replaces it.
    std::vector<BYTE> firstBlock;

private:
    CComPtr<IAudioFile3> m_Inner;
};

// A new Songcrate wrapped with faults.
inline CComPtr<IAudioFile3> Faulty(FaultyAudioFile** out)
{
    CComPtr<IAudioFile3> inner;
    CoCreateInstance(CLSID_AudioFile3, nullptr, CLSCTX_ALL, IID_IAudioFile3, reinterpret_cast<void**>(&inner));
    // out receives a plain pointer without a reference of its own. It is usable only while the
    // returned CComPtr, or another holder, keeps the object alive.
    auto* f = new FaultyAudioFile(inner);
    *out = f;
    return CComPtr<IAudioFile3>(f);
}

}  // namespace doctest
