// G.711 A-law and mu-law: one 8-bit code per 16-bit sample (the ITU tables as the common Sun
// reference implements them).
#pragma once

#include "suite/files/AudioCompressModeCodec.h"

namespace suitefiles {

class AudioCompressG711 : public AudioCompressModeCodec {
public:
    explicit AudioCompressG711(bool aLaw) : m_aLaw(aLaw) {}

    Status Encode(int rate, int channels, const int16_t* samples, size_t frames, std::vector<uint8_t>* out) override;
    Status EndEncode(std::vector<uint8_t>*) override { return Status::Ok(); }
    Status Decode(int rate, int channels, const uint8_t* data, size_t size, std::vector<int16_t>* out) override;
    Status EndDecode(int, int, std::vector<int16_t>*) override { return Status::Ok(); }

    static uint8_t EncodeALaw(int16_t sample);
    static uint8_t EncodeMuLaw(int16_t sample);
    static int16_t DecodeALaw(uint8_t code);
    static int16_t DecodeMuLaw(uint8_t code);

private:
    bool m_aLaw;
};

}  // namespace suitefiles
