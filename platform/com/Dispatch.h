// Table-driven IDispatch: the generated headers describe each dual interface as a table of members
// (DISPID, name, kind, thunk); a thunk coerces the DISPPARAMS arguments and calls the vtable member.
#pragma once

#include "platform/com/Interfaces.h"

#include <utility>

using OLE_COLOR = ULONG;

// One callable form of a member. A readable and writable property needs separate entries with the
// same DISPID, because lookup tells get from put by the kind.
struct DispMember {
    DISPID dispid;
    const char* name;
    WORD kind;  // DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT or DISPATCH_PROPERTYPUTREF
    UINT slot;  // vtable slot of the member
    // Receives the object as an untyped pointer, so it must be the interface pointer that the
    // table was written for.
    HRESULT (*invoke)(void* self, DISPPARAMS* params, VARIANT* result);
};

// Points at the member table without owning it; the table must outlive each use of this record.
struct DispInterfaceInfo {
    const IID* iid;
    const char* name;
    const DispMember* members;
    size_t count;
};

// Specialised by the generated headers for every dual interface.
template <class T>
struct DispatchInfo;

HRESULT DispGetIDsOfNames(const DispInterfaceInfo& info, LPOLESTR* rgszNames, UINT cNames, DISPID* rgDispId);
HRESULT DispInvokeTable(void* self, const DispInterfaceInfo& info, DISPID dispIdMember, WORD wFlags,
                        DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);

namespace dispatch {

// Argument i in declaration order (DISPPARAMS holds them in reverse).
inline VARIANT* Arg(DISPPARAMS* p, UINT i) { return &p->rgvarg[p->cArgs - 1 - i]; }

// Left undefined, so that an argument type without a specialisation fails to compile instead of
// being marshalled wrongly.
template <class T>
struct Traits;
// Each specialisation ties a C++ type to its variant tag and union field. Put overwrites the
// variant without clearing it, so callers clear it first. Free has nothing to do for plain numbers
// and exists so that Ret can treat each type alike.
#define COM_DISPATCH_TRAITS(T, VT, field)                     \
    template <>                                               \
    struct Traits<T> {                                        \
        static constexpr VARTYPE vt = VT;                     \
        static T Get(const VARIANT& v) { return T(v.field); } \
        static void Put(VARIANT& v, T x)                      \
        {                                                     \
            v.vt = VT;                                        \
            v.field = x;                                      \
        }                                                     \
        static void Free(T&) {}                               \
    };
COM_DISPATCH_TRAITS(LONG, VT_I4, lVal)
COM_DISPATCH_TRAITS(ULONG, VT_UI4, ulVal)
COM_DISPATCH_TRAITS(SHORT, VT_I2, iVal)
COM_DISPATCH_TRAITS(USHORT, VT_UI2, uiVal)
COM_DISPATCH_TRAITS(BYTE, VT_UI1, bVal)
COM_DISPATCH_TRAITS(float, VT_R4, fltVal)
COM_DISPATCH_TRAITS(double, VT_R8, dblVal)
COM_DISPATCH_TRAITS(LONGLONG, VT_I8, llVal)
COM_DISPATCH_TRAITS(ULONGLONG, VT_UI8, ullVal)
#undef COM_DISPATCH_TRAITS
// VARIANT_BOOL shares int16 with SHORT: the generator names it through this tag.
struct Bool {};
// Traits<Bool> is keyed by the tag, while Get and Put work on VARIANT_BOOL; ValueOf<Bool>
// therefore yields the real value type, not the tag.
template <>
struct Traits<Bool> {
    static constexpr VARTYPE vt = VT_BOOL;
    static VARIANT_BOOL Get(const VARIANT& v) { return v.boolVal; }
    static void Put(VARIANT& v, VARIANT_BOOL x)
    {
        v.vt = VT_BOOL;
        v.boolVal = x;
    }
    static void Free(VARIANT_BOOL&) {}
};
struct Int {};
template <>
struct Traits<Int> {
    static constexpr VARTYPE vt = VT_INT;
    static INT Get(const VARIANT& v) { return v.intVal; }
    static void Put(VARIANT& v, INT x)
    {
        v.vt = VT_INT;
        v.intVal = x;
    }
    static void Free(INT&) {}
};
// DATE is a double underneath, so specialising on it directly would collide with the VT_R8 traits.
// The tag keeps VT_DATE apart.
struct Date {};
template <>
struct Traits<Date> {
    static constexpr VARTYPE vt = VT_DATE;
    static DATE Get(const VARIANT& v) { return v.date; }
    static void Put(VARIANT& v, DATE x)
    {
        v.vt = VT_DATE;
        v.date = x;
    }
    static void Free(DATE&) {}
};
// Strings carry ownership. Get only lends the pointer, Put moves it into the variant without
// copying, and Free releases a string that was never handed on.
template <>
struct Traits<BSTR> {
    static constexpr VARTYPE vt = VT_BSTR;
    static BSTR Get(const VARIANT& v) { return v.bstrVal; }
    static void Put(VARIANT& v, BSTR x)
    {
        v.vt = VT_BSTR;
        v.bstrVal = x;
    }
    static void Free(BSTR& x)
    {
        SysFreeString(x);
        x = nullptr;
    }
};

// The type that Get returns, which for the tags Bool, Int and Date differs from T itself.
template <class T>
using ValueOf = decltype(Traits<T>::Get(std::declval<const VARIANT&>()));

// [in] scalar or string: coerced copy that lives for the call.
template <class T>
class In {
public:
    In() { VariantInit(&m_v); }
    ~In() { VariantClear(&m_v); }
    HRESULT Load(DISPPARAMS* p, UINT i)
    {
        const VARIANT* a = Arg(p, i);
        // Automation callers mark a skipped optional argument this way. It is caught before the
        // conversion, which would otherwise report a type mismatch.
        if (a->vt == VT_ERROR && a->scode == DISP_E_PARAMNOTFOUND) return DISP_E_PARAMNOTOPTIONAL;  // omitted
        // Converts into the private copy, so the caller's argument stays as it was: a string "12"
        // for a LONG parameter becomes VT_I4 12 here.
        return VariantChangeType(&m_v, a, 0, Traits<T>::vt);
    }
    // A string returned here still belongs to this object and is freed with it, so the member must
    // copy it to keep it.
    ValueOf<T> get() const { return Traits<T>::Get(m_v); }

private:
    VARIANT m_v;
};

// [in] VARIANT: passed as it stands (by-reference forms are dereferenced).
class InVariant {
public:
    InVariant() { VariantInit(&m_v); }
    ~InVariant() { VariantClear(&m_v); }
    HRESULT Load(DISPPARAMS* p, UINT i) { return VariantCopyInd(&m_v, Arg(p, i)); }
    // A bitwise copy that shares strings and objects with m_v. The receiver must not clear it.
    VARIANT get() const { return m_v; }
    VARIANT* ptr() { return &m_v; }

private:
    VARIANT m_v;
};

// [in] interface pointer.
template <class I>
class InItf {
public:
    // Drops the reference that QueryInterface gave in Load, once the member has returned.
    ~InItf()
    {
        if (m_p) m_p->Release();
    }
    HRESULT Load(DISPPARAMS* p, UINT i)
    {
        VARIANT v;
        VariantInit(&v);
        HRESULT hr = VariantCopyInd(&v, Arg(p, i));
        if (FAILED(hr)) return hr;
        // VT_EMPTY is accepted and leaves the pointer null, as does an object variant holding
        // null, so the member must expect a null interface.
        if (v.vt != VT_UNKNOWN && v.vt != VT_DISPATCH && v.vt != VT_EMPTY) {
            VariantClear(&v);
            return DISP_E_TYPEMISMATCH;
        }
        if (v.vt != VT_EMPTY && v.punkVal) {
            hr = v.punkVal->QueryInterface(InterfaceId<I>::value, reinterpret_cast<void**>(&m_p));
            if (FAILED(hr)) hr = DISP_E_TYPEMISMATCH;
        }
        VariantClear(&v);
        return hr;
    }
    I* get() const { return m_p; }

private:
    I* m_p = nullptr;
};

// SAFEARRAY arguments: [in] SAFEARRAY(T) is SAFEARRAY*, [in]/[in, out] SAFEARRAY(T)* is SAFEARRAY**.
class InArray {
public:
    // Takes no copy and no ownership: m_pp points at the caller's own array pointer, so a member
    // that replaces the array changes the caller's variant. The element type must match exactly,
    // with no conversion.
    HRESULT Load(DISPPARAMS* p, UINT i, VARTYPE elem)
    {
        VARIANT* v = Arg(p, i);
        if (v->vt == (VT_ARRAY | elem))
            m_pp = &v->parray;
        else if (v->vt == (VT_BYREF | VT_ARRAY | elem))
            m_pp = v->pparray;
        else if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal && v->pvarVal->vt == (VT_ARRAY | elem))
            m_pp = &v->pvarVal->parray;
        else
            return DISP_E_TYPEMISMATCH;
        return S_OK;
    }
    SAFEARRAY** ptr() const { return m_pp; }
    // Valid only after Load has succeeded, since m_pp is null until then.
    SAFEARRAY* get() const { return *m_pp; }

private:
    SAFEARRAY** m_pp = nullptr;
};

// [out] (not retval) pointer: the caller passes a by-reference variant.
template <class T>
class Out {
public:
    using V = std::remove_reference_t<ValueOf<T>>;
    // Two forms are accepted. For a LONG, VT_BYREF | VT_I4 lets the member write straight into the
    // caller's variable, while VT_BYREF | VT_VARIANT, as script callers pass, goes through m_local
    // until Store runs.
    HRESULT Load(DISPPARAMS* p, UINT i)
    {
        VARIANT* v = Arg(p, i);
        if (v->vt == (VT_BYREF | Traits<T>::vt)) {
            m_p = static_cast<V*>(v->byref);
            return S_OK;
        }
        if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) {
            m_var = v->pvarVal;
            m_p = &m_local;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    V* ptr() { return m_p; }
    // Must run after the member has written its value. It does nothing for the direct form, where
    // m_var is null and the value is already in place.
    void Store()
    {
        if (!m_var) return;
        // Frees what the caller's variant held before, because Put overwrites it blindly.
        VariantClear(m_var);
        Traits<T>::Put(*m_var, m_local);
    }

private:
    V* m_p = nullptr;
    V m_local{};
    VARIANT* m_var = nullptr;
};

// [out, retval]: a local value that becomes the result variant.
template <class T>
class Ret {
public:
    using V = std::remove_reference_t<ValueOf<T>>;
    // Frees a string that Store never took over, for instance when the member failed after setting
    // it.
    ~Ret() { Traits<T>::Free(m_v); }
    V* ptr() { return &m_v; }
    void Store(VARIANT* result)
    {
        if (!result) return;
        VariantClear(result);
        Traits<T>::Put(*result, m_v);
        // The result variant now owns the value; resetting it keeps the destructor from freeing
        // the same string twice.
        m_v = V{};
    }

private:
    V m_v{};
};

// Counterpart of Ret for members that return a whole VARIANT, whose type is known only after the
// call.
class RetVariant {
public:
    RetVariant() { VariantInit(&m_v); }
    ~RetVariant() { VariantClear(&m_v); }
    VARIANT* ptr() { return &m_v; }
    void Store(VARIANT* result)
    {
        if (!result) return;
        VariantClear(result);
        *result = m_v;
        // Forgets the contents without clearing them, since the bitwise copy above moved their
        // ownership to the result.
        VariantInit(&m_v);
    }

private:
    VARIANT m_v;
};

// Holds the returned reference until Store moves it to the result without an AddRef; if Store is
// skipped, the destructor releases it.
template <class I>
class RetItf {
public:
    ~RetItf()
    {
        if (m_p) m_p->Release();
    }
    I** ptr() { return &m_p; }
    // The caller supplies the tag, VT_DISPATCH or VT_UNKNOWN, and it has to suit I, because the
    // pointer is stored unconverted.
    void Store(VARIANT* result, VARTYPE vt)
    {
        if (!result) return;
        VariantClear(result);
        result->vt = vt;
        result->punkVal = m_p;
        m_p = nullptr;
    }

private:
    I* m_p = nullptr;
};

// Owns the array a member returns until Store passes it on; an array not passed on is destroyed.
class RetArray {
public:
    ~RetArray()
    {
        if (m_p) SafeArrayDestroy(m_p);
    }
    SAFEARRAY** ptr() { return &m_p; }
    void Store(VARIANT* result, VARTYPE elem)
    {
        if (!result) return;
        VariantClear(result);
        // The tag combines the array flag with the element type, so elem must be what the member
        // really put in the array: bytes give VT_ARRAY | VT_UI1.
        result->vt = VARTYPE(VT_ARRAY | elem);
        result->parray = m_p;
        m_p = nullptr;
    }

private:
    SAFEARRAY* m_p = nullptr;
};

// [out] interface pointer or array through a by-reference variant.
template <class P, VARTYPE VT>
class OutRef {
public:
    HRESULT Load(DISPPARAMS* p, UINT i)
    {
        VARIANT* v = Arg(p, i);
        // Both tests are needed: the first compares the type without the by-reference flag, the
        // second insists that the flag is there.
        if ((v->vt & ~VT_BYREF) == VT && (v->vt & VT_BYREF)) {
            m_p = static_cast<P*>(v->byref);
            return S_OK;
        }
        if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) {
            m_var = v->pvarVal;
            m_p = &m_local;
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    P* ptr() { return m_p; }
    void Store()
    {
        if (!m_var) return;
        VariantClear(m_var);
        m_var->vt = VT;
        // byref shares the union with the interface and array pointers, so one assignment serves
        // each kind of P.
        m_var->byref = reinterpret_cast<void*>(m_local);
        // Ownership has moved to the caller's variant.
        m_local = nullptr;
    }

private:
    P* m_p = nullptr;
    P m_local = nullptr;
    VARIANT* m_var = nullptr;
};

}  // namespace dispatch
