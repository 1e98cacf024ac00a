// The values of an MP3 format object and its presets, as the MP3 encoder applies them.
#pragma once

#include <cstdint>

namespace suitefiles {

struct Mp3Settings {
    int32_t preset = 0;
    int32_t altPreset = 0;
    int32_t vbrBitrate = 320;  // maximum bitrate in VBR and ABR, kbit/s
    int32_t vbrQuality = 4;  // 0 best .. 9
    int32_t vbrCodingMethod = -1;  // -1 CBR, 0 default, 1 old, 2 new, 3 MTRH, 4 ABR
    int32_t abrBitrate = 128;
    int32_t typeStereo = 2;  // 1 stereo, 2 joint, 3 forced joint, 4 dual channels
    int32_t encoderQuality = 5;  // 0 best .. 9 fastest
    bool writingVbrHeader = true;
    bool bitReservoir = true;
    bool blockTypeControl = false;  // block types may differ between channels
    bool shortBlocks = true;
    int32_t emphasis = 0;  // 0 none, 1 50/15 microseconds, 2 CCITT J.17
    bool strictIsoCompliance = false;
    bool strictlyEnforceMinBitrate = false;
    int32_t athControlMode = 0;  // 0 default, 1 only, 2 disabled, 3 only for short blocks
    int32_t lowPassFrequency = -1;  // Hz; -1 the encoder's own choice
    int32_t highPassFrequency = -1;  // Hz; -1 none
    int32_t lowPassWidth = 0;  // Hz; 0 the encoder's own choice
    int32_t highPassWidth = 0;
    bool errorProtection = false;
    int32_t sampleRate = 44100;
    int32_t channels = 2;
    int32_t bitrate = 128;  // CBR bitrate; the minimum bitrate in VBR

    // Fill the values of preset 1-11 ("Phone" .. "R3Mix") or alternative preset 1-5 ("Fast Standard" ..
    // "Insane"); 0 and unknown numbers change nothing but the stored number.
    void ApplyPreset(int32_t number);
    void ApplyAltPreset(int32_t number);
};

// MPEG audio bitrates (kbit/s) valid at a sample rate; returns the count written to `out` (<= 16).
int Mp3Bitrates(int sampleRate, int* out);
bool IsMp3SampleRate(int sampleRate);

}  // namespace suitefiles
