/*
 * Ties a RecorderCore to the COM object: FinalConstruct makes the core, and the core's reports
 * come back through the RecorderEvents methods, which pass them to the connected sinks.
 */
#include "suite/devices/AudioDXRecord3.h"

extern const char kRgs_AudioDXRecord3[];

OBJECT_ENTRY_AUTO(CLSID_AudioDXRecord3, CAudioDXRecord3)

HRESULT CAudioDXRecord3::UpdateRegistry(bool bRegister) { return AtlRunScript(kRgs_AudioDXRecord3, bRegister); }

HRESULT CAudioDXRecord3::FinalConstruct()
{
    return ComBoundary([&] {
        // RecorderEvents is a private base, so the conversion must be written inside the class.
        m_core = std::make_unique<suitedevices::RecorderCore>(static_cast<suitedevices::RecorderEvents*>(this),
                                                              GetUnknown(), CLSID_AudioDXRecord3, IID_IAudioDXRecord3);
        return S_OK;
    });
}

void CAudioDXRecord3::FinalRelease()
{
    // The core was given this object as its sink, so it goes before the connections.
    m_core.reset();
    UnadviseAllConnections();
}

void CAudioDXRecord3::RaiseEndArrayRecord(LONG frames)
{
    CComVariant v(frames);
    Fire_EndArrayRecord(v);
}

void CAudioDXRecord3::RaiseTimer(LONGLONG position, const std::vector<int16_t>& levels)
{
    suitedevices::RaiseTimerToEachSink(m_cp, GetUnknown(), position, levels);
}
