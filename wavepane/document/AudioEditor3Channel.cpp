#include "wavepane/document/AudioEditor3Channel.h"

extern const char kRgs_AudioEditor3Channel[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3Channel, CAudioEditor3Channel)

HRESULT CAudioEditor3Channel::UpdateRegistry(bool bRegister) { return RunRegistryScript(kRgs_AudioEditor3Channel, bRegister); }

void CAudioEditor3Channel::SelectAll(int channels)
{
    for (int c = 0; c < kMaxChannels; ++c) {
        m_Visible[c] = -1;
        m_Operation[c] = -1;
    }
    m_Count = channels;
    m_OperationCount = channels;
}
