#include "chimesmith/formats/CheckedCall.h"

#include <string>

namespace formats {

bool CheckCall(HRESULT hr, const char* expression)
{
    if (SUCCEEDED(hr)) return true;
    const std::string text = std::string("The call failed:\n") + expression;
    MessageBox(nullptr, text.c_str(), "Error", MB_OK | MB_ICONERROR);
    return false;
}

}  // namespace formats
