// MP3 through libmp3lame, every value of the MP3 settings applied.
#pragma once

#include <cstdio>
#include <vector>

#include "suite/files/Encoder.h"
#include "suite/files/Mp3Settings.h"

struct lame_global_struct;

namespace suitefiles {

class LameEncoder : public Encoder {
public:
    // `floatInput`: take 32-bit float samples (for sources above 16 bits), else 16-bit.
    LameEncoder(const Mp3Settings& settings, bool floatInput);
    ~LameEncoder() override;

    Status Open(const std::string& path) override;
    const AudioSide& InputSide() const override { return m_side; }
    Status Write(const uint8_t* const* planes, int frames) override;
    Status Finish() override;

private:
    Status Emit(int bytes);
    // Puts an Info frame with the delay and padding in front of the frames written.
    Status PrependInfoFrame();
    void Release();

    Mp3Settings m_settings;
    AudioSide m_side;
    lame_global_struct* m_lame = nullptr;
    FILE* m_file = nullptr;
    std::vector<unsigned char> m_buffer;
};

}  // namespace suitefiles
