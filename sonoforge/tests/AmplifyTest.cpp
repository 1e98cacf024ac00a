/*
 * Drives the amplifier through its COM interface, through IDispatch and through raw vtable slots,
 * and compares samples with gains worked out by hand. Each test gets a fresh object from SetUp,
 * sets its properties, calls Init and then runs blocks, because the start ramp belongs to the
 * first block after Init. ExpectRampBlocks holds the expectations shared by the direct and the
 * late-bound run, so both paths must give the same sound.
 */
#include "EffectTestUtil.h"
#include "platform/testsupport/testsupport.h"

#include <cmath>

namespace {

class Amplify : public ::testing::Test {
protected:
    // Registration is needed once per suite, before SetUp looks up the ProgID.
    static void SetUpTestSuite() { ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK); }
    void SetUp() override
    {
        CLSID clsid;
        ASSERT_EQ(CLSIDFromProgID(u"Sonoforge.AudioAmplify3", &clsid), S_OK);
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IAudioAmplify3, reinterpret_cast<void**>(&amp)),
                  S_OK);
    }
    CComPtr<IAudioAmplify3> amp;
};

// 20 ms at 44100 Hz are 882 samples, and the gain climbs from 1 to 2 in 881 steps: sample 440 is
// 1000 * (1 + 440 / 881) = 1499.4325 and sample 881 is the first at 2000. The last block starts at
// full gain and ends close to the unamplified 1000.
void ExpectRampBlocks(const std::vector<double>& y1, const std::vector<double>& y2)
{
    ASSERT_EQ(y1.size(), 44100u);
    EXPECT_DOUBLE_EQ(y1[0], 1000.0);
    EXPECT_NEAR(y1[440], 1499.4325, 0.001);
    EXPECT_DOUBLE_EQ(y1[881], 2000.0);
    for (size_t i = 882; i < y1.size(); ++i) ASSERT_DOUBLE_EQ(y1[i], 2000.0) << i;
    ASSERT_EQ(y2.size(), 44100u);
    EXPECT_DOUBLE_EQ(y2[0], 2000.0);
    EXPECT_NEAR(y2[44099], 1000.0016, 0.0001);
}

TEST_F(Amplify, RampsUpAtTheStartAndCrossFadesAtTheEnd)
{
    amp->put_pcAmplify(200);
    amp->put_SmoothEnabled(1);
    amp->put_SmoothTime(20);
    float db = 0;
    amp->get_dbAmplify(&db);
    // 200 percent is a factor of 2, and 20 * log10(2) = 6.0206 dB.
    EXPECT_NEAR(db, 6.0206, 1e-4);
    amp->Init();
    std::vector<double> x(44100, 1000.0);
    auto y1 = fxtest::Run(amp.p, x);
    // Set between the two runs, so only the second block fades out.
    amp->put_LastArray(VARIANT_TRUE);
    auto y2 = fxtest::Run(amp.p, x);
    ExpectRampBlocks(y1, y2);
}

// Repeats the previous test through DISPIDs: 5 is the percent gain, 6 the dB gain, 30 and 31 the
// smoothing time and switch, 50 the last-array flag, 1 Init and 2 Process.
TEST_F(Amplify, SameResultsThroughInvokeByDispid)
{
    CComPtr<IDispatch> d;
    ASSERT_EQ(amp.QueryInterface(&d), S_OK);
    VARIANT r;
    ASSERT_EQ(fxtest::Invoke(d, 5, DISPATCH_PROPERTYPUT, {fxtest::R4(200)}, nullptr), S_OK);
    ASSERT_EQ(fxtest::Invoke(d, 31, DISPATCH_PROPERTYPUT, {fxtest::Bool(true)}, nullptr), S_OK);
    ASSERT_EQ(fxtest::Invoke(d, 30, DISPATCH_PROPERTYPUT, {fxtest::I4(20)}, nullptr), S_OK);
    ASSERT_EQ(fxtest::Invoke(d, 6, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_EQ(r.vt, VT_R4);
    EXPECT_NEAR(r.fltVal, 6.0206, 1e-4);
    // An omitted argument is not a value: the put is refused and changes nothing.
    VARIANT omitted;
    VariantInit(&omitted);
    // VT_ERROR with DISP_E_PARAMNOTFOUND is how Automation marks an argument left out.
    omitted.vt = VT_ERROR;
    omitted.scode = DISP_E_PARAMNOTFOUND;
    EXPECT_EQ(fxtest::Invoke(d, 5, DISPATCH_PROPERTYPUT, {omitted}, nullptr), DISP_E_PARAMNOTOPTIONAL);
    ASSERT_EQ(fxtest::Invoke(d, 6, DISPATCH_PROPERTYGET, {}, &r), S_OK);
    EXPECT_NEAR(r.fltVal, 6.0206, 1e-4);
    ASSERT_EQ(fxtest::Invoke(d, 1, DISPATCH_METHOD, {}, nullptr), S_OK);

    std::vector<std::vector<double>> outs;
    for (int block = 0; block < 2; ++block) {
        if (block == 1) {
            ASSERT_EQ(fxtest::Invoke(d, 50, DISPATCH_PROPERTYPUT, {fxtest::Bool(true)}, nullptr), S_OK);
        }
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_ARRAY | VT_UI1;
        arg.parray = fxtest::MakeArray(std::vector<double>(44100, 1000.0));
        ASSERT_EQ(fxtest::Invoke(d, 2, DISPATCH_METHOD, {arg}, &r), S_OK);
        ASSERT_EQ(r.vt, VT_ARRAY | VT_UI1);
        outs.push_back(fxtest::Samples(r.parray));
        // Both variants own their arrays, so clearing them frees the input and the output of this
        // block.
        VariantClear(&r);
        VariantClear(&arg);
    }
    ExpectRampBlocks(outs[0], outs[1]);

    // Names resolve to the same DISPIDs.
    LPOLESTR name = const_cast<LPOLESTR>(u"pcamplify");
    DISPID id = 0;
    // The lower-case name must still be found, since Automation names ignore case.
    EXPECT_EQ(d->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 5);
}

TEST_F(Amplify, GainEdgeCases)
{
    float v = 0;
    amp->put_dbAmplify(-6);
    amp->get_pcAmplify(&v);
    // -6 dB is 10^(-6 / 20) = 0.501187, or 50.1187 percent.
    EXPECT_NEAR(v, 50.1187, 1e-3);

    struct Case {
        LONG smoothTime;
        VARIANT_BOOL enabled;
        size_t n;
        std::vector<std::pair<size_t, double>> expect;  // index, value for x = 1
    };
    // In the last case the block ends inside the 882-sample ramp, so sample 99 has only reached 1
    // + 99 / 881, about 1.112.
    const Case cases[] = {
        {0, 1, 100, {{0, 2.0}, {99, 2.0}}},  // no ramp at all
        {20, 0, 100, {{0, 2.0}, {50, 2.0}}},  // smoothing off at Init
        {20, 1, 100, {{0, 1.0}, {99, 1.0 + 99.0 / 881}}},  // block shorter than the ramp
    };
    for (const Case& c : cases) {
        amp->put_pcAmplify(200);
        amp->put_SmoothTime(c.smoothTime);
        amp->put_SmoothEnabled(c.enabled);
        amp->Init();
        auto y = fxtest::Run(amp.p, std::vector<double>(c.n, 1.0));
        for (auto [i, want] : c.expect) EXPECT_NEAR(y[i], want, 1e-12) << "T=" << c.smoothTime << " i=" << i;
        // A ramp cut off by a short block is not resumed: the next block jumps straight to the
        // factor 2.
        auto next = fxtest::Run(amp.p, std::vector<double>(10, 1.0));
        EXPECT_DOUBLE_EQ(next[0], 2.0) << "the next block has the full gain";
    }
}

TEST_F(Amplify, OneSampleRampKeepsThePreviousGain)
{
    // 50 Hz with 20 ms makes a ramp of one sample: no division by zero, no NaN.
    amp->put_pcAmplify(300);
    // SmoothEnabled is not set here, so the expected ramp also relies on smoothing being on in a
    // new object.
    amp->put_SmoothTime(20);
    amp->Init();
    auto y = fxtest::Run(amp.p, std::vector<double>(8, 1.0), 50);
    ASSERT_EQ(y.size(), 8u);
    // The single ramp sample keeps the gain 1; the full factor 3 starts with the next one.
    EXPECT_DOUBLE_EQ(y[0], 1.0);
    EXPECT_DOUBLE_EQ(y[1], 3.0);
}

TEST_F(Amplify, ShortArraysAndProcess2)
{
    amp->put_pcAmplify(200);
    amp->Init();
    // A header-only array comes back as a copy; the start ramp waits for the first real block.
    SAFEARRAY* header = fxtest::MakeArray({});
    SAFEARRAY* out = nullptr;
    ASSERT_EQ(amp->Process(&header, &out), S_OK);
    // 18 bytes are the wave format header alone, with no samples behind it.
    ASSERT_EQ(EffectArray::Size(out), 18u);
    EXPECT_EQ(std::memcmp(EffectArray::Bytes(out), EffectArray::Bytes(header), 18), 0);
    SafeArrayDestroy(out);
    auto y = fxtest::Run(amp.p, std::vector<double>(100, 1.0));
    EXPECT_DOUBLE_EQ(y[0], 1.0) << "first-block flag survived the empty array";

    // A size that is not 18 + 8k keeps its size.
    SAFEARRAY* odd = EffectArray::Create(18 + 8 * 3 + 5);
    std::memcpy(EffectArray::Bytes(odd), EffectArray::Bytes(header), 18);
    ASSERT_EQ(amp->Process(&odd, &out), S_OK);
    // The 29 bytes after the header are three whole doubles and 5 spare bytes.
    EXPECT_EQ(EffectArray::Size(out), 18u + 29u);
    SafeArrayDestroy(out);
    SafeArrayDestroy(odd);

    // Process2 replaces the caller's array.
    SAFEARRAY* a = fxtest::MakeArray(std::vector<double>(4, 10.0));
    SAFEARRAY* before = a;
    ASSERT_EQ(amp->Process2(&a), S_OK);
    EXPECT_NE(a, before);
    // The 100-sample run above used up the start ramp, so 10 comes out at the full factor 2.
    EXPECT_DOUBLE_EQ(fxtest::Samples(a)[3], 20.0);
    SafeArrayDestroy(a);
    SafeArrayDestroy(header);
}

// Three arrays are each wrong in one way: the element type, a lower bound of 1 instead of 0, and a
// sample rate of 0.
TEST_F(Amplify, RefusesMalformedArraysWithErrorInfo)
{
    CComPtr<ISupportErrorInfo> sei;
    ASSERT_EQ(amp.QueryInterface(&sei), S_OK);
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IID_IAudioAmplify3), S_OK);
    // Only the object's own interface reports error info; S_FALSE is the answer for others.
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);

    SAFEARRAY* wrongType = SafeArrayCreateVector(VT_R4, 0, 40);
    SAFEARRAY* wrongBound = SafeArrayCreateVector(VT_UI1, 1, 40);
    SAFEARRAY* zeroRate = fxtest::MakeArray({1, 2, 3}, 0);
    for (SAFEARRAY* bad : {wrongType, wrongBound, zeroRate}) {
        // A non-null start value proves that Process itself clears the output pointer.
        SAFEARRAY* out = reinterpret_cast<SAFEARRAY*>(0x1);
        EXPECT_EQ(amp->Process(&bad, &out), static_cast<HRESULT>(0x80040308));
        EXPECT_EQ(out, nullptr) << "no output on failure";
        auto [text, source] = fxtest::LastError();
        EXPECT_EQ(text, "Invalid argument.");
        EXPECT_EQ(source, "Sonoforge.AudioAmplify3.1");
        SAFEARRAY* keep = bad;
        EXPECT_EQ(amp->Process2(&bad), S_OK) << "Amplify's Process2 always answers S_OK";
        // As the array was not replaced, the test still owns it and destroys it once below.
        EXPECT_EQ(bad, keep) << "the caller's array stays in place";
        SafeArrayDestroy(bad);
    }
    SAFEARRAY* none = nullptr;
    SAFEARRAY* out = nullptr;
    EXPECT_EQ(amp->Process(&none, &out), static_cast<HRESULT>(0x80040308));
}

// IUnknown takes slots 0 to 2 and IDispatch 3 to 6, so the interface's own members start at 7 with
// Init. Inserting or reordering members would shift these indexes and break compiled clients.
TEST_F(Amplify, MembersSitInTheirVtableSlots)
{
    // Calls through the raw vtable by slot index, as a COM client compiled elsewhere would.
    void** vtbl = *reinterpret_cast<void***>(amp.p);
    using PutFloat = HRESULT (*)(void*, float);
    using GetFloat = HRESULT (*)(void*, float*);
    using PutLong = HRESULT (*)(void*, LONG);
    using GetLong = HRESULT (*)(void*, LONG*);
    using Method = HRESULT (*)(void*);
    reinterpret_cast<PutFloat>(vtbl[11])(amp.p, 250.0f);  // put_pcAmplify
    float pc = 0;
    reinterpret_cast<GetFloat>(vtbl[10])(amp.p, &pc);  // get_pcAmplify
    EXPECT_FLOAT_EQ(pc, 250.0f);
    float db = 0;
    reinterpret_cast<GetFloat>(vtbl[12])(amp.p, &db);  // get_dbAmplify
    // 250 percent is a factor of 2.5, about 7.96 dB.
    EXPECT_NEAR(db, 20 * std::log10(2.5), 1e-5);
    reinterpret_cast<PutLong>(vtbl[15])(amp.p, 33);  // put_SmoothTime
    LONG t = 0;
    reinterpret_cast<GetLong>(vtbl[14])(amp.p, &t);  // get_SmoothTime
    EXPECT_EQ(t, 33);
    EXPECT_EQ(reinterpret_cast<Method>(vtbl[7])(amp.p), S_OK);  // Init
    using Release = ULONG (*)(void*);
    using AddRef = ULONG (*)(void*);
    reinterpret_cast<AddRef>(vtbl[1])(amp.p);
    // The smart pointer holds the one other reference, so after the matching AddRef the count
    // returns to 1.
    EXPECT_EQ(reinterpret_cast<Release>(vtbl[2])(amp.p), 1u);
}

}  // namespace
