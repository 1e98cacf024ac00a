/*
 * Manages the life of VARIANT values and converts them between Automation types. VariantChangeType
 * takes a private, reference-free copy of its source through VariantCopyInd, lets Coerce write the
 * converted value into an empty result, and replaces the destination only once that has worked.
 * Coerce settles objects, byte arrays and refusals itself and passes the rest to ToText, ToBoolean
 * or ToNumber, which share the integer, real and text helpers. Integers travel as 64-bit patterns
 * where possible, because a double cannot hold them all exactly. A VARIANT must be initialised
 * before it is cleared or used as a destination, since its old contents are released according to
 * vt.
 */
#include "platform/com/Interfaces.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <strings.h>

namespace {

constexpr VARTYPE kExtraBits = VARTYPE(~VT_TYPEMASK);
// A type with either of these bits set is refused before its base type is looked at.
constexpr VARTYPE kReservedBits = VARTYPE(VT_VECTOR | VT_RESERVED);
// Currency is held in llVal as a whole number of ten-thousandths, so 12345 stands for 1.2345.
constexpr double kCurrencyScale = 10000.0;

bool IsByRef(const VARIANT* v) { return (v->vt & VT_BYREF) != 0; }

// The types a VARIANT may carry: the Automation base types, optionally by reference or as an
// array; never a vector, and never an empty or null value by reference or as an array.
bool IsValidVariantType(VARTYPE vt)
{
    if (vt & kReservedBits) return false;
    VARTYPE base = vt & VT_TYPEMASK;
    // 15 is a gap in the numbering of VARENUM, and the entries above VT_UINT, such as VT_VOID and
    // VT_HRESULT, do not describe a value held in a VARIANT.
    if (base == 15 || base > VT_UINT) return false;
    if ((vt & (VT_BYREF | VT_ARRAY)) && base <= VT_NULL) return false;
    // A variant directly inside a variant is refused; VT_VARIANT needs a reference or an array
    // around it.
    if (base == VT_VARIANT && !(vt & (VT_BYREF | VT_ARRAY))) return false;
    return true;
}

bool IsSignedInteger(VARTYPE vt) { return vt == VT_I1 || vt == VT_I2 || vt == VT_I4 || vt == VT_INT || vt == VT_I8; }

bool IsUnsignedInteger(VARTYPE vt)
{
    return vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4 || vt == VT_UINT || vt == VT_UI8;
}

// Call it with integer types only: every other type falls into the default and reports 64 bits.
int IntegerBits(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1: return 8;
    case VT_I2:
    case VT_UI2: return 16;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT: return 32;
    default: return 64;
    }
}

// An integer source as its two's-complement bits, sign-extended to 64.
LONGLONG IntegerBitsOf(const VARIANT& v)
{
    switch (v.vt) {
    case VT_I1: return v.cVal;
    case VT_UI1: return v.bVal;
    case VT_I2: return v.iVal;
    case VT_UI2: return v.uiVal;
    case VT_I4: return v.lVal;
    case VT_UI4: return v.ulVal;
    case VT_INT: return v.intVal;
    case VT_UINT: return v.uintVal;
    case VT_I8: return v.llVal;
    default: return LONGLONG(v.ullVal);
    }
}

// Stores the low bits that the target type has room for and checks no range; callers call
// IntegerFits or MagnitudeFits first, or mean to cut the value off. It leaves v->vt alone.
void PutIntegerBits(VARIANT* v, VARTYPE vt, LONGLONG bits)
{
    switch (vt) {
    case VT_I1: v->cVal = char(bits); break;
    case VT_UI1: v->bVal = BYTE(bits); break;
    case VT_I2: v->iVal = SHORT(bits); break;
    case VT_UI2: v->uiVal = USHORT(bits); break;
    case VT_I4: v->lVal = LONG(bits); break;
    case VT_UI4: v->ulVal = ULONG(bits); break;
    case VT_INT: v->intVal = INT(bits); break;
    case VT_UINT: v->uintVal = UINT(bits); break;
    case VT_I8: v->llVal = bits; break;
    default: v->ullVal = ULONGLONG(bits); break;
    }
}

// Whether an integer value fits the target: signed sources against the target's signed range,
// unsigned sources against its unsigned range; same-width signed and unsigned types share bits.
bool IntegerFits(VARTYPE from, LONGLONG bits, VARTYPE to)
{
    int width = IntegerBits(to);
    // Equal widths pass without a range check and the bits are reinterpreted: VT_I4 -1 becomes
    // VT_UI4 4294967295, and VT_UI1 200 becomes VT_I1 -56. With differing widths the value itself
    // must fit, so VT_I2 -1 does not go into VT_UI4.
    if (IntegerBits(from) == width) return true;
    bool fromUnsigned = IsUnsignedInteger(from);
    // A large VT_UI8 looks negative in `bits`, so it has to be compared as unsigned.
    if (fromUnsigned && IntegerBits(from) == 64) {
        ULONGLONG u = ULONGLONG(bits);
        if (IsSignedInteger(to)) return width == 64 ? false : u <= (ULONGLONG(1) << (width - 1)) - 1;
        // Shifting a 64-bit value by 64 is undefined, hence the separate case for the full width.
        return u <= (width == 64 ? ~ULONGLONG(0) : (ULONGLONG(1) << width) - 1);
    }
    if (IsSignedInteger(to)) {
        if (width == 64) return true;
        LONGLONG lo = -(LONGLONG(1) << (width - 1)), hi = (LONGLONG(1) << (width - 1)) - 1;
        return bits >= lo && bits <= hi;
    }
    if (bits < 0) return false;
    return width == 64 || ULONGLONG(bits) <= (ULONGLONG(1) << width) - 1;
}

// Strips spaces and tabs only. A blank string becomes empty, which the number parsers then refuse
// as a type mismatch instead of reading it as 0.
std::string Trimmed(BSTR b)
{
    std::string s = BstrToUtf8(b);
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(a, e - a + 1);
}

bool IsWord(const std::string& s, const char* word) { return strcasecmp(s.c_str(), word) == 0; }

// A decimal integer written in full, read exactly (no trip through a double).
enum class IntText { NotInteger, Fits, Overflow };
// Accepts an optional sign followed by digits alone. `magnitude` is written only when the whole
// text is digits, so it must not be read after NotInteger.
IntText ParseIntegerText(const std::string& s, bool* negative, ULONGLONG* magnitude)
{
    size_t i = 0;
    *negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) *negative = s[i++] == '-';
    if (i == s.size()) return IntText::NotInteger;
    ULONGLONG m = 0;
    bool overflow = false;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return IntText::NotInteger;
        unsigned d = unsigned(s[i] - '0');
        // Tests before multiplying, so m never wraps. With m = 1844674407370955161 a next digit of
        // 5 just reaches the 64-bit maximum, while 6 overflows. The loop goes on after an overflow
        // because a later character may still show that the text is no integer, as in
        // "99999999999999999999.5", which belongs to ParseReal.
        if (m > (~ULONGLONG(0) - d) / 10)
            overflow = true;
        else
            m = m * 10 + d;
    }
    *magnitude = m;
    return overflow ? IntText::Overflow : IntText::Fits;
}

HRESULT ParseReal(const std::string& s, double* out)
{
    // On empty text strtod stops at the terminator at once, which the test of `end` below would
    // take for a complete number.
    if (s.empty()) return DISP_E_TYPEMISMATCH;
    char* end = nullptr;
    errno = 0;
    double d = std::strtod(s.c_str(), &end);
    // strtod also accepts hexadecimal, "inf" and "nan". The letters x, p and n appear in those
    // forms but not in a decimal number, so finding one refuses the text; the e of an exponent
    // stays allowed.
    if (!end || *end != 0 || std::isnan(d) || s.find_first_of("xXpPnN") != std::string::npos)
        return DISP_E_TYPEMISMATCH;
    // ERANGE is also reported for numbers too small to represent; those are accepted with the tiny
    // or zero result, and only an infinite one is an overflow.
    if (errno == ERANGE && std::isinf(d)) return DISP_E_OVERFLOW;
    *out = d;
    return S_OK;
}

// Reads a numeric (or boolean) value as a double; the integers of 64 bits may round.
bool ToDouble(const VARIANT& v, double* out, HRESULT* hr)
{
    *hr = S_OK;
    if (IsSignedInteger(v.vt)) {
        *out = double(IntegerBitsOf(v));
        return true;
    }
    if (IsUnsignedInteger(v.vt)) {
        *out = IntegerBits(v.vt) == 64 ? double(v.ullVal) : double(IntegerBitsOf(v));
        return true;
    }
    switch (v.vt) {
    case VT_EMPTY: *out = 0; return true;
    case VT_R4: *out = v.fltVal; return true;
    case VT_R8:
    case VT_DATE: *out = v.dblVal; return true;
    case VT_CY: *out = double(v.llVal) / kCurrencyScale; return true;
    case VT_BOOL: *out = v.boolVal ? -1.0 : 0.0; return true;
    case VT_BSTR: *hr = ParseReal(Trimmed(v.bstrVal), out); return SUCCEEDED(*hr);
    default: *hr = DISP_E_TYPEMISMATCH; return false;
    }
}

// Integers convert with rounding half to even, like the Automation coercions.
template <class T>
HRESULT ToInteger(double d, T* out)
{
    if (!std::isfinite(d)) return DISP_E_OVERFLOW;
    // The default rounding mode takes 2.5 to 2 and 3.5 to 4. Rounding comes before the range
    // check, so -0.4 still converts to an unsigned 0.
    double r = std::nearbyint(d);
    double lo = double(std::numeric_limits<T>::min());  // exact: 0 or -2^k
    // The bound is exclusive because the largest 64-bit integers have no exact double: converting
    // the maximum itself would round it up to 2^63 or 2^64 and let that value through to an
    // undefined cast.
    double hiExclusive = std::ldexp(1.0, std::numeric_limits<T>::digits);  // max + 1, exact
    if (r < lo || r >= hiExclusive) return DISP_E_OVERFLOW;
    *out = static_cast<T>(r);
    return S_OK;
}

// Picks the union member whose C++ type gives ToInteger its limits. Types not listed are treated
// as VT_UI8, so callers must pass an integer type.
HRESULT RealToInteger(double d, VARTYPE vt, VARIANT* res)
{
    switch (vt) {
    case VT_I1: return ToInteger(d, &res->cVal);
    case VT_UI1: return ToInteger(d, &res->bVal);
    case VT_I2: return ToInteger(d, &res->iVal);
    case VT_UI2: return ToInteger(d, &res->uiVal);
    case VT_I4: return ToInteger(d, &res->lVal);
    case VT_UI4: return ToInteger(d, &res->ulVal);
    case VT_INT: return ToInteger(d, &res->intVal);
    case VT_UINT: return ToInteger(d, &res->uintVal);
    case VT_I8: return ToInteger(d, &res->llVal);
    default: return ToInteger(d, &res->ullVal);
    }
}

// A decimal text such as Automation writes it: up to `digits` significant digits, plain where
// that takes no more than `digits` places after the point ("0.000056789"), else "1E+15", "1E-16".
std::string RealText(double d, int digits)
{
    if (d == 0) return "0";
    char buf[64];
    // Printing in scientific form rounds to the wanted digits first, so the exponent already
    // includes a carry: 999999.96 at 7 digits prints as 1.000000E+06 and ends up as "1000000".
    std::snprintf(buf, sizeof buf, "%.*E", digits - 1, d);
    std::string e(buf);
    size_t ePos = e.find('E');
    int exponent = std::atoi(e.c_str() + ePos + 1);
    std::string mantissa = e.substr(0, ePos);
    bool negative = mantissa[0] == '-';
    std::string sig;
    for (char c : mantissa)
        if (c >= '0' && c <= '9') sig.push_back(c);
    while (sig.size() > 1 && sig.back() == '0') sig.pop_back();
    int count = int(sig.size());
    std::string out = negative ? "-" : "";
    // The second test counts the places a plain form needs after the point. At 15 digits,
    // 0.000056789 has 5 digits and exponent -5, which takes 5 - 1 + 5 = 9 places and stays plain;
    // 1E-16 would take 16 and goes to scientific form.
    if (exponent >= digits || (exponent < 0 && count - 1 - exponent > digits)) {
        out += sig.substr(0, 1);
        if (count > 1) out += "." + sig.substr(1);
        std::snprintf(buf, sizeof buf, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return out + buf;
    }
    // The exponent gives the zeros after the point: -5 needs four of them before the digits, as in
    // "0.000056789".
    if (exponent < 0) return out + "0." + std::string(size_t(-exponent - 1), '0') + sig;
    // Puts back the trailing zeros stripped above: 1200 has digits "12" and exponent 3, so two
    // zeros are appended.
    if (count <= exponent + 1) return out + sig + std::string(size_t(exponent + 1 - count), '0');
    return out + sig.substr(0, size_t(exponent + 1)) + "." + sig.substr(size_t(exponent + 1));
}

// Gives the text for integers, booleans, reals, dates, currency and empty; other types are a
// mismatch. A date is written as its plain number.
HRESULT ToText(const VARIANT& src, USHORT flags, std::string* text)
{
    if (IsSignedInteger(src.vt)) {
        *text = std::to_string(IntegerBitsOf(src));
        return S_OK;
    }
    if (IsUnsignedInteger(src.vt)) {
        *text = std::to_string(IntegerBits(src.vt) == 64 ? src.ullVal : ULONGLONG(IntegerBitsOf(src)));
        return S_OK;
    }
    switch (src.vt) {
    case VT_EMPTY: text->clear(); return S_OK;
    case VT_BOOL:
        if (flags & VARIANT_ALPHABOOL)
            *text = src.boolVal ? "True" : "False";
        else
            *text = src.boolVal ? "-1" : "0";
        return S_OK;
    // Seven digits hide the noise of widening a float: 0.1 held as a float prints as "0.1", not
    // "0.100000001490116".
    case VT_R4: *text = RealText(src.fltVal, 7); return S_OK;
    case VT_R8:
    case VT_DATE: *text = RealText(src.dblVal, 15); return S_OK;
    case VT_CY: *text = RealText(double(src.llVal) / kCurrencyScale, 15); return S_OK;
    default: return DISP_E_TYPEMISMATCH;
    }
}

bool MagnitudeFits(bool negative, ULONGLONG m, VARTYPE vt)
{
    int width = IntegerBits(vt);
    if (IsSignedInteger(vt)) {
        // The negative side reaches one further than the positive: for VT_I1 the limit is 128, so
        // "-128" fits and "128" does not.
        ULONGLONG limit = ULONGLONG(1) << (width - 1);
        return negative ? m <= limit : m < limit;
    }
    // Only "-0" passes for an unsigned target. Text is judged by its value, so "-1" overflows
    // VT_UI4 although a VT_I4 of -1 converts by its bits.
    if (negative) return m == 0;
    return width == 64 || m < (ULONGLONG(1) << width);
}

HRESULT TextToInteger(const std::string& s, VARTYPE vt, VARIANT* res)
{
    bool negative;
    ULONGLONG magnitude;
    switch (ParseIntegerText(s, &negative, &magnitude)) {
    case IntText::Overflow: return DISP_E_OVERFLOW;
    // Text with a fraction or exponent goes through a double and is rounded: "2.5" gives 2 and
    // "1e3" gives 1000.
    case IntText::NotInteger: {
        double d;
        HRESULT hr = ParseReal(s, &d);
        return FAILED(hr) ? hr : RealToInteger(d, vt, res);
    }
    case IntText::Fits: break;
    }
    if (!MagnitudeFits(negative, magnitude, vt)) return DISP_E_OVERFLOW;
    // Negating as unsigned is well defined even for a magnitude of 2^63, which has no positive
    // signed counterpart.
    PutIntegerBits(res, vt, LONGLONG(negative ? ULONGLONG(0) - magnitude : magnitude));
    return S_OK;
}

// Tries the truth words of a string before reading it as a number, so "yes" or a blank string is a
// type mismatch while "0.5" is true. Integers are tested by their bits and need no double.
HRESULT ToBoolean(const VARIANT& src, VARIANT* res)
{
    if (src.vt == VT_BSTR) {
        std::string s = Trimmed(src.bstrVal);
        if (IsWord(s, "True") || IsWord(s, "#TRUE#")) {
            res->boolVal = VARIANT_TRUE;
            return S_OK;
        }
        if (IsWord(s, "False") || IsWord(s, "#FALSE#")) {
            res->boolVal = VARIANT_FALSE;
            return S_OK;
        }
    }
    if (IsSignedInteger(src.vt) || IsUnsignedInteger(src.vt)) {
        res->boolVal = IntegerBitsOf(src) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    double d;
    HRESULT hr;
    if (!ToDouble(src, &d, &hr)) return hr;
    res->boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// The numeric targets: integers, reals and currency.
HRESULT ToNumber(const VARIANT& src, VARTYPE vt, VARIANT* res)
{
    bool integerTarget = IsSignedInteger(vt) || IsUnsignedInteger(vt);
    if (integerTarget && (IsSignedInteger(src.vt) || IsUnsignedInteger(src.vt))) {
        LONGLONG bits = IntegerBitsOf(src);
        if (!IntegerFits(src.vt, bits, vt)) return DISP_E_OVERFLOW;
        PutIntegerBits(res, vt, bits);
        return S_OK;
    }
    if (integerTarget && src.vt == VT_BOOL) {
        PutIntegerBits(res, vt, src.boolVal ? -1 : 0);  // all bits set, whatever the width
        return S_OK;
    }
    if (integerTarget && src.vt == VT_BSTR) return TextToInteger(Trimmed(src.bstrVal), vt, res);
    double d;
    HRESULT hr;
    if (!ToDouble(src, &d, &hr)) return hr;
    switch (vt) {
    case VT_R8:
    case VT_DATE: res->dblVal = d; return S_OK;
    case VT_R4:
        // Converting a finite double beyond the float range is undefined or gives infinity, so it
        // is reported; a source that is already infinite passes through.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) return DISP_E_OVERFLOW;
        res->fltVal = float(d);
        return S_OK;
    // Scales first and then rounds and checks the range, so the limit applies to the count of
    // ten-thousandths.
    case VT_CY: return ToInteger(d * kCurrencyScale, &res->llVal);
    default: return RealToInteger(d, vt, res);
    }
}

// A byte array and a string convert into each other byte for byte.
HRESULT BytesToText(const VARIANT& src, VARIANT* res)
{
    SAFEARRAY* sa = src.parray;
    // The copy below takes one element as one byte and reads only the first bound, so other shapes
    // are refused.
    if (!sa || sa->cDims != 1 || sa->cbElements != 1) return DISP_E_TYPEMISMATCH;
    res->bstrVal = SysAllocStringByteLen(static_cast<const char*>(sa->pvData), sa->rgsabound[0].cElements);
    return res->bstrVal ? S_OK : E_OUTOFMEMORY;
}

HRESULT TextToBytes(const VARIANT& src, VARIANT* res)
{
    // The length is in bytes, not characters, so each UTF-16 unit yields two array elements. An
    // empty string gives an array with no elements.
    UINT n = SysStringByteLen(src.bstrVal);
    res->parray = SafeArrayCreateVector(VT_UI1, 0, n);
    if (!res->parray) return E_OUTOFMEMORY;
    if (n) std::memcpy(res->parray->pvData, src.bstrVal, n);
    return S_OK;
}

// An object passed for a value gives its default property.
HRESULT DefaultValueOf(IDispatch* object, VARIANT* value)
{
    if (!object) return DISP_E_TYPEMISMATCH;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, value, nullptr, nullptr);
    return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
}

// Needs a source without VT_BYREF and an initialised, empty `res`. Most paths write only the value
// and leave res->vt empty, so the caller sets the type afterwards. The order of the tests matters:
// equal types are copied first, which lets later steps assume that a conversion is needed.
HRESULT Coerce(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT* res)
{
    if (src.vt == vt) return VariantCopy(res, &src);
    // Converting to empty discards any source, even a null or an error, and does not ask an object
    // for its default property.
    if (vt == VT_EMPTY) return S_OK;
    if (src.vt == VT_DISPATCH && vt != VT_UNKNOWN && !(flags & VARIANT_NOVALUEPROP)) {
        VARIANT value;
        VariantInit(&value);
        HRESULT hr = DefaultValueOf(src.pdispVal, &value);
        // A default property that is itself an object is refused, which keeps this recursion one
        // level deep and stops objects that return themselves from looping.
        if (SUCCEEDED(hr)) hr = value.vt == VT_DISPATCH ? DISP_E_TYPEMISMATCH : Coerce(value, flags, vt, res);
        VariantClear(&value);
        return hr;
    }
    if (vt == (VT_ARRAY | VT_UI1) && src.vt == VT_BSTR) return TextToBytes(src, res);
    if (vt == VT_BSTR && src.vt == (VT_ARRAY | VT_UI1)) return BytesToText(src, res);
    // Arrays, nulls and error codes (an omitted argument among them) are no numbers or texts.
    if ((vt & VT_ARRAY) || (src.vt & VT_ARRAY)) return DISP_E_TYPEMISMATCH;
    if (src.vt == VT_NULL || vt == VT_NULL || src.vt == VT_ERROR || vt == VT_ERROR) return DISP_E_TYPEMISMATCH;
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        if (src.vt != VT_UNKNOWN && src.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
        // A null object pointer converts to a null pointer of the other interface, already present
        // in the zeroed `res`.
        if (!src.punkVal) return S_OK;
        // Reading punkVal also works for VT_DISPATCH, as both pointers share the union and
        // IDispatch derives from IUnknown. QueryInterface adds the reference that `res` then owns.
        HRESULT hr = src.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                                 reinterpret_cast<void**>(&res->punkVal));
        return FAILED(hr) ? DISP_E_TYPEMISMATCH : S_OK;
    }
    if (src.vt == VT_UNKNOWN || src.vt == VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    if (vt == VT_BSTR) {
        std::string text;
        HRESULT hr = ToText(src, flags, &text);
        if (FAILED(hr)) return hr;
        res->bstrVal = SysAllocStringUtf8(text);
        return res->bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    if (vt == VT_BOOL) return ToBoolean(src, res);
    if (vt == VT_DECIMAL || src.vt == VT_DECIMAL) return DISP_E_TYPEMISMATCH;
    return ToNumber(src, vt, res);
}

}  // namespace

extern "C" {

// Overwrites without releasing, so a variant that still owns a string, array or object must go
// through VariantClear instead.
void VariantInit(VARIANTARG* pvarg)
{
    if (!pvarg) return;
    std::memset(pvarg, 0, sizeof *pvarg);
    pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg)
{
    if (!pvarg) return E_INVALIDARG;
    // An unknown type gives no clue what the union holds, so the variant is left untouched.
    if (!IsValidVariantType(pvarg->vt)) return DISP_E_BADVARTYPE;
    // A reference does not own its target: clearing it forgets the pointer and frees nothing.
    if (!IsByRef(pvarg)) {
        if (pvarg->vt & VT_ARRAY) {
            if (pvarg->parray) {
                HRESULT hr = SafeArrayDestroy(pvarg->parray);
                // When the array cannot be destroyed the variant keeps it, so the caller still
                // holds the pointer.
                if (FAILED(hr)) return hr;
            }
        } else {
            switch (pvarg->vt) {
            case VT_BSTR: SysFreeString(pvarg->bstrVal); break;
            case VT_UNKNOWN:
                if (pvarg->punkVal) pvarg->punkVal->Release();
                break;
            case VT_DISPATCH:
                if (pvarg->pdispVal) pvarg->pdispVal->Release();
                break;
            default: break;
            }
        }
    }
    VariantInit(pvarg);
    return S_OK;
}

// Makes the complete copy in `tmp` before clearing the destination. A failed copy therefore leaves
// dst as it was, and src may even lie inside an array that dst owns.
HRESULT VariantCopy(VARIANTARG* dst, const VARIANTARG* src)
{
    if (!dst || !src) return E_INVALIDARG;
    if (!IsValidVariantType(src->vt)) return DISP_E_BADVARTYPE;
    if (dst == src) return S_OK;
    // This bitwise copy is all that numbers and references need; a copied reference points at the
    // same target. Owned contents are duplicated below.
    VARIANT tmp = *src;
    if (!IsByRef(src)) {
        if (src->vt & VT_ARRAY) {
            tmp.parray = nullptr;
            if (src->parray) {
                HRESULT hr = SafeArrayCopy(src->parray, &tmp.parray);
                if (FAILED(hr)) return hr;
            }
        } else if (src->vt == VT_BSTR) {
            if (src->bstrVal) {
                // Copies by length, so zero characters inside the string do not end it.
                tmp.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
                if (!tmp.bstrVal) return E_OUTOFMEMORY;
            }
        } else if (src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) {
            if (src->punkVal) src->punkVal->AddRef();
        }
    }
    HRESULT hr = VariantClear(dst);
    if (FAILED(hr)) {
        // The copy was not handed over, so its string, array or object reference has to be
        // released here.
        VariantClear(&tmp);
        return hr;
    }
    *dst = tmp;
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dst, const VARIANTARG* src)
{
    if (!dst || !src) return E_INVALIDARG;
    if (!IsValidVariantType(src->vt)) return DISP_E_BADVARTYPE;
    if (!IsByRef(src)) return VariantCopy(dst, src);
    // `v` only borrows what the reference points at and must not be cleared: that would free the
    // contents of the caller's variable.
    VARIANT v;
    VariantInit(&v);
    VARTYPE base = VARTYPE(src->vt & ~VT_BYREF);
    if (base == VT_VARIANT) {
        // One level of reference: a variant referring to another reference is refused.
        if (!src->pvarVal || IsByRef(src->pvarVal)) return E_INVALIDARG;
        return VariantCopy(dst, src->pvarVal);
    }
    v.vt = base;
    if (base & VT_ARRAY)
        v.parray = *src->pparray;
    else
        switch (base) {
        // Types of the same size share one read, since only the bits move and v.vt already says
        // how to interpret them. A float, for example, is carried over as a 32-bit integer.
        case VT_I1:
        case VT_UI1: v.bVal = *src->pbVal; break;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL: v.iVal = *src->piVal; break;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR:
        case VT_R4: v.lVal = *src->plVal; break;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_DATE:
        case VT_CY: v.llVal = *src->pllVal; break;
        case VT_BSTR: v.bstrVal = *src->pbstrVal; break;
        case VT_UNKNOWN:
        case VT_DISPATCH: v.punkVal = *src->ppunkVal; break;
        // VT_DECIMAL by reference passes the type check above and ends here.
        default: return DISP_E_BADVARTYPE;
        }
    return VariantCopy(dst, &v);  // deep copy of the referenced value
}

// Because the source is copied first, dst and srcIn may be the same variant, which converts it in
// place. A reference is allowed as source but not as target type.
HRESULT VariantChangeType(VARIANTARG* dst, const VARIANTARG* srcIn, USHORT wFlags, VARTYPE vt)
{
    if (!dst || !srcIn) return E_INVALIDARG;
    if (!IsValidVariantType(srcIn->vt) || !IsValidVariantType(vt) || (vt & VT_BYREF)) return DISP_E_BADVARTYPE;
    VARIANT src;
    VariantInit(&src);
    HRESULT hr = VariantCopyInd(&src, srcIn);
    if (FAILED(hr)) return hr;

    VARIANT res;
    VariantInit(&res);
    hr = Coerce(src, wFlags, vt, &res);
    VariantClear(&src);
    if (FAILED(hr)) {
        VariantClear(&res);
        return hr;  // the destination is left as it was
    }
    // Set only after success: until then an empty type keeps VariantClear from interpreting a
    // value that was never completed.
    res.vt = vt;  // the coercion wrote the value only
    HRESULT hc = VariantClear(dst);
    if (FAILED(hc)) {
        VariantClear(&res);
        return hc;
    }
    *dst = res;
    return S_OK;
}

}  // extern "C"
