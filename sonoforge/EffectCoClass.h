// What every Sonoforge effect class shares: its COM identity (dual interface, IDispatch,
// ISupportErrorInfo, IObjectWithSite), error reporting, the smoothing members and Process2.
#pragma once

#include "interfaces/sonoforge.h"
#include "sonoforge/EffectArray.h"
#include "sonoforge/Smooth.h"

#include <cstring>
#include <limits>
#include <new>
#include <vector>

constexpr HRESULT SONOFORGE_E_INVALIDARG = static_cast<HRESULT>(0x80040308);
constexpr HRESULT SONOFORGE_E_MEMORY = static_cast<HRESULT>(0x80040302);
inline constexpr const char kSonoforgeAppId[] = "{B2E0E224-B383-4149-8942-BC761CB9892D}";

// How Process2 answers when Process fails.
enum class Process2Result {
    AlwaysOk,  // S_OK whatever Process answered
    ProcessResult,  // Process's answer
    FalseOnFailure,  // S_FALSE when Process failed, else S_OK
};

template <class T, class Itf, const CLSID* pclsid>
class CEffectCoClass : public CComObjectRootEx,
                       public CComCoClass<T, pclsid>,
                       public IDispatchImpl<Itf>,
                       public ISupportErrorInfoImpl<&InterfaceId<Itf>::value>,
                       public IObjectWithSiteImpl<T> {
public:
    BEGIN_COM_MAP(CEffectCoClass)
    COM_INTERFACE_ENTRY(Itf)
    COM_INTERFACE_ENTRY2(IDispatch, Itf)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IObjectWithSite)
    END_COM_MAP()

    // Error info with the class's interface IID and registered ProgID as source.
    static HRESULT ReportError(const char* text, HRESULT hr)
    {
        return CComCoClass<T, pclsid>::Error(text, InterfaceId<Itf>::value, hr);
    }
    static HRESULT InvalidArgument() { return ReportError("Invalid argument.", SONOFORGE_E_INVALIDARG); }
    static HRESULT MemoryError() { return ReportError("Memory error.", SONOFORGE_E_MEMORY); }

    // Registration with the module's AppID.
    static HRESULT UpdateRegistryScript(const char* script, bool bRegister)
    {
        return AtlRunScript(script, bRegister, {{"APPID", kSonoforgeAppId}});
    }

    // The common smoothing members; an effect whose interface lacks them simply doesn't use them.
    STDMETHOD(get_SmoothTime)(LONG* pVal)
    {
        if (!pVal) return E_POINTER;
        *pVal = m_SmoothTime;
        return S_OK;
    }
    STDMETHOD(put_SmoothTime)(LONG newVal)
    {
        m_SmoothTime = newVal;
        return S_OK;
    }
    STDMETHOD(get_SmoothEnabled)(VARIANT_BOOL* pVal)
    {
        if (!pVal) return E_POINTER;
        *pVal = m_SmoothEnabled;
        return S_OK;
    }
    STDMETHOD(put_SmoothEnabled)(VARIANT_BOOL newVal)
    {
        m_SmoothEnabled = newVal;
        return S_OK;
    }
    STDMETHOD(get_LastArray)(VARIANT_BOOL* pVal)
    {
        if (!pVal) return E_POINTER;
        *pVal = m_LastArray;
        return S_OK;
    }
    STDMETHOD(put_LastArray)(VARIANT_BOOL newVal)
    {
        m_LastArray = newVal;
        return S_OK;
    }
    STDMETHOD(SetAdditionalParam)(BSTR, VARIANT) { return S_OK; }
    STDMETHOD(GetAdditionalParam)(BSTR, VARIANT*) { return S_OK; }

protected:
    // Starts a run: first-block flag from SmoothEnabled, LastArray cleared.
    void StartRun()
    {
        m_FirstBlock = m_SmoothEnabled;
        m_LastArray = 0;
    }

    bool Ending() const { return m_SmoothEnabled != 0 && m_LastArray != 0; }

    // Process in place of the caller's array (see Process2Result).
    HRESULT RunProcess2(SAFEARRAY** InpArray, Process2Result rule)
    {
        if (!InpArray) return E_POINTER;
        SAFEARRAY* out = nullptr;
        HRESULT hr = static_cast<T*>(this)->Process(InpArray, &out);
        if (out) {
            SafeArrayDestroy(*InpArray);
            *InpArray = out;
        }
        switch (rule) {
        case Process2Result::AlwaysOk: return S_OK;
        case Process2Result::ProcessResult: return hr;
        case Process2Result::FalseOnFailure: return FAILED(hr) ? S_FALSE : S_OK;
        }
        return hr;
    }

    // Common frame of Process for an effect whose output has its input's length: checks the
    // array, creates the output, copies short arrays through, then runs `compute(x, y, n)` between
    // the edge preparation and completion; `smoothLength(array, n)` gives the cross-fade length.
    // Returns S_OK and sets *OutArray, or an error.
    // With HeadBlend::None the effect starts the run its own way and clears m_FirstBlock itself.
    enum class HeadBlend { Smooth, None };
    template <class Length, class Compute>
    HRESULT ProcessSameLength(SAFEARRAY** InpArray, SAFEARRAY** OutArray, Length&& smoothLength, Compute&& compute,
                              HeadBlend head = HeadBlend::Smooth)
    {
        if (!OutArray) return E_POINTER;
        *OutArray = nullptr;
        if (!InpArray || EffectArray::Check(*InpArray) != S_OK) return InvalidArgument();
        SAFEARRAY* in = *InpArray;
        const ULONG S = EffectArray::Size(in);
        SAFEARRAY* out = EffectArray::Create(S);
        if (!out) return MemoryError();
        if (S <= kEffectHeaderBytes) {
            if (S) std::memcpy(EffectArray::Bytes(out), EffectArray::Bytes(in), S);
            *OutArray = out;
            return S_OK;
        }
        std::memcpy(EffectArray::Bytes(out), EffectArray::Bytes(in), kEffectHeaderBytes);
        // The array's samples are not 8-byte aligned: the effect works on aligned copies.
        const ULONG N = EffectArray::SampleCount(in);
        if (m_blockIn.size() < N) {
            try {
                m_blockIn.resize(N);
                m_blockOut.resize(N);
            } catch (const std::bad_alloc&) {
                SafeArrayDestroy(out);
                return MemoryError();
            }
        }
        double* x = m_blockIn.data();
        double* y = m_blockOut.data();
        EffectArray::Read(in, x, N);
        const uint32_t blockSamples = uint32_t(N);
        const bool ending = Ending();
        const bool first = m_FirstBlock != 0 && head == HeadBlend::Smooth;
        const uint32_t L = (ending || first) ? uint32_t(smoothLength(in, N)) : 0;
        if (ending) m_Smooth.SaveTail(x, blockSamples, L);
        if (first) m_Smooth.SaveHead(x, blockSamples, L);
        HRESULT hr = compute(x, y, N);
        if (FAILED(hr)) {
            SafeArrayDestroy(out);
            return hr;
        }
        if (first) {
            m_Smooth.BlendHead(y, blockSamples);
            m_FirstBlock = 0;
        }
        if (ending) m_Smooth.BlendTail(y, blockSamples);
        EffectArray::Write(out, y, N);
        // Unfilled bytes after the last whole sample keep the input's.
        const ULONG used = kEffectHeaderBytes + N * 8;
        if (S > used) std::memcpy(EffectArray::Bytes(out) + used, EffectArray::Bytes(in) + used, S - used);
        *OutArray = out;
        return S_OK;
    }

    // ProcessSameLength for the effects that also refuse a readable array too short for its
    // header, as an invalid argument.
    template <class Length, class Compute>
    HRESULT ProcessWholeHeader(SAFEARRAY** InpArray, SAFEARRAY** OutArray, Length&& smoothLength, Compute&& compute,
                               HeadBlend head = HeadBlend::Smooth)
    {
        if (!OutArray) return E_POINTER;
        *OutArray = nullptr;
        if (InpArray && *InpArray && EffectArray::Check(*InpArray) == S_OK &&
            EffectArray::Size(*InpArray) < kEffectHeaderBytes)
            return InvalidArgument();
        return ProcessSameLength(InpArray, OutArray, smoothLength, compute, head);
    }

    // The delay-line effects' Process: ProcessWholeHeader with the usual cross-fade length and
    // the effect's `compute(x, y, n, rate)`.
    HRESULT ProcessAtRate(SAFEARRAY** InpArray, SAFEARRAY** OutArray,
                          HRESULT (T::*compute)(const double*, double*, ULONG, uint32_t),
                          HeadBlend head = HeadBlend::Smooth)
    {
        auto length = [this](SAFEARRAY* in, ULONG n) { return SmoothLength(in, n); };
        return ProcessWholeHeader(
            InpArray, OutArray, length,
            [&](const double* x, double* y, ULONG N) {
                return (static_cast<T*>(this)->*compute)(x, y, N, EffectArray::SampleRate(*InpArray));
            },
            head);
    }

    // put_SmoothTime of the effects that refuse a negative smoothing time.
    HRESULT PutSmoothTimeNotNegative(LONG newVal)
    {
        if (newVal < 0) return InvalidArgument();
        m_SmoothTime = newVal;
        return S_OK;
    }

    // The usual cross-fade length for a block of n samples at the array's rate.
    int32_t SmoothLength(SAFEARRAY* psa, ULONG n) const
    {
        return CSmooth::Length(EffectArray::SampleRate(psa), m_SmoothTime, n);
    }

    // Aligned working copies of the block for ProcessSameLength.
    std::vector<double> m_blockIn;
    std::vector<double> m_blockOut;

    LONG m_SmoothTime = 20;
    VARIANT_BOOL m_SmoothEnabled = 1;
    VARIANT_BOOL m_LastArray = 0;
    VARIANT_BOOL m_FirstBlock = 0;
    CSmooth m_Smooth;
};

// Clamps a double to an integer range (NaN becomes 0).
template <class I>
I ClampToInt(double v)
{
    if (!(v == v)) return 0;
    if (v <= double(std::numeric_limits<I>::min())) return std::numeric_limits<I>::min();
    if (v >= double(std::numeric_limits<I>::max())) return std::numeric_limits<I>::max();
    return static_cast<I>(v);
}
