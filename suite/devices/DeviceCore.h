// What the four sound-card components share: the device list and mixer lines of their side,
// the kept settings, error info, and the hop from the I/O thread to the UI thread: an engine's
// notification posts the component's Service to the apartment, tagged with the open session, so
// nothing of a closed or reopened device reaches the component's sinks.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/com.h"
#include "platform/ui/Apartment.h"
#include "suite/devices/DeviceErrors.h"
#include "suite/devices/DeviceSelection.h"
#include "suite/devices/PcmFormat.h"

namespace suitedevices {

// A new byte array: the block header for `format`, then `data`.
SAFEARRAY* MakeBlockArray(const PcmFormat& format, const std::vector<uint8_t>& data);
// A new array of 16-bit levels.
SAFEARRAY* MakeLevelArray(const std::vector<int16_t>& levels);

class DeviceCore {
public:
    DeviceCore(Direction direction, IUnknown* eventSource, const CLSID& clsid, const IID& iid);
    virtual ~DeviceCore();
    DeviceCore(const DeviceCore&) = delete;
    DeviceCore& operator=(const DeviceCore&) = delete;

    HRESULT get_DeviceCount(LONG* pVal);
    HRESULT get_DeviceName(BSTR* pVal);
    HRESULT get_DeviceNum(LONG* pVal);
    HRESULT put_DeviceNum(LONG newVal);
    VARIANT_BOOL HasDevice() const { return m_devices.CurrentDevice() ? VARIANT_TRUE : VARIANT_FALSE; }

    // Lines of the current device, numbered from 1. `first` addresses the device's first line
    // instead of the current one.
    HRESULT get_LineCount(LONG* pVal);
    HRESULT get_LineName(BSTR* pVal);
    HRESULT get_LineNum(LONG* pVal);
    HRESULT put_LineNum(LONG newVal);
    HRESULT get_LineHasVolume(VARIANT_BOOL* pVal);
    HRESULT get_LineHasBalance(VARIANT_BOOL* pVal);
    HRESULT get_LineVolume(LONG* pVal, bool first = false);
    HRESULT put_LineVolume(LONG newVal, bool first = false);
    HRESULT get_LineBalance(LONG* pVal, bool first = false);
    HRESULT put_LineBalance(LONG newVal, bool first = false);
    HRESULT get_LineSwitch(bool* pVal);
    HRESULT put_LineSwitch(bool on);
    HRESULT get_AdvancedCount(LONG* pVal);  // the highest index, -1 for none
    HRESULT get_AdvancedName(LONG index, BSTR* pVal);
    HRESULT get_AdvancedValue(LONG index, VARIANT* pVal);
    HRESULT put_AdvancedValue(LONG index, const VARIANT& value);

    // Settings kept for the callers.
    HRESULT SetAdditionalParam(BSTR name, const VARIANT& value);
    bool ParamIsTrue(const char* name) const;
    LONG levelDynamicRange = 0;
    LONG levelTimeRange = 0;

protected:
    HRESULT Fail(HRESULT hr, const std::string& text) const;
    // S_OK for 0, else E_DEVICE_MIXER with the mixer's text for its negative error code.
    HRESULT MixerResult(int err) const;
    HRESULT NoDevice() const;
    // The first steps of OpenDevice: the current device, the format checked, a new session.
    HRESULT PrepareOpen(LONG sampleRate, LONG channels, LONG bitsPerSample, LONG channelMask, const DeviceInfo** device,
                        PcmFormat* format);
    // A notifier for an engine of the current session (call after starting a new session).
    std::function<void()> MakeNotifier();
    uint64_t NewSession() { return ++m_session; }
    uint64_t Session() const { return m_session; }
    IUnknown* EventSource() const { return m_eventSource; }
    // Runs on the UI thread for the current session; the component is referenced meanwhile.
    virtual void Service() = 0;
    MixerLines* CurrentLines(int* line, bool first);
    // GetRecentArray of either side: the last `frames` frames that `engine` holds, as a block
    // array of its format.
    template <class Engine>
    HRESULT RecentArray(const Engine* engine, LONG frames, SAFEARRAY** array) const
    {
        if (!array) return E_POINTER;
        *array = nullptr;
        if (!engine) return Fail(E_DEVICE_NOT_OPEN, kTextNotOpen);
        if (frames < 0) return Fail(E_INVALIDARG, "The frame count must not be negative.");
        std::vector<uint8_t> data;
        engine->Recent(size_t(frames), data);
        *array = MakeBlockArray(engine->Format(), data);
        return *array ? S_OK : E_OUTOFMEMORY;
    }

    DeviceSelection m_devices;

private:
    struct Token {
        DeviceCore* core;
    };
    void ServiceSession(uint64_t session);

    platform::ui::Apartment& m_apartment;
    IUnknown* m_eventSource;
    const CLSID& m_clsid;
    const IID& m_iid;
    uint64_t m_session = 0;
    std::shared_ptr<Token> m_token;
    std::map<std::string, CComVariant> m_params;  // by lower-case name
};

}  // namespace suitedevices
