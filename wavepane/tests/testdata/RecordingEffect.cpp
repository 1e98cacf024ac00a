// A test server whose classes stand in for some Sonoforge effects under their class identifiers:
// every call made on them is written to a log that the tests read through the exported functions.
// Amplify applies its gain, the others pass their input through (Fade ramps its two gains).
#include "interfaces/sonoforge.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Five effect classes share one template base, which logs the calls, takes a block apart and
// builds the answer, while each class adds its properties and the arithmetic for one sample. A
// block is a byte array with an 18-byte header followed by samples stored as doubles, and the
// answer carries the same header. Setters write a log line and store or print the value; getters
// leave no line. Log, block list, mode and instance counters are shared by the whole module.
// RecordingEffectReset has to come before the objects are created if a test relies on their
// numbers, because a name is fixed in the constructor.
DECLARE_COM_MODULE()

namespace {

// 0 pass the block through; 1 hold every sample back until the last block; 2 fail Process.
int g_Mode = 0;
std::vector<std::string> g_Log;
// Per Process call: "<class><instance> tag=<format tag> channels=<n> rate=<n> first=<first sample>".
std::vector<std::string> g_Blocks;
// The next number for each class, indexed by the template argument kIndex; the five classes use 0
// to 4.
int g_Instances[8] = {};

void Log(const std::string& who, const std::string& what) { g_Log.push_back(who + " " + what); }

std::string Num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

ULONG Samples(SAFEARRAY* a)
{
    const ULONGLONG n = a ? SafeArrayElementCount(a) : 0;
    // A null array or one with nothing behind the header counts as 0 samples, and an incomplete
    // last sample is dropped: 34 bytes give 2 samples, and so do 41.
    return n > 18 ? ULONG((n - 18) / 8) : 0;
}

double SampleAt(SAFEARRAY* a, ULONG i)
{
    double v;
    // Samples start at byte 18, so none lies on an 8-byte boundary; memcpy reads them without
    // needing alignment. The caller keeps `i` below Samples(a).
    std::memcpy(&v, static_cast<const BYTE*>(a->pvData) + 18 + 8 * size_t(i), 8);
    return v;
}

void SetSampleAt(SAFEARRAY* a, ULONG i, double v)
{
    std::memcpy(static_cast<BYTE*>(a->pvData) + 18 + 8 * size_t(i), &v, 8);
}

// T is the derived class itself and must supply kName and Sample(x, i, n), where i is the position
// in the block and n its sample count. kIndex picks the counter in g_Instances, so it must differ
// between classes and stay below 8.
template <class T, class Itf, const CLSID* pclsid, int kIndex>
class CRecording : public CComObjectRootEx, public CComCoClass<T, pclsid>, public IDispatchImpl<Itf> {
public:
    BEGIN_COM_MAP(CRecording)
    COM_INTERFACE_ENTRY(Itf)
    COM_INTERFACE_ENTRY2(IDispatch, Itf)
    END_COM_MAP()

    static HRESULT UpdateRegistry(bool) { return S_OK; }

    // The first two Amplify objects become "Amplify0" and "Amplify1". After a reset counting
    // starts at 0 again, while objects still alive keep their old names.
    CRecording() : m_Name(std::string(T::kName) + std::to_string(g_Instances[kIndex]++)) {}

    STDMETHOD(Init)() override
    {
        Log(m_Name, "Init");
        // Samples held back, the last-block mark and the header go; properties such as gain or
        // smoothing keep their values.
        m_Held.clear();
        m_Last = 0;
        m_Header.clear();
        return S_OK;
    }
    STDMETHOD(Process)(SAFEARRAY** InpArray, SAFEARRAY** OutArray) override
    {
        // The output is cleared before the other checks, so a call that fails later does not leave
        // the caller with a stale array pointer.
        if (!OutArray) return E_POINTER;
        *OutArray = nullptr;
        SAFEARRAY* in = InpArray ? *InpArray : nullptr;
        const ULONG n = Samples(in);
        // Logged before the mode and the input are checked, so calls that fail there show up in
        // the log too, though not in g_Blocks.
        Log(m_Name, "Process " + std::to_string(n));
        if (g_Mode == 2) return E_FAIL;
        if (!in || SafeArrayElementCount(in) < 18) return E_INVALIDARG;
        m_Header.assign(static_cast<BYTE*>(in->pvData), static_cast<BYTE*>(in->pvData) + 18);
        // Reads a 16-bit little-endian header field. The rate is joined from two of them: bytes 44
        // AC 00 00 (hex) at offset 4 give 0xAC44, which is 44100.
        auto word = [&](int at) { return int(m_Header[at] | (m_Header[at + 1] << 8)); };
        g_Blocks.push_back(m_Name + " tag=" + std::to_string(word(0)) + " channels=" + std::to_string(word(2)) +
                           " rate=" + std::to_string(word(4) | (word(6) << 16)) +
                           " first=" + (n ? Num(SampleAt(in, 0)) : "-"));
        std::vector<double> y(n);
        // The cast reaches the derived class's Sample without a virtual call. Samples are taken in
        // storage order, so with several channels `i` counts single samples and not frames.
        for (ULONG i = 0; i < n; ++i) y[i] = static_cast<T*>(this)->Sample(SampleAt(in, i), i, n);
        std::vector<double> out;
        // Blocks of 100, 100 and 50 samples, with LastArray set before the third, come back as 0,
        // 0 and 250 samples. The swap also empties m_Held, so nothing leaks into the next run.
        if (g_Mode == 1) {
            m_Held.insert(m_Held.end(), y.begin(), y.end());
            if (m_Last) out.swap(m_Held);
        } else {
            out.swap(y);
        }
        // The size follows the output and not the input: 250 samples make 2018 bytes, and a block
        // held back is answered with the bare 18-byte header. The caller owns the new array.
        SAFEARRAY* o = SafeArrayCreateVector(VT_UI1, 0, ULONG(18 + 8 * out.size()));
        if (!o) return E_OUTOFMEMORY;
        std::memcpy(o->pvData, m_Header.data(), 18);
        for (size_t i = 0; i < out.size(); ++i) SetSampleAt(o, ULONG(i), out[i]);
        *OutArray = o;
        // The mark covers one successful Process call, so the caller sets LastArray again for each
        // final block; a call that failed above leaves it set.
        m_Last = 0;
        return S_OK;
    }
    STDMETHOD(Process2)(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHOD(get_SmoothTime)(LONG* p) override { return Get(p, m_SmoothTime); }
    STDMETHOD(put_SmoothTime)(LONG v) override
    {
        Log(m_Name, "SmoothTime=" + std::to_string(v));
        m_SmoothTime = v;
        return S_OK;
    }
    STDMETHOD(get_SmoothEnabled)(VARIANT_BOOL* p) override { return Get(p, m_Smooth); }
    STDMETHOD(put_SmoothEnabled)(VARIANT_BOOL v) override
    {
        // VARIANT_TRUE is -1, so switching on is logged as "SmoothEnabled=-1"; LastArray reads the
        // same way.
        Log(m_Name, "SmoothEnabled=" + std::to_string(v));
        m_Smooth = v;
        return S_OK;
    }
    STDMETHOD(get_LastArray)(VARIANT_BOOL* p) override { return Get(p, m_Last); }
    STDMETHOD(put_LastArray)(VARIANT_BOOL v) override
    {
        Log(m_Name, "LastArray=" + std::to_string(v));
        m_Last = v;
        return S_OK;
    }
    STDMETHOD(SetAdditionalParam)(BSTR, VARIANT) override { return S_OK; }
    STDMETHOD(GetAdditionalParam)(BSTR, VARIANT*) override { return S_OK; }

protected:
    template <class V>
    static HRESULT Get(V* p, V v)
    {
        // Every property getter built on this helper answers a null pointer with E_POINTER.
        if (!p) return E_POINTER;
        *p = v;
        return S_OK;
    }
    HRESULT PutFloat(const char* what, float v, float& field)
    {
        // Num prints nine significant digits, enough to tell any two floats apart, so 0.1f is
        // logged as "0.100000001" and not as "0.1".
        Log(m_Name, std::string(what) + "=" + Num(v));
        field = v;
        return S_OK;
    }
    HRESULT PutLong(const char* what, LONG v, LONG& field)
    {
        Log(m_Name, std::string(what) + "=" + std::to_string(v));
        field = v;
        return S_OK;
    }

    std::string m_Name;
    LONG m_SmoothTime = 10;
    // On by default: -1 is VARIANT_TRUE.
    VARIANT_BOOL m_Smooth = -1;
    VARIANT_BOOL m_Last = 0;
    // Processed samples waiting for the last block; filled only in mode 1.
    std::vector<double> m_Held;
    std::vector<BYTE> m_Header;
};

class CRecAmplify : public CRecording<CRecAmplify, IAudioAmplify3, &CLSID_AudioAmplify3, 0> {
public:
    static constexpr const char* kName = "Amplify";
    // The gain is a percentage: 100 leaves the sample alone and 50 turns 0.8 into 0.4. Only
    // pcAmplify acts here.
    double Sample(double x, ULONG, ULONG) const { return x * double(m_Gain) / 100.0; }
    STDMETHOD(get_pcAmplify)(float* p) override { return Get(p, m_Gain); }
    STDMETHOD(put_pcAmplify)(float v) override { return PutFloat("pcAmplify", v, m_Gain); }
    STDMETHOD(get_dbAmplify)(float* p) override { return Get(p, 0.0f); }
    STDMETHOD(put_dbAmplify)(float v) override { return PutFloat("dbAmplify", v, m_Db); }

private:
    float m_Gain = 100, m_Db = 0;
};

class CRecFade : public CRecording<CRecFade, IAudioFade3, &CLSID_AudioFade3, 1> {
public:
    static constexpr const char* kName = "Fade";
    double Sample(double x, ULONG i, ULONG n) const
    {
        // The ramp runs from the first to the last sample of one block and starts anew with the
        // next. From 0 to 100 percent over 5 samples the gains are 0, 25, 50, 75 and 100. A block
        // of one sample takes the left gain, which avoids dividing by zero.
        const double u = n > 1 ? double(i) / double(n - 1) : 0.0;
        return x * (m_Left + (m_Right - m_Left) * u) / 100.0;
    }
    STDMETHOD(get_pcAmplifyLeft)(float* p) override { return Get(p, m_Left); }
    STDMETHOD(put_pcAmplifyLeft)(float v) override { return PutFloat("pcAmplifyLeft", v, m_Left); }
    STDMETHOD(get_pcAmplifyRight)(float* p) override { return Get(p, m_Right); }
    STDMETHOD(put_pcAmplifyRight)(float v) override { return PutFloat("pcAmplifyRight", v, m_Right); }

private:
    float m_Left = 100, m_Right = 100;
};

class CRecEnvelope : public CRecording<CRecEnvelope, IAudioEnvelope3, &CLSID_AudioEnvelope3, 2> {
public:
    static constexpr const char* kName = "Envelope";
    double Sample(double x, ULONG, ULONG) const { return x; }
    // The arrays are written to the log and not stored, so reading one back gives a null array.
    STDMETHOD(get_TimeArray)(SAFEARRAY** p) override { return Get(p, static_cast<SAFEARRAY*>(nullptr)); }
    STDMETHOD(put_TimeArray)(SAFEARRAY* v) override { return PutArray("TimeArray", v); }
    STDMETHOD(get_pcAmplifyArray)(SAFEARRAY** p) override { return Get(p, static_cast<SAFEARRAY*>(nullptr)); }
    STDMETHOD(put_pcAmplifyArray)(SAFEARRAY* v) override { return PutArray("pcAmplifyArray", v); }
    STDMETHOD(get_SplineType)(LONG* p) override { return Get(p, m_Spline); }
    STDMETHOD(put_SplineType)(LONG v) override { return PutLong("SplineType", v, m_Spline); }
    STDMETHOD(get_Steepness)(LONG* p) override { return Get(p, m_Steepness); }
    STDMETHOD(put_Steepness)(LONG v) override { return PutLong("Steepness", v, m_Steepness); }
    STDMETHOD(get_Duration)(float* p) override { return Get(p, m_Duration); }
    STDMETHOD(put_Duration)(float v) override { return PutFloat("Duration", v, m_Duration); }

private:
    HRESULT PutArray(const char* what, SAFEARRAY* v)
    {
        // Elements are read as 4-byte floats and joined by commas, as in "TimeArray=0,0.5,1"; a
        // null or empty array logs just "TimeArray=".
        std::string text = std::string(what) + "=";
        if (v) {
            for (ULONG i = 0; i < ULONG(SafeArrayElementCount(v)); ++i) {
                float f;
                std::memcpy(&f, static_cast<BYTE*>(v->pvData) + 4 * size_t(i), 4);
                text += (i ? "," : "") + Num(f);
            }
        }
        Log(m_Name, text);
        return S_OK;
    }
    LONG m_Spline = 0, m_Steepness = 0;
    float m_Duration = 0;
};

class CRecNormalize : public CRecording<CRecNormalize, IAudioNormalize3, &CLSID_AudioNormalize3, 3> {
public:
    static constexpr const char* kName = "Normalize";
    double Sample(double x, ULONG, ULONG) const { return x; }
    STDMETHOD(get_pcNormalization)(float* p) override { return Get(p, m_Level); }
    STDMETHOD(put_pcNormalization)(float v) override { return PutFloat("pcNormalization", v, m_Level); }
    STDMETHOD(get_DCBiasAdjust)(VARIANT_BOOL* p) override { return Get(p, m_Dc); }
    STDMETHOD(put_DCBiasAdjust)(VARIANT_BOOL v) override
    {
        Log(m_Name, "DCBiasAdjust=" + std::to_string(v));
        m_Dc = v;
        return S_OK;
    }

private:
    float m_Level = 100;
    VARIANT_BOOL m_Dc = 0;
};

class CRecCompressor : public CRecording<CRecCompressor, IAudioCompressor3, &CLSID_AudioCompressor3, 4> {
public:
    static constexpr const char* kName = "Compressor";
    double Sample(double x, ULONG, ULONG) const { return x; }
    STDMETHOD(get_dbThreshold)(float* p) override { return Get(p, m_Threshold); }
    STDMETHOD(put_dbThreshold)(float v) override { return PutFloat("dbThreshold", v, m_Threshold); }
    STDMETHOD(get_Rate)(float* p) override { return Get(p, m_Rate); }
    STDMETHOD(put_Rate)(float v) override { return PutFloat("Rate", v, m_Rate); }
    STDMETHOD(get_RMSTime)(float* p) override { return Get(p, m_Rms); }
    STDMETHOD(put_RMSTime)(float v) override { return PutFloat("RMSTime", v, m_Rms); }
    STDMETHOD(get_TypeEffect)(LONG* p) override { return Get(p, m_Type); }
    STDMETHOD(put_TypeEffect)(LONG v) override { return PutLong("TypeEffect", v, m_Type); }
    STDMETHOD(get_dbPostAmplify)(float* p) override { return Get(p, m_Post); }
    STDMETHOD(put_dbPostAmplify)(float v) override { return PutFloat("dbPostAmplify", v, m_Post); }

private:
    float m_Threshold = 0, m_Rate = 0, m_Rms = 0, m_Post = 0;
    LONG m_Type = 1;
};

}  // namespace

// These entries let AtlDllGetClassObject find each class by its identifier; a class without one
// cannot be created from outside.
OBJECT_ENTRY_AUTO(CLSID_AudioAmplify3, CRecAmplify)
OBJECT_ENTRY_AUTO(CLSID_AudioFade3, CRecFade)
OBJECT_ENTRY_AUTO(CLSID_AudioEnvelope3, CRecEnvelope)
OBJECT_ENTRY_AUTO(CLSID_AudioNormalize3, CRecNormalize)
OBJECT_ENTRY_AUTO(CLSID_AudioCompressor3, CRecCompressor)

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return S_FALSE; }

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    return AtlDllGetClassObject(rclsid, riid, ppv);
}

// The calls made so far, one line each: "<class><instance> <call>".
extern "C" __attribute__((visibility("default"))) const std::vector<std::string>* RecordingEffectLog()
{
    // Points at the live log, so lines from later calls show up in it and a reset empties it; the
    // caller does not own it.
    return &g_Log;
}

extern "C" __attribute__((visibility("default"))) const std::vector<std::string>* RecordingEffectBlocks()
{
    return &g_Blocks;
}

extern "C" __attribute__((visibility("default"))) void RecordingEffectReset(int mode)
{
    g_Log.clear();
    g_Blocks.clear();
    // The mode is read at each Process call, so it also applies to objects that already exist.
    // Samples they hold back stay until their Init or their last block.
    g_Mode = mode;
    for (int& n : g_Instances) n = 0;
}
