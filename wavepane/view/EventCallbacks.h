// The control's sinks for the outside components' events (handled by the view's playback,
// recording, DTMF and plug-in code).
#pragma once

#include "interfaces/suite_devices.h"
#include "wavepane/view/EventSink.h"

inline constexpr IID DIID_DXTransformEvents = MakeGuid("9A446656-C8D7-4EAB-A469-FA56ED42B7AD");
inline constexpr IID DIID_VSTTransformEvents = MakeGuid("D019C1DC-6145-4B69-B1D3-8E31A5BE99C0");
inline constexpr IID DIID_DTMFSignalsEvents = MakeGuid("BF01401A-23DA-4238-9A95-E26A0FC93715");

// DISPID 1: the host is about to load a plug-in (Num, Name, by-reference Cancel); DISPID 2: it
// asks for the plug-ins to be applied.
class CAudioDXTransformCallback final : public CEventSink {
public:
    CAudioDXTransformCallback() : CEventSink(DIID_DXTransformEvents) {}
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
};

// The same events from the VST host.
class CAudioVSTTransformCallback final : public CEventSink {
public:
    CAudioVSTTransformCallback() : CEventSink(DIID_VSTTransformEvents) {}
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
};

// DISPID 1 carries the index (0..15) of a recognised symbol; other indexes are no symbol.
class CAudioDTMFSignalsCallback final : public CEventSink {
public:
    CAudioDTMFSignalsCallback() : CEventSink(DIID_DTMFSignalsEvents) {}
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
};

// The argument `index` of an event (in calling order) converted to `type` (VT_I4 or VT_I8); 0 when
// it has none.
int64_t EventArgument(DISPPARAMS* params, UINT index, VARTYPE type);

// The player's sink: answers both players' event interfaces (it is advised on the one of its
// component) and hands the block requests, positions and the end to the control's playback.
class CAudioPlayerCallback final : public CEventSink {
public:
    explicit CAudioPlayerCallback(const IID& events = DIID__IAudioDXPlayer3Events) : CEventSink(events) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
};

// The recorder's sink: recorded blocks, positions and gain changes to the control's recording.
class CAudioRecordCallback final : public CEventSink {
public:
    explicit CAudioRecordCallback(const IID& events = DIID__IAudioRecord3Events) : CEventSink(events) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override;
};
