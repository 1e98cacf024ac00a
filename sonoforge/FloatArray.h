// 1-D SAFEARRAYs of float as the effects' array properties take and return them.
#pragma once

#include <vector>

#include "platform/com/com.h"

class FloatArray {
public:
    // Copies every element of a 1-D float array into `values`. False (values untouched) when the
    // array is not one.
    static bool Read(SAFEARRAY* psa, std::vector<float>& values);
    // A new float vector (lower bound 0) holding the values; nullptr when out of memory.
    static SAFEARRAY* Create(const float* values, ULONG count);
    static SAFEARRAY* Create(const std::vector<float>& values) { return Create(values.data(), ULONG(values.size())); }
};
