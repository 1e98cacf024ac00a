#include "suite/files/Mp3Settings.h"

namespace suitefiles {

namespace {

struct PresetValues {
    int32_t rate, channels, bitrate, method, vbrQuality, vbrMax, stereo, lowPass;
};

// Preset 1-11: CBR presets for speech and music at falling bandwidth, R3Mix a VBR preset.
const PresetValues kPresets[11] = {
    {8000, 1, 16, -1, 4, 56, 1, 3200},  // Phone
    {11025, 1, 24, -1, 4, 64, 1, 4500},  // SW
    {16000, 1, 40, -1, 4, 96, 1, 7200},  // AM
    {22050, 2, 96, -1, 4, 160, 2, 10000},  // FM
    {32000, 1, 56, -1, 4, 128, 1, 12000},  // Voice
    {44100, 2, 112, -1, 4, 224, 2, 15000},  // Radio
    {44100, 2, 128, -1, 4, 256, 2, 16000},  // Tape
    {44100, 2, 160, -1, 4, 320, 2, 17500},  // HiFi
    {44100, 2, 192, -1, 4, 320, 1, 19000},  // CD
    {44100, 2, 256, -1, 4, 320, 1, 20000},  // Studio
    {44100, 2, 96, 3, 1, 224, 2, 19500},  // R3Mix
};

// Alternative presets 1-5: VBR V2 (fast and normal), VBR V0 (fast and normal), CBR 320.
const PresetValues kAltPresets[5] = {
    {44100, 2, 32, 3, 2, 320, 2, -1},  // Fast Standard
    {44100, 2, 32, 2, 2, 320, 2, -1},  // Standard
    {44100, 2, 32, 3, 0, 320, 2, -1},  // Fast Extreme
    {44100, 2, 32, 2, 0, 320, 2, -1},  // Extreme
    {44100, 2, 320, -1, 0, 320, 1, -1},  // Insane
};

void Fill(Mp3Settings& s, const PresetValues& v)
{
    s.sampleRate = v.rate;
    s.channels = v.channels;
    s.bitrate = v.bitrate;
    s.vbrCodingMethod = v.method;
    s.vbrQuality = v.vbrQuality;
    s.vbrBitrate = v.vbrMax;
    s.typeStereo = v.stereo;
    s.lowPassFrequency = v.lowPass;
    s.lowPassWidth = 0;
    s.highPassFrequency = -1;
    s.highPassWidth = 0;
    s.abrBitrate = v.bitrate;
    s.encoderQuality = v.method == -1 ? 5 : 2;
}

}  // namespace

void Mp3Settings::ApplyPreset(int32_t number)
{
    preset = number;
    if (number >= 1 && number <= 11) Fill(*this, kPresets[number - 1]);
}

void Mp3Settings::ApplyAltPreset(int32_t number)
{
    altPreset = number;
    if (number >= 1 && number <= 5) Fill(*this, kAltPresets[number - 1]);
}

bool IsMp3SampleRate(int r)
{
    switch (r) {
    case 8000:
    case 11025:
    case 12000:
    case 16000:
    case 22050:
    case 24000:
    case 32000:
    case 44100:
    case 48000: return true;
    default: return false;
    }
}

int Mp3Bitrates(int sampleRate, int* out)
{
    static const int mpeg1[] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int mpeg2[] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const int* table = sampleRate >= 32000 ? mpeg1 : mpeg2;
    const int n = 14;
    for (int i = 0; i < n; ++i) out[i] = table[i];
    return n;
}

}  // namespace suitefiles
