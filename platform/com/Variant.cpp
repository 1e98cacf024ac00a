#include "platform/com/Interfaces.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

bool IsByRef(const VARIANT* v) { return (v->vt & VT_BYREF) != 0; }

// Reads any numeric, boolean or string variant as a double; false when it isn't one.
bool ToDouble(const VARIANT& v, double* out, HRESULT* hr)
{
    *hr = S_OK;
    switch (v.vt) {
    case VT_EMPTY: *out = 0; return true;
    case VT_I1: *out = v.cVal; return true;
    case VT_UI1: *out = v.bVal; return true;
    case VT_I2: *out = v.iVal; return true;
    case VT_UI2: *out = v.uiVal; return true;
    case VT_I4: *out = v.lVal; return true;
    case VT_UI4: *out = v.ulVal; return true;
    case VT_INT: *out = v.intVal; return true;
    case VT_UINT: *out = v.uintVal; return true;
    case VT_I8: *out = double(v.llVal); return true;
    case VT_UI8: *out = double(v.ullVal); return true;
    case VT_R4: *out = v.fltVal; return true;
    case VT_R8: case VT_DATE: *out = v.dblVal; return true;
    case VT_BOOL: *out = v.boolVal ? -1.0 : 0.0; return true;
    case VT_ERROR: *out = v.scode; return true;
    case VT_BSTR: {
        std::string s = BstrToUtf8(v.bstrVal);
        size_t a = s.find_first_not_of(" \t");
        size_t b = s.find_last_not_of(" \t");
        if (a == std::string::npos) { *hr = DISP_E_TYPEMISMATCH; return false; }
        s = s.substr(a, b - a + 1);
        if (s == "True" || s == "true" || s == "#TRUE#") { *out = -1; return true; }
        if (s == "False" || s == "false" || s == "#FALSE#") { *out = 0; return true; }
        char* end = nullptr;
        errno = 0;
        double d = std::strtod(s.c_str(), &end);
        if (!end || *end != 0) { *hr = DISP_E_TYPEMISMATCH; return false; }
        if (errno == ERANGE || !std::isfinite(d)) { *hr = DISP_E_OVERFLOW; return false; }
        *out = d;
        return true;
    }
    default: *hr = DISP_E_TYPEMISMATCH; return false;
    }
}

// Integers convert with rounding half to even, like the Automation coercions.
template <class T>
HRESULT ToInteger(double d, T* out)
{
    if (std::isnan(d)) return DISP_E_OVERFLOW;
    double r = std::nearbyint(d);
    if (r < double(std::numeric_limits<T>::min()) || r > double(std::numeric_limits<T>::max())) return DISP_E_OVERFLOW;
    *out = static_cast<T>(r);
    return S_OK;
}

// 64-bit integers are exact when the source already is one.
bool ToInt64Exact(const VARIANT& v, LONGLONG* out)
{
    switch (v.vt) {
    case VT_I8: *out = v.llVal; return true;
    case VT_UI8: if (v.ullVal > uint64_t(INT64_MAX)) return false; *out = LONGLONG(v.ullVal); return true;
    case VT_I4: *out = v.lVal; return true;
    case VT_UI4: *out = v.ulVal; return true;
    case VT_INT: *out = v.intVal; return true;
    default: return false;
    }
}

std::string NumberText(double d)
{
    if (d == std::floor(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(d));
        return buf;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

}  // namespace

extern "C" {

void VariantInit(VARIANTARG* pvarg)
{
    if (!pvarg) return;
    std::memset(pvarg, 0, sizeof *pvarg);
    pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg) return E_INVALIDARG;
    if (!IsByRef(pvarg)) {
        if (pvarg->vt & VT_ARRAY) {
            if (pvarg->parray) {
                HRESULT hr = SafeArrayDestroy(pvarg->parray);
                if (FAILED(hr)) return hr;
            }
        } else {
            switch (pvarg->vt) {
            case VT_BSTR: SysFreeString(pvarg->bstrVal); break;
            case VT_UNKNOWN: if (pvarg->punkVal) pvarg->punkVal->Release(); break;
            case VT_DISPATCH: if (pvarg->pdispVal) pvarg->pdispVal->Release(); break;
            default: break;
            }
        }
    }
    VariantInit(pvarg);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dst, const VARIANTARG* src)
{
    if (!dst || !src) return E_INVALIDARG;
    if (dst == src) return S_OK;
    VARIANT tmp = *src;
    if (!IsByRef(src)) {
        if (src->vt & VT_ARRAY) {
            tmp.parray = nullptr;
            if (src->parray) {
                HRESULT hr = SafeArrayCopy(src->parray, &tmp.parray);
                if (FAILED(hr)) return hr;
            }
        } else if (src->vt == VT_BSTR) {
            if (src->bstrVal) {
                tmp.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
                if (!tmp.bstrVal) return E_OUTOFMEMORY;
            }
        } else if (src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) {
            if (src->punkVal) src->punkVal->AddRef();
        }
    }
    HRESULT hr = VariantClear(dst);
    if (FAILED(hr)) {
        VariantClear(&tmp);
        return hr;
    }
    *dst = tmp;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dst, const VARIANTARG* src)
{
    if (!dst || !src) return E_INVALIDARG;
    if (!IsByRef(src)) return VariantCopy(dst, src);
    VARIANT v;
    VariantInit(&v);
    VARTYPE base = VARTYPE(src->vt & ~VT_BYREF);
    if (base == VT_VARIANT) return VariantCopyInd(dst, src->pvarVal);
    v.vt = base;
    if (base & VT_ARRAY) v.parray = *src->pparray;
    else switch (base) {
    case VT_UI1: v.bVal = *src->pbVal; break;
    case VT_I2: case VT_UI2: case VT_BOOL: v.iVal = *src->piVal; break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: case VT_R4: v.lVal = *src->plVal; break;
    case VT_I8: case VT_UI8: case VT_R8: case VT_DATE: case VT_CY: v.llVal = *src->pllVal; break;
    case VT_BSTR: v.bstrVal = *src->pbstrVal; break;
    case VT_UNKNOWN: case VT_DISPATCH: v.punkVal = *src->ppunkVal; break;
    default: return DISP_E_BADVARTYPE;
    }
    return VariantCopy(dst, &v);  // deep copy of the referenced value
}

HRESULT VariantChangeType(VARIANTARG* dst, const VARIANTARG* srcIn, USHORT wFlags, VARTYPE vt)
{
    if (!dst || !srcIn) return E_INVALIDARG;
    VARIANT src;
    VariantInit(&src);
    HRESULT hr = VariantCopyInd(&src, srcIn);
    if (FAILED(hr)) return hr;

    VARIANT res;
    VariantInit(&res);
    res.vt = vt;
    hr = S_OK;
    if (src.vt == vt) {
        hr = VariantCopy(&res, &src);
    } else if (vt & VT_ARRAY) {
        hr = DISP_E_TYPEMISMATCH;
    } else if (vt == VT_EMPTY) {
        res.vt = VT_EMPTY;
    } else if (vt == VT_BSTR) {
        std::string text;
        if (src.vt == VT_BOOL) text = src.boolVal ? "True" : "False";
        else if (src.vt == VT_EMPTY) text = "";
        else if (src.vt == VT_I8) text = std::to_string(src.llVal);
        else if (src.vt == VT_UI8) text = std::to_string(src.ullVal);
        else {
            double d;
            if (ToDouble(src, &d, &hr)) {
                if (src.vt == VT_R4) {
                    char b[32];
                    std::snprintf(b, sizeof b, "%.7g", double(src.fltVal));
                    text = b;
                } else {
                    text = NumberText(d);
                }
            }
        }
        if (SUCCEEDED(hr)) {
            res.bstrVal = SysAllocStringUtf8(text);
            if (!res.bstrVal) hr = E_OUTOFMEMORY;
        }
    } else if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        if (src.vt == VT_UNKNOWN || src.vt == VT_DISPATCH) {
            if (!src.punkVal) {
                res.punkVal = nullptr;
            } else {
                hr = src.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                                 reinterpret_cast<void**>(&res.punkVal));
                if (FAILED(hr)) hr = DISP_E_TYPEMISMATCH;
            }
        } else {
            hr = DISP_E_TYPEMISMATCH;
        }
    } else if ((vt == VT_I8 || vt == VT_UI8) && ToInt64Exact(src, &res.llVal)) {
        if (vt == VT_UI8 && res.llVal < 0) hr = DISP_E_OVERFLOW;
    } else {
        double d;
        if (ToDouble(src, &d, &hr)) {
            switch (vt) {
            case VT_R8: case VT_DATE: res.dblVal = d; break;
            case VT_R4:
                if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) hr = DISP_E_OVERFLOW;
                else res.fltVal = float(d);
                break;
            case VT_BOOL: res.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
            case VT_I1: hr = ToInteger(d, &res.cVal); break;
            case VT_UI1: hr = ToInteger(d, &res.bVal); break;
            case VT_I2: hr = ToInteger(d, &res.iVal); break;
            case VT_UI2: hr = ToInteger(d, &res.uiVal); break;
            case VT_I4: hr = ToInteger(d, &res.lVal); break;
            case VT_UI4: hr = ToInteger(d, &res.ulVal); break;
            case VT_INT: hr = ToInteger(d, &res.intVal); break;
            case VT_UINT: hr = ToInteger(d, &res.uintVal); break;
            case VT_I8: hr = ToInteger(d, &res.llVal); break;
            case VT_UI8: hr = ToInteger(d, &res.ullVal); break;
            case VT_ERROR: hr = ToInteger(d, &res.scode); break;
            default: hr = DISP_E_BADVARTYPE; break;
            }
        }
    }
    VariantClear(&src);
    if (FAILED(hr)) {
        res.vt = VT_EMPTY;  // nothing owned yet on failure paths
        return hr;
    }
    HRESULT hc = VariantClear(dst);
    if (FAILED(hc)) {
        VariantClear(&res);
        return hc;
    }
    *dst = res;
    (void)wFlags;
    return S_OK;
}

}  // extern "C"
