/*
 * Serves late-bound calls on dual interfaces from a table of members. A name resolves to a DISPID
 * by a linear, case-insensitive scan; a call picks the entry that fits the DISPID and flags,
 * checks the named arguments and runs the entry's thunk. Failures other than argument errors are
 * turned into an exception record, filled from the error object that the member left on the
 * calling thread.
 */
#include "platform/com/Dispatch.h"

#include <strings.h>

HRESULT DispGetIDsOfNames(const DispInterfaceInfo& info, LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId)
{
    if (!rgszNames || !rgDispId) return E_POINTER;
    if (cNames == 0) return E_INVALIDARG;
    std::string name = Utf16ToUtf8(std::u16string_view(rgszNames[0], OleStrLen(rgszNames[0])));
    HRESULT hr = DISP_E_UNKNOWNNAME;
    rgDispId[0] = DISPID_UNKNOWN;
    for (size_t i = 0; i < info.count; ++i) {
        if (strcasecmp(info.members[i].name, name.c_str()) == 0) {
            rgDispId[0] = info.members[i].dispid;
            hr = S_OK;
            break;
        }
    }
    // Named parameters are not supported.
    for (UINT i = 1; i < cNames; ++i) {
        // A matched first name keeps its DISPID in slot 0, although the call as a whole now
        // reports failure.
        rgDispId[i] = DISPID_UNKNOWN;
        hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

namespace {

const DispMember* FindMember(const DispInterfaceInfo& info, DISPID id, WORD flags)
{
    // Holds a method when only a get was asked for, or the reverse. It is returned after the whole
    // scan, so an exact match later in the table still wins. Puts never fall back.
    const DispMember* fallback = nullptr;
    for (size_t i = 0; i < info.count; ++i) {
        const DispMember& m = info.members[i];
        if (m.dispid != id) continue;
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (m.kind & flags) return &m;
            continue;
        }
        if ((flags & DISPATCH_METHOD) && m.kind == DISPATCH_METHOD) return &m;
        if ((flags & DISPATCH_PROPERTYGET) && m.kind == DISPATCH_PROPERTYGET) return &m;
        if (!fallback && (m.kind == DISPATCH_METHOD || m.kind == DISPATCH_PROPERTYGET) &&
            (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
            fallback = &m;
    }
    return fallback;
}

}  // namespace

HRESULT DispInvokeTable(void* self, const DispInterfaceInfo& info, DISPID dispIdMember, WORD wFlags,
                        DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    static DISPPARAMS noArgs = {nullptr, nullptr, 0, 0};
    if (!pDispParams) pDispParams = &noArgs;
    if (pDispParams->cArgs && !pDispParams->rgvarg) return E_INVALIDARG;
    const DispMember* m = FindMember(info, dispIdMember, wFlags);
    if (!m) return DISP_E_MEMBERNOTFOUND;
    if (m->kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        if (pDispParams->cNamedArgs != 1 || !pDispParams->rgdispidNamedArgs ||
            pDispParams->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_PARAMNOTOPTIONAL;
    } else if (pDispParams->cNamedArgs != 0) {
        return DISP_E_NONAMEDARGS;
    }
    // Gives the thunk somewhere to write when the caller wants no result; clearing it below frees
    // a returned string or object.
    VARIANT scratch;
    VariantInit(&scratch);
    HRESULT hr;
    try {
        hr = m->invoke(self, pDispParams, pVarResult ? pVarResult : &scratch);
    } catch (...) {
        // C++ exceptions must not cross the COM call boundary.
        hr = E_UNEXPECTED;
    }
    VariantClear(&scratch);
    if (hr == DISP_E_TYPEMISMATCH && puArgErr) *puArgErr = 0;
    // These three codes go back unchanged. Another failure, say E_FAIL, becomes DISP_E_EXCEPTION
    // with scode E_FAIL, but only if the caller supplied a record; otherwise E_FAIL itself is
    // returned.
    if (FAILED(hr) && hr != DISP_E_BADPARAMCOUNT && hr != DISP_E_TYPEMISMATCH && hr != DISP_E_PARAMNOTOPTIONAL &&
        pExcepInfo) {
        // A failing member surfaces as an exception carrying its error info.
        std::memset(pExcepInfo, 0, sizeof *pExcepInfo);
        pExcepInfo->scode = hr;
        IErrorInfo* ei = nullptr;
        // GetErrorInfo empties the thread's slot and hands over its reference, hence the Release
        // below.
        if (GetErrorInfo(0, &ei) == S_OK && ei) {
            ei->GetSource(&pExcepInfo->bstrSource);
            ei->GetDescription(&pExcepInfo->bstrDescription);
            ei->GetHelpFile(&pExcepInfo->bstrHelpFile);
            ei->GetHelpContext(&pExcepInfo->dwHelpContext);
            ei->Release();
        }
        return DISP_E_EXCEPTION;
    }
    return hr;
}
