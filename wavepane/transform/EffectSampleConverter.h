// Conversion between a block of the document's interleaved PCM and one effect array per channel
// (18-byte header, then one double per frame holding the integer PCM level).
#pragma once

#include "platform/com/com.h"
#include "platform/com/ByteOrder.h"

#include <cstdint>
#include <vector>

namespace wavepane {

constexpr int kMaxChannels = 18;
constexpr ULONG kEffectHeaderSize = kEffectBlockHeaderBytes;

// What the conversion reads of the control.
struct SampleLayout {
    int channels = 1;  // 1 to 18
    int sampleSize = 16;  // 8, 16, 24 or 32
    int previewMode = 0;  // 0, 1 or 2
    bool stereoMode = false;  // the Playback sub-object's StereoMode
    const SHORT* operation = nullptr;  // 18 operation flags (nonzero: an operation channel)
};

class CEffectSampleConverter {
public:
    // Direction 1: PCM -> arrays; direction 2: arrays -> PCM. Every array touched holds at least
    // `frames` samples; a frame count of 0 or less, or an unsupported sample size, does nothing.
    static void ConvertSamples(const SampleLayout& layout, BYTE* pcm, int64_t frames, SAFEARRAY* const* arrays,
                               int direction, double scale);

    // One sample of PCM from a double, truncated toward zero and clamped as the direction-2 rule says.
    static void StoreSample(BYTE* at, int sampleSize, double x, double scale);
    static double LoadSample(const BYTE* at, int sampleSize, double scale);

    static double* Samples(SAFEARRAY* array);
    static ULONG SampleCount(SAFEARRAY* array);
};

// The per-channel carry of ConvertSamplesForPlugin: samples a plug-in returned beyond what a call
// could write, kept for the next call.
class CPluginCarry {
public:
    // Starts a run: nothing carried.
    void Reset();
    // Before a direction-2 call: available = carried + that channel's new samples.
    void SetAvailable(int channel, int64_t available) { m_Available[channel] = available; }
    int64_t Carried(int channel) const { return m_Carried[channel]; }
    int64_t Available(int channel) const { return m_Available[channel]; }

    // Direction 1 as ConvertSamples; direction 2 takes each channel's carried samples first.
    void Convert(const SampleLayout& layout, BYTE* pcm, int64_t frames, SAFEARRAY* const* arrays, int direction,
                 double scale);

private:
    std::vector<double> m_Buffer[kMaxChannels];
    int64_t m_Carried[kMaxChannels] = {};
    int64_t m_Available[kMaxChannels] = {};
};

}  // namespace wavepane
