/*
 * Implements OLE arrays: a descriptor with one bound per dimension, and a separate zeroed block
 * that holds the elements. The feature flags, set from the element type when the descriptor is
 * made, decide how elements are released and copied: strings are duplicated, interfaces counted,
 * variants deep-copied and plain types moved as bytes. Indexing turns a list of indices into an
 * offset in which the first dimension varies fastest. A lock count guards the block, and while it
 * is above zero the array can be neither resized nor destroyed.
 */
#include "platform/com/Interfaces.h"

#include <cstdlib>
#include <new>

namespace {

// A lock count is 16 bits; the last value stays free so a count never wraps.
constexpr USHORT kMaxLocks = 0xFFFF;

// Zero means the type can't be an element, and SafeArrayCreate relies on that to refuse it.
ULONG ElementSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
    case VT_CY: return 8;
    case VT_BSTR: return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH: return sizeof(IUnknown*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

// The ownership bits set here are what the clear, copy, get and put code branches on, so a new
// owning type needs a flag here and a branch in each of them.
USHORT FeaturesFor(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR: return FADF_BSTR | FADF_HAVEVARTYPE;
    case VT_UNKNOWN: return FADF_UNKNOWN | FADF_HAVEIID;
    case VT_DISPATCH: return FADF_DISPATCH | FADF_HAVEIID;
    case VT_VARIANT: return FADF_VARIANT | FADF_HAVEVARTYPE;
    default: return FADF_HAVEVARTYPE;
    }
}

// SAFEARRAY already contains one bound, so 3 dimensions add 2 more.
size_t DescriptorSize(UINT cDims) { return sizeof(SAFEARRAY) + sizeof(SAFEARRAYBOUND) * (cDims ? cDims - 1 : 0); }

// Multiplies the extents: 3 by 4 gives 12, and a zero extent gives 0. The result is written only
// on success, so callers that don't test the return value preset it to 0.
bool CountElements(const SAFEARRAY* psa, ULONGLONG* count)
{
    ULONGLONG n = 1;
    for (UINT d = 0; d < psa->cDims; ++d) {
        n *= psa->rgsabound[d].cElements;
        if (n > (ULONGLONG(1) << 40)) return false;
    }
    *count = n;
    return true;
}

// Releases what the elements own (strings, interfaces, variants) and zeroes them.
void ClearElements(SAFEARRAY* psa, ULONGLONG from, ULONGLONG to)
{
    if (!psa->pvData) return;
    if (psa->fFeatures & FADF_BSTR) {
        auto* p = static_cast<BSTR*>(psa->pvData);
        // The range is half open: from is released and to is not. Plain types match no branch and
        // are left untouched.
        for (ULONGLONG i = from; i < to; ++i) {
            SysFreeString(p[i]);
            p[i] = nullptr;
        }
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        auto* p = static_cast<IUnknown**>(psa->pvData);
        for (ULONGLONG i = from; i < to; ++i) {
            if (p[i]) p[i]->Release();
            p[i] = nullptr;
        }
    } else if (psa->fFeatures & FADF_VARIANT) {
        auto* p = static_cast<VARIANT*>(psa->pvData);
        for (ULONGLONG i = from; i < to; ++i) VariantClear(&p[i]);
    }
}

// Replaces elements by position and releases what dst held, so dst must hold valid or zeroed
// elements. After a failure it still does, and it can be destroyed normally.
HRESULT CopyElements(const SAFEARRAY* src, SAFEARRAY* dst, ULONGLONG count)
{
    if (src->fFeatures & FADF_BSTR) {
        auto* s = static_cast<BSTR*>(src->pvData);
        auto* d = static_cast<BSTR*>(dst->pvData);
        for (ULONGLONG i = 0; i < count; ++i) {
            SysFreeString(d[i]);
            d[i] = s[i] ? SysAllocStringLen(s[i], SysStringLen(s[i])) : nullptr;
            if (s[i] && !d[i]) return E_OUTOFMEMORY;
        }
    } else if (src->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        auto* s = static_cast<IUnknown**>(src->pvData);
        auto* d = static_cast<IUnknown**>(dst->pvData);
        for (ULONGLONG i = 0; i < count; ++i) {
            // Adding the reference first matters when both slots hold the same object: releasing
            // first could destroy it.
            if (s[i]) s[i]->AddRef();
            if (d[i]) d[i]->Release();
            d[i] = s[i];
        }
    } else if (src->fFeatures & FADF_VARIANT) {
        auto* s = static_cast<VARIANT*>(src->pvData);
        auto* d = static_cast<VARIANT*>(dst->pvData);
        for (ULONGLONG i = 0; i < count; ++i) {
            HRESULT hr = VariantCopy(&d[i], &s[i]);
            if (FAILED(hr)) return hr;
        }
    } else if (count) {
        std::memcpy(dst->pvData, src->pvData, size_t(count * src->cbElements));
    }
    return S_OK;
}

// Each index is paired with the bound at the same position, so idx needs cDims entries. With
// extents 3 and 4 and lower bounds 0, indices (2, 1) give 2 + 1 * 3 = 5.
HRESULT OffsetOf(SAFEARRAY* psa, const LONG* idx, ULONGLONG* offset)
{
    if (!psa || !idx) return E_INVALIDARG;
    ULONGLONG off = 0, stride = 1;
    for (UINT d = 0; d < psa->cDims; ++d) {
        const SAFEARRAYBOUND& b = psa->rgsabound[d];
        // Taken in 64 bits, because the difference of two LONGs can overflow 32. With lower bound
        // 1, index 1 gives 0 and index 0 gives -1, which is refused.
        int64_t k = int64_t(idx[d]) - b.lLbound;
        if (k < 0 || uint64_t(k) >= b.cElements) return DISP_E_BADINDEX;
        off += ULONGLONG(k) * stride;
        stride *= b.cElements;
    }
    *offset = off;
    return S_OK;
}

}  // namespace

extern "C" {

HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut) return E_POINTER;
    *ppsaOut = nullptr;
    if (cDims == 0 || cDims > 64) return E_INVALIDARG;
    // Zeroed memory gives a descriptor that is unlocked, has no data and has empty bounds. The
    // caller fills in the bounds and the data.
    auto* psa = static_cast<SAFEARRAY*>(std::calloc(1, DescriptorSize(cDims)));
    if (!psa) return E_OUTOFMEMORY;
    psa->cDims = USHORT(cDims);
    psa->vt = vt;
    psa->fFeatures = FeaturesFor(vt);
    psa->cbElements = ElementSize(vt);
    *ppsaOut = psa;
    return S_OK;
}

// Frees the descriptor alone and leaves pvData and its elements untouched.
HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa)
{
    if (!psa) return S_OK;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    std::free(psa);
    return S_OK;
}

// Returns null for every failure, whether a bad type, bad dimensions or lack of memory.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, const SAFEARRAYBOUND* rgsabound)
{
    if (!rgsabound || ElementSize(vt) == 0) return nullptr;
    SAFEARRAY* psa = nullptr;
    if (FAILED(SafeArrayAllocDescriptorEx(vt, cDims, &psa))) return nullptr;
    for (UINT d = 0; d < cDims; ++d) psa->rgsabound[d] = rgsabound[d];
    ULONGLONG count;
    if (!CountElements(psa, &count)) {
        std::free(psa);
        return nullptr;
    }
    // At least one element is allocated, because calloc may return null for a size of zero and
    // that would look like a lack of memory. Zeroed elements are valid ones: null strings, null
    // interfaces and empty variants.
    psa->pvData = std::calloc(size_t(count ? count : 1), psa->cbElements);
    if (!psa->pvData) {
        std::free(psa);
        return nullptr;
    }
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    SAFEARRAYBOUND b{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &b);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (!psa) return S_OK;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    // With these flags the elements belong to someone else, so only the descriptor is freed.
    if (!(psa->fFeatures & (FADF_AUTO | FADF_STATIC))) {
        ULONGLONG count = 0;
        CountElements(psa, &count);
        // Must come before the block is freed, since the pointers to release are stored in it.
        ClearElements(psa, 0, count);
        std::free(psa->pvData);
    }
    std::free(psa);
    return S_OK;
}

// Changes the extent and lower bound of the last dimension only. With extents 3 and 4, a new last
// extent of 5 goes from 12 to 15 elements and zeroes the last 3, while an extent of 2 releases
// elements 6 to 11.
HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew)
{
    if (!psa || !psaboundNew) return E_INVALIDARG;
    if (psa->cLocks) return DISP_E_ARRAYISLOCKED;
    // A borrowed array has both this flag and FADF_AUTO, so it is this test that answers for it.
    if (psa->fFeatures & FADF_FIXEDSIZE) return DISP_E_ARRAYISLOCKED;
    if (psa->fFeatures & (FADF_AUTO | FADF_STATIC)) return E_INVALIDARG;
    ULONGLONG oldCount = 0;
    CountElements(psa, &oldCount);
    UINT last = psa->cDims - 1;
    SAFEARRAYBOUND saved = psa->rgsabound[last];
    psa->rgsabound[last] = *psaboundNew;  // the last dimension is the slowest: a resize keeps the prefix
    ULONGLONG newCount;
    if (!CountElements(psa, &newCount)) {
        psa->rgsabound[last] = saved;
        return E_OUTOFMEMORY;
    }
    // Released before the block shrinks, because realloc drops the tail along with the pointers in
    // it.
    if (newCount < oldCount) ClearElements(psa, newCount, oldCount);
    void* data = std::realloc(psa->pvData, size_t(newCount ? newCount : 1) * psa->cbElements);
    if (!data) {
        // A failed realloc leaves the old block in place, so the old bound has to come back to
        // match it.
        psa->rgsabound[last] = saved;
        return E_OUTOFMEMORY;
    }
    psa->pvData = data;
    // realloc leaves the added part undefined, and a later put or destroy would take garbage there
    // for pointers to release.
    if (newCount > oldCount)
        std::memset(static_cast<BYTE*>(data) + oldCount * psa->cbElements, 0,
                    size_t((newCount - oldCount) * psa->cbElements));
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

// Dimensions are counted from 1. Lower bound 0 with 5 elements gives 4, and with none gives -1,
// one below the lower bound, so a loop from lower to upper bound runs zero times.
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (!psa || !plUbound) return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = psa->rgsabound[nDim - 1];
    *plUbound = LONG(int64_t(b.lLbound) + int64_t(b.cElements) - 1);
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (!psa || !plLbound) return E_INVALIDARG;
    if (nDim == 0 || nDim > psa->cDims) return DISP_E_BADINDEX;
    *plLbound = psa->rgsabound[nDim - 1].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (!psa || !pvt) return E_INVALIDARG;
    *pvt = psa->vt;
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    // One more lock would wrap the count to 0 and let a locked array be resized or freed.
    if (psa->cLocks == kMaxLocks) return E_UNEXPECTED;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    if (!psa) return E_INVALIDARG;
    // An unlock without a lock is refused, since the count would otherwise wrap to its largest
    // value.
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

// Locks the array and then gives out its block. Each success needs one SafeArrayUnaccessData, or
// the array can no longer be resized or destroyed.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (!psa || !ppvData) return E_INVALIDARG;
    HRESULT hr = SafeArrayLock(psa);
    if (FAILED(hr)) return hr;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

// Takes no lock, so the pointer holds only until the array is resized or destroyed. A null array
// is caught in OffsetOf.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData)
{
    if (!ppvData) return E_INVALIDARG;
    ULONGLONG off;
    HRESULT hr = OffsetOf(psa, rgIndices, &off);
    if (FAILED(hr)) return hr;
    *ppvData = static_cast<BYTE*>(psa->pvData) + off * psa->cbElements;
    return S_OK;
}

// The caller gets its own copy or reference and must free it. What pv held before is overwritten
// without being released.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    if (!pv) return E_INVALIDARG;
    void* p;
    HRESULT hr = SafeArrayPtrOfIndex(psa, rgIndices, &p);
    if (FAILED(hr)) return hr;
    if (psa->fFeatures & FADF_BSTR) {
        BSTR s = *static_cast<BSTR*>(p);
        *static_cast<BSTR*>(pv) = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        IUnknown* u = *static_cast<IUnknown**>(p);
        if (u) u->AddRef();
        *static_cast<IUnknown**>(pv) = u;
    } else if (psa->fFeatures & FADF_VARIANT) {
        // VariantCopy releases its target first, so the caller's memory, which may be
        // uninitialised, has to be made an empty variant.
        VariantInit(static_cast<VARIANT*>(pv));
        return VariantCopy(static_cast<VARIANT*>(pv), static_cast<VARIANT*>(p));
    } else {
        std::memcpy(pv, p, psa->cbElements);
    }
    return S_OK;
}

// For strings and interfaces pv is the BSTR or pointer itself, while for variants and plain types
// it points to the value. The array stores a copy or its own reference, so the caller still owns
// what it passed.
HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    void* p;
    HRESULT hr = SafeArrayPtrOfIndex(psa, rgIndices, &p);
    if (FAILED(hr)) return hr;
    if (psa->fFeatures & FADF_BSTR) {
        BSTR s = static_cast<BSTR>(pv);
        // Copied before the old string is freed, so a failed allocation leaves the element as it
        // was, and storing an element's own string back works.
        BSTR copy = s ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        if (s && !copy) return E_OUTOFMEMORY;
        SysFreeString(*static_cast<BSTR*>(p));
        *static_cast<BSTR*>(p) = copy;
    } else if (psa->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        auto* u = static_cast<IUnknown*>(pv);
        // Taken before the old reference is dropped, for the case that both are the same object.
        if (u) u->AddRef();
        auto** slot = static_cast<IUnknown**>(p);
        if (*slot) (*slot)->Release();
        *slot = u;
    } else if (psa->fFeatures & FADF_VARIANT) {
        return VariantCopy(static_cast<VARIANT*>(p), static_cast<VARIANT*>(pv));
    } else {
        if (!pv) return E_INVALIDARG;
        std::memcpy(p, pv, psa->cbElements);
    }
    return S_OK;
}

// A null source succeeds with a null result. The copy gets fresh flags and its own block, so
// copying a borrowed array gives one that owns its elements.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (!ppsaOut) return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (!psa) return S_OK;
    SAFEARRAY* copy = SafeArrayCreate(psa->vt, psa->cDims, psa->rgsabound);
    if (!copy) return E_OUTOFMEMORY;
    ULONGLONG count = 0;
    CountElements(psa, &count);
    HRESULT hr = CopyElements(psa, copy, count);
    if (FAILED(hr)) {
        // Works on a half-filled copy, because the elements not yet reached are still zero.
        SafeArrayDestroy(copy);
        return hr;
    }
    *ppsaOut = copy;
    return S_OK;
}

HRESULT SafeArrayCopyData(SAFEARRAY* src, SAFEARRAY* dst)
{
    if (!src || !dst) return E_INVALIDARG;
    if (src->cDims != dst->cDims || src->cbElements != dst->cbElements) return E_INVALIDARG;
    // Only the extents have to match. Lower bounds may differ, since elements are copied by
    // position.
    for (UINT d = 0; d < src->cDims; ++d)
        if (src->rgsabound[d].cElements != dst->rgsabound[d].cElements) return E_INVALIDARG;
    ULONGLONG count = 0;
    CountElements(src, &count);
    return CopyElements(src, dst, count);
}

}  // extern "C"

// Wraps memory the caller owns, which has to outlive the descriptor.
SAFEARRAY* SafeArrayCreateBorrowed(VARTYPE vt, void* data, ULONG cElements, LONG lLbound)
{
    SAFEARRAY* psa = nullptr;
    if (FAILED(SafeArrayAllocDescriptorEx(vt, 1, &psa))) return nullptr;
    // The first flag makes SafeArrayDestroy leave the data alone, and the second makes
    // SafeArrayRedim refuse to reallocate it.
    psa->fFeatures |= FADF_AUTO | FADF_FIXEDSIZE;
    psa->rgsabound[0] = {cElements, lLbound};
    psa->pvData = data;
    return psa;
}

// Gives 0 for a null array, so callers can loop without a test of their own.
ULONGLONG SafeArrayElementCount(const SAFEARRAY* psa)
{
    ULONGLONG n = 0;
    if (psa) CountElements(psa, &n);
    return n;
}
