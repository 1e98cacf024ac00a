// The pieces a document is split into at its markers: the gap before each marker, the marker's
// region when it has a length, and the gap after the last one, in byte ranges of the document.
#pragma once

#include <cstdint>
#include <vector>

#include "wavepane/document/MarkerCache.h"

class CSplitPlan {
public:
    struct Piece {
        int64_t from = 0;
        int64_t to = 0;  // exclusive; equal to from for an empty piece
        int64_t Bytes() const { return to - from; }
    };

    // No pieces without markers. A gap runs from the furthest end reached so far, so a region that
    // starts before the previous one ended gets an empty gap in front of it and no gap repeats
    // audio; every piece lies inside the document.
    void Build(const CMarkerCache& cache, int64_t documentBytes);

    const std::vector<Piece>& Pieces() const { return m_Pieces; }

private:
    void Add(int64_t from, int64_t to, int64_t documentBytes);

    std::vector<Piece> m_Pieces;
};
