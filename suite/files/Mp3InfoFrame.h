// The "Info" frame at the head of a constant-bitrate MP3 file: frame and byte counts, a seek table
// and the LAME extension with the encoder delay and padding, so decoders trim the priming and the
// padding and give back exactly the frames encoded. libmp3lame leaves it out when the stream's own
// frame is too small to hold it (8 kHz at 16 kbit/s); this frame then takes a larger bitrate.
#pragma once

#include <cstdint>
#include <vector>

namespace suitefiles {

struct Mp3InfoFacts {
    uint8_t firstHeader[4] = {};  // the header of the first audio frame (version, rate, mode)
    uint32_t audioFrames = 0;  // frames after the Info frame
    uint32_t audioBytes = 0;  // bytes after the Info frame
    int encoderDelay = 0;  // samples of priming the encoder put in front
    int encoderPadding = 0;  // samples of padding at the end
    int kbps = 0;  // the stream's bitrate
};

// The whole frame, or nothing when the first header is not an MPEG audio layer III header.
std::vector<uint8_t> BuildMp3InfoFrame(const Mp3InfoFacts& facts);

}  // namespace suitefiles
