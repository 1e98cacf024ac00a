// The Automation rules a host written for Windows relies on: coercions of VariantChangeType,
// invalid types, omitted arguments, default properties, string lengths and safe-array limits.
#include "platform/com/com.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Writing through llVal sets all 64 bits of the value at once. The narrower helpers pass 0 and
// then overwrite just their own union member, so the bytes beside it are zero instead of stack
// garbage.
VARIANT Make(VARTYPE vt, LONGLONG bits)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    v.llVal = bits;
    return v;
}
VARIANT Bool(VARIANT_BOOL b)
{
    VARIANT v = Make(VT_BOOL, 0);
    v.boolVal = b;
    return v;
}
VARIANT I2(SHORT x)
{
    VARIANT v = Make(VT_I2, 0);
    v.iVal = x;
    return v;
}
VARIANT I4(LONG x)
{
    VARIANT v = Make(VT_I4, 0);
    v.lVal = x;
    return v;
}
VARIANT UI2(USHORT x)
{
    VARIANT v = Make(VT_UI2, 0);
    v.uiVal = x;
    return v;
}
VARIANT UI4(ULONG x)
{
    VARIANT v = Make(VT_UI4, 0);
    v.ulVal = x;
    return v;
}
VARIANT I8(LONGLONG x) { return Make(VT_I8, x); }
VARIANT R4(float x)
{
    VARIANT v = Make(VT_R4, 0);
    v.fltVal = x;
    return v;
}
VARIANT R8(double x)
{
    VARIANT v = Make(VT_R8, 0);
    v.dblVal = x;
    return v;
}
// The variant owns the new string, so whoever holds the result has to VariantClear it. The table
// rows below rely on their loop for that.
VARIANT Str(const char* s)
{
    VARIANT v = Make(VT_BSTR, 0);
    v.bstrVal = SysAllocStringUtf8(s);
    return v;
}
// Automation marks an optional argument that was left out with this error code in a VT_ERROR
// variant, so it is a value of its own kind and differs from VT_EMPTY.
VARIANT Missing()
{
    VARIANT v = Make(VT_ERROR, 0);
    v.scode = DISP_E_PARAMNOTFOUND;
    return v;
}

// The converted value as text: integers in full, reals as %.17g, strings as they are.
std::string Show(const VARIANT& v)
{
    // Both real formats fit with room to spare: %.17g needs at most about 24 characters, counting
    // sign, point and exponent.
    char b[64];
    switch (v.vt) {
    case VT_I1: return std::to_string(int(v.cVal));
    case VT_UI1: return std::to_string(v.bVal);
    case VT_I2: return std::to_string(v.iVal);
    case VT_UI2: return std::to_string(v.uiVal);
    case VT_I4: return std::to_string(v.lVal);
    case VT_UI4: return std::to_string(v.ulVal);
    case VT_I8: return std::to_string(v.llVal);
    case VT_UI8: return std::to_string(v.ullVal);
    // The raw number is shown, not true or false, so a result of 1 would read "1" and fail against
    // the expected VARIANT_TRUE, "-1".
    case VT_BOOL: return std::to_string(v.boolVal);
    case VT_R4: std::snprintf(b, sizeof b, "%.9g", double(v.fltVal)); return b;
    case VT_R8: std::snprintf(b, sizeof b, "%.17g", v.dblVal); return b;
    // Currency is a 64-bit integer scaled by 10000 and is shown unscaled: 1.25 appears as "12500".
    // It shares its storage with llVal.
    case VT_CY: return std::to_string(v.llVal);
    case VT_BSTR: return BstrToUtf8(v.bstrVal);
    // No row expects this text, so a result of an unlisted type cannot pass by accident.
    default: return "?";
    }
}

// One conversion and its expected outcome. The row owns the variant in its input, which the loop
// clears after use. The expected text stays null in rows that expect a failure, so it must not be
// compared there.
struct Coercion {
    const char* what;
    VARIANT in;
    VARTYPE to;
    USHORT flags;
    HRESULT hr;
    const char* value;  // when hr is S_OK
};

}  // namespace

// Runs a table of single conversions and checks result code, type and value. Neighbouring rows
// often differ in one point only. The number -1 as VT_I4 becomes 4294967295 in VT_UI4 because the
// bits are kept, while the text "-1" overflows there because text is checked against the range of
// the target.
TEST(AutomationRules, ChangeTypeGivesTheWindowsValues)
{
    // NaN compares false with both bounds, so a range check that only rejects values below the
    // minimum or above the maximum would let it through. Its row pins the overflow result.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Worked numbers for the less obvious rows: 2147483647.5 lies halfway and rounds to the even
    // 2147483648, which no longer fits, while -2147483648.5 rounds to the even -2147483648, which
    // does. True counts as -1, so as currency it is -1 * 10000. VT_R8 text carries up to 15
    // significant digits: 123456789012345 is written out, but 1e15 would need 16 and switches to
    // an exponent. VT_R4 text carries 7, which makes 3.14159274 read 3.141593.
    std::vector<Coercion> cases = {
        // Booleans: VARIANT_TRUE is all bits set in every integer width; any non-zero is true.
        {"true to UI1", Bool(VARIANT_TRUE), VT_UI1, 0, S_OK, "255"},
        {"true to UI2", Bool(VARIANT_TRUE), VT_UI2, 0, S_OK, "65535"},
        {"true to UI4", Bool(VARIANT_TRUE), VT_UI4, 0, S_OK, "4294967295"},
        {"true to UI8", Bool(VARIANT_TRUE), VT_UI8, 0, S_OK, "18446744073709551615"},
        {"true to I1", Bool(VARIANT_TRUE), VT_I1, 0, S_OK, "-1"},
        {"true to R8", Bool(VARIANT_TRUE), VT_R8, 0, S_OK, "-1"},
        {"true to CY", Bool(VARIANT_TRUE), VT_CY, 0, S_OK, "-10000"},
        {"true to text", Bool(VARIANT_TRUE), VT_BSTR, 0, S_OK, "-1"},
        {"true to alpha text", Bool(VARIANT_TRUE), VT_BSTR, VARIANT_ALPHABOOL, S_OK, "True"},
        {"false to text", Bool(VARIANT_FALSE), VT_BSTR, 0, S_OK, "0"},
        {"1 is true", Bool(1), VT_I2, 0, S_OK, "-1"},
        {"7 to bool", I4(7), VT_BOOL, 0, S_OK, "-1"},
        {"0 to bool", I4(0), VT_BOOL, 0, S_OK, "0"},
        {"text True to bool", Str(" true "), VT_BOOL, 0, S_OK, "-1"},
        {"text 0 to bool", Str("0"), VT_BOOL, 0, S_OK, "0"},
        {"text True is no number", Str("True"), VT_I4, 0, DISP_E_TYPEMISMATCH, nullptr},
        // Same-width signed and unsigned types keep the bits; other widths check the range.
        {"I2 -1 to UI2", I2(-1), VT_UI2, 0, S_OK, "65535"},
        {"UI2 65535 to I2", UI2(65535), VT_I2, 0, S_OK, "-1"},
        {"I4 -1 to UI4", I4(-1), VT_UI4, 0, S_OK, "4294967295"},
        {"UI4 max to I4", UI4(0xFFFFFFFFu), VT_I4, 0, S_OK, "-1"},
        {"I8 -1 to UI8", I8(-1), VT_UI8, 0, S_OK, "18446744073709551615"},
        {"I4 -1 to UI2", I4(-1), VT_UI2, 0, DISP_E_OVERFLOW, nullptr},
        {"I4 70000 to I2", I4(70000), VT_I2, 0, DISP_E_OVERFLOW, nullptr},
        {"UI4 max to I8", UI4(0xFFFFFFFFu), VT_I8, 0, S_OK, "4294967295"},
        {"I8 max to I4", I8(std::numeric_limits<LONGLONG>::max()), VT_I4, 0, DISP_E_OVERFLOW, nullptr},
        // Reals round half to even and overflow at the exact bounds.
        {"2.5 to I4", R8(2.5), VT_I4, 0, S_OK, "2"},
        {"-2.5 to I4", R8(-2.5), VT_I4, 0, S_OK, "-2"},
        {"3.5 to I4", R8(3.5), VT_I4, 0, S_OK, "4"},
        {"2147483647.4 to I4", R8(2147483647.4), VT_I4, 0, S_OK, "2147483647"},
        {"2147483647.5 to I4", R8(2147483647.5), VT_I4, 0, DISP_E_OVERFLOW, nullptr},
        {"-2147483648.5 to I4", R8(-2147483648.5), VT_I4, 0, S_OK, "-2147483648"},
        {"2^63 to I8", R8(9223372036854775808.0), VT_I8, 0, DISP_E_OVERFLOW, nullptr},
        {"NaN to I4", R8(nan), VT_I4, 0, DISP_E_OVERFLOW, nullptr},
        {"1.25 to CY", R8(1.25), VT_CY, 0, S_OK, "12500"},
        // Numbers to text.
        {"small real", R8(0.000056789), VT_BSTR, 0, S_OK, "0.000056789"},
        {"1E+15", R8(1e15), VT_BSTR, 0, S_OK, "1E+15"},
        {"15 digits", R8(123456789012345.0), VT_BSTR, 0, S_OK, "123456789012345"},
        {"1E-16", R8(1e-16), VT_BSTR, 0, S_OK, "1E-16"},
        {"-0.25", R8(-0.25), VT_BSTR, 0, S_OK, "-0.25"},
        {"one third", R8(1.0 / 3.0), VT_BSTR, 0, S_OK, "0.333333333333333"},
        {"2.5E+20", R8(2.5e20), VT_BSTR, 0, S_OK, "2.5E+20"},
        {"R4 tenth", R4(0.1f), VT_BSTR, 0, S_OK, "0.1"},
        {"R4 pi", R4(3.14159274f), VT_BSTR, 0, S_OK, "3.141593"},
        {"R4 1E+07", R4(1.0e7f), VT_BSTR, 0, S_OK, "1E+07"},
        {"I8 min to text", I8(std::numeric_limits<LONGLONG>::min()), VT_BSTR, 0, S_OK, "-9223372036854775808"},
        // Text to 64-bit integers exactly; overflow is reported.
        {"I8 max text", Str("9223372036854775807"), VT_I8, 0, S_OK, "9223372036854775807"},
        {"I8 min text", Str("-9223372036854775808"), VT_I8, 0, S_OK, "-9223372036854775808"},
        {"I8 max + 1 text", Str("9223372036854775808"), VT_I8, 0, DISP_E_OVERFLOW, nullptr},
        {"UI8 max text", Str("18446744073709551615"), VT_UI8, 0, S_OK, "18446744073709551615"},
        {"UI8 max + 1 text", Str("18446744073709551616"), VT_UI8, 0, DISP_E_OVERFLOW, nullptr},
        {"-1 text to UI4", Str("-1"), VT_UI4, 0, DISP_E_OVERFLOW, nullptr},
        {"blanks around", Str(" 42 "), VT_I4, 0, S_OK, "42"},
        {"decimal text", Str("2.5"), VT_I4, 0, S_OK, "2"},
        {"exponent text", Str("1e3"), VT_I4, 0, S_OK, "1000"},
        {"no number", Str("abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, nullptr},
        {"empty text", Str(""), VT_R8, 0, DISP_E_TYPEMISMATCH, nullptr},
        {"infinity text", Str("inf"), VT_R8, 0, DISP_E_TYPEMISMATCH, nullptr},
        {"huge text", Str("1e999"), VT_R8, 0, DISP_E_OVERFLOW, nullptr},
        // An omitted argument (and any error code) is no number or text.
        {"omitted to I4", Missing(), VT_I4, 0, DISP_E_TYPEMISMATCH, nullptr},
        {"omitted to text", Missing(), VT_BSTR, 0, DISP_E_TYPEMISMATCH, nullptr},
        {"omitted to bool", Missing(), VT_BOOL, 0, DISP_E_TYPEMISMATCH, nullptr},
        {"I4 to error", I4(5), VT_ERROR, 0, DISP_E_TYPEMISMATCH, nullptr},
        {"null to I4", Make(VT_NULL, 0), VT_I4, 0, DISP_E_TYPEMISMATCH, nullptr},
        {"empty to I4", Make(VT_EMPTY, 0), VT_I4, 0, S_OK, "0"},
        {"empty to text", Make(VT_EMPTY, 0), VT_BSTR, 0, S_OK, ""},
    };
    // Taken by reference so that clearing the input at the end empties the row itself. With a
    // copy, the row would keep a pointer to a freed string.
    for (Coercion& c : cases) {
        VARIANT out = I4(-77);  // a failed conversion leaves it as it is
        HRESULT hr = VariantChangeType(&out, &c.in, c.flags, c.to);
        EXPECT_EQ(hr, c.hr) << c.what;
        // Both codes are tested because the expected text is null in failure rows and comparing
        // with it would be undefined. When the codes disagree, the check above has already
        // reported it. The other branch looks at the actual code, so an unexpected failure must
        // leave the target alone too.
        if (c.hr == S_OK && hr == S_OK) {
            EXPECT_EQ(out.vt, c.to) << c.what;
            EXPECT_EQ(Show(out), c.value) << c.what;
        } else if (FAILED(hr)) {
            EXPECT_EQ(out.vt, VT_I4) << c.what;
            EXPECT_EQ(out.lVal, -77) << c.what;
        }
        // Frees the string a conversion to VT_BSTR produced; for the plain numbers it only resets
        // the type.
        VariantClear(&out);
        VariantClear(&c.in);
    }
    // An error code converts to no other type in the table, but asking for VT_ERROR itself is a
    // plain copy and keeps the code.
    VARIANT e = Missing(), copy;
    VariantInit(&copy);
    EXPECT_EQ(VariantChangeType(&copy, &e, 0, VT_ERROR), S_OK);
    EXPECT_EQ(copy.scode, DISP_E_PARAMNOTFOUND);
}

TEST(AutomationRules, InvalidTypesAreRefused)
{
    // The list mixes numbers that are no variant type, types that are not allowed in a variant,
    // and modifiers on a base that carries no data. VT_VARIANT is refused only when it stands
    // alone: with VT_BYREF it is valid, as used further down.
    const VARTYPE bad[] = {15,
                           VT_VOID,
                           VT_HRESULT,
                           99,
                           VARTYPE(VT_VECTOR | VT_I4),
                           VARTYPE(VT_RESERVED | VT_I4),
                           VARTYPE(VT_BYREF | VT_EMPTY),
                           VARTYPE(VT_ARRAY | VT_NULL),
                           VT_VARIANT};
    for (VARTYPE vt : bad) {
        VARIANT v = Make(vt, 0), out;
        VariantInit(&out);
        // The refused clear must leave the type in place, because the next three calls use the
        // same variant as their bad source.
        EXPECT_EQ(VariantClear(&v), DISP_E_BADVARTYPE) << vt;
        EXPECT_EQ(v.vt, vt) << "nothing changed";
        EXPECT_EQ(VariantCopy(&out, &v), DISP_E_BADVARTYPE) << vt;
        EXPECT_EQ(VariantCopyInd(&out, &v), DISP_E_BADVARTYPE) << vt;
        EXPECT_EQ(VariantChangeType(&out, &v, 0, VT_I4), DISP_E_BADVARTYPE) << vt;
        VARIANT ok = I4(1);
        // Here the source is valid and only the requested type is bad, so the target type needs a
        // check of its own.
        EXPECT_EQ(VariantChangeType(&out, &ok, 0, vt), DISP_E_BADVARTYPE) << vt;
        // None of the four refused calls above may have written to the target.
        EXPECT_EQ(out.vt, VT_EMPTY);
    }
    // A null string copies as a null string; clearing leaves VT_EMPTY.
    VARIANT s = Make(VT_BSTR, 0), d = I4(3);
    // The target holds a number beforehand, so the type and the null pointer checked next can only
    // come from the copy.
    ASSERT_EQ(VariantCopy(&d, &s), S_OK);
    EXPECT_EQ(d.vt, VT_BSTR);
    EXPECT_EQ(d.bstrVal, nullptr);
    EXPECT_EQ(VariantClear(&d), S_OK);
    EXPECT_EQ(d.vt, VT_EMPTY);
    // A reference to a reference is refused.
    VARIANT inner = I4(9), ref = Make(VARTYPE(VT_BYREF | VT_VARIANT), 0), refref = ref;
    // The second reference was copied from the first while both were still null, so each gets its
    // own target here: ref leads to the number, refref leads to ref.
    ref.pvarVal = &inner;
    refref.pvarVal = &ref;
    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(VariantCopyInd(&out, &ref), S_OK);
    EXPECT_EQ(out.lVal, 9);
    // Just one VT_BYREF | VT_VARIANT step is followed. From ref that step reaches the 9; from
    // refref it reaches another reference of the same kind, and the call fails.
    EXPECT_EQ(VariantCopyInd(&out, &refref), E_INVALIDARG);
}

namespace {

// An automation object whose default property is 42.
class DefaultValueObject : public IDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *ppv = this;
            // The pointer handed out carries a reference that the caller must release.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Reaching zero does not delete anything, since the object lives on the test's stack. The
    // count exists only to be compared at the end.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override
    {
        // The flags are tested as a bit mask, so a caller may combine the property get with other
        // call kinds. Any other member id or call kind is reported as not found.
        if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET)) return DISP_E_MEMBERNOTFOUND;
        ++gets;
        *result = I4(42);
        return S_OK;
    }
    // Starts at 1 for the test's own hold, so balanced callers bring it back to exactly 1.
    ULONG refs = 1;
    int gets = 0;
};

}  // namespace

TEST(AutomationRules, AnObjectPassedForAValueGivesItsDefaultProperty)
{
    DefaultValueObject object;
    VARIANT v = Make(VT_DISPATCH, 0), out;
    // The pointer is stored without an AddRef, so this variant must not be cleared: VariantClear
    // would release a reference that was never taken and leave the count at 0.
    v.pdispVal = &object;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_I4), S_OK);
    EXPECT_EQ(out.lVal, 42);
    ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_BSTR), S_OK);
    EXPECT_EQ(BstrToUtf8(out.bstrVal), "42");
    VariantClear(&out);
    // The flag forbids reading the default property, which leaves nothing to convert. The count of
    // 2 below shows that the object was not even asked.
    EXPECT_EQ(VariantChangeType(&out, &v, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(object.gets, 2);
    // Every reference taken during the three conversions was given back.
    EXPECT_EQ(object.refs, 1u);
}

TEST(AutomationRules, BytesAndStringsConvertIntoEachOther)
{
    VARIANT bytes = Make(VARTYPE(VT_ARRAY | VT_UI1), 0), text;
    bytes.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
    const BYTE ab[4] = {'A', 0, 'B', 0};
    // The four bytes are two UTF-16 units in little-endian order: 'A', 0 is the unit for A and
    // 'B', 0 the one for B. The bytes are taken as they are, not widened one by one.
    std::memcpy(bytes.parray->pvData, ab, 4);
    VariantInit(&text);
    ASSERT_EQ(VariantChangeType(&text, &bytes, 0, VT_BSTR), S_OK);
    EXPECT_EQ(BstrToUtf8(text.bstrVal), "AB");
    VARIANT back;
    VariantInit(&back);
    ASSERT_EQ(VariantChangeType(&back, &text, 0, VARTYPE(VT_ARRAY | VT_UI1)), S_OK);
    // Two characters of two bytes each give four elements; the terminator is not part of the
    // array.
    ASSERT_EQ(back.parray->rgsabound[0].cElements, 4u);
    EXPECT_EQ(std::memcmp(back.parray->pvData, ab, 4), 0);
    VariantClear(&back);
    VariantClear(&text);
    VariantClear(&bytes);
}

TEST(AutomationRules, StringLengthsNeverOverrun)
{
    // Adding a length prefix and a terminator to this size would wrap a 32-bit sum and give a tiny
    // block, so the request has to fail.
    EXPECT_EQ(SysAllocStringByteLen("x", 0xFFFFFFFFu), nullptr);
    // The length is in characters: 0x80000000 * 2 is 2^32, which is 0 in 32 bits.
    EXPECT_EQ(SysAllocStringLen(u"x", 0x80000000u), nullptr);
    BSTR odd = SysAllocStringByteLen("abc", 3);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    const char* bytes = reinterpret_cast<const char*>(odd);
    EXPECT_EQ(std::string(bytes, 4), std::string("abc\0", 4)) << "the last byte kept, then a NUL";
    SysFreeString(odd);

    BSTR s = SysAllocString(u"hello");
    // The source is the string being resized and holds only five characters, far fewer than the
    // new length. No more than the old contents may be read, and the rest must come out as zeros,
    // as the checks at positions 5 and 999999 show.
    ASSERT_TRUE(SysReAllocStringLen(&s, s, 1000000));
    ASSERT_EQ(SysStringLen(s), 1000000u);
    EXPECT_EQ(std::u16string(s, 5), u"hello");
    EXPECT_EQ(s[5], 0);
    EXPECT_EQ(s[999999], 0);
    // The source now points into the middle of the block being replaced. Its characters have to be
    // copied before that block is freed or overwritten.
    ASSERT_TRUE(SysReAllocStringLen(&s, s + 1, 2));
    EXPECT_EQ(std::u16string(s, 2), u"el");
    SysFreeString(s);
}

TEST(AutomationRules, SafeArrayLocksFlagsAndFixedSize)
{
    SAFEARRAY* a = SafeArrayCreateVector(VT_I4, 0, 4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->fFeatures, FADF_HAVEVARTYPE);
    for (int i = 0; i < 65535; ++i) ASSERT_EQ(SafeArrayLock(a), S_OK) << i;
    // The lock count is 16 bits wide. One more lock would wrap it to 0, and an array still in use
    // would look free to destroy or resize.
    EXPECT_EQ(SafeArrayLock(a), E_UNEXPECTED);
    void* data = nullptr;
    // Accessing the data takes a lock as well, so it hits the same limit; the count stays at 65535
    // after both refusals.
    EXPECT_EQ(SafeArrayAccessData(a, &data), E_UNEXPECTED);
    EXPECT_EQ(a->cLocks, 65535);
    for (int i = 0; i < 65535; ++i) ASSERT_EQ(SafeArrayUnlock(a), S_OK);
    // At zero the count must not drop further, or it would wrap to 65535 and the array would stay
    // locked.
    EXPECT_EQ(SafeArrayUnlock(a), E_UNEXPECTED);
    a->fFeatures |= FADF_FIXEDSIZE;
    SAFEARRAYBOUND b = {8, 0};
    // No lock is held any more, so the refusal comes from the fixed-size flag alone although the
    // code speaks of a lock.
    EXPECT_EQ(SafeArrayRedim(a, &b), DISP_E_ARRAYISLOCKED);
    // With the flag gone the same resize succeeds. The cast is needed because ~ promotes its
    // operand to int.
    a->fFeatures &= USHORT(~FADF_FIXEDSIZE);
    EXPECT_EQ(SafeArrayRedim(a, &b), S_OK);
    SafeArrayDestroy(a);

    // Interface arrays are marked as having an interface id instead of a stored element type.
    struct {
        VARTYPE vt;
        USHORT features;
    } flags[] = {
        {VT_BSTR, USHORT(FADF_BSTR | FADF_HAVEVARTYPE)},
        {VT_VARIANT, USHORT(FADF_VARIANT | FADF_HAVEVARTYPE)},
        {VT_UNKNOWN, USHORT(FADF_UNKNOWN | FADF_HAVEIID)},
        {VT_DISPATCH, USHORT(FADF_DISPATCH | FADF_HAVEIID)},
        {VT_UI1, FADF_HAVEVARTYPE},
    };
    for (auto& f : flags) {
        SAFEARRAY* s = SafeArrayCreateVector(f.vt, 0, 2);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->fFeatures, f.features) << f.vt;
        VARTYPE vt = 0;
        // The type must be reported for VT_UNKNOWN and VT_DISPATCH too, although those arrays lack
        // FADF_HAVEVARTYPE.
        EXPECT_EQ(SafeArrayGetVartype(s, &vt), S_OK);
        EXPECT_EQ(vt, f.vt);
        SafeArrayDestroy(s);
    }
}

TEST(AutomationRules, ComBoundaryReportsWhatEscaped)
{
    // The exception must not leave the call: it comes back as a result code, and its message goes
    // into the thread's error info. The lambda states its return type because it has no return
    // statement to deduce it from.
    HRESULT hr = ComBoundary([]() -> HRESULT { throw std::runtime_error("disk on fire"); });
    EXPECT_EQ(hr, E_UNEXPECTED);
    IErrorInfo* ei = nullptr;
    // Fetching the error also removes it from the thread, so the second fetch below can only
    // return the second error.
    ASSERT_EQ(GetErrorInfo(0, &ei), S_OK);
    BSTR text = nullptr;
    ei->GetDescription(&text);
    EXPECT_EQ(BstrToUtf8(text), "disk on fire");
    SysFreeString(text);
    ei->Release();
    // Running out of memory gets its own code and a fixed text, since what() of bad_alloc differs
    // between standard libraries.
    EXPECT_EQ(ComBoundary([]() -> HRESULT { throw std::bad_alloc(); }), E_OUTOFMEMORY);
    ASSERT_EQ(GetErrorInfo(0, &ei), S_OK);
    ei->GetDescription(&text);
    EXPECT_EQ(BstrToUtf8(text), "Out of memory.");
    SysFreeString(text);
    ei->Release();
}
