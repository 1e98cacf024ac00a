// A test server standing in for the DirectX player under its class identifier: it takes only
// 44100 Hz 16-bit, logs every open and close, keeps every block it is handed, and raises its
// events when the test asks through the exported functions.
#include "interfaces/suite_devices.h"

#include <cstring>
#include <string>
#include <vector>

// Hands out a COM player whose state for the tests lives in globals: calls on the player add to
// the log and the block list, and the exported functions read them, set the refusals or fire
// events through the pointer to the live player. The globals do not belong to a player object, so
// what was recorded can still be read after the player is released. A block is kept only after an
// OpenDevice that was taken, and a test that needs empty lists calls FakePlayerReset first.
DECLARE_COM_MODULE()

namespace {

constexpr HRESULT kFormatRefused = static_cast<HRESULT>(0x80040501);
constexpr HRESULT kNotOpen = static_cast<HRESULT>(0x80040503);

std::vector<std::string> g_Log;
std::vector<std::vector<BYTE>> g_Blocks;
// Counted down by PlayArray, and only for calls that reach it with an open device and an array.
int g_Refusals = 0;  // blocks still to refuse
class CFakePlayer;
// Holds no reference: it is set in FinalConstruct and cleared in FinalRelease, so it follows the
// life of the player without prolonging it.
CFakePlayer* g_Live = nullptr;

class CFakePlayer : public CComObjectRootEx,
                    public CComCoClass<CFakePlayer, &CLSID_AudioDXPlayer3>,
                    public IDispatchImpl<IAudioDXPlayer3>,
                    public IConnectionPointContainerImpl<CFakePlayer>,
                    public CProxy_IAudioDXPlayer3Events<CFakePlayer> {
public:
    BEGIN_COM_MAP(CFakePlayer)
    COM_INTERFACE_ENTRY(IAudioDXPlayer3)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioDXPlayer3)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CFakePlayer)
    CONNECTION_POINT_ENTRY(CProxy_IAudioDXPlayer3Events<CFakePlayer>)
    END_CONNECTION_POINT_MAP()

    static HRESULT UpdateRegistry(bool) { return S_OK; }
    HRESULT FinalConstruct()
    {
        g_Live = this;
        return S_OK;
    }
    void FinalRelease()
    {
        // With two players alive the newer one is in g_Live; the check keeps the release of the
        // older one from clearing it.
        if (g_Live == this) g_Live = nullptr;
    }

    STDMETHOD(OpenDevice)(LONG rate, LONG channels, LONG bits, LONG mask) override
    {
        // Channels and mask are logged but do not decide: 48000 Hz, 2 channels, 16 bits, mask 3
        // gives "Open 48000 2 16 3 refused".
        const bool taken = rate == 44100 && bits == 16;
        g_Log.push_back("Open " + std::to_string(rate) + " " + std::to_string(channels) + " " + std::to_string(bits) +
                        " " + std::to_string(mask) + (taken ? "" : " refused"));
        // A refused open also marks the player closed, even if an earlier open was taken, and no
        // "Close" is logged for that.
        m_Open = taken;
        return taken ? S_OK : kFormatRefused;
    }
    STDMETHOD(CloseDevice)() override
    {
        // Closing twice, or after a refused open, succeeds without a second line, so each "Close"
        // in the log matches an open device.
        if (m_Open) g_Log.push_back("Close");
        m_Open = false;
        return S_OK;
    }
    STDMETHOD(PlayArray)(SAFEARRAY** array) override
    {
        if (!m_Open) return kNotOpen;
        if (!array || !*array) return E_POINTER;
        // A refused block gets the same code as a closed device, but the device stays open and the
        // block is not kept.
        if (g_Refusals > 0) {
            --g_Refusals;
            g_Log.push_back("Refused block");
            return kNotOpen;
        }
        const BYTE* p = static_cast<const BYTE*>((*array)->pvData);
        // The bytes are copied, so the caller may reuse or destroy its array afterwards. The
        // element count serves as the byte count, which needs an array of one-byte elements.
        g_Blocks.emplace_back(p, p + SafeArrayElementCount(*array));
        return S_OK;
    }
    STDMETHOD(GetRecentArray)(LONG, SAFEARRAY** array) override
    {
        if (array) *array = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(SetTimerInterval)(LONG) override { return S_OK; }
    STDMETHOD(get_devOutputCount)(LONG* v) override { return Zero(v); }
    STDMETHOD(get_devOutputName)(BSTR* v) override
    {
        if (v) *v = SysAllocString(u"Fake");
        return S_OK;
    }
    STDMETHOD(get_devOutputNum)(LONG* v) override { return Zero(v); }
    STDMETHOD(put_devOutputNum)(LONG) override { return S_OK; }
    STDMETHOD(SetBufferLength)(LONG) override { return S_OK; }
    STDMETHOD(get_LevelDynamicRange)(LONG* v) override { return Zero(v); }
    STDMETHOD(put_LevelDynamicRange)(LONG) override { return S_OK; }
    STDMETHOD(get_LevelTimeRange)(LONG* v) override { return Zero(v); }
    STDMETHOD(put_LevelTimeRange)(LONG) override { return S_OK; }
    STDMETHOD(get_Volume)(LONG* v) override { return Zero(v); }
    STDMETHOD(put_Volume)(LONG) override { return S_OK; }
    STDMETHOD(get_VolumeBalance)(SHORT* v) override
    {
        if (v) *v = 0;
        return S_OK;
    }
    STDMETHOD(put_VolumeBalance)(SHORT) override { return S_OK; }
    STDMETHOD(get_LevelEnabled)(LONG* v) override { return Zero(v); }
    STDMETHOD(put_LevelEnabled)(LONG) override { return S_OK; }
    STDMETHOD(SetAdditionalParam)(BSTR, VARIANT) override { return S_OK; }

    bool m_Open = false;

private:
    static HRESULT Zero(LONG* v)
    {
        // A null pointer is tolerated and still gives S_OK.
        if (v) *v = 0;
        return S_OK;
    }
};

}  // namespace

OBJECT_ENTRY_AUTO(CLSID_AudioDXPlayer3, CFakePlayer)

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return S_FALSE; }

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    return AtlDllGetClassObject(rclsid, riid, ppv);
}

// "Open <rate> <channels> <bits> <mask>[ refused]" and "Close", in order.
extern "C" __attribute__((visibility("default"))) const std::vector<std::string>* FakePlayerLog() { return &g_Log; }

// Every block handed over, header included.
extern "C" __attribute__((visibility("default"))) const std::vector<std::vector<BYTE>>* FakePlayerBlocks()
{
    // This is the live list and not a copy: later blocks appear in it, and FakePlayerReset empties
    // it.
    return &g_Blocks;
}

// Raises RequestOnLoadArray (kind 4), Timer (3, with `position`) or EndPlay (5) on the live player.
extern "C" __attribute__((visibility("default"))) void FakePlayerRaise(int kind, LONG position)
{
    // Without a live player the event is dropped silently.
    if (!g_Live) return;
    if (kind == 4) g_Live->Fire_RequestOnLoadArray();
    if (kind == 3) g_Live->Fire_Timer(position, nullptr);
    if (kind == 5) g_Live->Fire_EndPlay();
}

// The next `count` blocks are refused.
extern "C" __attribute__((visibility("default"))) void FakePlayerRefuse(int count) { g_Refusals = count; }

extern "C" __attribute__((visibility("default"))) void FakePlayerReset()
{
    // Only the records and the refusals are reset; a live player keeps its open state and its
    // event connections.
    g_Log.clear();
    g_Blocks.clear();
    g_Refusals = 0;
}
