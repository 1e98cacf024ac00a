/*
 * Passes successful results through and turns a failed COM call into a Yes/No question, where Yes
 * throws an Exception and No returns the failure code to the caller.
 */
#include "chimesmith/shell/CheckedCall.h"

#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/TernException.h"
#include "platform/com/com.h"

namespace chimesmith {

namespace {

// The error description of the failed call, when the callee left one.
QString ErrorDescription()
{
    // GetErrorInfo hands over a reference and clears the thread's error object, so the description
    // can be read once and the object must be released here.
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info) return {};
    BSTR description = nullptr;
    QString text;
    if (SUCCEEDED(info->GetDescription(&description)) && description)
        text = QString::fromStdString(BstrToUtf8(description));
    SysFreeString(description);
    info->Release();
    return text;
}

}  // namespace

HRESULT CheckCall(HRESULT hr, const char* expression)
{
    if (SUCCEEDED(hr)) return hr;
    // The cast keeps the code to 32 bits, padded to eight digits: E_FAIL prints as 0x80004005.
    QString text = QStringLiteral("%1\n\nfailed with 0x%2")
                       .arg(QString::fromUtf8(expression))
                       .arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
    const QString description = ErrorDescription();
    if (!description.isEmpty()) text += QStringLiteral(": ") + description;
    text += QStringLiteral("\n\nAbort the operation?");
    if (ShowStandardBox(text, ApplicationTitle, MB_YESNO | MB_ICONERROR) == IDYES)
        throw Exception(QStringLiteral("%1 failed").arg(QString::fromUtf8(expression)));
    return hr;
}

}  // namespace chimesmith
