#include "wavepane/document/AudioEditor3FileInfo.h"

extern const char kRgs_AudioEditor3FileInfo[];

OBJECT_ENTRY_AUTO(CLSID_AudioEditor3FileInfo, CAudioEditor3FileInfo)

HRESULT CAudioEditor3FileInfo::UpdateRegistry(bool bRegister) { return RunRegistryScript(kRgs_AudioEditor3FileInfo, bRegister); }

void CAudioEditor3FileInfo::FinalRelease()
{
    m_pAudioInfo.Release();
    CSubObject::FinalRelease();
}

bool CAudioEditor3FileInfo::CreateAudioInformation()
{
    m_pAudioInfo.Release();
    CComPtr<IUnknown> unk;
    if (FAILED(CoCreateInstance(CLSID_AudioInformation, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unk))) || !unk)
        return false;
    OleRun(unk);
    return SUCCEEDED(unk->QueryInterface(IID_IAudioInformation, reinterpret_cast<void**>(&m_pAudioInfo))) && m_pAudioInfo;
}
