/*
 * Keeps the document states in edit order and decides when their temporary files go. Push stores
 * its own copy of the caller's record; StepBack and StepForward only move m_pCurrent, so records
 * on both sides stay alive for undo and redo. m_FileNames runs beside the chain: Push enters files
 * the control made, DeleteRecordFile takes them out, and DeleteMadeFiles works through the names
 * left.
 */
#include "wavepane/document/UndoList.h"

#include "wavepane/document/TempFileNames.h"

#include <algorithm>
#include <cctype>
#include <cstring>

void CUndoRecord::SetFileName(const char* name)
{
    const size_t n = name ? std::min(std::strlen(name), sizeof(m_FileName) - 1) : 0;
    if (n) std::memcpy(m_FileName, name, n);
    m_FileName[n] = 0;
}

CUndoList::CUndoList() = default;

CUndoList::~CUndoList()
{
    // Records go first, as FreeAll still uses m_FileNames through DeleteRecordFile.
    FreeAll();
    DeleteMadeFiles();
}

void CUndoList::SetMaxDepth(int depth) { m_MaxDepth = std::clamp(depth, 2, kMaxDepthLimit); }

void CUndoList::Forget(const char* name)
{
    auto it = std::find(m_FileNames.begin(), m_FileNames.end(), name);
    if (it != m_FileNames.end()) m_FileNames.erase(it);
}

void CUndoList::DeleteRecordFile(const CUndoRecord& record)
{
    if (!record.m_MadeHere) return;
    wavepane::DeleteOwnFile(record.m_FileName);
    Forget(record.m_FileName);
}

void CUndoList::Push(const CUndoRecord& record)
{
    auto* copy = new CUndoRecord(record);
    copy->m_pNext = nullptr;
    copy->m_pPrev = nullptr;
    if (copy->m_MadeHere && std::find(m_FileNames.begin(), m_FileNames.end(), copy->m_FileName) == m_FileNames.end())
        m_FileNames.emplace_back(copy->m_FileName);
    if (!m_pCurrent) {
        copy->m_Depth = 1;
        m_pCurrent = copy;
        return;
    }
    // The redo side goes.
    while (CUndoRecord* next = m_pCurrent->m_pNext) {
        // The m_pPrev of the record after next is left stale, which is harmless because this loop
        // removes that record too.
        m_pCurrent->m_pNext = next->m_pNext;
        DeleteRecordFile(*next);
        delete next;
    }
    // A full history drops its oldest record.
    if (m_pCurrent->m_Depth >= m_MaxDepth) {
        // With a limit of 3, depths 1, 2, 3 become 0, 1, 2; the record at 0 is dropped and the
        // copy gets depth 3.
        CUndoRecord* oldest = m_pCurrent;
        for (CUndoRecord* r = m_pCurrent; r; r = r->m_pPrev) {
            --r->m_Depth;
            oldest = r;
        }
        // Never null while the limit is at least 2, as SetMaxDepth ensures: the current record is
        // then not the oldest.
        CUndoRecord* second = oldest->m_pNext;
        second->m_pPrev = nullptr;
        DeleteRecordFile(*oldest);
        delete oldest;
    }
    copy->m_pPrev = m_pCurrent;
    m_pCurrent->m_pNext = copy;
    copy->m_Depth = m_pCurrent->m_Depth + 1;
    m_pCurrent = copy;
}

int CUndoList::StepBack()
{
    // The first record has nothing before it, so stepping back cannot leave the history without a
    // current record.
    if (!m_pCurrent || !m_pCurrent->m_pPrev) return 0;
    m_pCurrent = m_pCurrent->m_pPrev;
    return 1;
}

int CUndoList::PopCurrent()
{
    if (!m_pCurrent || !m_pCurrent->m_pPrev || m_pCurrent->m_pNext) return 0;
    CUndoRecord* top = m_pCurrent;
    m_pCurrent = top->m_pPrev;
    m_pCurrent->m_pNext = nullptr;
    DeleteRecordFile(*top);
    delete top;
    return 1;
}

int CUndoList::StepForward()
{
    if (!m_pCurrent || !m_pCurrent->m_pNext) return 0;
    m_pCurrent = m_pCurrent->m_pNext;
    return 1;
}

void CUndoList::FreeAll()
{
    if (!m_pCurrent) return;
    CUndoRecord* r = m_pCurrent;
    while (r->m_pPrev) r = r->m_pPrev;
    while (r) {
        CUndoRecord* next = r->m_pNext;
        // Files of other records stay listed in m_FileNames until DeleteMadeFiles.
        if (r->m_OwnsFile == 1) DeleteRecordFile(*r);
        delete r;
        r = next;
    }
    m_pCurrent = nullptr;
}

void CUndoList::DeleteMadeFiles()
{
    for (const std::string& name : m_FileNames) {
        const size_t n = name.size();
        // The extension is compared without case; the path is deleted as it is.
        if (n >= 4 && name[n - 4] == '.' && std::tolower(static_cast<unsigned char>(name[n - 3])) == 't' &&
            std::tolower(static_cast<unsigned char>(name[n - 2])) == 'm' &&
            std::tolower(static_cast<unsigned char>(name[n - 1])) == 'p')
            wavepane::DeleteOwnFile(name.c_str());
    }
    m_FileNames.clear();
}
