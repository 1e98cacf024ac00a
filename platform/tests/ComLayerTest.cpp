// The COM layer: strings, variants, arrays, dispatch coercion, objects and connection points.
#include "interfaces/sonoforge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace {

TEST(Bstr, LengthPrefixedUtf16WithUtf8Conversions)
{
    BSTR s = SysAllocStringUtf8("Grüße €𝄞");
    ASSERT_NE(s, nullptr);
    // Eight characters give nine units because the last one needs two. The UTF-8 form is 15 bytes
    // long, so a byte count would show up here.
    EXPECT_EQ(SysStringLen(s), 9u);  // the clef is a surrogate pair
    // The terminator sits just past the counted length and is not included in it.
    EXPECT_EQ(s[SysStringLen(s)], 0);
    EXPECT_EQ(BstrToUtf8(s), "Grüße €𝄞");
    BSTR empty = SysAllocStringLen(nullptr, 0);
    EXPECT_EQ(SysStringLen(empty), 0u);
    // A null string counts as an empty one, so callers need no check before converting or freeing
    // it.
    EXPECT_EQ(BstrToUtf8(nullptr), "");
    SysFreeString(s);
    SysFreeString(empty);
    SysFreeString(nullptr);
}

TEST(Variant, ChangeTypeCoercesLikeAutomation)
{
    struct Case {
        VARIANT in;
        VARTYPE to;
        HRESULT hr;
        double value;  // checked for numeric targets
    };
    // These helpers build the inputs in place. Only the one for strings allocates, and the loop
    // below frees what it made.
    auto i4 = [](LONG v) {
        VARIANT x;
        VariantInit(&x);
        x.vt = VT_I4;
        x.lVal = v;
        return x;
    };
    auto r8 = [](double v) {
        VARIANT x;
        VariantInit(&x);
        x.vt = VT_R8;
        x.dblVal = v;
        return x;
    };
    auto str = [](const char* s) {
        VARIANT x;
        VariantInit(&x);
        x.vt = VT_BSTR;
        x.bstrVal = SysAllocStringUtf8(s);
        return x;
    };
    // The overflow rows lie outside their target: 1e12 is beyond the 32-bit range and 300 is above
    // 255. NaN belongs to no integer range and is reported the same way.
    std::vector<Case> cases = {
        {i4(42), VT_R4, S_OK, 42},
        {r8(2.5), VT_I4, S_OK, 2},  // banker's rounding
        {r8(3.5), VT_I4, S_OK, 4},
        {r8(1e12), VT_I4, DISP_E_OVERFLOW, 0},
        {r8(300), VT_UI1, DISP_E_OVERFLOW, 0},
        {str("12.5"), VT_R8, S_OK, 12.5},
        {str("abc"), VT_I4, DISP_E_TYPEMISMATCH, 0},
        {i4(7), VT_BOOL, S_OK, -1},
        {r8(std::nan("")), VT_I4, DISP_E_OVERFLOW, 0},
    };
    // By reference, so that the final clear acts on the row's own string and not on a copy of its
    // pointer.
    for (Case& c : cases) {
        VARIANT out;
        VariantInit(&out);
        HRESULT hr = VariantChangeType(&out, &c.in, 0, c.to);
        EXPECT_EQ(hr, c.hr);
        if (hr == S_OK) {
            EXPECT_EQ(out.vt, c.to);
            VARIANT d;
            VariantInit(&d);
            // Converting the result once more to a double lets one column check all target types.
            // For the boolean row, 7 becomes VARIANT_TRUE, which reads back as -1.
            ASSERT_EQ(VariantChangeType(&d, &out, 0, VT_R8), S_OK);
            EXPECT_DOUBLE_EQ(d.dblVal, c.value);
        } else {
            EXPECT_EQ(out.vt, VT_EMPTY) << "the target is untouched on failure";
        }
        VariantClear(&out);
        VariantClear(&c.in);
    }
    VARIANT n = i4(-5), s;
    VariantInit(&s);
    ASSERT_EQ(VariantChangeType(&s, &n, 0, VT_BSTR), S_OK);
    EXPECT_EQ(BstrToUtf8(s.bstrVal), "-5");
    VariantClear(&s);
}

TEST(Variant, CopyIsDeepAndByRefIsDereferenced)
{
    VARIANT a;
    VariantInit(&a);
    a.vt = VT_ARRAY | VT_UI1;
    a.parray = SafeArrayCreateVector(VT_UI1, 0, 4);
    static_cast<BYTE*>(a.parray->pvData)[2] = 9;
    VARIANT b;
    VariantInit(&b);
    ASSERT_EQ(VariantCopy(&b, &a), S_OK);
    // Each variant has its own array, which is why both are cleared at the end without freeing the
    // same memory twice.
    EXPECT_NE(b.parray, a.parray);
    EXPECT_EQ(static_cast<BYTE*>(b.parray->pvData)[2], 9);
    LONG v = 17;
    VARIANT ref;
    VariantInit(&ref);
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &v;
    VARIANT c;
    VariantInit(&c);
    // The result takes the number itself and loses VT_BYREF, so it no longer depends on the local
    // variable. Neither it nor the reference owns memory that would need clearing.
    ASSERT_EQ(VariantCopyInd(&c, &ref), S_OK);
    EXPECT_EQ(c.vt, VT_I4);
    EXPECT_EQ(c.lVal, 17);
    VariantClear(&a);
    VariantClear(&b);
}

TEST(SafeArray, VectorsTwoDimensionsBorrowedAndRedim)
{
    SAFEARRAY* v = SafeArrayCreateVector(VT_UI1, 0, 10);
    // The lower bound starts at -1 so that the 0 checked below proves it was written.
    LONG ub = 0, lb = -1;
    SafeArrayGetUBound(v, 1, &ub);
    SafeArrayGetLBound(v, 1, &lb);
    EXPECT_EQ(ub, 9);
    EXPECT_EQ(lb, 0);
    BYTE* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(v, reinterpret_cast<void**>(&data)), S_OK);
    data[9] = 0xAB;
    // Accessing the data above took a lock. While it is held the array refuses to be destroyed and
    // stays valid, so the access has to end before the resize.
    EXPECT_EQ(SafeArrayDestroy(v), DISP_E_ARRAYISLOCKED);
    SafeArrayUnaccessData(v);
    SAFEARRAYBOUND nb{20, 0};
    ASSERT_EQ(SafeArrayRedim(v, &nb), S_OK);
    SafeArrayGetUBound(v, 1, &ub);
    EXPECT_EQ(ub, 19);
    // Read through the descriptor again and not through the earlier pointer, because a resize may
    // move the data.
    EXPECT_EQ(static_cast<BYTE*>(v->pvData)[9], 0xAB) << "redim keeps the data";
    EXPECT_EQ(static_cast<BYTE*>(v->pvData)[19], 0);
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(v, &copy), S_OK);
    EXPECT_EQ(static_cast<BYTE*>(copy->pvData)[9], 0xAB);
    SafeArrayDestroy(copy);
    SafeArrayDestroy(v);

    // 2-D float array: the first index varies fastest.
    SAFEARRAYBOUND b2[2] = {{3, 0}, {2, 0}};
    SAFEARRAY* m = SafeArrayCreate(VT_R4, 2, b2);
    LONG idx[2] = {1, 1};
    float f = 5.5f;
    ASSERT_EQ(SafeArrayPutElement(m, idx, &f), S_OK);
    // With 3 elements in the first dimension, index {1, 1} lands at 1 + 1 * 3 = 4.
    EXPECT_FLOAT_EQ(static_cast<float*>(m->pvData)[1 + 1 * 3], 5.5f);
    // The first dimension has indexes 0 to 2, so 3 is one past its end and must be refused, not
    // spill into the next column.
    LONG bad[2] = {3, 0};
    EXPECT_EQ(SafeArrayPutElement(m, bad, &f), DISP_E_BADINDEX);
    SafeArrayDestroy(m);

    // A descriptor over borrowed memory leaves it alone.
    std::vector<BYTE> mine(8, 7);
    // The vector keeps ownership and has to outlive the descriptor; destroying the descriptor must
    // not free or clear the bytes.
    SAFEARRAY* borrowed = SafeArrayCreateBorrowed(VT_UI1, mine.data(), 8);
    SafeArrayDestroy(borrowed);
    EXPECT_EQ(mine[7], 7);
}

TEST(Win32, MulDivRoundsHalfAwayFromZero)
{
    struct Case {
        int a, b, c, want;
    };
    // 10 * 3 / 4 is 7.5 and gives 8, with the sign mirrored for -10. Division by zero and a
    // quotient that does not fit, 2^32 here, both give -1. In the last row the product 4000000000
    // exceeds 32 bits but the quotient fits, so the product must be kept in 64 bits.
    const Case cases[] = {{10, 3, 4, 8}, {-10, 3, 4, -8}, {5, 1, 2, 3},           {-5, 1, 2, -3},
                          {7, 0, 3, 0},  {1, 1, 0, -1},   {0x40000000, 4, 1, -1}, {2000000000, 2, 4, 1000000000}};
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
}

TEST(Win32, WaveFormatHeadersAreByteExact)
{
    WAVEFORMATEX wf{1, 2, 44100, 176400, 4, 16, 0};
    BYTE raw[18];
    WriteWaveFormatEx(wf, raw);
    // Fields are little-endian with no padding: 44100 is 0xAC44, stored as 44 ac 00 00, and 176400
    // is 0x2B110, stored as 10 b1 02 00.
    const BYTE want[18] = {0x01, 0x00, 0x02, 0x00, 0x44, 0xac, 0x00, 0x00, 0x10,
                           0xb1, 0x02, 0x00, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(raw, want, 18), 0);
    WAVEFORMATEX back{};
    ASSERT_TRUE(ReadWaveFormatEx(raw, 18, &back));
    EXPECT_EQ(back.nSamplesPerSec, 44100u);
    EXPECT_EQ(back.nBlockAlign, 4);
    // Ten bytes are fewer than the 18 of the header, so the read is refused.
    EXPECT_FALSE(ReadWaveFormatEx(raw, 10, &back));
}

TEST(Guid, ParseAndFormat)
{
    GUID g;
    // Parsing accepts lower-case digits, while formatting gives upper case with braces, so text
    // does not round-trip letter for letter.
    ASSERT_TRUE(GuidFromString("{9aa41d9a-bad3-488f-8d6f-faab841db987}", &g));
    EXPECT_EQ(g, CLSID_AudioAmplify3);
    EXPECT_EQ(GuidToString(g), "{9AA41D9A-BAD3-488F-8D6F-FAAB841DB987}");
}

// A source object with the display control's events, and sinks that record what they get.
class CTestSource : public CComObjectRootEx,
                    public IConnectionPointContainerImpl<CTestSource>,
                    public CProxy_IAudioTransformDisplay3Events<CTestSource> {
public:
    BEGIN_COM_MAP(CTestSource)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    END_COM_MAP()
    BEGIN_CONNECTION_POINT_MAP(CTestSource)
    CONNECTION_POINT_ENTRY(CProxy_IAudioTransformDisplay3Events<CTestSource>)
    END_CONNECTION_POINT_MAP()
    void FinalRelease() { UnadviseAllConnections(); }
    // Counts the instances alive, which lets a test see that a source is gone without touching its
    // pointer.
    static inline int s_live = 0;
    CTestSource() { ++s_live; }
    ~CTestSource() { --s_live; }
};

// Several sinks can share one log, so the order of its entries is the order of delivery. The log
// pointer must be set before the first event arrives, since it is used without a check.
struct RecordingSink : IDispEventImpl<_IAudioTransformDisplay3EventsHandler> {
    std::vector<std::string>* log = nullptr;
    std::string name;
    std::function<void()> onEvent;
    HRESULT MouseMove(LONG x, LONG y) override
    {
        log->push_back(name + ":" + std::to_string(x) + "," + std::to_string(y));
        // Runs after the entry is written, so the event is on record even when the callback
        // disconnects a sink or releases the source.
        if (onEvent) onEvent();
        return S_OK;
    }
};

TEST(ConnectionPoints, SinksReceiveEventsInOrderAndMayUnadviseOrReleaseTheSource)
{
    CComObject<CTestSource>* raw = nullptr;
    ASSERT_EQ(CComObject<CTestSource>::CreateInstance(&raw), S_OK);
    // A new object starts with no references; this pointer takes the first and is the only one the
    // test holds. The raw pointer is used just for firing.
    CComPtr<IUnknown> source(raw->GetUnknown());
    std::vector<std::string> log;
    RecordingSink a, b;
    a.log = b.log = &log;
    a.name = "a";
    b.name = "b";
    ASSERT_EQ(a.DispEventAdvise(source), S_OK);
    ASSERT_EQ(b.DispEventAdvise(source), S_OK);
    raw->Fire_MouseMove(1, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1,2", "b:1,2"}));

    // The first sink unadvises during the event; the second still gets this one.
    log.clear();
    a.onEvent = [&] { a.DispEventUnadvise(); };
    // The list of sinks changes while it is being walked, and b must not be skipped because a has
    // left.
    raw->Fire_MouseMove(3, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"a:3,4", "b:3,4"}));
    log.clear();
    raw->Fire_MouseMove(5, 6);
    EXPECT_EQ(log, (std::vector<std::string>{"b:5,6"}));

    // The last holder releases the source from inside the event: it lives until the fire returns.
    b.onEvent = [&] { source.Release(); };
    // The callback drops the test's last reference in the middle of the call. Afterwards the raw
    // pointer dangles, so only the instance count is looked at.
    raw->Fire_MouseMove(7, 8);
    EXPECT_EQ(CTestSource::s_live, 0) << "released after the event";
}

TEST(ConnectionPoints, AdviseChecksTheSink)
{
    CComObject<CTestSource>* raw = nullptr;
    ASSERT_EQ(CComObject<CTestSource>::CreateInstance(&raw), S_OK);
    CComPtr<IUnknown> source(raw->GetUnknown());
    CComPtr<IConnectionPointContainer> cpc;
    ASSERT_EQ(source.QueryInterface(&cpc), S_OK);
    CComPtr<IConnectionPoint> cp;
    // Only interfaces listed in the connection point map are found, and IDispatch is not among
    // them.
    EXPECT_EQ(cpc->FindConnectionPoint(IID_IDispatch, &cp), CONNECT_E_NOCONNECTION);
    ASSERT_EQ(cpc->FindConnectionPoint(DIID__IAudioTransformDisplay3Events, &cp), S_OK);
    DWORD cookie = 0;
    // The source itself is offered as a sink. It does not implement the event interface, so no
    // connection is made.
    EXPECT_EQ(cp->Advise(source, &cookie), CONNECT_E_CANNOTCONNECT) << "not a sink of this interface";
    EXPECT_EQ(cp->Unadvise(12345), CONNECT_E_NOCONNECTION);
}

TEST(ErrorInfo, IsPerThreadAndTakenOnce)
{
    AtlSetErrorInfo(IID_IAudioAmplify3, "src", "text", E_FAIL);
    IErrorInfo* ei = nullptr;
    // Another thread neither sees this thread's error nor disturbs it with its own.
    HRESULT otherBefore = E_UNEXPECTED, otherAfter = E_UNEXPECTED;
    std::string otherText;
    // The thread only stores what it saw in locals; the checks follow on the main thread. Its
    // first fetch finds nothing although the main thread has an error pending, and its second
    // returns the error it has just set.
    std::thread other([&] {
        IErrorInfo* mine = nullptr;
        otherBefore = GetErrorInfo(0, &mine);
        AtlSetErrorInfo(IID_IAudioAmplify3, "src", "other", E_FAIL);
        otherAfter = GetErrorInfo(0, &mine);
        if (mine) {
            BSTR text = nullptr;
            mine->GetDescription(&text);
            otherText = BstrToUtf8(text);
            SysFreeString(text);
            mine->Release();
        }
    });
    // The join must come before the locals are read, and it ensures the other error was set before
    // this thread fetches its own.
    other.join();
    EXPECT_EQ(otherBefore, S_FALSE);
    EXPECT_EQ(otherAfter, S_OK);
    EXPECT_EQ(otherText, "other");
    ASSERT_EQ(GetErrorInfo(0, &ei), S_OK);
    BSTR d = nullptr;
    ei->GetDescription(&d);
    EXPECT_EQ(BstrToUtf8(d), "text");
    SysFreeString(d);
    ei->Release();
    // The fetch above took the error away, so this one finds none and also resets the pointer,
    // which still held the released object.
    EXPECT_EQ(GetErrorInfo(0, &ei), S_FALSE);
    EXPECT_EQ(ei, nullptr);
}

TEST(OleRun, IsANoOpWithoutIRunnableObject)
{
    CComObject<CTestSource>* raw = nullptr;
    ASSERT_EQ(CComObject<CTestSource>::CreateInstance(&raw), S_OK);
    CComPtr<IUnknown> source(raw->GetUnknown());
    // The source's interface map has no IRunnableObject, so there is nothing to start and that
    // counts as success. A null object is an error instead.
    EXPECT_EQ(OleRun(source), S_OK);
    EXPECT_EQ(OleRun(nullptr), E_INVALIDARG);
}

}  // namespace

// The test program is its own module for the objects it defines.
DECLARE_COM_MODULE()
