// The Channel sub-object: which channels are shown and which take part in operations.
#pragma once

#include "wavepane/document/SubObject.h"

class CAudioEditor3Channel
    : public CSubObject<CAudioEditor3Channel, IAudioEditor3Channel, &CLSID_AudioEditor3Channel, IAudioEditor3ChannelPending> {
public:
    static constexpr int kMaxChannels = 18;
    static HRESULT UpdateRegistry(bool bRegister);

    // Every channel visible and taking part in operations; the counts follow.
    void SelectAll(int channels);

    SHORT m_Visible[kMaxChannels] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    SHORT m_Operation[kMaxChannels] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int m_Heights[kMaxChannels] = {};
    int m_Count = 1;
    int m_OperationCount = 1;
    int m_ProcessedCount = 0;
    int m_Num = 1;
};
