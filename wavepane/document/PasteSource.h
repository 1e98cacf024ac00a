// Audio brought into the document by a paste or a mix: consecutive blocks of PCM already in the
// document's format, and how far the source has been read.
#pragma once

#include "platform/com/com.h"

#include <cstdint>
#include <vector>

class CPasteSource {
public:
    virtual ~CPasteSource() = default;
    // Appends the next block to `out`: the bytes appended (whole document frames), 0 at the end,
    // or -1 when the source fails (its error-table code in Error()).
    virtual int64_t Next(std::vector<BYTE>& out) = 0;
    // The share of the source read so far, 0 to 1.
    virtual double Progress() const = 0;
    // Bytes of the source read so far and in total (the source's own format).
    virtual uint64_t Position() const = 0;
    virtual uint64_t Size() const = 0;
    int Error() const { return m_Error; }

protected:
    int m_Error = 0;
};
