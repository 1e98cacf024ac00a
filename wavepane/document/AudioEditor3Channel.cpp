/*
 * Holds a visible switch and an operation switch for each channel slot and tells the owning editor
 * when one changes. The per-channel properties act on the channel last put into Num, so a caller
 * sets Num first. A changed switch is stored, the matching count is taken again over the
 * document's channels, and then the owner is called to follow it. The counts cover the document's
 * channels, while the switch arrays keep their fixed size.
 */
#include "wavepane/document/AudioEditor3Channel.h"

#include "wavepane/document/AudioEditor3.h"

#include <algorithm>

extern const char kRgs_AudioEditor3Channel[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Channel, CAudioEditor3Channel)

HRESULT CAudioEditor3Channel::UpdateRegistry(bool bRegister)
{
    return RunRegistryScript(kRgs_AudioEditor3Channel, bRegister);
}

int CAudioEditor3Channel::DocumentChannels() const
{
    return m_pOwner ? std::clamp(m_pOwner->Channels(), 0, kMaxChannels) : 0;
}

// Keeps the array index within 0 to 17 whatever Num holds: 0 and 1 both give 0, and 25 gives 17.
int CAudioEditor3Channel::Index() const { return std::clamp(m_ChannelNum, 1, kMaxChannels) - 1; }

void CAudioEditor3Channel::SelectAll(int channels)
{
    std::fill(std::begin(m_VisibleFlags), std::end(m_VisibleFlags), SHORT(1));
    std::fill(std::begin(m_OperationFlags), std::end(m_OperationFlags), SHORT(1));
    UpdateChannelCounts(channels);
}

void CAudioEditor3Channel::CountOperationChannels(int channels)
{
    channels = std::clamp(channels, 0, kMaxChannels);
    // Any non-zero switch counts, so the 1 from SelectAll and the -1 of VARIANT_TRUE weigh the
    // same.
    m_OperationCount =
        int(std::count_if(m_OperationFlags, m_OperationFlags + channels, [](SHORT f) { return f != 0; }));
}

void CAudioEditor3Channel::UpdateVisibleChannels(int channels)
{
    channels = std::clamp(channels, 0, kMaxChannels);
    m_VisibleCount = int(std::count_if(m_VisibleFlags, m_VisibleFlags + channels, [](SHORT f) { return f != 0; }));
}

void CAudioEditor3Channel::UpdateChannelCounts(int channels)
{
    CountOperationChannels(channels);
    UpdateVisibleChannels(channels);
}

STDMETHODIMP CAudioEditor3Channel::get_Count(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_pOwner ? m_pOwner->Channels() : 0;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Channel::get_Num(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    // Reading Num can lower it for good: 6 set on a stereo document reads back as 2, and the
    // per-channel properties then address channel 2.
    if (m_pOwner && m_ChannelNum > m_pOwner->Channels()) m_ChannelNum = m_pOwner->Channels();
    *pVal = m_ChannelNum;
    return S_OK;
}

STDMETHODIMP CAudioEditor3Channel::put_Num(LONG newVal)
{
    m_ChannelNum = std::max<LONG>(newVal, 1);
    return S_OK;
}

STDMETHODIMP CAudioEditor3Channel::get_Visible(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_VisibleFlags[Index()];
    return S_OK;
}

STDMETHODIMP CAudioEditor3Channel::put_Visible(VARIANT_BOOL newVal)
{
    SHORT& flag = m_VisibleFlags[Index()];
    if (flag == newVal) return S_OK;
    flag = newVal;
    // The old count tells the owner whether the number of visible channels changed; replacing 1 by
    // -1 leaves it equal and passes false.
    const int before = m_VisibleCount;
    UpdateVisibleChannels(DocumentChannels());
    if (m_pOwner) m_pOwner->VisibleChannelsChanged(before != m_VisibleCount);
    return S_OK;
}

STDMETHODIMP CAudioEditor3Channel::get_Operation(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_OperationFlags[Index()];
    return S_OK;
}

STDMETHODIMP CAudioEditor3Channel::put_Operation(VARIANT_BOOL newVal)
{
    SHORT& flag = m_OperationFlags[Index()];
    if (flag == newVal) return S_OK;
    flag = newVal;
    CountOperationChannels(DocumentChannels());
    if (m_pOwner) {
        m_pOwner->UpdateOperationChannelMask();
        m_pOwner->Redraw();
    }
    return S_OK;
}
