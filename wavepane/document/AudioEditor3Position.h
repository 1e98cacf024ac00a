// The Position sub-object: selection, view and cursor of the current document state in frames.
// It owns the undo history, whose current record is the document.
#pragma once

#include "wavepane/document/SubObject.h"
#include "wavepane/document/UndoList.h"

class CAudioEditor3Position
    : public CSubObject<CAudioEditor3Position, IAudioEditor3Position, &CLSID_AudioEditor3Position, IAudioEditor3PositionPending> {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    CUndoList m_UndoList;
};
