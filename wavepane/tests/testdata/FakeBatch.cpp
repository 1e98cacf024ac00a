// A test server standing in for the batch component under its class identifier: it records what
// every media frame it is handed carries and answers with a frame of Ironmarl holding the block's
// samples negated, or, as the test asks through the exported functions, a result of another
// format or one shorter than its header.
#include "interfaces/suite_batch.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

DECLARE_COM_MODULE()

namespace {

enum Mode { kNegate = 0, kOtherRate = 1, kShortSecond = 2 };

constexpr size_t kHeaderBytes = 18;  // a WAVEFORMATEX without extra bytes
constexpr size_t kShortBytes = 10;  // less than a header

int g_Mode = kNegate;
// Per Process call: "start=<ms> duration=<ms> size=<bytes> rate=<Hz> channels=<n> bits=<n>".
std::vector<std::string> g_Frames;

std::string Num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

unsigned Word(const BYTE* p) { return unsigned(p[0] | (p[1] << 8)); }

void Negate16(BYTE* pcm, size_t bytes)
{
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        const int v = int16_t(uint16_t(Word(pcm + i)));
        const int n = v == -32768 ? 32767 : -v;
        pcm[i] = BYTE(n & 0xFF);
        pcm[i + 1] = BYTE((n >> 8) & 0xFF);
    }
}

class CFakeBatch : public CComObjectRootEx,
                   public CComCoClass<CFakeBatch, &CLSID_BatchTransform3>,
                   public IDispatchImpl<IBatchTransform3> {
public:
    BEGIN_COM_MAP(CFakeBatch)
    COM_INTERFACE_ENTRY(IBatchTransform3)
    COM_INTERFACE_ENTRY2(IDispatch, IBatchTransform3)
    END_COM_MAP()

    static HRESULT UpdateRegistry(bool) { return S_OK; }

    STDMETHOD(SetEffectList)(BSTR, VARIANT_BOOL* Accepted) override
    {
        if (!Accepted) return E_POINTER;
        *Accepted = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHOD(Prepare)(LONG) override
    {
        m_Calls = 0;
        return S_OK;
    }
    STDMETHOD(Process)(IUnknown* Frame, IUnknown** Result) override
    {
        if (!Result) return E_POINTER;
        *Result = nullptr;
        CComPtr<IMediaFrame3> in;
        if (!Frame || FAILED(Frame->QueryInterface(IID_IMediaFrame3, reinterpret_cast<void**>(&in))))
            return E_INVALIDARG;
        LONG size = 0;
        double start = 0, duration = 0;
        BYTE* data = nullptr;
        in->get_Size(&size);
        in->get_StartTime(&start);
        in->get_Duration(&duration);
        in->GetData(&data);
        if (!data || size_t(size) < kHeaderBytes) return E_INVALIDARG;
        g_Frames.push_back("start=" + Num(start) + " duration=" + Num(duration) + " size=" + std::to_string(size) +
                           " rate=" + std::to_string(Word(data + 4) | (Word(data + 6) << 16)) +
                           " channels=" + std::to_string(Word(data + 2)) + " bits=" + std::to_string(Word(data + 14)));
        ++m_Calls;

        CComPtr<IMediaFrame3> out;
        if (FAILED(CoCreateInstance(CLSID_MediaFrame3, nullptr, CLSCTX_ALL, IID_IMediaFrame3,
                                    reinterpret_cast<void**>(&out))))
            return E_FAIL;
        const bool shortResult = g_Mode == kShortSecond && m_Calls == 2;
        const LONG outSize = shortResult ? LONG(kShortBytes) : size;
        if (FAILED(out->put_Size(outSize))) return E_OUTOFMEMORY;
        BYTE* to = nullptr;
        out->GetData(&to);
        std::memcpy(to, data, size_t(outSize));
        if (!shortResult) Negate16(to + kHeaderBytes, size_t(size) - kHeaderBytes);
        if (g_Mode == kOtherRate) {
            const unsigned rate = (Word(to + 4) | (Word(to + 6) << 16)) / 2;
            to[4] = BYTE(rate & 0xFF);
            to[5] = BYTE((rate >> 8) & 0xFF);
            to[6] = BYTE((rate >> 16) & 0xFF);
            to[7] = BYTE((rate >> 24) & 0xFF);
        }
        return out->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(Result));
    }

private:
    int m_Calls = 0;
};

}  // namespace

OBJECT_ENTRY_AUTO(CLSID_BatchTransform3, CFakeBatch)

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return S_FALSE; }

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    return AtlDllGetClassObject(rclsid, riid, ppv);
}

// The frames handed to Process so far, one line each.
extern "C" __attribute__((visibility("default"))) const std::vector<std::string>* FakeBatchFrames()
{
    return &g_Frames;
}

extern "C" __attribute__((visibility("default"))) void FakeBatchReset(int mode)
{
    g_Frames.clear();
    g_Mode = mode;
}
