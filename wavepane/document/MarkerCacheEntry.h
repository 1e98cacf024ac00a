// One marker of the sorted marker cache, positions in bytes of the document.
#pragma once

#include <cstdint>

struct CMarkerCacheEntry {
    int32_t number = 0;  // 1-based index into the current record's marker array
    int64_t start = 0;
    int64_t length = 0;
    int64_t inner = 0;
    uint32_t colour = 0;
    int32_t playList = 0;
    char16_t label[32] = {};  // the first 30 characters of the label, zero-terminated

    int64_t End() const { return start + length; }
};
