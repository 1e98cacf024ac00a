// Every member of IAudioEditor3 and of each sub-interface, a row each: the member's vtable slot
// (from its C++ declaration and in the dispatch table), and one call through that slot and one
// through IDispatch::Invoke by its DISPID with the same arguments, which must agree.
#include "EditorFixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>

using namespace editortest;

namespace {

// Itanium C++ ABI: a pointer to a virtual member function holds 1 + the byte offset of its entry.
template <class P>
size_t VtableSlotOf(P pmf)
{
    // Such a pointer is two words, the function part and the adjustment of this. Another size
    // would mean a different layout, and the arithmetic below would be meaningless.
    static_assert(sizeof(P) == 2 * sizeof(void*));
    uintptr_t words[2];
    // C++ has no cast from a member pointer to an integer, so the bytes are copied out.
    std::memcpy(words, &pmf, sizeof words);
    // An even first word is the address of a non-virtual function. The largest size_t is returned
    // because no row can have it as its slot.
    if ((words[0] & 1) == 0) return size_t(-1);
    // With 8-byte pointers a first word of 57 means offset 56, hence slot 7: the first one after
    // the three entries of IUnknown and the four of IDispatch.
    return (words[0] - 1) / sizeof(void*);
}

// The VARTYPE under which a value of type T travels in a VARIANT. VT_EMPTY is the answer for types
// without one, and Param then leaves the argument empty.
template <class T>
constexpr VARTYPE VtOf()
{
    // The order matters for interfaces: IDispatch* is tested before the general case, which it
    // would match as well, since IDispatch derives from IUnknown.
    if constexpr (std::is_same_v<T, LONG>)
        return VT_I4;
    else if constexpr (std::is_same_v<T, SHORT>)
        return VT_I2;  // VARIANT_BOOL too: coerced
    else if constexpr (std::is_same_v<T, BYTE>)
        return VT_UI1;
    else if constexpr (std::is_same_v<T, ULONG>)
        return VT_UI4;
    else if constexpr (std::is_same_v<T, float>)
        return VT_R4;
    else if constexpr (std::is_same_v<T, double>)
        return VT_R8;
    else if constexpr (std::is_same_v<T, LONGLONG>)
        return VT_I8;
    else if constexpr (std::is_same_v<T, BSTR>)
        return VT_BSTR;
    else if constexpr (std::is_same_v<T, VARIANT>)
        return VT_VARIANT;
    else if constexpr (std::is_same_v<T, IDispatch*>)
        return VT_DISPATCH;
    else if constexpr (std::is_pointer_v<T> && std::is_base_of_v<IUnknown, std::remove_pointer_t<T>>)
        return VT_UNKNOWN;
    else
        return VT_EMPTY;
}

// True for pointers to a type derived from IUnknown. Such values are compared by object identity
// and released, not compared as plain addresses.
template <class T>
constexpr bool kIsInterface = std::is_pointer_v<T>&& std::is_base_of_v<IUnknown, std::remove_pointer_t<T>>;

// The element type of the array arguments of the call being tried (found by asking Invoke).
VARTYPE g_arrayElement = VT_UI1;

// A 1 x 1 image in the layout of SetSpectralBitmap.
const BYTE kTinyBitmap[12] = {1, 0, 0, 0, 1, 0, 0, 0, 0x30, 0x20, 0x10, 0xFF};

// One object may hand out different pointers for different interfaces. COM guarantees equal
// pointers only for IUnknown, so both sides are asked for that before comparing.
bool SameObject(IUnknown* a, IUnknown* b)
{
    // With a null on either side the two are the same only if both are null.
    if (!a || !b) return a == b;
    CComPtr<IUnknown> ua, ub;
    a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ua));
    b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&ub));
    return ua == ub;
}

// Decides whether the slot call and Invoke produced the same value. How deep it looks depends on
// the type: a VARIANT is compared by its type tag alone, an array by being present and by its
// element count, not by its contents.
template <class T>
bool SameValue(const T& a, const T& b)
{
    // NaN differs from itself under ==, so two NaN results need their own test. For strings the
    // length comes from SysStringLen, which counts embedded zeros and gives 0 for null; a null and
    // an empty BSTR are therefore equal, and u"" keeps null out of memcmp.
    if constexpr (std::is_floating_point_v<T>)
        return a == b || (std::isnan(a) && std::isnan(b));
    else if constexpr (std::is_same_v<T, BSTR>)
        return SysStringLen(a) == SysStringLen(b) && std::memcmp(a ? a : u"", b ? b : u"", SysStringLen(a) * 2) == 0;
    else if constexpr (std::is_same_v<T, VARIANT>)
        return a.vt == b.vt;
    else if constexpr (std::is_same_v<T, SAFEARRAY*>)
        return (a == nullptr) == (b == nullptr) && (!a || SafeArrayElementCount(a) == SafeArrayElementCount(b));
    else if constexpr (kIsInterface<T>)
        return SameObject(a, b);
    else
        return a == b;
}

// Releases what a returned value owns, according to its type. Numbers own nothing and are just
// zeroed.
template <class T>
void Free(T& v)
{
    if constexpr (std::is_same_v<T, BSTR>)
        SysFreeString(v);
    else if constexpr (std::is_same_v<T, VARIANT>)
        VariantClear(&v);
    else if constexpr (std::is_same_v<T, SAFEARRAY*>) {
        // A call that failed or returned nothing leaves null here, so both arrays and interfaces
        // are tested before they are given back.
        if (v) SafeArrayDestroy(v);
    } else if constexpr (kIsInterface<T>) {
        if (v) v->Release();
    }
    // Resetting to the empty value makes a second Free of the same variable do nothing.
    v = T{};
}

// An argument of type A: what the vtable call gets and what Invoke gets.
template <class A>
struct Param {
    // False keeps the argument out of the comparison at the end of CheckCall: it is passed by
    // value, so no call can change it.
    static constexpr bool kPointer = false;
    // Value-initialized, so numbers are passed as 0 to both routes.
    A value{};
    A Vtbl() { return value; }
    void ToVariant(VARIANT& v)
    {
        VariantInit(&v);
        // Types without a VARTYPE, and interfaces, stay VT_EMPTY.
        if constexpr (VtOf<A>() != VT_EMPTY && !kIsInterface<A>) {
            v.vt = VtOf<A>();
            // The value members of a VARIANT share one address, so copying sizeof(A) bytes to it
            // fills the member that belongs to vt: 4 bytes for a LONG, 8 for a double.
            std::memcpy(&v.llVal, &value, sizeof(A));
        }
    }
};

template <>
struct Param<BSTR> {
    // A BSTR is itself a pointer to characters. Without this full specialization it would match
    // Param<T*> and be treated as an out value.
    static constexpr bool kPointer = false;
    // One empty string serves both calls and is freed in the destructor. A copied Param would free
    // it twice, so the tuple in CheckCall builds its elements in place.
    BSTR value = SysAllocString(u"");
    ~Param() { SysFreeString(value); }
    BSTR Vtbl() { return value; }
    void ToVariant(VARIANT& v)
    {
        VariantInit(&v);
        v.vt = VT_BSTR;
        // The VARIANT only borrows the string. CheckCall must not clear its argument array, or the
        // string would be freed here and there.
        v.bstrVal = value;
    }
};

template <>
struct Param<VARIANT> {
    static constexpr bool kPointer = false;
    // Passes an empty VARIANT by value, which owns nothing and needs no clearing.
    VARIANT Vtbl()
    {
        VARIANT v;
        VariantInit(&v);
        return v;
    }
    // The argument slot is itself a VARIANT, so the empty value is put there directly instead of
    // being wrapped as VT_VARIANT.
    void ToVariant(VARIANT& v) { VariantInit(&v); }
};

// A pointer: an out value, or an [in] pointer to the first of some values (RectWindow, a bitmap).
template <class T>
requires(!std::is_base_of_v<IUnknown, T>) struct Param<T*> {
    // True marks the argument for comparison after the calls.
    static constexpr bool kPointer = true;
    // Each route writes to its own array, so the second call cannot hide what the first one
    // returned. Sixteen elements leave room for members that read several values through the
    // pointer; a single out value lands in element 0.
    T viaSlot[16] = {};
    T viaInvoke[16] = {};
    Param()
    {
        if constexpr (std::is_same_v<T, VARIANT>) {
            VariantInit(&viaSlot[0]);
            VariantInit(&viaInvoke[0]);
        }
        // A BYTE pointer may be an image to read, so both arrays start with the same 12 bytes,
        // which fit in the 16. For an out value they are simply overwritten.
        if constexpr (std::is_same_v<T, BYTE>) {
            std::memcpy(viaSlot, kTinyBitmap, sizeof kTinyBitmap);
            std::memcpy(viaInvoke, kTinyBitmap, sizeof kTinyBitmap);
        }
    }
    ~Param()
    {
        // Out values are expected in element 0, so that is the one element of each array that is
        // released.
        Free(viaSlot[0]);
        Free(viaInvoke[0]);
    }
    T* Vtbl() { return viaSlot; }
    void ToVariant(VARIANT& v)
    {
        VariantInit(&v);
        // SAFEARRAY* does not say what the array holds, but Invoke may insist on it. The element
        // type is taken from g_arrayElement, so CheckCall has to set that before it fills the
        // arguments.
        if constexpr (std::is_same_v<T, SAFEARRAY*>)
            v.vt = VARTYPE(VT_BYREF | VT_ARRAY | g_arrayElement);
        else
            v.vt = VARTYPE(VT_BYREF | VtOf<T>());
        // Points Invoke at its own array, so a value returned by reference arrives in
        // viaInvoke[0].
        v.byref = viaInvoke;
    }
    // For arguments passed by reference to both routes. An array that was only read is unchanged
    // on both sides and compares equal.
    bool SameAsRefs() const { return SameValue(viaSlot[0], viaInvoke[0]); }
    // For a last argument left out of the Invoke call: its value then comes back in the result
    // VARIANT instead of viaInvoke.
    bool SameAsResult(const VARIANT& r) const
    {
        if constexpr (std::is_same_v<T, VARIANT>) {
            return SameValue(viaSlot[0], r);
        } else {
            // A bitwise view of the result that owns nothing. It must not go through Free, because
            // CheckCall clears the result itself and would release a string, array or interface a
            // second time.
            T fromResult{};
            std::memcpy(&fromResult, &r.llVal, sizeof(T));
            return SameValue(viaSlot[0], fromResult);
        }
    }
};

// An interface given to the member: none.
template <class T>
requires std::is_base_of_v<IUnknown, T>
struct Param<T*> {
    // Both routes see no object: null through the slot, VT_EMPTY through Invoke. An out interface
    // is a pointer to a pointer and matches the specialization above instead.
    static constexpr bool kPointer = false;
    T* Vtbl() { return nullptr; }
    void ToVariant(VARIANT& v) { VariantInit(&v); }
};

template <class P>
struct MemberTraits;
// Splits a member pointer's type into its interface and its argument types, which lets Check and
// the test's sub work from &Itf::member alone. It matches non-const members returning HRESULT.
template <class I, class... A>
struct MemberTraits<HRESULT (I::*)(A...)> {
    using Itf = I;
    using Args = std::tuple<A...>;
};

// Declared ahead because RowCheck takes a Row while Row stores a RowCheck.
struct Row;
using RowCheck = std::string (*)(IUnknown* object, const Row& row);

// One expected member. slot, dispid and kind are written by hand in the tables; declaredSlot and
// check come from the C++ declaration through ROW. Keeping the two sources apart is what lets the
// test notice when they disagree.
struct Row {
    UINT slot;
    DISPID dispid;
    WORD kind;
    const char* member;  // the C++ name: get_, put_ and putref_ name the property
    size_t declaredSlot;
    // Points to the Check instance for this member, so rows with quite different signatures fit in
    // one array.
    RowCheck check;
};

// Turns a C++ name into the name in the dispatch table: both put_Font and putref_Font become Font.
// PutAudioArray stays whole, as the prefixes are lower case and end in an underscore.
std::string DispName(const char* member)
{
    std::string s = member;
    for (const char* prefix : {"get_", "putref_", "put_"})
        if (s.rfind(prefix, 0) == 0) return s.substr(std::strlen(prefix));
    return s;
}

// Errors that speak of the Invoke call itself, such as an unknown DISPID or unsuitable arguments.
// CheckCall reports them separately because they suggest the member was never reached.
bool IsDispatchFailure(HRESULT hr)
{
    return hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_BADPARAMCOUNT || hr == DISP_E_TYPEMISMATCH ||
           hr == DISP_E_PARAMNOTFOUND || hr == DISP_E_UNKNOWNNAME;
}

std::string Hex(HRESULT hr)
{
    // "0x", eight digits and the final zero take 11 of the 16 characters.
    char b[16];
    // Failure codes are negative as HRESULT; the cast prints their bits, as in 0x80004005.
    std::snprintf(b, sizeof b, "0x%08X", unsigned(hr));
    return b;
}

// Calls one member twice, by vtable slot and by DISPID, and returns an empty string when both
// agree or else a text saying how they differ. Agreement includes failing with the same code, so a
// member need not succeed with zero arguments. The slot call comes first, and what it changes in
// the object is still there for Invoke.
template <class I, class... A, size_t... K>
std::string CheckCall(I* itf, const Row& row, std::index_sequence<K...>)
{
    // The int appended for Last gives a member without arguments a valid element 0 to look at. N >
    // 0 below then keeps it from counting as a real pointer argument, and args has N + 1 places
    // because an array cannot have length 0.
    constexpr size_t N = sizeof...(A);
    using Last = std::tuple_element_t<N == 0 ? 0 : N - 1, std::tuple<A..., int>>;
    // Only a pointer can be a return value, so this decides whether Invoke is first tried without
    // the last argument.
    constexpr bool lastIsPointer = N > 0 && Param<Last>::kPointer;

    // Holds both sets of values until the function ends; the destructors then release strings,
    // arrays and interfaces on every path.
    std::tuple<Param<A>...> params;
    void** vtbl = *reinterpret_cast<void***>(itf);
    using Fn = HRESULT (*)(I*, A...);
    // Calls the entry by the row's number, with the object as the first argument, as the ABI
    // passes this. Going through itf->member would use the compiler's own slot and prove nothing
    // about the number. A wrong number would call another member with these arguments.
    const HRESULT viaSlot = reinterpret_cast<Fn>(vtbl[row.slot])(itf, std::get<K>(params).Vtbl()...);

    // Invoke: the last pointer may be the retval (not passed); array arguments of one element type.
    VARIANT args[N + 1];
    VARIANT result;
    VariantInit(&result);
    HRESULT viaInvoke = DISP_E_BADPARAMCOUNT;
    bool retval = false;
    // A C++ signature does not show whether the last pointer is a return value, so both forms are
    // tried. With two arguments, the last a pointer, Invoke gets 1 argument first and then 2. With
    // no pointer at the end the first turn passes them all and the second is skipped.
    for (bool omitLast : {lastIsPointer, !lastIsPointer}) {
        if (omitLast && !lastIsPointer) continue;
        const UINT count = UINT(N - (omitLast ? 1 : 0));
        // The element type matters for array arguments alone. Other calls normally leave this loop
        // on the first turn, since another type would not change their arguments.
        for (VARTYPE elem : {VT_UI1, VT_R4, VT_INT, VT_I2}) {
            // Has to come before the arguments are filled, since ToVariant reads it.
            g_arrayElement = elem;
            size_t i = 0;
            // DISPPARAMS lists arguments from last to first. With three of them the first goes to
            // args[2] and the third to args[0]. An omitted last argument has i equal to count and
            // is passed over.
            auto put = [&](auto& p) {
                if (i < count) p.ToVariant(args[count - 1 - i]);
                ++i;
            };
            (put(std::get<K>(params)), ...);
            (void)put;  // members without arguments
            // Invoke expects the new value of a property as a named argument with this DISPID. It
            // is args[0], the last argument in C++ order, so the reversed filling already puts it
            // in place.
            DISPID named = DISPID_PROPERTYPUT;
            DISPPARAMS dp = {args, nullptr, count, 0};
            if (row.kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
                dp.rgdispidNamedArgs = &named;
                dp.cNamedArgs = 1;
            }
            // Each attempt may have left a value in result; clearing it first keeps a retry from
            // leaking it.
            VariantClear(&result);
            // Any result is collected here, also for kinds that return none; the variant then
            // stays empty.
            viaInvoke = itf->Invoke(row.dispid, IID_NULL, 0, row.kind, &dp, &result, nullptr, nullptr);
            // A type mismatch is the one reason to try another element type. Success and all other
            // errors end the search.
            if (viaInvoke != DISP_E_TYPEMISMATCH) break;
        }
        // A wrong argument count means the last pointer was a real argument, so the outer loop
        // goes on with the full list. Anything else settles the form, and retval records whether
        // the last value is in result.
        if (viaInvoke != DISP_E_BADPARAMCOUNT) {
            retval = omitLast;
            break;
        }
    }
    std::string failure;
    // This comes first: a dispatch error is a failure even if the slot call happened to return the
    // same code.
    if (IsDispatchFailure(viaInvoke))
        failure = "Invoke failed with " + Hex(viaInvoke);
    else if (viaSlot != viaInvoke)
        failure = "slot gave " + Hex(viaSlot) + ", Invoke " + Hex(viaInvoke);
    // Out values mean nothing after a failed call, so they are compared on success alone. viaSlot
    // is enough to test, since both codes are equal by now.
    if (failure.empty() && SUCCEEDED(viaSlot)) {
        size_t i = 0;
        auto compare = [&](auto& p) {
            using P = std::remove_reference_t<decltype(p)>;
            if constexpr (P::kPointer) {
                // If the last argument was left out, its value is in result and its viaInvoke is
                // still untouched, so comparing the two arrays would be wrong for it. Earlier
                // pointers went by reference and use the arrays.
                const bool isRetval = retval && i == N - 1;
                if (isRetval ? !p.SameAsResult(result) : !p.SameAsRefs())
                    failure = "the values differ (argument " + std::to_string(i) + ")";
            }
            // Counts arguments passed by value too, so that i stays the position in the signature
            // and N - 1 is really the last one.
            ++i;
        };
        (compare(std::get<K>(params)), ...);
        (void)compare;
    }
    // Must wait until the comparison is over, because SameAsResult looks into the strings, arrays
    // and interfaces that result owns.
    VariantClear(&result);
    return failure;
}

// One instance per member. The member pointer is a template argument, so the signature is known at
// compile time while the function itself has the common type RowCheck.
template <auto Pmf>
std::string Check(IUnknown* object, const Row& row)
{
    using Traits = MemberTraits<decltype(Pmf)>;
    using I = typename Traits::Itf;
    // Targets are kept as IUnknown, so the exact interface is asked for here. Its reference keeps
    // the object alive through both calls, even if one of them closes or replaces something.
    CComPtr<I> itf;
    if (FAILED(object->QueryInterface(InterfaceId<I>::value, reinterpret_cast<void**>(&itf))) || !itf)
        return "no interface";
    // The null tuple pointer is never read; it exists so that the argument types can be deduced
    // from Traits::Args and handed to CheckCall.
    return [&]<class... A>(std::tuple<A...>*) {
        return CheckCall<I, A...>(itf.p, row, std::index_sequence_for<A...>{});
    }(static_cast<typename Traits::Args*>(nullptr));
}

// A get and a put of one property share a DISPID, so the kind is needed to tell them apart, both
// for Invoke and in the search of the dispatch table.
constexpr WORD M = DISPATCH_METHOD;
constexpr WORD G = DISPATCH_PROPERTYGET;
constexpr WORD P = DISPATCH_PROPERTYPUT;
constexpr WORD R = DISPATCH_PROPERTYPUTREF;

// Builds a row from one mention of the member: its text, its declared slot and its call check
// cannot refer to different members. ROW(IAudioEditor3Scale, get_Font, 7, 1, G) puts the expected
// 7 beside the slot worked out from &IAudioEditor3Scale::get_Font.
#define ROW(Itf, member, slot, dispid, kind) \
    Row { slot, dispid, kind, #member, VtableSlotOf(&Itf::member), &Check<&Itf::member> }

// Slots begin at 7 in each table, after IUnknown (0 to 2) and IDispatch (3 to 6), and rise by one
// per row. Font has three entries under DISPID 1: a get, a put and the one putref in these tables.
const Row kScaleRows[] = {
    ROW(IAudioEditor3Scale, get_Font, 7, 1, G),         ROW(IAudioEditor3Scale, put_Font, 8, 1, P),
    ROW(IAudioEditor3Scale, putref_Font, 9, 1, R),      ROW(IAudioEditor3Scale, get_Type, 10, 2, G),
    ROW(IAudioEditor3Scale, put_Type, 11, 2, P),        ROW(IAudioEditor3Scale, get_Visible, 12, 3, G),
    ROW(IAudioEditor3Scale, put_Visible, 13, 3, P),     ROW(IAudioEditor3Scale, get_Grid, 14, 4, G),
    ROW(IAudioEditor3Scale, put_Grid, 15, 4, P),        ROW(IAudioEditor3Scale, get_Orientation, 16, 5, G),
    ROW(IAudioEditor3Scale, put_Orientation, 17, 5, P),
};

// DISPIDs 2 and 3 are not used here. From 4 on, a property with DISPID d has its get in slot 2d +
// 1 and its put in the next: 14 gives 29 and 30.
const Row kColorsRows[] = {
    ROW(IAudioEditor3Colors, get_Select, 7, 1, G),
    ROW(IAudioEditor3Colors, put_Select, 8, 1, P),
    ROW(IAudioEditor3Colors, get_FontMarker, 9, 4, G),
    ROW(IAudioEditor3Colors, put_FontMarker, 10, 4, P),
    ROW(IAudioEditor3Colors, get_Font, 11, 5, G),
    ROW(IAudioEditor3Colors, put_Font, 12, 5, P),
    ROW(IAudioEditor3Colors, get_Scales, 13, 6, G),
    ROW(IAudioEditor3Colors, put_Scales, 14, 6, P),
    ROW(IAudioEditor3Colors, get_PlayCursor, 15, 7, G),
    ROW(IAudioEditor3Colors, put_PlayCursor, 16, 7, P),
    ROW(IAudioEditor3Colors, get_Grid, 17, 8, G),
    ROW(IAudioEditor3Colors, put_Grid, 18, 8, P),
    ROW(IAudioEditor3Colors, get_DigitalWaveform, 19, 9, G),
    ROW(IAudioEditor3Colors, put_DigitalWaveform, 20, 9, P),
    ROW(IAudioEditor3Colors, get_Cursor, 21, 10, G),
    ROW(IAudioEditor3Colors, put_Cursor, 22, 10, P),
    ROW(IAudioEditor3Colors, get_CenterLine, 23, 11, G),
    ROW(IAudioEditor3Colors, put_CenterLine, 24, 11, P),
    ROW(IAudioEditor3Colors, get_Boundary, 25, 12, G),
    ROW(IAudioEditor3Colors, put_Boundary, 26, 12, P),
    ROW(IAudioEditor3Colors, get_Background, 27, 13, G),
    ROW(IAudioEditor3Colors, put_Background, 28, 13, P),
    ROW(IAudioEditor3Colors, get_AnalogWaveform, 29, 14, G),
    ROW(IAudioEditor3Colors, put_AnalogWaveform, 30, 14, P),
    ROW(IAudioEditor3Colors, get_CueMarker, 31, 15, G),
    ROW(IAudioEditor3Colors, put_CueMarker, 32, 15, P),
    ROW(IAudioEditor3Colors, get_RangeMarker, 33, 16, G),
    ROW(IAudioEditor3Colors, put_RangeMarker, 34, 16, P),
    ROW(IAudioEditor3Colors, get_RangeMarkerBackground, 35, 17, G),
    ROW(IAudioEditor3Colors, put_RangeMarkerBackground, 36, 17, P),
    ROW(IAudioEditor3Colors, get_SpectralLow, 37, 18, G),
    ROW(IAudioEditor3Colors, put_SpectralLow, 38, 18, P),
    ROW(IAudioEditor3Colors, get_SpectralHigh, 39, 19, G),
    ROW(IAudioEditor3Colors, put_SpectralHigh, 40, 19, P),
    ROW(IAudioEditor3Colors, get_EnvelopeWaveform, 41, 20, G),
    ROW(IAudioEditor3Colors, put_EnvelopeWaveform, 42, 20, P),
    ROW(IAudioEditor3Colors, get_EnvelopeBorder, 43, 21, G),
    ROW(IAudioEditor3Colors, put_EnvelopeBorder, 44, 21, P),
    ROW(IAudioEditor3Colors, get_Slider, 45, 22, G),
    ROW(IAudioEditor3Colors, put_Slider, 46, 22, P),
    ROW(IAudioEditor3Colors, get_UnSelectedChannel, 47, 23, G),
    ROW(IAudioEditor3Colors, put_UnSelectedChannel, 48, 23, P),
};

// Slots follow the order of declaration without gaps, whereas DISPIDs jump (1, 5, 6, 10, 11, 20).
// A new member's slot therefore cannot be read off its DISPID.
const Row kVisualizationRows[] = {
    ROW(IAudioEditor3Visualization, get_BorderType, 7, 1, G),
    ROW(IAudioEditor3Visualization, put_BorderType, 8, 1, P),
    ROW(IAudioEditor3Visualization, get_MousePointer, 9, 5, G),
    ROW(IAudioEditor3Visualization, put_MousePointer, 10, 5, P),
    ROW(IAudioEditor3Visualization, get_MouseCustom, 11, 6, G),
    ROW(IAudioEditor3Visualization, put_MouseCustom, 12, 6, P),
    ROW(IAudioEditor3Visualization, get_ViewType, 13, 10, G),
    ROW(IAudioEditor3Visualization, put_ViewType, 14, 10, P),
    ROW(IAudioEditor3Visualization, get_RecordType, 15, 11, G),
    ROW(IAudioEditor3Visualization, put_RecordType, 16, 11, P),
    ROW(IAudioEditor3Visualization, get_MarkerType, 17, 20, G),
    ROW(IAudioEditor3Visualization, put_MarkerType, 18, 20, P),
    ROW(IAudioEditor3Visualization, get_MarkerBarEnabled, 19, 21, G),
    ROW(IAudioEditor3Visualization, put_MarkerBarEnabled, 20, 21, P),
    ROW(IAudioEditor3Visualization, get_MarkerBackgroundEnabled, 21, 22, G),
    ROW(IAudioEditor3Visualization, put_MarkerBackgroundEnabled, 22, 22, P),
    ROW(IAudioEditor3Visualization, get_MarkerToolTipEnabled, 23, 24, G),
    ROW(IAudioEditor3Visualization, put_MarkerToolTipEnabled, 24, 24, P),
    ROW(IAudioEditor3Visualization, get_MarkerPointEnabled, 25, 25, G),
    ROW(IAudioEditor3Visualization, put_MarkerPointEnabled, 26, 25, P),
    ROW(IAudioEditor3Visualization, get_MarkerLabelEnabled, 27, 27, G),
    ROW(IAudioEditor3Visualization, put_MarkerLabelEnabled, 28, 27, P),
    ROW(IAudioEditor3Visualization, get_ChannelLabelEnabled, 29, 30, G),
    ROW(IAudioEditor3Visualization, put_ChannelLabelEnabled, 30, 30, P),
    ROW(IAudioEditor3Visualization, get_ChannelsInterval, 31, 31, G),
    ROW(IAudioEditor3Visualization, put_ChannelsInterval, 32, 31, P),
    ROW(IAudioEditor3Visualization, get_FastChannelResize, 33, 32, G),
    ROW(IAudioEditor3Visualization, put_FastChannelResize, 34, 32, P),
    ROW(IAudioEditor3Visualization, get_BoundaryEnabled, 35, 35, G),
    ROW(IAudioEditor3Visualization, put_BoundaryEnabled, 36, 35, P),
    ROW(IAudioEditor3Visualization, get_CenterLineEnabled, 37, 36, G),
    ROW(IAudioEditor3Visualization, put_CenterLineEnabled, 38, 36, P),
};

// The sample format members and FormatString have a get without a put, so the slots do not simply
// alternate: get_FormatString is 19 and get_Composer follows at 20.
const Row kFileInfoRows[] = {
    ROW(IAudioEditor3FileInfo, get_SampleRate, 7, 1, G),
    ROW(IAudioEditor3FileInfo, get_Channels, 8, 2, G),
    ROW(IAudioEditor3FileInfo, get_SampleSize, 9, 3, G),
    ROW(IAudioEditor3FileInfo, get_ChannelsMask, 10, 4, G),
    ROW(IAudioEditor3FileInfo, get_Title, 11, 7, G),
    ROW(IAudioEditor3FileInfo, put_Title, 12, 7, P),
    ROW(IAudioEditor3FileInfo, get_Year, 13, 8, G),
    ROW(IAudioEditor3FileInfo, put_Year, 14, 8, P),
    ROW(IAudioEditor3FileInfo, get_Artist, 15, 9, G),
    ROW(IAudioEditor3FileInfo, put_Artist, 16, 9, P),
    ROW(IAudioEditor3FileInfo, get_Album, 17, 10, G),
    ROW(IAudioEditor3FileInfo, put_Album, 18, 10, P),
    ROW(IAudioEditor3FileInfo, get_FormatString, 19, 11, G),
    ROW(IAudioEditor3FileInfo, get_Composer, 20, 12, G),
    ROW(IAudioEditor3FileInfo, put_Composer, 21, 12, P),
    ROW(IAudioEditor3FileInfo, get_URL, 22, 13, G),
    ROW(IAudioEditor3FileInfo, put_URL, 23, 13, P),
    ROW(IAudioEditor3FileInfo, get_Track, 24, 14, G),
    ROW(IAudioEditor3FileInfo, put_Track, 25, 14, P),
    ROW(IAudioEditor3FileInfo, get_EncodedBy, 26, 15, G),
    ROW(IAudioEditor3FileInfo, put_EncodedBy, 27, 15, P),
    ROW(IAudioEditor3FileInfo, get_Comments, 28, 16, G),
    ROW(IAudioEditor3FileInfo, put_Comments, 29, 16, P),
    ROW(IAudioEditor3FileInfo, get_Copyright, 30, 17, G),
    ROW(IAudioEditor3FileInfo, put_Copyright, 31, 17, P),
    ROW(IAudioEditor3FileInfo, get_Genre, 32, 19, G),
    ROW(IAudioEditor3FileInfo, put_Genre, 33, 19, P),
    ROW(IAudioEditor3FileInfo, get_OriginalArtist, 34, 20, G),
    ROW(IAudioEditor3FileInfo, put_OriginalArtist, 35, 20, P),
    ROW(IAudioEditor3FileInfo, get_SaveExtraInfoEnabled, 36, 30, G),
    ROW(IAudioEditor3FileInfo, put_SaveExtraInfoEnabled, 37, 30, P),
    ROW(IAudioEditor3FileInfo, get_Mp3TagInfoVersion, 38, 40, G),
    ROW(IAudioEditor3FileInfo, put_Mp3TagInfoVersion, 39, 40, P),
    ROW(IAudioEditor3FileInfo, SetAudioInformation, 40, 41, M),
};

// The methods run with zero numbers, empty strings and null interfaces. What matters is that both
// routes return the same code, not that a transform does any work.
const Row kTransformRows[] = {
    ROW(IAudioEditor3Transform, Resample, 7, 1, M),
    ROW(IAudioEditor3Transform, PitchShift, 8, 2, M),
    ROW(IAudioEditor3Transform, TimeStretch, 9, 3, M),
    ROW(IAudioEditor3Transform, Trim, 10, 5, M),
    ROW(IAudioEditor3Transform, DeleteSilence, 11, 6, M),
    ROW(IAudioEditor3Transform, NoiseRemove, 12, 7, M),
    ROW(IAudioEditor3Transform, MixChannels, 13, 8, M),
    ROW(IAudioEditor3Transform, WahWah, 14, 9, M),
    ROW(IAudioEditor3Transform, Silence, 15, 10, M),
    ROW(IAudioEditor3Transform, Reverse, 16, 11, M),
    ROW(IAudioEditor3Transform, Invert, 17, 12, M),
    ROW(IAudioEditor3Transform, Amplify, 18, 13, M),
    ROW(IAudioEditor3Transform, Fade, 19, 14, M),
    ROW(IAudioEditor3Transform, Normalize, 20, 15, M),
    ROW(IAudioEditor3Transform, Vibrato, 21, 16, M),
    ROW(IAudioEditor3Transform, Envelope, 22, 17, M),
    ROW(IAudioEditor3Transform, Compressor, 23, 18, M),
    ROW(IAudioEditor3Transform, Expander, 24, 19, M),
    ROW(IAudioEditor3Transform, GenerateSilence, 25, 20, M),
    ROW(IAudioEditor3Transform, GenerateNoise, 26, 21, M),
    ROW(IAudioEditor3Transform, GenerateSignal, 27, 22, M),
    ROW(IAudioEditor3Transform, GenerateChirp, 28, 23, M),
    ROW(IAudioEditor3Transform, Delay, 29, 30, M),
    ROW(IAudioEditor3Transform, Flanger, 30, 31, M),
    ROW(IAudioEditor3Transform, Chorus, 31, 32, M),
    ROW(IAudioEditor3Transform, Phaser, 32, 33, M),
    ROW(IAudioEditor3Transform, Reverb, 33, 34, M),
    ROW(IAudioEditor3Transform, LowPassFilter, 34, 50, M),
    ROW(IAudioEditor3Transform, HighPassFilter, 35, 51, M),
    ROW(IAudioEditor3Transform, BandPassFilter, 36, 52, M),
    ROW(IAudioEditor3Transform, NotchFilter, 37, 53, M),
    ROW(IAudioEditor3Transform, PeakEQFilter, 38, 54, M),
    ROW(IAudioEditor3Transform, LowShelfFilter, 39, 55, M),
    ROW(IAudioEditor3Transform, HighShelfFilter, 40, 56, M),
    ROW(IAudioEditor3Transform, Equalizer, 41, 57, M),
    ROW(IAudioEditor3Transform, FFTFilter, 42, 58, M),
    ROW(IAudioEditor3Transform, FIRFilter, 43, 59, M),
    ROW(IAudioEditor3Transform, GenerateDTMFSignal, 44, 60, M),
    ROW(IAudioEditor3Transform, get_SmoothEnabled, 45, 100, G),
    ROW(IAudioEditor3Transform, put_SmoothEnabled, 46, 100, P),
    ROW(IAudioEditor3Transform, get_SmoothTime, 47, 101, G),
    ROW(IAudioEditor3Transform, put_SmoothTime, 48, 101, P),
    ROW(IAudioEditor3Transform, BatchProcess, 49, 102, M),
};

// The DISPIDs do not rise with the slots here: slots 12, 13 and 14 have 16, 15 and 10. XMLFileName
// can be put but has no get.
const Row kDXTransformRows[] = {
    ROW(IAudioEditor3DXTransform, Process, 7, 1, M),
    ROW(IAudioEditor3DXTransform, get_Count, 8, 5, G),
    ROW(IAudioEditor3DXTransform, get_Name, 9, 7, G),
    ROW(IAudioEditor3DXTransform, get_Active, 10, 8, G),
    ROW(IAudioEditor3DXTransform, put_Active, 11, 8, P),
    ROW(IAudioEditor3DXTransform, get_PropertyPagesCount, 12, 16, G),
    ROW(IAudioEditor3DXTransform, get_Vendor, 13, 15, G),
    ROW(IAudioEditor3DXTransform, PropertyPage, 14, 10, M),
    ROW(IAudioEditor3DXTransform, LoadLibraries, 15, 12, M),
    ROW(IAudioEditor3DXTransform, PropertyPageEx, 16, 13, M),
    ROW(IAudioEditor3DXTransform, LoadLibrariesEx, 17, 14, M),
    ROW(IAudioEditor3DXTransform, put_XMLFileName, 18, 17, P),
    ROW(IAudioEditor3DXTransform, get_PropertyPageName, 19, 18, G),
};

// Parameters and presets are methods with a DISPID each, while Active and Num are get and put
// pairs that share one. DISPID 8 and 16 to 19 do not occur.
const Row kVSTTransformRows[] = {
    ROW(IAudioEditor3VSTTransform, Process, 7, 1, M),
    ROW(IAudioEditor3VSTTransform, PropertyPage, 8, 2, M),
    ROW(IAudioEditor3VSTTransform, GetParamCount, 9, 3, M),
    ROW(IAudioEditor3VSTTransform, GetParamName, 10, 4, M),
    ROW(IAudioEditor3VSTTransform, GetParamLabel, 11, 5, M),
    ROW(IAudioEditor3VSTTransform, GetParameter, 12, 6, M),
    ROW(IAudioEditor3VSTTransform, SetParameter, 13, 7, M),
    ROW(IAudioEditor3VSTTransform, SetPreset, 14, 9, M),
    ROW(IAudioEditor3VSTTransform, GetPresetName, 15, 10, M),
    ROW(IAudioEditor3VSTTransform, GetPresetCount, 16, 11, M),
    ROW(IAudioEditor3VSTTransform, LoadLibraries, 17, 12, M),
    ROW(IAudioEditor3VSTTransform, PropertyPageEx, 18, 13, M),
    ROW(IAudioEditor3VSTTransform, LoadLibrariesEx, 19, 14, M),
    ROW(IAudioEditor3VSTTransform, SetVSTDirectories, 20, 15, M),
    ROW(IAudioEditor3VSTTransform, get_Count, 21, 20, G),
    ROW(IAudioEditor3VSTTransform, get_Name, 22, 21, G),
    ROW(IAudioEditor3VSTTransform, get_Active, 23, 22, G),
    ROW(IAudioEditor3VSTTransform, put_Active, 24, 22, P),
    ROW(IAudioEditor3VSTTransform, put_XMLFileName, 25, 23, P),
    ROW(IAudioEditor3VSTTransform, get_Num, 26, 24, G),
    ROW(IAudioEditor3VSTTransform, put_Num, 27, 24, P),
    ROW(IAudioEditor3VSTTransform, get_Vendor, 28, 25, G),
    ROW(IAudioEditor3VSTTransform, get_PropertyPagesCount, 29, 26, G),
};

// The setters are methods, not properties, so they are invoked without the named argument of a
// put. Throughout this table the slot is the DISPID plus 6.
const Row kConvertSampleTypeRows[] = {
    ROW(IAudioEditor3ConvertSampleType, Process, 7, 1, M),
    ROW(IAudioEditor3ConvertSampleType, SetHighQualityResampling, 8, 2, M),
    ROW(IAudioEditor3ConvertSampleType, SetMixerAsIsEnabled, 9, 3, M),
    ROW(IAudioEditor3ConvertSampleType, SetMixerDelayPreset, 10, 4, M),
    ROW(IAudioEditor3ConvertSampleType, SetMixerLFEEnabled, 11, 5, M),
    ROW(IAudioEditor3ConvertSampleType, SetMixerLFEFrequency, 12, 6, M),
    ROW(IAudioEditor3ConvertSampleType, SetMixerDbGainPreset, 13, 7, M),
    ROW(IAudioEditor3ConvertSampleType, SetMixerReverbPreset, 14, 8, M),
    ROW(IAudioEditor3ConvertSampleType, SetDitheringEnabled, 15, 9, M),
    ROW(IAudioEditor3ConvertSampleType, SetDitheringNoiseShapingEnabled, 16, 10, M),
    ROW(IAudioEditor3ConvertSampleType, SetDitheringType, 17, 11, M),
    ROW(IAudioEditor3ConvertSampleType, SetDitheringNoiseShapingType, 18, 12, M),
    ROW(IAudioEditor3ConvertSampleType, SetMixerCalibratePosition, 19, 13, M),
    ROW(IAudioEditor3ConvertSampleType, SetMixerRoomWidthHeight, 20, 14, M),
};

// Count can only be read, so the first pair starts at slot 8, not 7.
const Row kChannelRows[] = {
    ROW(IAudioEditor3Channel, get_Count, 7, 1, G),      ROW(IAudioEditor3Channel, get_Num, 8, 2, G),
    ROW(IAudioEditor3Channel, put_Num, 9, 2, P),        ROW(IAudioEditor3Channel, get_Visible, 10, 3, G),
    ROW(IAudioEditor3Channel, put_Visible, 11, 3, P),   ROW(IAudioEditor3Channel, get_Operation, 12, 4, G),
    ROW(IAudioEditor3Channel, put_Operation, 13, 4, P),
};

// AdvancedValue takes an index as well as a value. For its put, Invoke gets the value in args[0],
// as the named argument, and the index in args[1].
const Row kDeviceLineRows[] = {
    ROW(IAudioEditor3DeviceLine, get_Count, 7, 1, G),
    ROW(IAudioEditor3DeviceLine, get_Num, 8, 2, G),
    ROW(IAudioEditor3DeviceLine, put_Num, 9, 2, P),
    ROW(IAudioEditor3DeviceLine, get_Name, 10, 3, G),
    ROW(IAudioEditor3DeviceLine, get_AdvancedName, 11, 4, G),
    ROW(IAudioEditor3DeviceLine, get_AdvancedCount, 12, 5, G),
    ROW(IAudioEditor3DeviceLine, get_VolumeBalance, 13, 6, G),
    ROW(IAudioEditor3DeviceLine, put_VolumeBalance, 14, 6, P),
    ROW(IAudioEditor3DeviceLine, get_Volume, 15, 7, G),
    ROW(IAudioEditor3DeviceLine, put_Volume, 16, 7, P),
    ROW(IAudioEditor3DeviceLine, get_AdvancedValue, 17, 8, G),
    ROW(IAudioEditor3DeviceLine, put_AdvancedValue, 18, 8, P),
    ROW(IAudioEditor3DeviceLine, get_Select, 19, 9, G),
    ROW(IAudioEditor3DeviceLine, put_Select, 20, 9, P),
};

// get_DeviceLines returns an interface, so the test also demands that the slot and Invoke hand out
// the same object. DISPIDs 4 and 5 are not used.
const Row kDeviceRows[] = {
    ROW(IAudioEditor3Device, get_Count, 7, 1, G),
    ROW(IAudioEditor3Device, get_Num, 8, 2, G),
    ROW(IAudioEditor3Device, put_Num, 9, 2, P),
    ROW(IAudioEditor3Device, get_Name, 10, 3, G),
    ROW(IAudioEditor3Device, get_DeviceLines, 11, 6, G),
    ROW(IAudioEditor3Device, get_BufferSize, 12, 7, G),
    ROW(IAudioEditor3Device, put_BufferSize, 13, 7, P),
    ROW(IAudioEditor3Device, get_TimerInterval, 14, 8, G),
    ROW(IAudioEditor3Device, put_TimerInterval, 15, 8, P),
    ROW(IAudioEditor3Device, get_BufferCount, 16, 9, G),
    ROW(IAudioEditor3Device, put_BufferCount, 17, 9, P),
    ROW(IAudioEditor3Device, get_Type, 18, 10, G),
    ROW(IAudioEditor3Device, put_Type, 19, 10, P),
    ROW(IAudioEditor3Device, get_LevelDynamicRange, 20, 11, G),
    ROW(IAudioEditor3Device, put_LevelDynamicRange, 21, 11, P),
    ROW(IAudioEditor3Device, get_LevelTimeRange, 22, 12, G),
    ROW(IAudioEditor3Device, put_LevelTimeRange, 23, 12, P),
};

// The rows run in this order on one object, so Insert and Delete are called before the properties
// are read, each first through its slot and then through Invoke.
const Row kMarkersRows[] = {
    ROW(IAudioEditor3Markers, Insert, 7, 1, M),
    ROW(IAudioEditor3Markers, Delete, 8, 2, M),
    ROW(IAudioEditor3Markers, SortByPosition, 9, 3, M),
    ROW(IAudioEditor3Markers, get_Count, 10, 5, G),
    ROW(IAudioEditor3Markers, get_Num, 11, 6, G),
    ROW(IAudioEditor3Markers, put_Num, 12, 6, P),
    ROW(IAudioEditor3Markers, get_Length, 13, 9, G),
    ROW(IAudioEditor3Markers, put_Length, 14, 9, P),
    ROW(IAudioEditor3Markers, get_Position, 15, 10, G),
    ROW(IAudioEditor3Markers, put_Position, 16, 10, P),
    ROW(IAudioEditor3Markers, get_Label, 17, 13, G),
    ROW(IAudioEditor3Markers, put_Label, 18, 13, P),
    ROW(IAudioEditor3Markers, get_Note, 19, 14, G),
    ROW(IAudioEditor3Markers, put_Note, 20, 14, P),
    ROW(IAudioEditor3Markers, get_Color, 21, 17, G),
    ROW(IAudioEditor3Markers, put_Color, 22, 17, P),
    ROW(IAudioEditor3Markers, get_PlayList, 23, 18, G),
    ROW(IAudioEditor3Markers, put_PlayList, 24, 18, P),
    ROW(IAudioEditor3Markers, SplitFile, 25, 19, M),
    ROW(IAudioEditor3Markers, get_SplitFilesCount, 26, 20, G),
    ROW(IAudioEditor3Markers, get_SplitFilesName, 27, 21, G),
};

// TotalSamples has a get alone, which moves the Current pair to slots 21 and 22.
const Row kPositionRows[] = {
    ROW(IAudioEditor3Position, SecToSamples, 7, 1, M),     ROW(IAudioEditor3Position, SamplesToSec, 8, 2, M),
    ROW(IAudioEditor3Position, GoToMarker, 9, 3, M),       ROW(IAudioEditor3Position, get_StartSelect, 10, 5, G),
    ROW(IAudioEditor3Position, put_StartSelect, 11, 5, P), ROW(IAudioEditor3Position, get_EndSelect, 12, 6, G),
    ROW(IAudioEditor3Position, put_EndSelect, 13, 6, P),   ROW(IAudioEditor3Position, get_StartView, 14, 7, G),
    ROW(IAudioEditor3Position, put_StartView, 15, 7, P),   ROW(IAudioEditor3Position, get_EndView, 16, 8, G),
    ROW(IAudioEditor3Position, put_EndView, 17, 8, P),     ROW(IAudioEditor3Position, get_Selected, 18, 9, G),
    ROW(IAudioEditor3Position, put_Selected, 19, 9, P),    ROW(IAudioEditor3Position, get_TotalSamples, 20, 10, G),
    ROW(IAudioEditor3Position, get_Current, 21, 11, G),    ROW(IAudioEditor3Position, put_Current, 22, 11, P),
};

// DISPID 0 is DISPID_VALUE, the default member, so Device is what a script gets when it names no
// property.
const Row kPlaybackRows[] = {
    ROW(IAudioEditor3Playback, get_Device, 7, 0, G),        ROW(IAudioEditor3Playback, get_SpeedEnabled, 8, 1, G),
    ROW(IAudioEditor3Playback, put_SpeedEnabled, 9, 1, P),  ROW(IAudioEditor3Playback, get_SpeedPercent, 10, 2, G),
    ROW(IAudioEditor3Playback, put_SpeedPercent, 11, 2, P), ROW(IAudioEditor3Playback, get_Direction, 12, 3, G),
    ROW(IAudioEditor3Playback, put_Direction, 13, 3, P),    ROW(IAudioEditor3Playback, get_PlayerType, 14, 4, G),
    ROW(IAudioEditor3Playback, put_PlayerType, 15, 4, P),   ROW(IAudioEditor3Playback, get_StereoMode, 16, 5, G),
    ROW(IAudioEditor3Playback, put_StereoMode, 17, 5, P),
};

// Device is the default member here as well. The Accu settings use DISPIDs 1 to 5, and the
// numbering resumes at 20 for the AGC group.
const Row kRecorderRows[] = {
    ROW(IAudioEditor3Recorder, get_Device, 7, 0, G),
    ROW(IAudioEditor3Recorder, get_AccuAttackTime, 8, 1, G),
    ROW(IAudioEditor3Recorder, put_AccuAttackTime, 9, 1, P),
    ROW(IAudioEditor3Recorder, get_AccuAttackLevel, 10, 2, G),
    ROW(IAudioEditor3Recorder, put_AccuAttackLevel, 11, 2, P),
    ROW(IAudioEditor3Recorder, get_AccuReleaseTime, 12, 3, G),
    ROW(IAudioEditor3Recorder, put_AccuReleaseTime, 13, 3, P),
    ROW(IAudioEditor3Recorder, get_AccuReleaseLevel, 14, 4, G),
    ROW(IAudioEditor3Recorder, put_AccuReleaseLevel, 15, 4, P),
    ROW(IAudioEditor3Recorder, get_AccuEnabled, 16, 5, G),
    ROW(IAudioEditor3Recorder, put_AccuEnabled, 17, 5, P),
    ROW(IAudioEditor3Recorder, get_AGCLowLevel, 18, 20, G),
    ROW(IAudioEditor3Recorder, put_AGCLowLevel, 19, 20, P),
    ROW(IAudioEditor3Recorder, get_AGCHighLevel, 20, 21, G),
    ROW(IAudioEditor3Recorder, put_AGCHighLevel, 21, 21, P),
    ROW(IAudioEditor3Recorder, get_AGCAttackTime, 22, 22, G),
    ROW(IAudioEditor3Recorder, put_AGCAttackTime, 23, 22, P),
    ROW(IAudioEditor3Recorder, get_AGCEnabled, 24, 23, G),
    ROW(IAudioEditor3Recorder, put_AGCEnabled, 25, 23, P),
    ROW(IAudioEditor3Recorder, get_RecorderType, 26, 24, G),
    ROW(IAudioEditor3Recorder, put_RecorderType, 27, 24, P),
};

// The order is that of the declaration, so GetReadStreamName sits at slot 10 with DISPID 100,
// between 3 and 4. The rows also run in this order on one editor: calls such as New, Close and
// Undo come before the property rows and leave the state those see.
const Row kEditorRows[] = {
    ROW(IAudioEditor3, New, 7, 1, M),
    ROW(IAudioEditor3, OpenFile, 8, 2, M),
    ROW(IAudioEditor3, SaveFile, 9, 3, M),
    ROW(IAudioEditor3, GetReadStreamName, 10, 100, M),
    ROW(IAudioEditor3, OpenReadStream, 11, 4, M),
    ROW(IAudioEditor3, OpenWriteStream, 12, 5, M),
    ROW(IAudioEditor3, CloseStream, 13, 6, M),
    ROW(IAudioEditor3, ReadStream, 14, 7, M),
    ROW(IAudioEditor3, WriteStream, 15, 8, M),
    ROW(IAudioEditor3, Close, 16, 9, M),
    ROW(IAudioEditor3, Play, 17, 10, M),
    ROW(IAudioEditor3, Record, 18, 11, M),
    ROW(IAudioEditor3, Stop, 19, 12, M),
    ROW(IAudioEditor3, Pause, 20, 13, M),
    ROW(IAudioEditor3, Continue, 21, 14, M),
    ROW(IAudioEditor3, GetAudioArray, 22, 15, M),
    ROW(IAudioEditor3, PutAudioArray, 23, 16, M),
    ROW(IAudioEditor3, RecognizeDTMFSignal, 24, 17, M),
    ROW(IAudioEditor3, GetRecognizedSymbols, 25, 18, M),
    ROW(IAudioEditor3, ZoomIn, 26, 20, M),
    ROW(IAudioEditor3, ZoomOut, 27, 21, M),
    ROW(IAudioEditor3, ZoomFull, 28, 22, M),
    ROW(IAudioEditor3, Zoom, 29, 23, M),
    ROW(IAudioEditor3, Refresh, 30, 24, M),
    ROW(IAudioEditor3, ZoomVertical, 31, 25, M),
    ROW(IAudioEditor3, Undo, 32, 30, M),
    ROW(IAudioEditor3, Redo, 33, 31, M),
    ROW(IAudioEditor3, Copy, 34, 40, M),
    ROW(IAudioEditor3, Cut, 35, 41, M),
    ROW(IAudioEditor3, Paste, 36, 42, M),
    ROW(IAudioEditor3, PasteFromFile, 37, 43, M),
    ROW(IAudioEditor3, Mix, 38, 44, M),
    ROW(IAudioEditor3, MixFromFile, 39, 45, M),
    ROW(IAudioEditor3, PasteFromClipboard, 40, 46, M),
    ROW(IAudioEditor3, CopyToClipboard, 41, 47, M),
    ROW(IAudioEditor3, DeleteSelect, 42, 48, M),
    ROW(IAudioEditor3, GetIAudioFile, 43, 50, M),
    ROW(IAudioEditor3, GetIAudioCompress, 44, 51, M),
    ROW(IAudioEditor3, BeginOperations, 45, 130, M),
    ROW(IAudioEditor3, EndOperations, 46, 131, M),
    ROW(IAudioEditor3, SynchronizeProperties, 47, 132, M),
    ROW(IAudioEditor3, get_TempDirectory, 48, 150, G),
    ROW(IAudioEditor3, put_TempDirectory, 49, 150, P),
    ROW(IAudioEditor3, get_TempFileName, 50, 151, G),
    ROW(IAudioEditor3, put_TempFileName, 51, 151, P),
    ROW(IAudioEditor3, get_MarkerMouseEventsEnabled, 52, 155, G),
    ROW(IAudioEditor3, put_MarkerMouseEventsEnabled, 53, 155, P),
    ROW(IAudioEditor3, get_MouseEventsEnabled, 54, 156, G),
    ROW(IAudioEditor3, put_MouseEventsEnabled, 55, 156, P),
    ROW(IAudioEditor3, get_UndoRedoCount, 56, 157, G),
    ROW(IAudioEditor3, put_UndoRedoCount, 57, 157, P),
    ROW(IAudioEditor3, get_UndoEnabled, 58, 158, G),
    ROW(IAudioEditor3, get_RedoEnabled, 59, 159, G),
    ROW(IAudioEditor3, get_DXTransformEnabled, 60, 164, G),
    ROW(IAudioEditor3, put_DXTransformEnabled, 61, 164, P),
    ROW(IAudioEditor3, get_VSTTransformEnabled, 62, 165, G),
    ROW(IAudioEditor3, put_VSTTransformEnabled, 63, 165, P),
    ROW(IAudioEditor3, get_DXRecordEnabled, 64, 166, G),
    ROW(IAudioEditor3, put_DXRecordEnabled, 65, 166, P),
    ROW(IAudioEditor3, get_PlayerEnabled, 66, 167, G),
    ROW(IAudioEditor3, put_PlayerEnabled, 67, 167, P),
    ROW(IAudioEditor3, get_DTMFEnabled, 68, 168, G),
    ROW(IAudioEditor3, put_DTMFEnabled, 69, 168, P),
    ROW(IAudioEditor3, get_PreviewMode, 70, 170, G),
    ROW(IAudioEditor3, put_PreviewMode, 71, 170, P),
    ROW(IAudioEditor3, get_ScaleX, 72, 200, G),
    ROW(IAudioEditor3, put_ScaleX, 73, 200, P),
    ROW(IAudioEditor3, get_ScaleY, 74, 201, G),
    ROW(IAudioEditor3, put_ScaleY, 75, 201, P),
    ROW(IAudioEditor3, get_Colors, 76, 202, G),
    ROW(IAudioEditor3, put_Colors, 77, 202, P),
    ROW(IAudioEditor3, get_FileInfo, 78, 203, G),
    ROW(IAudioEditor3, get_Recorder, 79, 206, G),
    ROW(IAudioEditor3, get_Playback, 80, 207, G),
    ROW(IAudioEditor3, get_Transform, 81, 208, G),
    ROW(IAudioEditor3, get_Position, 82, 209, G),
    ROW(IAudioEditor3, get_Channels, 83, 210, G),
    ROW(IAudioEditor3, get_Markers, 84, 211, G),
    ROW(IAudioEditor3, get_ConvertSampleType, 85, 212, G),
    ROW(IAudioEditor3, get_DXTransform, 86, 213, G),
    ROW(IAudioEditor3, get_VSTTransform, 87, 214, G),
    ROW(IAudioEditor3, get_Visualization, 88, 215, G),
    ROW(IAudioEditor3, get_Status, 89, 222, G),
    ROW(IAudioEditor3, get_FrameRate, 90, 230, G),
    ROW(IAudioEditor3, put_FrameRate, 91, 230, P),
    ROW(IAudioEditor3, put_SpectralResolution, 92, 231, P),
    ROW(IAudioEditor3, SetAdditionalParam, 93, 180, M),
    ROW(IAudioEditor3, GetAdditionalParam, 94, 181, M),
    ROW(IAudioEditor3, Save, 95, 501, M),
    ROW(IAudioEditor3, SetSpectralBitmap, 96, 502, M),
    ROW(IAudioEditor3, SetDarkBitmap, 97, 503, M),
    ROW(IAudioEditor3, SetIAudioFile, 98, 504, M),
    ROW(IAudioEditor3, OpenFileAs, 99, 505, M),
    ROW(IAudioEditor3, get_SampleTypeChanged, 100, 506, G),
    ROW(IAudioEditor3, OpenFileFromTmp, 101, 507, M),
};

// Joins an object with its expected rows and with the dispatch table of its interface, so one loop
// can treat the 16 interfaces alike.
struct Target {
    const char* name;
    // Holds a reference, so a sub-object stays valid after the temporary pointer that delivered it
    // is gone.
    CComPtr<IUnknown> object;
    const Row* rows;
    size_t count;
    // Not owned, and used until the loop ends. It is the table the expected rows are measured
    // against.
    const DispInterfaceInfo* info;
};

template <class I, size_t N>
Target MakeTarget(const char* name, IUnknown* object, const Row (&rows)[N])
{
    return {name, object, rows, N, &DispatchInfo<I>::Get()};
}

// Checks each row from three sides: the declared slot, the entry in the dispatch table, and the
// two real calls. Any of these may be wrong while the others still fit.
TEST_F(EditorTest, EveryMemberAnswersAlikeThroughItsSlotAndItsDispid)
{
    auto e = NewEditor();
    ASSERT_TRUE(e);
    // Fetches a sub-object through any getter of the editor. The type of the out pointer comes
    // from the getter's signature: for get_ScaleX the argument is IAudioEditor3Scale**, so raw
    // becomes IAudioEditor3Scale*.
    auto sub = [&](auto getter) {
        CComPtr<IUnknown> p;
        std::remove_pointer_t<std::tuple_element_t<0, typename MemberTraits<decltype(getter)>::Args>> raw = nullptr;
        EXPECT_EQ((e.p->*getter)(&raw), S_OK);
        // The getter already returned a reference for the caller. Attach takes it over without
        // adding another, which would never be released.
        p.Attach(raw);
        return p;
    };
    CComPtr<IAudioEditor3Playback> playback;
    ASSERT_EQ(e->get_Playback(&playback), S_OK);
    // Device and line are not members of the editor itself and are reached step by step through
    // the playback object. Each step is asserted because the next one calls through its pointer.
    CComPtr<IAudioEditor3Device> device;
    ASSERT_EQ(playback->get_Device(&device), S_OK);
    CComPtr<IAudioEditor3DeviceLine> line;
    ASSERT_EQ(device->get_DeviceLines(&line), S_OK);

    // ScaleX alone stands for the scale interface, since the tables describe interfaces and not
    // objects. The editor comes last, so its methods run after the rows of its sub-objects.
    const Target targets[] = {
        MakeTarget<IAudioEditor3Scale>("Scale", sub(&IAudioEditor3::get_ScaleX), kScaleRows),
        MakeTarget<IAudioEditor3Colors>("Colors", sub(&IAudioEditor3::get_Colors), kColorsRows),
        MakeTarget<IAudioEditor3Visualization>("Visualization", sub(&IAudioEditor3::get_Visualization),
                                               kVisualizationRows),
        MakeTarget<IAudioEditor3FileInfo>("FileInfo", sub(&IAudioEditor3::get_FileInfo), kFileInfoRows),
        MakeTarget<IAudioEditor3Transform>("Transform", sub(&IAudioEditor3::get_Transform), kTransformRows),
        MakeTarget<IAudioEditor3DXTransform>("DXTransform", sub(&IAudioEditor3::get_DXTransform), kDXTransformRows),
        MakeTarget<IAudioEditor3VSTTransform>("VSTTransform", sub(&IAudioEditor3::get_VSTTransform), kVSTTransformRows),
        MakeTarget<IAudioEditor3ConvertSampleType>("ConvertSampleType", sub(&IAudioEditor3::get_ConvertSampleType),
                                                   kConvertSampleTypeRows),
        MakeTarget<IAudioEditor3Channel>("Channel", sub(&IAudioEditor3::get_Channels), kChannelRows),
        MakeTarget<IAudioEditor3DeviceLine>("DeviceLine", line, kDeviceLineRows),
        MakeTarget<IAudioEditor3Device>("Device", device, kDeviceRows),
        MakeTarget<IAudioEditor3Markers>("Markers", sub(&IAudioEditor3::get_Markers), kMarkersRows),
        MakeTarget<IAudioEditor3Position>("Position", sub(&IAudioEditor3::get_Position), kPositionRows),
        MakeTarget<IAudioEditor3Playback>("Playback", playback, kPlaybackRows),
        MakeTarget<IAudioEditor3Recorder>("Recorder", sub(&IAudioEditor3::get_Recorder), kRecorderRows),
        MakeTarget<IAudioEditor3>("IAudioEditor3", e, kEditorRows),
    };
    size_t members = 0;
    for (const Target& t : targets) {
        // sub reports a failing getter but goes on and returns null; this stops the test before
        // that object is used.
        ASSERT_TRUE(t.object) << t.name;
        // The loop below goes from rows to dispatch members and would not notice a member without
        // a row. Equal counts close that gap.
        EXPECT_EQ(t.count, t.info->count) << t.name << ": a row for every member";
        for (size_t i = 0; i < t.count; ++i) {
            const Row& row = t.rows[i];
            const std::string what = std::string(t.name) + "::" + row.member;
            // Compares the number in the row with the position in the C++ declaration, so a member
            // inserted or moved in an interface shows up from that place onward.
            EXPECT_EQ(row.declaredSlot, row.slot) << what << " is declared at another slot";
            const DispMember* found = nullptr;
            // DISPID and kind are matched together. DISPID 2 of the scale, for example, stands for
            // both get_Type at slot 10 and put_Type at slot 11.
            for (size_t k = 0; k < t.info->count; ++k)
                if (t.info->members[k].dispid == row.dispid && t.info->members[k].kind == row.kind)
                    found = &t.info->members[k];
            // Has to end the test here, because the next two lines read through found.
            ASSERT_NE(found, nullptr) << what << ": DISPID " << row.dispid << " not in the dispatch table";
            EXPECT_EQ(found->slot, row.slot) << what;
            // The dispatch table holds the plain property name, so the prefix is taken off the C++
            // name first.
            EXPECT_EQ(DispName(row.member), found->name) << what;
            // An empty text means that both calls agreed; otherwise the text is the reason, and
            // what names the member.
            EXPECT_EQ(row.check(t.object, row), "") << what;
            ++members;
        }
    }
    // The sum over the 16 tables. Each has its last slot minus 6 rows: 95 for the editor (101 - 6)
    // and 319 for the others together. A new member needs its row and a higher number here.
    EXPECT_EQ(members, 414u);
}

}  // namespace
