/*
 * Keeps VARIANT values under UTF-16 names in a map and hands out converted copies. Write stores a
 * deep copy and Read returns another, so the bag and its callers never share a string or array.
 * The bag owns what the map holds until the last Release deletes it.
 */
#include "platform/com/PropertyBag.h"

#include <new>

HRESULT CPropertyBag::Create(IPropertyBag** bag)
{
    if (!bag) return E_POINTER;
    *bag = nullptr;
    auto* b = new (std::nothrow) CPropertyBag();
    if (!b) return E_OUTOFMEMORY;
    // The count starts at 0, so this makes the reference that the caller receives.
    b->AddRef();
    *bag = b;
    return S_OK;
}

CPropertyBag::~CPropertyBag()
{
    // The map destroys only the raw structs, so the strings and interfaces they own must be
    // released here.
    for (auto& [name, value] : m_values) VariantClear(&value);
}

STDMETHODIMP CPropertyBag::QueryInterface(REFIID iid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IPropertyBag) {
        *ppv = static_cast<IPropertyBag*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CPropertyBag::Release()
{
    const ULONG n = --m_refs;
    if (n == 0) delete this;
    return n;
}

STDMETHODIMP CPropertyBag::Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog*)
{
    if (!pszPropName || !pVar) return E_POINTER;
    const auto it = m_values.find(std::u16string(pszPropName, OleStrLen(pszPropName)));
    if (it == m_values.end()) return E_INVALIDARG;
    // The type has to be read before pVar is overwritten. If the bag holds the VT_I4 value 7 and
    // the caller sets VT_BSTR, it gets the string "7".
    const VARTYPE wanted = pVar->vt;
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = VariantCopy(&v, &it->second);
    if (SUCCEEDED(hr) && wanted != VT_EMPTY && wanted != v.vt) hr = VariantChangeType(&v, &v, 0, wanted);
    if (FAILED(hr)) {
        VariantClear(&v);
        return hr;
    }
    // Reached only on success, so a failed read leaves the caller's variant as it was. It must be
    // initialised beforehand, because its old content is released here.
    VariantClear(pVar);
    *pVar = v;
    return S_OK;
}

STDMETHODIMP CPropertyBag::Write(LPCOLESTR pszPropName, VARIANT* pVar)
{
    if (!pszPropName || !pVar) return E_POINTER;
    VARIANT v;
    VariantInit(&v);
    // Follows VT_BYREF, so the bag keeps the value and not a pointer into the caller's memory.
    const HRESULT hr = VariantCopyInd(&v, pVar);
    if (FAILED(hr)) return hr;
    try {
        VARIANT& slot = m_values[std::u16string(pszPropName, OleStrLen(pszPropName))];
        VariantClear(&slot);
        slot = v;
    } catch (const std::bad_alloc&) {
        VariantClear(&v);
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
