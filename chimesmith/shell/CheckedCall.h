// The checked COM call: a failed call shows the standard box naming the failed expression; Yes
// throws chimesmith::Exception (ending the operation), No goes on.
#pragma once

#include <QString>

#include "platform/com/types.h"

namespace chimesmith {

// Returns hr when it succeeded or the user chose to go on.
HRESULT CheckCall(HRESULT hr, const char* expression);

}  // namespace chimesmith

#define CHECKED_CALL(expr) ::chimesmith::CheckCall((expr), #expr)
