/*
 * Converts between one-dimensional SAFEARRAYs of 4-byte floats and plain memory by copying, so
 * neither side keeps a pointer into the other's storage.
 */
#include "sonoforge/FloatArray.h"

#include <cstring>
#include <new>

bool FloatArray::Read(SAFEARRAY* psa, std::vector<float>& values)
{
    if (!psa || psa->cDims != 1 || psa->cbElements != sizeof(float)) return false;
    if ((psa->fFeatures & FADF_HAVEVARTYPE) && psa->vt != VT_R4) return false;
    const ULONG n = psa->rgsabound[0].cElements;
    if (n && !psa->pvData) return false;
    try {
        std::vector<float> copy(n);
        if (n) std::memcpy(copy.data(), psa->pvData, size_t(n) * sizeof(float));
        // Swapping only once the copy is complete leaves the caller's vector as it was when the
        // allocation throws.
        values.swap(copy);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

SAFEARRAY* FloatArray::Create(const float* values, ULONG count)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_R4, 0, count);
    if (psa && count) std::memcpy(psa->pvData, values, size_t(count) * sizeof(float));
    return psa;
}
