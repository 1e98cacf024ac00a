// Helpers for the effect tests: effect arrays to and from vectors, and calls by DISPID.
#pragma once

#include "interfaces/sonoforge.h"
#include "sonoforge/EffectArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace fxtest {

// An effect array (tag 0x9999, one channel) holding the samples.
inline SAFEARRAY* MakeArray(const std::vector<double>& samples, DWORD rate = 44100, WORD bits = 16)
{
    return EffectArray::Build(rate, bits, samples.data(), ULONG(samples.size()));
}

inline std::vector<double> Samples(SAFEARRAY* psa)
{
    if (!psa) return {};
    return EffectArray::ToVector(psa);
}

// Runs one block through Process and returns the output samples (destroys both arrays).
template <class Effect>
std::vector<double> Run(Effect* fx, const std::vector<double>& in, DWORD rate = 44100, WORD bits = 16,
                        HRESULT* hrOut = nullptr)
{
    SAFEARRAY* a = MakeArray(in, rate, bits);
    SAFEARRAY* out = nullptr;
    HRESULT hr = fx->Process(&a, &out);
    if (hrOut) *hrOut = hr;
    std::vector<double> y = Samples(out);
    SafeArrayDestroy(a);
    SafeArrayDestroy(out);
    return y;
}

// IDispatch::Invoke by DISPID with the arguments in declaration order.
inline HRESULT Invoke(IDispatch* d, DISPID id, WORD flags, std::vector<VARIANT> args, VARIANT* result)
{
    std::vector<VARIANT> rev(args.rbegin(), args.rend());
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS dp{rev.empty() ? nullptr : rev.data(), nullptr, UINT(rev.size()), 0};
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        dp.rgdispidNamedArgs = &put;
        dp.cNamedArgs = 1;
    }
    if (result) VariantInit(result);
    EXCEPINFO ei{};
    HRESULT hr = d->Invoke(id, IID_NULL, 0, flags, &dp, result, &ei, nullptr);
    if (hr == DISP_E_EXCEPTION) {
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrHelpFile);
        hr = ei.scode;
    }
    return hr;
}

inline VARIANT R4(float v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_R4;
    x.fltVal = v;
    return x;
}
inline VARIANT I4(LONG v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}
inline VARIANT Bool(bool v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BOOL;
    x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return x;
}

// The description and source of this thread's error info.
inline std::pair<std::string, std::string> LastError()
{
    IErrorInfo* ei = nullptr;
    if (GetErrorInfo(0, &ei) != S_OK || !ei) return {};
    BSTR d = nullptr, s = nullptr;
    ei->GetDescription(&d);
    ei->GetSource(&s);
    std::pair<std::string, std::string> r{BstrToUtf8(d), BstrToUtf8(s)};
    SysFreeString(d);
    SysFreeString(s);
    ei->Release();
    return r;
}

}  // namespace fxtest
