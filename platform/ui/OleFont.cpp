/*
 * Implements a font object whose state is reached by dispatch id, and reads such objects back into
 * a FontDescription. Invoke sends property reads to Get and writes to Put, which convert between
 * VARIANTs and the plain fields. ReadFontDescription works from the other side: it uses only
 * IDispatch through GetProperty, so it does not depend on StdFont. Sizes are held as currency
 * integers, ten-thousandths of a point, and become doubles only in the description.
 */
#include "platform/ui/OleFont.h"

#include "platform/com/com.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>

namespace platform::ui {
namespace {

// 8.25 points is stored as 82500.
constexpr LONGLONG kCurrencyScale = 10000;

// Lives on the heap only, since Release deletes it. The count starts at 0, so the creator must
// AddRef before anything can call Release. Just the count is atomic; the font fields have no lock.
class StdFont final : public IDispatch {
public:
    // The name is copied, so the caller keeps its string; a null name becomes an empty one.
    explicit StdFont(const FONTDESC& d)
        : m_name(d.lpstrName ? d.lpstrName : u""), m_size(d.cySize), m_weight(d.sWeight), m_charset(d.sCharset),
          m_italic(d.fItalic != 0), m_underline(d.fUnderline != 0), m_strike(d.fStrikethrough != 0)
    {
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        // One pointer serves all three ids, because a dispinterface adds no methods to IDispatch.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IFontDisp) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is kept in a local because the member no longer exists after the delete.
        const ULONG n = --m_refs;
        if (n == 0) delete this;
        return n;
    }
    STDMETHODIMP GetTypeInfoCount(UINT* p) override
    {
        if (!p) return E_POINTER;
        *p = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** pp) override
    {
        if (pp) *pp = nullptr;
        return E_NOTIMPL;
    }
    // Names are not resolved and there is no type information, so callers must pass the
    // DISPID_FONT_ numbers to Invoke.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }

    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        // Tested first, so a call that combines the get flag with others is a read. VariantInit
        // overwrites without freeing, so `result` must not own anything on entry.
        if (flags & DISPATCH_PROPERTYGET) {
            if (!result) return E_POINTER;
            VariantInit(result);
            return Get(id, *result);
        }
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (!params || params->cArgs < 1) return DISP_E_BADPARAMCOUNT;
            return Put(id, params->rgvarg[0]);
        }
        return DISP_E_MEMBERNOTFOUND;
    }

private:
    HRESULT Get(DISPID id, VARIANT& v) const
    {
        switch (id) {
        case DISPID_FONT_NAME:
            v.vt = VT_BSTR;
            // The caller owns the new string and frees it. Passing the length keeps embedded
            // nulls.
            v.bstrVal = SysAllocStringLen(m_name.data(), UINT(m_name.size()));
            return v.bstrVal ? S_OK : E_OUTOFMEMORY;
        case DISPID_FONT_SIZE:
            v.vt = VT_CY;
            v.llVal = m_size;
            return S_OK;
        // Bold has no field of its own; it follows from the weight: 550 reads as false, 600 as
        // true. Put writes 700 or 400, which read back as set.
        case DISPID_FONT_BOLD: return Bool(v, m_weight > 550);
        case DISPID_FONT_ITALIC: return Bool(v, m_italic);
        case DISPID_FONT_UNDER: return Bool(v, m_underline);
        case DISPID_FONT_STRIKE: return Bool(v, m_strike);
        case DISPID_FONT_WEIGHT:
            v.vt = VT_I2;
            v.iVal = m_weight;
            return S_OK;
        case DISPID_FONT_CHARSET:
            v.vt = VT_I2;
            v.iVal = m_charset;
            return S_OK;
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }
    static HRESULT Bool(VARIANT& v, bool b)
    {
        v.vt = VT_BOOL;
        v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    HRESULT Put(DISPID id, const VARIANT& given)
    {
        if (id == DISPID_FONT_NAME) {
            // Conversion happens on a copy, as the caller's argument must stay unchanged.
            CComVariant s(given);
            if (FAILED(s.ChangeType(VT_BSTR))) return DISP_E_TYPEMISMATCH;
            m_name.assign(s.bstrVal ? s.bstrVal : u"", s.bstrVal ? SysStringLen(s.bstrVal) : 0);
            return S_OK;
        }
        if (id == DISPID_FONT_SIZE) {
            // A currency value already has the stored scale, so it is kept exactly, without
            // passing through a double.
            if (given.vt == VT_CY) {
                m_size = given.llVal;
                return S_OK;
            }
            CComVariant d(given);
            // Written as !(x > 0) so that NaN is refused along with zero and negative sizes.
            if (FAILED(d.ChangeType(VT_R8)) || !(d.dblVal > 0)) return DISP_E_TYPEMISMATCH;
            m_size = LONGLONG(std::llround(d.dblVal * kCurrencyScale));
            return S_OK;
        }
        CComVariant n(given);
        // Conversion comes before the id is examined, so an unconvertible value gives
        // DISP_E_TYPEMISMATCH even for an unknown id.
        if (FAILED(n.ChangeType(VT_I4))) return DISP_E_TYPEMISMATCH;
        const bool on = n.lVal != 0;
        switch (id) {
        case DISPID_FONT_BOLD: m_weight = on ? 700 : 400; return S_OK;
        case DISPID_FONT_ITALIC: m_italic = on; return S_OK;
        case DISPID_FONT_UNDER: m_underline = on; return S_OK;
        case DISPID_FONT_STRIKE: m_strike = on; return S_OK;
        // Clamped before narrowing: 70000 becomes 1000, where a bare cast to SHORT would give
        // 4464.
        case DISPID_FONT_WEIGHT: m_weight = SHORT(std::clamp<LONG>(n.lVal, 0, 1000)); return S_OK;
        case DISPID_FONT_CHARSET: m_charset = SHORT(n.lVal); return S_OK;
        default: return DISP_E_MEMBERNOTFOUND;
        }
    }

    std::atomic<ULONG> m_refs{0};
    std::u16string m_name;
    LONGLONG m_size;
    SHORT m_weight;
    SHORT m_charset;
    bool m_italic, m_underline, m_strike;
};

// Reads one property with no arguments; on failure `out` keeps its old value.
bool GetProperty(IDispatch* font, DISPID id, CComVariant& out)
{
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT v;
    VariantInit(&v);
    if (FAILED(font->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &v, nullptr, nullptr))) return false;
    // Frees the old content before the raw copy. The copy hands any string in `v` over to `out`,
    // so `v` must not be cleared as well, or it would be freed twice.
    out.Clear();
    *static_cast<VARIANT*>(&out) = v;
    return true;
}

}  // namespace

HRESULT OleCreateFontIndirect(const FONTDESC* desc, REFIID iid, void** font)
{
    if (!font) return E_POINTER;
    *font = nullptr;
    if (!desc) return E_POINTER;
    auto* f = new (std::nothrow) StdFont(*desc);
    if (!f) return E_OUTOFMEMORY;
    // Holds the object during the query. On success the count goes 1, 2, 1 and the caller has the
    // only reference; if the id is refused, Release takes it to 0 and deletes the object.
    f->AddRef();
    const HRESULT hr = f->QueryInterface(iid, font);
    f->Release();
    return hr;
}

bool ReadFontDescription(IDispatch* font, FontDescription& out)
{
    if (!font) return false;
    CComVariant name, size;
    if (!GetProperty(font, DISPID_FONT_NAME, name) || FAILED(name.ChangeType(VT_BSTR))) return false;
    if (!GetProperty(font, DISPID_FONT_SIZE, size)) return false;
    double points = 0;
    // Currency is unscaled here (97500 gives 9.75); any other type is converted and taken as
    // points directly.
    if (size.vt == VT_CY) points = double(size.llVal) / kCurrencyScale;
    else if (SUCCEEDED(size.ChangeType(VT_R8))) points = size.dblVal;
    else return false;
    // Filled in locally and moved out at the end, so a false return leaves `out` untouched.
    FontDescription d;
    d.face = BstrToUtf8(name.bstrVal);
    d.points = points;
    CComVariant v;
    // The weight is preferred because bold tells only 700 from 400. If neither can be read, the
    // default 400 stays.
    if (GetProperty(font, DISPID_FONT_WEIGHT, v) && SUCCEEDED(v.ChangeType(VT_I4))) d.weight = int(v.lVal);
    else if (GetProperty(font, DISPID_FONT_BOLD, v) && SUCCEEDED(v.ChangeType(VT_I4))) d.weight = v.lVal ? 700 : 400;
    // An unreadable flag keeps its default. The test is against 0 because VARIANT_TRUE is -1, not
    // 1.
    auto flag = [&](DISPID id, bool& to) {
        CComVariant f;
        if (GetProperty(font, id, f) && SUCCEEDED(f.ChangeType(VT_I4))) to = f.lVal != 0;
    };
    flag(DISPID_FONT_ITALIC, d.italic);
    flag(DISPID_FONT_UNDER, d.underline);
    flag(DISPID_FONT_STRIKE, d.strike);
    CComVariant cs;
    if (GetProperty(font, DISPID_FONT_CHARSET, cs) && SUCCEEDED(cs.ChangeType(VT_I4))) d.charset = int(cs.lVal);
    out = std::move(d);
    return true;
}

}  // namespace platform::ui
