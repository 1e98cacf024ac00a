// AMR narrow band (8000 Hz, libopencore-amrnb) and wide band (16000 Hz, libvo-amrwbenc), mono,
// in the storage format of RFC 4867 ("#!AMR\n" / "#!AMR-WB\n").
#pragma once

#include <cstdio>
#include <vector>

#include "suite/files/Encoder.h"

namespace suitefiles {

class AmrEncoder : public Encoder {
public:
    // mode: 0-7 narrow band (4.75 .. 12.2 kbit/s), 0-8 wide band (6.6 .. 23.85 kbit/s).
    AmrEncoder(bool wideBand, int mode);
    ~AmrEncoder() override;

    Status Open(const std::string& path) override;
    const AudioSide& InputSide() const override { return m_side; }
    Status Write(const uint8_t* const* planes, int frames) override;
    Status Finish() override;

    static int ModeCount(bool wideBand) { return wideBand ? 9 : 8; }

private:
    Status EncodeFrame(const short* speech);
    void Release();

    bool m_wide;
    int m_mode;
    AudioSide m_side;
    void* m_state = nullptr;
    FILE* m_file = nullptr;
    std::vector<short> m_pending;  // samples of an incomplete frame
};

}  // namespace suitefiles
