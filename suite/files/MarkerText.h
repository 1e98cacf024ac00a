// A marker as one line of text, for the tag formats that keep a list of texts under one name
// (Vorbis comments of OGG and FLAC, an MP4 free-form item, ASF attributes):
// "index=2&position=8000&length=400&label=Intro&note=&Marker_Text=Color%3A255..." with '%', '&'
// and '=' percent-encoded. The index keeps the order where a format does not.
#pragma once

#include <string>
#include <vector>

#include "suite/files/TagStore.h"

namespace suitefiles {

std::string EncodeMarkerText(const MarkerRecord& marker, size_t index);
// False when the text is no marker; `index` orders the markers read.
bool DecodeMarkerText(const std::string& text, MarkerRecord* marker, size_t* index);
// The markers of the texts, in index order (texts that are no markers are skipped).
std::vector<MarkerRecord> MarkersFromTexts(const std::vector<std::string>& texts);

}  // namespace suitefiles
