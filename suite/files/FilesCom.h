// Small conversions shared by the COM classes of the audio-file components.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "interfaces/suite_files.h"
#include "suite/files/FileStatus.h"

namespace suitefiles {

// A null `out` gives E_POINTER and a failed allocation E_OUTOFMEMORY; on S_OK the caller owns the
// new BSTR and must free it.
inline HRESULT PutText(BSTR* out, const std::string& text)
{
    if (!out) return E_POINTER;
    *out = SysAllocStringUtf8(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// A new one-dimensional byte array holding `size` bytes (zero-based).
inline SAFEARRAY* NewByteArray(const uint8_t* data, size_t size)
{
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
    // An empty array is returned as it stands, since there is nothing to copy; a failed creation
    // comes back as null.
    if (!sa || size == 0) return sa;
    void* p = nullptr;
    if (FAILED(SafeArrayAccessData(sa, &p))) {
        SafeArrayDestroy(sa);
        return nullptr;
    }
    std::memcpy(p, data, size);
    SafeArrayUnaccessData(sa);
    return sa;
}

// Copies the bytes of a one-dimensional byte array; false when it is none.
inline bool ReadByteArray(SAFEARRAY* sa, std::vector<uint8_t>* out)
{
    out->clear();
    if (!sa || SafeArrayGetDim(sa) != 1 || SafeArrayGetElemsize(sa) != 1) return false;
    LONG lo = 0, hi = -1;
    if (FAILED(SafeArrayGetLBound(sa, 1, &lo)) || FAILED(SafeArrayGetUBound(sa, 1, &hi))) return false;
    // An upper bound below the lower one is how an empty array looks, so this succeeds with no
    // bytes.
    if (hi < lo) return true;
    void* p = nullptr;
    if (FAILED(SafeArrayAccessData(sa, &p))) return false;
    // The bounds are inclusive, so 0 and 4 give 5 bytes; widening to 64 bits keeps extreme bounds
    // from overflowing.
    const size_t n = static_cast<size_t>(static_cast<int64_t>(hi) - lo + 1);
    out->assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    SafeArrayUnaccessData(sa);
    return true;
}

// Converts into a temporary, so `v` stays unchanged and `out` is written only on success.
inline bool VariantToLong(const VARIANT& v, LONG* out)
{
    VARIANT t;
    VariantInit(&t);
    if (FAILED(VariantChangeType(&t, &v, 0, VT_I4))) return false;
    *out = t.lVal;
    VariantClear(&t);
    return true;
}

inline bool VariantToText(const VARIANT& v, std::string* out)
{
    VARIANT t;
    VariantInit(&t);
    if (FAILED(VariantChangeType(&t, &v, 0, VT_BSTR))) return false;
    *out = BstrToUtf8(t.bstrVal);
    // The converted BSTR belongs to the temporary, so it is freed after its text has been taken.
    VariantClear(&t);
    return true;
}

inline HRESULT PutInt64(VARIANT* out, int64_t value)
{
    if (!out) return E_POINTER;
    // Releases what the variant held before, so the caller must pass an initialised one.
    VariantClear(out);
    out->vt = VT_I8;
    out->llVal = value;
    return S_OK;
}

}  // namespace suitefiles
