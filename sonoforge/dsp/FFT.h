// State of a block transform: two rates, two block sizes and ten work arrays.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "sonoforge/dsp/FastHartleyTransform.h"

template <typename T>
class CFFT {
public:
    static constexpr int kWorkArrays = 10;

    CFFT() = default;
    CFFT(const CFFT&) = delete;
    CFFT& operator=(const CFFT&) = delete;
    virtual ~CFFT() { FreeAll(); }

    // Work array `index` of `count` zeroed values; the previous one is freed. Null when out of memory.
    T* Allocate(int index, size_t count)
    {
        Free(index);
        m_Work[index] = static_cast<T*>(std::calloc(count ? count : 1, sizeof(T)));
        return m_Work[index];
    }
    void Free(int index)
    {
        std::free(m_Work[index]);
        m_Work[index] = nullptr;
    }
    void FreeAll()
    {
        for (int i = 0; i < kWorkArrays; ++i) Free(i);
    }

    // The unnormalised Hartley transform of n values in place (n a power of two).
    static void Transform(T* values, int n) { FastHartleyTransform(values, n); }

    double m_InputRate = 0;
    double m_OutputRate = 0;
    int m_InputSize = 0;
    int m_OutputSize = 0;
    T* m_Work[kWorkArrays] = {};
};
