// The undo history: a doubly linked chain of document states; the current one is the document.
#pragma once

#include "wavepane/document/UndoRecord.h"

#include <string>
#include <vector>

class CUndoList {
public:
    static constexpr int kDefaultDepth = 1000;
    static constexpr int kMaxDepthLimit = 10001;

    CUndoList();
    ~CUndoList();
    CUndoList(const CUndoList&) = delete;
    CUndoList& operator=(const CUndoList&) = delete;

    // Appends a copy after the current record (dropping the redo side and, when full, the oldest).
    void Push(const CUndoRecord& record);
    int StepBack();
    // Drops the current record when it is the newest (an edit that did not happen): the one
    // before it becomes current; 0 when there is none.
    int PopCurrent();
    int StepForward();
    // Frees every record; deletes the files made by opening. Current becomes null.
    void FreeAll();
    // Deletes every file the control made for this history that still exists.
    void DeleteMadeFiles();

    // The depth: UndoRedoCount + 1, 2 to 10001.
    void SetMaxDepth(int depth);

    int m_Reserved0 = 0;
    int m_DefaultMarkerColor = 0x7D7DFF;
    int m_Reserved1 = 0xFFBC24;
    int m_MaxDepth = kDefaultDepth;
    CUndoRecord* m_pCurrent = nullptr;
    std::vector<std::string> m_FileNames;  // files the control made for records of this history

private:
    void DeleteRecordFile(const CUndoRecord& record);
    void Forget(const char* name);
};
