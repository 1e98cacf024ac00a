// The Channel sub-object: which channels are shown and which take part in operations.
#pragma once

#include "wavepane/document/SubObject.h"

class CAudioEditor3Channel : public CSubObject<CAudioEditor3Channel, IAudioEditor3Channel, &CLSID_AudioEditor3Channel,
                                               IAudioEditor3ChannelPending> {
public:
    static constexpr int kMaxChannels = 18;
    static HRESULT UpdateRegistry(bool bRegister);

    STDMETHOD(get_Count)(LONG* pVal) override;
    STDMETHOD(get_Num)(LONG* pVal) override;
    STDMETHOD(put_Num)(LONG newVal) override;
    STDMETHOD(get_Visible)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_Visible)(VARIANT_BOOL newVal) override;
    STDMETHOD(get_Operation)(VARIANT_BOOL* pVal) override;
    STDMETHOD(put_Operation)(VARIANT_BOOL newVal) override;

    // Every channel visible and taking part in operations; the counts follow.
    void SelectAll(int channels);
    // Counts among the document's first `channels` switches.
    void CountOperationChannels(int channels);
    void UpdateChannelCounts(int channels);
    void UpdateVisibleChannels(int channels);

    int m_OperationCount = 0;
    int m_ProcessedChannels = 0;
    int m_VisibleCount = 0;
    SHORT m_OperationFlags[kMaxChannels] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    SHORT m_VisibleFlags[kMaxChannels] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int m_ChannelNum = 0;
    int m_Heights[kMaxChannels] = {};  // pixel heights of the channels in the view

private:
    int DocumentChannels() const;
    // The channel the per-channel properties address, 0-based: channel 1 until Num is set.
    int Index() const;
};
