// Quillmere, the DirectX recorder: records from the current ALSA device in blocks of the set
// length; it has no mixer members of its own.
#pragma once

#include "interfaces/suite_devices.h"
#include "suite/devices/RecorderComponent.h"

// The recorder members come from CRecorderComponent and the sinks from the connection point bases.
// RecorderEvents is a private base, so no outside caller can use the object as a sink or convert
// it to one.
class CAudioDXRecord3 : public CComObjectRootEx,
                        public CComCoClass<CAudioDXRecord3, &CLSID_AudioDXRecord3>,
                        public CRecorderComponent<IAudioDXRecord3>,
                        public ISupportErrorInfoImpl<&IID_IAudioDXRecord3>,
                        public IConnectionPointContainerImpl<CAudioDXRecord3>,
                        public CProxy_IAudioDXRecord3Events<CAudioDXRecord3>,
                        private suitedevices::RecorderEvents {
public:
    static HRESULT UpdateRegistry(bool bRegister);

    // IDispatch is answered through IAudioDXRecord3, so late-bound calls land on the same object
    // and members as direct ones.
    BEGIN_COM_MAP(CAudioDXRecord3)
    COM_INTERFACE_ENTRY(IAudioDXRecord3)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioDXRecord3)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CAudioDXRecord3)
    CONNECTION_POINT_ENTRY(CProxy_IAudioDXRecord3Events<CAudioDXRecord3>)
    END_CONNECTION_POINT_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

private:
    // The frame count is wrapped in a VARIANT before the event is fired.
    void RaiseEndArrayRecord(LONG frames) override;
    // The levels come as a vector, and RaiseTimerToEachSink takes them to the sinks instead of a
    // Fire_ method.
    void RaiseTimer(LONGLONG position, const std::vector<int16_t>& levels) override;
    void RaiseGainChange(LONG gain) override { Fire_GainChange(gain); }
};
