// An encoder that writes samples of one fixed layout (its input side) into an output file.
#pragma once

#include <cstdint>
#include <string>

#include "suite/files/FileStatus.h"
#include "suite/files/SampleConverter.h"

namespace suitefiles {

class Encoder {
public:
    virtual ~Encoder() = default;
    // Creates `path` and prepares encoding; InputSide() is valid afterwards.
    virtual Status Open(const std::string& path) = 0;
    virtual const AudioSide& InputSide() const = 0;
    // `planes` holds one pointer per plane of the input side (one for interleaved layouts).
    virtual Status Write(const uint8_t* const* planes, int frames) = 0;
    // Encodes what is held back, completes and closes the file.
    virtual Status Finish() = 0;
};

}  // namespace suitefiles
