/*
 * Provides a font object whose properties are reached through IDispatch, and a reader that works
 * on such objects. OleCreateFontIndirect copies a description into a new object; Invoke then
 * routes each call to Get or Put by its flags, and a switch on the DISPID selects the field.
 * ReadFontValues goes the other way and collects the properties through Invoke alone, so it also
 * accepts font objects implemented elsewhere.
 */
#include "platform/com/FontDisp.h"

#include "platform/com/Atl.h"

#include <cmath>
#include <new>

namespace {

// Used only to turn names into DISPIDs. The thunks are null because Invoke handles the calls
// itself, so this table must not be given to DispInvokeTable. One entry per property is enough, as
// the name lookup ignores the kind.
const DispMember kFontMembers[] = {
    {DISPID_FONT_NAME, "Name", DISPATCH_PROPERTYGET, 0, nullptr},
    {DISPID_FONT_SIZE, "Size", DISPATCH_PROPERTYGET, 0, nullptr},
    {DISPID_FONT_BOLD, "Bold", DISPATCH_PROPERTYGET, 0, nullptr},
    {DISPID_FONT_ITALIC, "Italic", DISPATCH_PROPERTYGET, 0, nullptr},
    {DISPID_FONT_UNDER, "Underline", DISPATCH_PROPERTYGET, 0, nullptr},
    {DISPID_FONT_STRIKE, "Strikethrough", DISPATCH_PROPERTYGET, 0, nullptr},
    {DISPID_FONT_WEIGHT, "Weight", DISPATCH_PROPERTYGET, 0, nullptr},
    {DISPID_FONT_CHARSET, "Charset", DISPATCH_PROPERTYGET, 0, nullptr},
};
const DispInterfaceInfo kFontInfo = {&IID_IFontDisp, "IFontDisp", kFontMembers, std::size(kFontMembers)};

class CFontObject final : public IFontDisp {
public:
    explicit CFontObject(const FONTDESC& d)
        // A plain NUL-terminated string, not a BSTR.
        : m_name(d.lpstrName ? Utf16ToUtf8(std::u16string_view(d.lpstrName, OleStrLen(d.lpstrName))) : std::string()),
          m_size(d.cySize.int64), m_weight(d.sWeight), m_charset(d.sCharset), m_italic(d.fItalic != 0),
          m_underline(d.fUnderline != 0), m_strike(d.fStrikethrough != 0)
    {
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IFontDisp) {
            *ppv = static_cast<IFontDisp*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG n = --m_refs;
        // The object deletes itself with its last reference, so it must live on the heap.
        if (n == 0) delete this;
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* p) override
    {
        if (!p) return E_POINTER;
        *p = 0;
        return S_OK;
    }
    // No type information is offered, in line with the count of zero above; callers depend on the
    // fixed DISPIDs or on GetIDsOfNames.
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** pp) override
    {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        return DispGetIDsOfNames(kFontInfo, names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                        UINT*) override
    {
        return ComBoundary([&] {
            // Put flags are tested first, so a call that carries both put and get flags is a put.
            if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
                if (!params || params->cArgs != 1 || !params->rgvarg) return DISP_E_BADPARAMCOUNT;
                return Put(id, params->rgvarg[0]);
            }
            // A get may also arrive flagged as a method call, since some callers cannot tell the
            // two apart.
            if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))) return DISP_E_MEMBERNOTFOUND;
            if (params && params->cArgs) return DISP_E_BADPARAMCOUNT;
            if (!result) return E_POINTER;
            return Get(id, *result);
        });
    }

private:
    HRESULT Get(DISPID id, VARIANT& r)
    {
        // Overwrites the result without freeing it, so the caller must pass a variant that owns
        // nothing.
        VariantInit(&r);
        switch (id) {
        case DISPID_FONT_NAME:
            r.vt = VT_BSTR;
            r.bstrVal = SysAllocStringUtf8(m_name);
            return r.bstrVal ? S_OK : E_OUTOFMEMORY;
        case DISPID_FONT_SIZE:
            r.vt = VT_CY;
            r.llVal = m_size;
            return S_OK;
        // Bold is not stored but derived from the weight: 700 and above read as true, 600 as
        // false.
        case DISPID_FONT_BOLD: return Flag(r, m_weight >= FW_BOLD);
        case DISPID_FONT_ITALIC: return Flag(r, m_italic);
        case DISPID_FONT_UNDER: return Flag(r, m_underline);
        case DISPID_FONT_STRIKE: return Flag(r, m_strike);
        case DISPID_FONT_WEIGHT:
            r.vt = VT_I2;
            r.iVal = m_weight;
            return S_OK;
        case DISPID_FONT_CHARSET:
            r.vt = VT_I2;
            r.iVal = m_charset;
            return S_OK;
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }

    HRESULT Put(DISPID id, const VARIANT& in)
    {
        if (id == DISPID_FONT_NAME) {
            // Converting a copy leaves the caller's argument untouched.
            CComVariant v(in);
            if (FAILED(v.ChangeType(VT_BSTR))) return DISP_E_TYPEMISMATCH;
            m_name = BstrToUtf8(v.bstrVal);
            return S_OK;
        }
        if (id == DISPID_FONT_SIZE) {
            // Currency is already in the stored unit, so it is taken over exactly, without a
            // detour through floating point.
            if (in.vt == VT_CY) {
                m_size = in.llVal;
                return S_OK;
            }
            CComVariant v(in);
            if (FAILED(v.ChangeType(VT_R8)) || !std::isfinite(v.dblVal)) return DISP_E_TYPEMISMATCH;
            // Rounds to the nearest 1/10000 point: 8.25 is stored as 82500. Infinities and NaN
            // were refused above, as they have no integer value.
            m_size = LONGLONG(std::llround(v.dblVal * kCurrencyScale));
            return S_OK;
        }
        CComVariant v(in);
        switch (id) {
        case DISPID_FONT_BOLD:
        case DISPID_FONT_ITALIC:
        case DISPID_FONT_UNDER:
        case DISPID_FONT_STRIKE: {
            if (FAILED(v.ChangeType(VT_BOOL))) return DISP_E_TYPEMISMATCH;
            const bool on = v.boolVal != 0;
            // Setting Bold replaces the weight outright: a font of weight 900 drops to 700 on true
            // and to 400 on false.
            if (id == DISPID_FONT_BOLD) m_weight = on ? FW_BOLD : FW_NORMAL;
            if (id == DISPID_FONT_ITALIC) m_italic = on;
            if (id == DISPID_FONT_UNDER) m_underline = on;
            if (id == DISPID_FONT_STRIKE) m_strike = on;
            return S_OK;
        }
        // Both fields are SHORT, so one conversion serves them; a value that does not fit in 16
        // bits fails it and is reported as a type mismatch.
        case DISPID_FONT_WEIGHT:
        case DISPID_FONT_CHARSET:
            if (FAILED(v.ChangeType(VT_I2))) return DISP_E_TYPEMISMATCH;
            (id == DISPID_FONT_WEIGHT ? m_weight : m_charset) = v.iVal;
            return S_OK;
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }

    static HRESULT Flag(VARIANT& r, bool on)
    {
        // The caller has already initialised the variant, so only the tag and value are set.
        r.vt = VT_BOOL;
        r.boolVal = on ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    // Starts at zero, unlike an object born with a reference; the creator must call AddRef before
    // anything can call Release.
    ULONG m_refs = 0;
    std::string m_name;
    LONGLONG m_size;  // points * 10000
    SHORT m_weight;
    SHORT m_charset;
    bool m_italic;
    bool m_underline;
    bool m_strike;
};

// Reads one property into a variant that must be empty, because VariantInit discards its contents
// without freeing them. Only S_OK counts as success.
bool GetProperty(IDispatch* d, DISPID id, VARIANT& out)
{
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VariantInit(&out);
    return d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr) == S_OK;
}

}  // namespace

extern "C" HRESULT OleCreateFontIndirect(FONTDESC* lpFontDesc, REFIID riid, void** lplpvObj)
{
    if (!lplpvObj) return E_POINTER;
    *lplpvObj = nullptr;
    if (!lpFontDesc) return E_POINTER;
    auto* font = new (std::nothrow) CFontObject(*lpFontDesc);
    if (!font) return E_OUTOFMEMORY;
    // Holds the object during the query. If riid is unknown, the Release below is the last one and
    // deletes it; otherwise the caller's reference from QueryInterface remains.
    font->AddRef();
    const HRESULT hr = font->QueryInterface(riid, lplpvObj);
    font->Release();
    return hr;
}

// Name, size, weight and character set are required and are all fetched before the first
// assignment, so a false return from these checks leaves values untouched.
bool ReadFontValues(IDispatch* font, FontValues& values)
{
    if (!font) return false;
    CComVariant name, size, weight, charset;
    if (!GetProperty(font, DISPID_FONT_NAME, name) || name.vt != VT_BSTR) return false;
    if (!GetProperty(font, DISPID_FONT_SIZE, size) || size.vt != VT_CY) return false;
    if (!GetProperty(font, DISPID_FONT_WEIGHT, weight) || weight.ChangeType(VT_I2) != S_OK) return false;
    if (!GetProperty(font, DISPID_FONT_CHARSET, charset) || charset.ChangeType(VT_I2) != S_OK) return false;
    values.name = BstrToUtf8(name.bstrVal);
    // Turns the fixed-point size back into points: 82500 gives 8.25.
    values.points = double(size.llVal) / kCurrencyScale;
    values.weight = weight.iVal;
    values.charset = charset.iVal;
    // The style flags are optional: a property that is missing or does not convert counts as false
    // and does not fail the whole read.
    auto flag = [&](DISPID id) {
        CComVariant v;
        return GetProperty(font, id, v) && v.ChangeType(VT_BOOL) == S_OK && v.boolVal != VARIANT_FALSE;
    };
    values.italic = flag(DISPID_FONT_ITALIC);
    values.underline = flag(DISPID_FONT_UNDER);
    values.strike = flag(DISPID_FONT_STRIKE);
    return true;
}
