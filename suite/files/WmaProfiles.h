// The WMA profiles: the rates, channel counts and bitrates that the wmav2 encoder writes, and the
// "Query=..." filter over them.
#pragma once

#include <string>
#include <vector>

namespace suitefiles {

struct WmaProfile {
    int rate;
    int channels;
    int kbps;
    std::string Name() const;  // "WMA2 128 kbps, 44100 Hz, Stereo"
};

class WmaProfiles {
public:
    static const std::vector<WmaProfile>& All();
    // "Query=All" (or an empty text) lists every profile; "Query=F%5dC%1dW%2dB%3d" filters by rate,
    // channels, codec version (2) and bitrate, 0 meaning any. Returns false for a text of neither form.
    static bool Filter(const std::string& query, std::vector<WmaProfile>* out);
    // Reads a profile back from its name; false when the text is not a profile name.
    static bool FromName(const std::string& name, WmaProfile* out);
};

}  // namespace suitefiles
