// The tags and markers of one audio file, read and written through TagLib (and RiffMarkers for the
// cue points of WAV files).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "suite/files/FileStatus.h"

namespace suitefiles {

struct TagValues {
    std::string album, artist, comments, copyright, title, url, encodedBy, composer, genre, originalArtist;  // UTF-8
    int32_t year = 0;
    int32_t track = 0;
    bool operator==(const TagValues&) const = default;
};

struct MarkerRecord {
    int32_t position = 0;  // sample frames
    int32_t length = 0;
    std::string label, note;
    std::vector<std::pair<std::string, std::string>> params;  // named texts, in the order first set

    const std::string* Param(const std::string& name) const;
    void SetParam(const std::string& name, const std::string& value);
};

class TagStore {
public:
    TagValues tags;
    std::vector<MarkerRecord> markers;
    int selected = 0;  // 1-based; 0 none
    bool markersEnabled = true;
    bool wmaEnabled = true;

    // `version` 1 or 2 (ID3v1 / ID3v2 for MPEG files; other formats have one tag).
    Status Read(const std::string& path, int version);
    Status Write(const std::string& path, int version);

    MarkerRecord* Selected();
    void AddMarker(int32_t position, int32_t length);
    void RemoveMarker();

    static constexpr const char* kMarkerText = "Marker_Text";
};

}  // namespace suitefiles
