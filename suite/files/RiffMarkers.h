// Markers of a WAV file as standard cue points: a "cue " chunk, and a LIST "adtl" chunk with a "labl"
// label, a "note" and an "ltxt" length (whose text carries the marker's text) per cue point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "suite/files/FileStatus.h"

namespace suitefiles {

struct CuePoint {
    uint32_t position = 0;  // sample frames
    uint32_t length = 0;
    std::string label;  // UTF-8
    std::string note;
    std::string text;
};

class RiffMarkers {
public:
    // Reads the cue points of a WAV file in their stored order (none when it has no "cue " chunk).
    static Status Read(const std::string& path, std::vector<CuePoint>* out);
    // Writes `source` to `target` with its cue and "adtl" chunks replaced by `cues` (none: removed).
    static Status Write(const std::string& source, const std::string& target, const std::vector<CuePoint>& cues);
};

}  // namespace suitefiles
