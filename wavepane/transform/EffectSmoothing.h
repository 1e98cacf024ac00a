// The start of an effect's configuration: the transform's edge smoothing.
#pragma once

#include "platform/com/com.h"

#include <algorithm>

namespace wavepane {

// SmoothEnabled and SmoothTime (a negative time counts as 0); the first failure.
template <class Itf>
HRESULT PutSmoothing(Itf* fx, VARIANT_BOOL enabled, LONG time)
{
    HRESULT hr = fx->put_SmoothEnabled(enabled);
    if (SUCCEEDED(hr)) hr = fx->put_SmoothTime(std::max<LONG>(time, 0));
    return hr;
}

}  // namespace wavepane
