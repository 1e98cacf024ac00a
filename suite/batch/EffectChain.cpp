/*
 * Runs interleaved PCM through a list of automation effects, one block at a time. Check tries a
 * list and stores it; the first block after that, or one in another layout, has MakeObjects create
 * the objects. Process splits the block into a vector of doubles per channel, RunEffect passes
 * that vector through one effect as a byte array and takes the answer back, and the channels are
 * then interleaved again. The objects live across blocks, so their state carries over until Reset.
 */
#include "suite/batch/EffectChain.h"
#include "platform/com/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace suitebatch {

namespace {

constexpr ULONG kHeaderBytes = kEffectBlockHeaderBytes;

HRESULT DispIdOf(IDispatch* d, const std::string& name, DISPID* id)
{
    CComBSTR wide(name.c_str());
    LPOLESTR names[1] = {wide.m_str};
    return d->GetIDsOfNames(IID_NULL, names, 1, 0, id);
}

HRESULT PutProperty(IDispatch* d, const std::string& name, VARIANT value)
{
    DISPID id = 0;
    HRESULT hr = DispIdOf(d, name, &id);
    if (FAILED(hr)) return hr;
    // Automation requires the new value of a property put to be passed as an argument named
    // DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS p = {&value, &named, 1, 1};
    return d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &p, nullptr, nullptr, nullptr);
}

HRESULT PutNumber(IDispatch* d, const std::string& name, double v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_R8;
    x.dblVal = v;
    return PutProperty(d, name, x);
}

HRESULT PutBool(IDispatch* d, const std::string& name, bool v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BOOL;
    x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return PutProperty(d, name, x);
}

HRESULT CallMethod(IDispatch* d, const char* name, DISPPARAMS* p, VARIANT* result)
{
    DISPID id = 0;
    HRESULT hr = DispIdOf(d, name, &id);
    if (FAILED(hr)) return hr;
    // Invoke needs a DISPPARAMS even for a method without arguments, such as Init.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return d->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, p ? p : &none, result, nullptr, nullptr);
}

HRESULT PutParams(IDispatch* d, const EffectSpec& entry)
{
    for (const EffectParam& p : entry.params) {
        const HRESULT hr = p.boolean ? PutBool(d, p.name, p.value != 0) : PutNumber(d, p.name, p.value);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT Create(const EffectSpec& entry, CComPtr<IDispatch>& out)
{
    CLSID clsid;
    CComBSTR progId(entry.progId.c_str());
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (FAILED(hr)) return hr;
    CComPtr<IUnknown> unk;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&unk));
    if (FAILED(hr)) return hr;
    // An object may be handed out before it is running; OleRun starts it. Its result is not looked
    // at, since the query for IDispatch decides whether the object can be used.
    OleRun(unk);
    return unk->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&out));
}

// The level an effect sees for 24- and 32-bit samples: those that derive their levels from the
// header's bits get 24-bit samples at their own scale, pitch and tempo work at 16-bit levels.
double LevelScale(const std::string& effect, int bits)
{
    // RunEffect divides by this scale before the call and multiplies after it: a 24-bit sample
    // loaded as 2560 reaches Compressor as 10, and an answer of 12 becomes 3072.
    if (bits == 24 && (effect == "Normalize" || effect == "Compressor" || effect == "NoiseRemover")) return 256.0;
    if (bits > 16 && (effect == "PitchShift" || effect == "TimeStretch")) return 65536.0;
    return 1.0;
}

double Load(const BYTE* at, int bits) { return ReadPcmSample(at, bits == 8 || bits == 16 || bits == 24 ? bits : 32); }

void Store(BYTE* at, int bits, double x)
{
    // 8-bit PCM is unsigned with its middle at 128, so the offset is added before truncating: -0.5
    // gives 127.5 and is stored as 127, while 200 gives 328 and is held at 255.
    const double t = std::trunc(bits == 8 ? x + 128.0 : x);
    switch (bits) {
    case 8: at[0] = BYTE(std::clamp(t, 0.0, 255.0)); break;
    case 16: PutPcmSample<16>(at, int32_t(std::clamp(t, -32767.0, 32767.0))); break;
    case 24: PutPcmSample<24>(at, int32_t(std::clamp(t, -2147483647.0, 2147483647.0))); break;
    default: PutPcmSample<32>(at, int32_t(std::clamp(t, -2147483647.0, 2147483647.0)));
    }
}

// The caller owns the returned array and must destroy it; null means it could not be allocated.
// One double per sample follows the header.
SAFEARRAY* MakeArray(const PcmLayout& l, const std::vector<double>& x, double scale)
{
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, ULONG(kHeaderBytes + 8 * x.size()));
    if (!a) return nullptr;
    BYTE* p = static_cast<BYTE*>(a->pvData);
    PutBlockHeader(p, kEffectBlockTag, 1, uint32_t(l.rate), unsigned(l.bits));
    if (scale == 1.0) {
        if (!x.empty()) std::memcpy(p + kHeaderBytes, x.data(), 8 * x.size());
        return a;
    }
    for (size_t i = 0; i < x.size(); ++i) {
        const double v = x[i] / scale;
        std::memcpy(p + kHeaderBytes + 8 * i, &v, 8);
    }
    return a;
}

// Calls f(std::integral_constant<int, bits>) for the sample sizes Load and Store know, so that
// their per-sample code is made once per size.
template <class F>
void ForBits(int bits, F&& f)
{
    switch (bits) {
    case 8: f(std::integral_constant<int, 8>{}); break;
    case 16: f(std::integral_constant<int, 16>{}); break;
    case 24: f(std::integral_constant<int, 24>{}); break;
    default: f(std::integral_constant<int, 32>{}); break;
    }
}

}  // namespace

HRESULT CEffectChain::Check(const std::vector<EffectSpec>& specs)
{
    for (const EffectSpec& entry : specs) {
        CComPtr<IDispatch> fx;
        HRESULT hr = Create(entry, fx);
        if (SUCCEEDED(hr)) hr = PutParams(fx, entry);
        if (FAILED(hr)) return hr;
    }
    // Reached only when every effect took its params, so a refusal halfway leaves the old list and
    // its run untouched.
    m_Specs = specs;
    Reset();
    return S_OK;
}

void CEffectChain::Reset()
{
    m_Objects.clear();
    m_Layout = {};
    m_FirstFrames = 0;
}

HRESULT CEffectChain::MakeObjects(const PcmLayout& layout)
{
    // An object carries state from block to block, so channels cannot share one: three effects on
    // stereo make six objects.
    m_Objects.assign(m_Specs.size(), {});
    for (size_t e = 0; e < m_Specs.size(); ++e)
        for (int c = 0; c < layout.channels; ++c) {
            CComPtr<IDispatch> fx;
            HRESULT hr = Create(m_Specs[e], fx);
            if (SUCCEEDED(hr)) hr = PutParams(fx, m_Specs[e]);
            if (SUCCEEDED(hr) && m_Specs[e].fade) hr = PutBool(fx, "SmoothEnabled", false);
            if (SUCCEEDED(hr)) hr = CallMethod(fx, "Init", nullptr, nullptr);
            if (FAILED(hr)) return hr;
            m_Objects[e].push_back(fx);
        }
    m_Layout = layout;
    return S_OK;
}

HRESULT CEffectChain::RunEffect(size_t effect, int channel, bool last, double startMs, double durationMs,
                                std::vector<double>& x)
{
    const EffectSpec& entry = m_Specs[effect];
    IDispatch* fx = m_Objects[effect][size_t(channel)];
    if (entry.fade) {
        // The block's piece of the line from the start gain to the end gain of the run.
        const auto gain = [&](double t) {
            // From 100 to 0 over 10000 ms, a block at 2500 ms lasting 500 ms runs from 75 to 70.
            // The clamp holds the end gain past the Duration, which ParseEffectList has made sure
            // is above zero, so the division is defined.
            return entry.fadeLeft + (entry.fadeRight - entry.fadeLeft) * std::clamp(t / entry.fadeDuration, 0.0, 1.0);
        };
        HRESULT hr = PutNumber(fx, "pcAmplifyLeft", gain(startMs));
        // The last block ends on the exact end gain, even if its times do not add up to the
        // Duration.
        if (SUCCEEDED(hr)) hr = PutNumber(fx, "pcAmplifyRight", last ? entry.fadeRight : gain(startMs + durationMs));
        if (FAILED(hr)) return hr;
    }
    if (last) {
        const HRESULT hr = PutBool(fx, "LastArray", true);
        if (FAILED(hr)) return hr;
    }
    const double scale = LevelScale(entry.name, m_Layout.bits);
    VARIANT in, result;
    VariantInit(&in);
    VariantInit(&result);
    SAFEARRAY* array = MakeArray(m_Layout, x, scale);
    if (!array) return E_OUTOFMEMORY;
    in.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
    // The array is passed by reference and stays owned here, so it is destroyed after the call
    // whether that succeeded or not.
    in.pparray = &array;
    DISPPARAMS p = {&in, nullptr, 1, 0};
    HRESULT hr = CallMethod(fx, "Process", &p, &result);
    SafeArrayDestroy(array);
    if (FAILED(hr)) return hr;
    // The answer replaces the input and may differ in length; one that is not a byte array leaves
    // the channel empty.
    x.clear();
    if (result.vt == (VT_ARRAY | VT_UI1) && result.parray) {
        const size_t n = size_t(SafeArrayElementCount(result.parray));
        const BYTE* data = static_cast<const BYTE*>(result.parray->pvData);
        // The test keeps the unsigned subtraction from wrapping when the answer is no longer than
        // its header. A tail of under 8 bytes is dropped.
        x.resize(n > kHeaderBytes ? (n - kHeaderBytes) / 8 : 0);
        if (!x.empty()) std::memcpy(x.data(), data + kHeaderBytes, 8 * x.size());
        if (scale != 1.0)
            for (double& v : x) v *= scale;
    }
    VariantClear(&result);
    return S_OK;
}

HRESULT CEffectChain::Process(const PcmLayout& layout, const BYTE* pcm, size_t frames, double startMs,
                              double durationMs, std::vector<BYTE>& out)
{
    out.clear();
    if (m_Objects.empty() || layout.channels != m_Layout.channels || layout.bits != m_Layout.bits ||
        layout.rate != m_Layout.rate) {
        const HRESULT hr = MakeObjects(layout);
        if (FAILED(hr)) return hr;
        m_FirstFrames = 0;
    }
    if (m_FirstFrames == 0) m_FirstFrames = frames;
    // A block shorter than the run's first one counts as the last: after a first block of 1000
    // frames, another 1000 is not the last but 400 is.
    const bool last = frames < m_FirstFrames;
    const int bps = layout.bits / 8;
    const size_t frameBytes = size_t(bps) * size_t(layout.channels);
    std::vector<std::vector<double>>& x = m_Samples;
    x.resize(size_t(layout.channels));
    for (int c = 0; c < layout.channels; ++c) {
        x[size_t(c)].resize(frames);
        // Channel c starts c samples in and steps by whole frames: in 16-bit stereo, channel 1 is
        // read at bytes 2, 6, 10 and so on.
        const BYTE* in = pcm + size_t(c) * size_t(bps);
        double* to = x[size_t(c)].data();
        ForBits(layout.bits, [&](auto bits) {
            for (size_t j = 0; j < frames; ++j) to[j] = Load(in + j * frameBytes, bits);
        });
        for (size_t e = 0; e < m_Specs.size(); ++e) {
            const HRESULT hr = RunEffect(e, c, last, startMs, durationMs, x[size_t(c)]);
            if (FAILED(hr)) return hr;
        }
    }
    // Channels can come back with unequal lengths, so the output is cut to the shortest: 1000 and
    // 998 samples give 998 frames. Reading x[0] requires a layout with at least one channel.
    size_t n = x[0].size();
    for (const auto& channel : x) n = std::min(n, channel.size());
    out.resize(n * frameBytes);
    ForBits(layout.bits, [&](auto bits) {
        for (int c = 0; c < layout.channels; ++c) {
            BYTE* to = out.data() + size_t(c) * size_t(bps);
            const double* from = x[size_t(c)].data();
            for (size_t j = 0; j < n; ++j) Store(to + j * frameBytes, bits, from[j]);
        }
    });
    return S_OK;
}

}  // namespace suitebatch
