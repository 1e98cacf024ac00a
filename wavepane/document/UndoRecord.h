// One state of the document: its temporary file, size, format, view and selection per zoom level
// (byte offsets into the sample data) and markers.
#pragma once

#include "wavepane/document/MarkerRecord.h"

#include <cstdint>

class CUndoRecord {
public:
    static constexpr int kZoomLevels = 100;

    CUndoRecord() { m_FileName[0] = 0; }

    char m_FileName[1024];
    uint64_t m_DataBytes = 0;
    uint64_t m_ViewStart[kZoomLevels] = {};
    uint64_t m_ViewEnd[kZoomLevels] = {};
    uint64_t m_SelStart[kZoomLevels] = {};
    uint64_t m_SelEnd[kZoomLevels] = {};
    uint64_t m_StreamPos = 0;
    int m_ZoomLevel = 0;
    VARIANT_BOOL m_Selected = 0;
    CUndoRecord* m_pNext = nullptr;
    CUndoRecord* m_pPrev = nullptr;
    int m_Depth = 0;
    uint64_t m_CurrentPos = 0;
    int m_Format[4] = {};  // sample rate, channels, bits per sample, channel mask
    int m_MarkerCount = 0;
    int m_MarkerNum = 0;
    CMarkerArray m_Markers;
    int m_OwnsFile = 0;  // made by opening a file: deleted when the history is freed
    int m_MadeHere = 1;  // the control created the file (an adopted host file is never deleted)
    int m_BatchId = 0;  // edits of one BeginOperations batch share a non-zero id

    void SetFileName(const char* name);
    void SetFormat(int rate, int channels, int bits, int mask)
    {
        m_Format[0] = rate;
        m_Format[1] = channels;
        m_Format[2] = bits;
        m_Format[3] = mask;
    }
};
