// Getters of the suite's objects are checked calls: a failure is reported in a message box that
// names the failed expression, and the caller goes on with the value it had.
#pragma once

#include "platform/com/com.h"

namespace formats {
// Reports a failed call (true when `hr` succeeded).
bool CheckCall(HRESULT hr, const char* expression);
}  // namespace formats

#define FORMATS_CHECKED(call) ::formats::CheckCall((call), "this->" #call)
