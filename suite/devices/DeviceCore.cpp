/*
 * Holds what players and recorders share: the choice of device and mixer line, the checks before
 * opening, error reports, named parameters and the arrays sent with events. Work signalled from an
 * engine's thread is posted to the UI apartment by MakeNotifier and arrives in ServiceSession,
 * which lets it through only if its session is still the current one. The line members go through
 * CurrentLines and treat a missing mixer in two ways: most reads give a neutral value, while
 * writes fail with the no-device error.
 */
#include "suite/devices/DeviceCore.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <alsa/asoundlib.h>

#include "suite/devices/DeviceErrors.h"

namespace suitedevices {
namespace {

std::string Lower(std::string s)
{
    // The cast matters because tolower is undefined for negative values, which bytes of UTF-8 text
    // can be where char is signed.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

HRESULT PutString(const std::string& text, BSTR* out)
{
    *out = SysAllocStringUtf8(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

// The token is a small shared object that points back to the core. Posted calls hold the token and
// not the core, so they can outlive the core.
DeviceCore::DeviceCore(Direction direction, IUnknown* eventSource, const CLSID& clsid, const IID& iid)
    : m_devices(direction), m_apartment(platform::ui::Apartment::Instance()), m_eventSource(eventSource),
      m_clsid(clsid), m_iid(iid), m_token(std::make_shared<Token>(Token{this}))
{
}

// Calls still waiting in the apartment's queue find the null pointer and do nothing.
DeviceCore::~DeviceCore() { m_token->core = nullptr; }

// Records the text as COM error information under this object's interface and ProgID; callers
// return the result directly.
HRESULT DeviceCore::Fail(HRESULT hr, const std::string& text) const
{
    return AtlSetErrorInfo(m_iid, AtlProgIDFromCLSID(m_clsid), text, hr);
}

HRESULT DeviceCore::NoDevice() const { return Fail(E_DEVICE_NONE, kTextNoDevice); }

HRESULT DeviceCore::PrepareOpen(LONG sampleRate, LONG channels, LONG bitsPerSample, LONG channelMask,
                                const DeviceInfo** device, PcmFormat* format)
{
    *device = m_devices.CurrentDevice();
    if (!*device) return NoDevice();
    *format = PcmFormat{int(sampleRate), int(channels), int(bitsPerSample), uint32_t(channelMask)};
    std::string why;
    // On a refusal the reason from the format check becomes the error text.
    if (!IsPlayableFormat(*format, &why)) return Fail(E_DEVICE_FORMAT, why);
    // Begun only after both checks, so a refused open does not disturb the session in progress.
    NewSession();
    return S_OK;
}

// Returns a function for the engine to call from its own thread. It captures the token, the
// present session number and the apartment but not this object, and it only posts; the core itself
// is touched when the apartment runs the call.
std::function<void()> DeviceCore::MakeNotifier()
{
    std::shared_ptr<Token> token = m_token;
    const uint64_t session = m_session;
    platform::ui::Apartment* apartment = &m_apartment;
    return [token, session, apartment] {
        apartment->Post([token, session] {
            if (token->core) token->core->ServiceSession(session);
        });
    };
}

void DeviceCore::ServiceSession(uint64_t session)
{
    // Drops a call that was posted for an earlier session and ran only after a new one began.
    if (session != m_session) return;
    // An event handler may release the last outside reference, so this one keeps the object alive
    // until Service returns.
    CComPtr<IUnknown> keep(m_eventSource);
    Service();
}

HRESULT DeviceCore::get_DeviceCount(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_devices.Count();
    return S_OK;
}

HRESULT DeviceCore::get_DeviceName(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    return PutString(m_devices.CurrentName(), pVal);
}

HRESULT DeviceCore::get_DeviceNum(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_devices.Current();
    return S_OK;
}

HRESULT DeviceCore::put_DeviceNum(LONG newVal)
{
    // Tested first so that an empty list is reported as no device and not as a number out of
    // range.
    if (m_devices.Count() == 0) return NoDevice();
    if (!m_devices.Select(newVal)) return Fail(E_INVALIDARG, "The device number is out of range.");
    return S_OK;
}

// Gives the mixer of the current device, or null, and the line to use: index 0 if first is set,
// otherwise the selected line. Callers must test for null before they use the line.
MixerLines* DeviceCore::CurrentLines(int* line, bool first)
{
    MixerLines* lines = m_devices.Lines();
    *line = first ? 0 : m_devices.CurrentLine();
    return lines;
}

HRESULT DeviceCore::get_LineCount(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    MixerLines* lines = m_devices.Lines();
    *pVal = lines ? lines->Count() : 0;
    return S_OK;
}

HRESULT DeviceCore::get_LineName(BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    int line;
    MixerLines* lines = CurrentLines(&line, false);
    // No mixer is not an error here; the name is just empty.
    return PutString(lines ? lines->Name(line) : std::string(), pVal);
}

// Callers count lines from 1 and the device list from 0, so index 0 reads as 1. That leaves 0 free
// to mean no lines.
HRESULT DeviceCore::get_LineNum(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    *pVal = m_devices.Lines() ? m_devices.CurrentLine() + 1 : 0;
    return S_OK;
}

HRESULT DeviceCore::put_LineNum(LONG newVal)
{
    if (!m_devices.Lines()) return NoDevice();
    // The reverse step: 1 selects index 0, while 0 becomes -1 and is meant to be refused as out of
    // range.
    if (!m_devices.SelectLine(newVal - 1)) return Fail(E_INVALIDARG, "The line number is out of range.");
    return S_OK;
}

HRESULT DeviceCore::get_LineHasVolume(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    int line;
    MixerLines* lines = CurrentLines(&line, false);
    *pVal = lines && lines->HasVolume(line) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT DeviceCore::get_LineHasBalance(VARIANT_BOOL* pVal)
{
    if (!pVal) return E_POINTER;
    int line;
    MixerLines* lines = CurrentLines(&line, false);
    *pVal = lines && lines->HasBalance(line) ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// Without a mixer this gives 0 and S_OK, so a 0 alone does not tell silence from a missing mixer.
HRESULT DeviceCore::get_LineVolume(LONG* pVal, bool first)
{
    if (!pVal) return E_POINTER;
    int line;
    MixerLines* lines = CurrentLines(&line, first);
    *pVal = lines ? lines->Volume(line) : 0;
    return S_OK;
}

// Follows ALSA's convention that negative numbers are errors; the text of snd_strerror is added to
// the message.
HRESULT DeviceCore::MixerResult(int err) const
{
    if (err >= 0) return S_OK;
    return Fail(E_DEVICE_MIXER, std::string(kTextMixerRefused) + " " + snd_strerror(err));
}

HRESULT DeviceCore::put_LineVolume(LONG newVal, bool first)
{
    int line;
    MixerLines* lines = CurrentLines(&line, first);
    if (!lines) return NoDevice();
    // The mixer is asked only after this test, so a value out of range changes nothing.
    if (newVal < 0 || newVal > 65535) return Fail(E_INVALIDARG, "The volume must be 0 to 65535.");
    return MixerResult(lines->SetVolume(line, newVal));
}

HRESULT DeviceCore::get_LineBalance(LONG* pVal, bool first)
{
    if (!pVal) return E_POINTER;
    int line;
    MixerLines* lines = CurrentLines(&line, first);
    *pVal = lines ? lines->Balance(line) : 0;
    return S_OK;
}

HRESULT DeviceCore::put_LineBalance(LONG newVal, bool first)
{
    int line;
    MixerLines* lines = CurrentLines(&line, first);
    if (!lines) return NoDevice();
    // Unlike the volume, the balance runs from 0 to 100.
    if (newVal < 0 || newVal > 100) return Fail(E_INVALIDARG, "The balance must be 0 to 100.");
    return MixerResult(lines->SetBalance(line, newVal));
}

// There is no null test, so callers must pass a valid address. No mixer reads as off.
HRESULT DeviceCore::get_LineSwitch(bool* pVal)
{
    int line;
    MixerLines* lines = CurrentLines(&line, false);
    *pVal = lines && lines->Switch(line);
    return S_OK;
}

HRESULT DeviceCore::put_LineSwitch(bool on)
{
    int line;
    MixerLines* lines = CurrentLines(&line, false);
    if (!lines) return NoDevice();
    return MixerResult(lines->SetSwitch(line, on));
}

// Stores the highest index and not the count: three controls give 2, none give -1, and a missing
// mixer gives -1 too.
HRESULT DeviceCore::get_AdvancedCount(LONG* pVal)
{
    if (!pVal) return E_POINTER;
    int line;
    MixerLines* lines = CurrentLines(&line, false);
    *pVal = lines ? lines->AdvancedCount(line) - 1 : -1;
    return S_OK;
}

HRESULT DeviceCore::get_AdvancedName(LONG index, BSTR* pVal)
{
    if (!pVal) return E_POINTER;
    int line;
    MixerLines* lines = CurrentLines(&line, false);
    // Unlike the simple reads, this one fails without a mixer, as no index could be valid.
    if (!lines) return NoDevice();
    if (!lines->ValidAdvanced(line, index)) return Fail(E_INVALIDARG, "The control index is out of range.");
    return PutString(lines->AdvancedName(line, index), pVal);
}

HRESULT DeviceCore::get_AdvancedValue(LONG index, VARIANT* pVal)
{
    if (!pVal) return E_POINTER;
    int line;
    MixerLines* lines = CurrentLines(&line, false);
    if (!lines) return NoDevice();
    if (!lines->ValidAdvanced(line, index)) return Fail(E_INVALIDARG, "The control index is out of range.");
    VariantClear(pVal);
    const int32_t v = lines->AdvancedValue(line, index);
    // The kind of control decides the type, so a client can tell a switch from a level by the
    // VARIANT alone.
    if (lines->AdvancedIsSwitch(line, index)) {
        pVal->vt = VT_BOOL;
        pVal->boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
        pVal->vt = VT_I4;
        pVal->lVal = v;
    }
    return S_OK;
}

HRESULT DeviceCore::put_AdvancedValue(LONG index, const VARIANT& value)
{
    int line;
    MixerLines* lines = CurrentLines(&line, false);
    if (!lines) return NoDevice();
    if (!lines->ValidAdvanced(line, index)) return Fail(E_INVALIDARG, "The control index is out of range.");
    CComVariant v;
    // Converting first lets clients pass other types that hold a number, such as the string "120".
    if (FAILED(VariantChangeType(&v, &value, 0, VT_I4))) return Fail(E_INVALIDARG, "The value must be a number.");
    // Switches are handled before the range test, because VARIANT_TRUE converts to -1, which that
    // test would refuse.
    if (lines->AdvancedIsSwitch(line, index)) {
        return MixerResult(lines->SetAdvancedValue(line, index, v.lVal != 0));
    }
    if (v.lVal < 0 || v.lVal > 65535) return Fail(E_INVALIDARG, "The value must be 0 to 65535.");
    return MixerResult(lines->SetAdvancedValue(line, index, v.lVal));
}

HRESULT DeviceCore::SetAdditionalParam(BSTR name, const VARIANT& value)
{
    // Keys are kept in lower case, and ParamIsTrue lowers its name too, so case does not matter.
    const std::string key = Lower(BstrToUtf8(name));
    if (key.empty()) return Fail(E_INVALIDARG, "The parameter has no name.");
    CComVariant copy;
    // Follows a by-reference VARIANT to its value, so the stored copy does not depend on the
    // caller's variable.
    HRESULT hr = VariantCopyInd(&copy, &value);
    if (FAILED(hr)) return Fail(hr, "The parameter value cannot be kept.");
    m_params[key] = copy;
    return S_OK;
}

// A parameter that was never set, or whose value cannot be read as a boolean, counts as false.
bool DeviceCore::ParamIsTrue(const char* name) const
{
    auto it = m_params.find(Lower(name));
    if (it == m_params.end()) return false;
    CComVariant v;
    if (FAILED(VariantChangeType(&v, &it->second, 0, VT_BOOL))) return false;
    return v.boolVal != VARIANT_FALSE;
}

// Builds the byte array for a block: the header comes first and the PCM follows at kHeaderBytes.
// The caller owns the result; null means that it could not be made. Empty data gives an array with
// the header alone.
SAFEARRAY* MakeBlockArray(const PcmFormat& format, const std::vector<uint8_t>& data)
{
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, ULONG(kHeaderBytes + data.size()));
    if (!sa) return nullptr;
    uint8_t* p = nullptr;
    if (FAILED(SafeArrayAccessData(sa, reinterpret_cast<void**>(&p)))) {
        SafeArrayDestroy(sa);
        return nullptr;
    }
    WriteBlockHeader(format, p);
    if (!data.empty()) std::memcpy(p + kHeaderBytes, data.data(), data.size());
    SafeArrayUnaccessData(sa);
    return sa;
}

// The caller owns the array here too. An empty list gives an array of no elements, so null is left
// to mean failure.
SAFEARRAY* MakeLevelArray(const std::vector<int16_t>& levels)
{
    SAFEARRAY* sa = SafeArrayCreateVector(VT_I2, 0, ULONG(levels.size()));
    if (!sa) return nullptr;
    if (!levels.empty()) {
        int16_t* p = nullptr;
        if (FAILED(SafeArrayAccessData(sa, reinterpret_cast<void**>(&p)))) {
            SafeArrayDestroy(sa);
            return nullptr;
        }
        std::memcpy(p, levels.data(), levels.size() * sizeof(int16_t));
        SafeArrayUnaccessData(sa);
    }
    return sa;
}

}  // namespace suitedevices
