// Persistence of an object's properties by name: the container offers a property bag (name ->
// VARIANT) and the object saves itself into it and loads itself from it (IPersistPropertyBag).
// CPropertyBag is a bag held in memory, for hosts that keep the values in a settings store and
// for tests. Apartment-threaded.
#pragma once

#include "platform/com/Interfaces.h"
#include "platform/com/Variant.h"

#include <map>
#include <string>

inline constexpr IID IID_IPersist = MakeGuid("0000010C-0000-0000-C000-000000000046");
inline constexpr IID IID_IErrorLog = MakeGuid("3127CA40-446E-11CE-8135-00AA004BB851");
inline constexpr IID IID_IPropertyBag = MakeGuid("55272A00-42CB-11CE-8135-00AA004BB851");
inline constexpr IID IID_IPersistPropertyBag = MakeGuid("37D84F60-42CB-11CE-8135-00AA004BB851");

struct IPersist : IUnknown {
    STDMETHOD(GetClassID)(CLSID* pClassID) = 0;
};

// Where a bag reports the properties it could not read (an object may pass null).
struct IErrorLog : IUnknown {
    STDMETHOD(AddError)(LPCOLESTR pszPropName, EXCEPINFO* pExcepInfo) = 0;
};

struct IPropertyBag : IUnknown {
    // The value saved under the name, converted to pVar->vt unless that is VT_EMPTY;
    // E_INVALIDARG when there is no such value.
    STDMETHOD(Read)(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) = 0;
    STDMETHOD(Write)(LPCOLESTR pszPropName, VARIANT* pVar) = 0;
};

struct IPersistPropertyBag : IPersist {
    STDMETHOD(InitNew)() = 0;
    STDMETHOD(Load)(IPropertyBag* pPropBag, IErrorLog* pErrorLog) = 0;
    STDMETHOD(Save)(IPropertyBag* pPropBag, BOOL fClearDirty, BOOL fSaveAllProperties) = 0;
};

COM_DECLARE_IID(IPersist)
COM_DECLARE_IID(IErrorLog)
COM_DECLARE_IID(IPropertyBag)
COM_DECLARE_IID(IPersistPropertyBag)

// A property bag in memory; names are compared as written. Made by Create.
class CPropertyBag final : public IPropertyBag {
public:
    static HRESULT Create(IPropertyBag** bag);

    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) override;
    STDMETHODIMP Write(LPCOLESTR pszPropName, VARIANT* pVar) override;

    // The names saved so far, in name order.
    const std::map<std::u16string, VARIANT>& Values() const { return m_values; }

private:
    CPropertyBag() = default;
    ~CPropertyBag();

    ULONG m_refs = 0;
    std::map<std::u16string, VARIANT> m_values;
};
