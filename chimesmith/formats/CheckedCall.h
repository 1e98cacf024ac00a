// Getters of the suite's objects are checked calls (the shell's CHECKED_CALL); this form reads as
// a condition: true when the call succeeded.
#pragma once

#include "chimesmith/shell/CheckedCall.h"
#include "platform/com/com.h"

#define FORMATS_CHECKED(call) SUCCEEDED(CHECKED_CALL(call))
