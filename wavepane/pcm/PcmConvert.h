// Converts interleaved integer PCM from one format (rate, channels, sample size, channel mask) to
// another, block by block: requantisation, channel mixing, sample-rate conversion, a second mixing
// slot and a final requantisation. One converter serves one continuous stream.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/com/com.h"
#include "wavepane/pcm/AudioResample.h"
#include "wavepane/pcm/DitherProcessor.h"
#include "wavepane/pcm/Mixer.h"
#include "wavepane/pcm/PolyphaseResample.h"

namespace PCM_CODEC {

class CPcmConvert {
public:
    static constexpr int kMaxChannels = 18;
    static constexpr int kFirTaps = 50;

    CPcmConvert();
    virtual ~CPcmConvert();
    CPcmConvert(const CPcmConvert&) = delete;
    CPcmConvert& operator=(const CPcmConvert&) = delete;

    void SetInputFormat(int rate, int channels, int bits, int mask);
    void SetOutputFormat(int rate, int channels, int bits, int mask);
    void Prepare();

    // Converts length bytes; *output designates the converted bytes (the input itself when no stage
    // had anything to do, else a block to release with FreeBlock) and outputLength their count.
    // Returns the input bytes consumed: the length rounded down to whole input samples; -1 when a
    // stage ran out of memory (nothing is output then).
    int64_t Convert(const uint8_t* input, uint8_t** output, int64_t length, int64_t* outputLength);
    static void FreeBlock(void* block);

    int GetOutputSize(int length) const;
    // At the end of a stream: the outputs the band-limited resampler still owes, through the
    // stages after it (*output as Convert gives it; 0 bytes and null when nothing is due).
    int64_t Flush(uint8_t** output);

    void SetHighQualityResampling(bool on) { m_HighQuality = on; }
    // The band-limited polyphase resampler in place of the interpolators (high quality still wins).
    void SetPolyphaseResampling(bool on) { m_Polyphase = on; }
    void SetDitheringEnabled(bool on) { m_Dither.SetDitherEnabled(on); }
    void SetDitheringType(int n) { m_Dither.SetDitherType(n - 1); }
    void SetDitheringNoiseShapingEnabled(bool on) { m_Dither.SetNoiseShaping(on); }
    void SetDitheringNoiseShapingType(int n) { m_Dither.SetNoiseShapingType(n); }
    void SetMixerAsIsEnabled(bool on) { m_Mixer.SetAsIsEnabled(on); }
    void SetMixerDbGainPreset(int n) { m_Mixer.SetDbGainPreset(n); }
    void SetMixerDelayPreset(int n);
    void SetMixerLFEEnabled(bool on) { m_Mixer.SetLfeEnabled(on); }
    void SetMixerLFEFrequency(double hz) { m_Mixer.SetLfeFrequency(hz); }
    void SetMixerReverbPreset(int n);
    void SetMixerCalibratePosition(double x, double y);
    void SetMixerRoomWidthHeight(double w, double h);

    static void DeriveChannelLayout(int& channels, int& mask);
    static void GetDefaultChannelMask(int channels, int& mask);

    const WAVEFORMATEX& InputFormat() const { return m_InputFormat; }
    const WAVEFORMATEX& OutputFormat() const { return m_OutputFormat; }
    int InputMask() const { return m_InputMask; }
    int OutputMask() const { return m_OutputMask; }
    CMixer& Mixer() { return m_Mixer; }
    CDitherProcessor& Dither() { return m_Dither; }
    bool FirReady() const { return m_FirReady; }

    // Stages, one channel of samples each.
    int64_t Interpolate16(const int16_t* in, int16_t* out, int64_t n, int channel);
    int64_t Interpolate32(const int32_t* in, int32_t* out, int64_t n, int channel);
    int64_t Interpolate8(const uint8_t* in, uint8_t* out, int64_t n, int channel);
    int64_t Interpolate24(const uint8_t* in, uint8_t* out, int64_t n, int channel);
    void SmoothAndLimit(int16_t* block, int64_t bytes, int channel);

private:
    static void MakeFormat(WAVEFORMATEX& wf, int rate, int channels, int bits);
    int64_t Requantize(const uint8_t* block, uint8_t** output, int64_t bytes);
    int64_t Resample(const uint8_t* block, uint8_t** output, int64_t bytes, int channels, int bits);
    int64_t ResampleChannel(const uint8_t* input, uint8_t* output, int64_t bytes, int channel, int bits);
    template <typename T>
    int64_t InterpolateBlock(const T* in, T* out, int64_t n);
    // The mixing and requantising that follow the resampling stage.
    // -1 when a stage ran out of memory.
    int64_t LateStages(const uint8_t* input, uint8_t*& current, int64_t bytes, int bits, bool mixFirst);

    bool m_HighQuality = false;
    WAVEFORMATEX m_InputFormat{};
    WAVEFORMATEX m_OutputFormat{};
    int m_InputMask = 3;
    int m_OutputMask = 3;
    CMixer m_Mixer;
    std::unique_ptr<CAudioResample> m_Resample[kMaxChannels];
    bool m_Polyphase = false;
    std::unique_ptr<CPolyphaseResample> m_Poly[kMaxChannels];
    CDitherProcessor m_Dither;
    double m_FirHistory[kMaxChannels][kFirTaps] = {};  // the stream's last inputs, newest last
    int32_t m_LastSample[kMaxChannels] = {};
    double m_Phase[kMaxChannels] = {};
    bool m_FirReady = false;
    double m_FirCoefficients[kFirTaps] = {};
};

}  // namespace PCM_CODEC
