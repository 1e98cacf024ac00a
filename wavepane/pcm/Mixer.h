// Maps interleaved PCM from one speaker layout to another through an 18 x 18 gain matrix, with an
// optional generated LFE channel, per-speaker level presets, delays (presets and a room model with
// a movable listener) and reverberation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sonoforge/dsp/FftLowPass.h"
#include "wavepane/pcm/ReverbUnit.h"

namespace PCM_CODEC {

class CMixer {
public:
    static constexpr int kSpeakers = 18;
    enum Speaker { FL = 0, FR, FC, LFE, BL, BR, FLC, FRC, BC, SL, SR };

    struct Layout {
        uint32_t mask = 3;
        bool present[kSpeakers] = {};
        int speakers[kSpeakers] = {};  // speaker of each channel, -1 past the mask's bits
        int channels = 2;
        bool Has(int s) const { return present[s]; }
    };

    CMixer();
    virtual ~CMixer();
    CMixer(const CMixer&) = delete;
    CMixer& operator=(const CMixer&) = delete;

    void SetInputLayout(uint32_t mask, int channels);
    void SetOutputLayout(uint32_t mask, int channels);
    void Setup(int rate);

    // Mixes bytes of bits-bit samples. *output null: a block is allocated with malloc; when there is
    // nothing to do *output becomes the input itself. Returns the bytes of the result.
    int64_t Mix(const uint8_t* input, uint8_t** output, int64_t bytes, int bits);

    void SetDbGainPreset(int n);
    void SetDelayPreset(int n);
    void SetLfeFrequency(double hz) { m_Lfe.SetCutoff(static_cast<float>(hz)); }
    void SetReverbPreset(int n);
    void SetLfeEnabled(bool on) { m_LfeEnabled = on; }
    void SetAsIsEnabled(bool on) { m_AsIs = on; }
    void SetReverbEnabled(bool on) { m_ReverbEnabled = on; }
    void SetDelayEnabled(bool on)
    {
        m_DelayEnabled = on;
        m_DelayLinesDirty = true;
    }
    void SetListener(double x, double y)
    {
        m_ListenerX = x;
        m_ListenerY = y;
        m_RoomDirty = true;
    }
    void SetRoom(double ratio, double diagonal)
    {
        m_RoomRatio = ratio;
        m_RoomDiagonal = diagonal;
        m_RoomDirty = true;
    }
    double ListenerX() const { return m_ListenerX; }
    double ListenerY() const { return m_ListenerY; }

    double Gain(int out, int in) const { return m_Matrix[out][in]; }
    bool DelayEnabled() const { return m_DelayEnabled; }
    double LevelGain(int s) const { return m_LevelGain[s]; }
    double RoomGain(int s) const { return m_RoomGain[s]; }
    double RoomDelay(int s) const { return m_RoomDelay[s]; }

private:
    static void MakeLayout(Layout& l, uint32_t mask, int channels);
    bool BuildMatrix(uint32_t in, uint32_t out);
    bool UpmixAsIs(uint32_t in, uint32_t out);
    void ComputeRoom();
    int64_t MixLayouts(const uint8_t* input, uint8_t** output, int64_t bytes, int bits);
    int64_t MakeLfe(int64_t frames, int bits, double maximum);
    void ApplyDelays(uint8_t* block, int64_t bytes, int bits);
    void Reverberate(std::vector<double>* planes, const Layout& layout, int64_t frames);
    uint8_t* OutputBlock(uint8_t** output, int64_t bytes);

    Layout m_In, m_Out;
    double m_Matrix[kSpeakers][kSpeakers] = {};
    bool m_LfeEnabled = true;
    bool m_AsIs = false;
    bool m_ReverbEnabled = false;
    bool m_DelayEnabled = false;
    int m_Rate = 44100;
    double m_LevelGain[kSpeakers];
    double m_RoomGain[kSpeakers];
    double m_PresetDelay[kSpeakers] = {};
    double m_RoomDelay[kSpeakers] = {};
    std::vector<int32_t> m_DelayLine[kSpeakers];  // per output channel: samples waiting
    int64_t m_DelaySamples[kSpeakers] = {};
    std::vector<double> m_InPlane[kSpeakers];
    std::vector<double> m_OutPlane[kSpeakers];
    std::unique_ptr<CReverbUnit> m_Reverb[kSpeakers];
    double m_LargestDelay = 0;
    bool m_DelayLinesDirty = false;
    bool m_RoomDirty = false;
    double m_RoomRatio = 1.0;
    double m_RoomDiagonal = 5;
    double m_ListenerX = 0, m_ListenerY = 0;
    CFftLowPass m_Lfe;
    int m_ReverbPreset = 0;
    std::vector<double> m_LfeSource;
    std::vector<double> m_LfeOutput;
    std::vector<uint8_t> m_Tail;  // frames of the last block waiting for their LFE samples
};

}  // namespace PCM_CODEC
