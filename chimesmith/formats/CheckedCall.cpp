/*
 * Turns a failed HRESULT into an error box quoting the call's text, and into false for the caller.
 */
#include "chimesmith/formats/CheckedCall.h"

#include <QString>

#include "chimesmith/effects/EffectsShell.h"

namespace formats {

bool CheckCall(HRESULT hr, const char* expression)
{
    if (SUCCEEDED(hr)) return true;
    effects::ShowMessageDlg(QStringLiteral("The call failed:\n") + QString::fromLatin1(expression), effects::mtError, effects::mbOK);
    return false;
}

}  // namespace formats
