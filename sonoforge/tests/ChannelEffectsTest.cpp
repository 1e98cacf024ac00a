// What the per-channel effects share: state carried across blocks, refused values with their error
// info, Process2's answers and the slot layouts.
#include "ChannelEffectTestUtil.h"

#include <cmath>
#include <functional>
#include <string>

namespace {

// Refused property values answer this code with the text "Invalid argument."; WahWah uses
// E_INVALIDARG instead. The cast is needed because the literal does not fit a signed 32-bit
// integer.
constexpr HRESULT kInvalid = static_cast<HRESULT>(0x80040308);

// Works through IDispatch, so one loop can drive classes with different interfaces. ASSERT macros
// need a void function, so a failure here is recorded by EXPECT and the caller still gets the
// pointer, null if creation failed.
CComPtr<IDispatch> CreateByProgId(const std::u16string& progId)
{
    CComPtr<IDispatch> d;
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(progId.c_str(), &clsid), S_OK) << BstrToUtf8(const_cast<OLECHAR*>(progId.c_str()));
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&d.p)), S_OK);
    return d;
}

// Sets properties by DISPID; every value is passed as a VT_R4, VT_I4, VT_BOOL, VT_UI1 or VT_I2.
struct Put {
    DISPID id;
    // The types used here own no memory, so the bitwise copies made with each Put need no
    // VariantClear.
    VARIANT value;
};

VARIANT UI1(BYTE v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_UI1;
    x.bVal = v;
    return x;
}
VARIANT I2(SHORT v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I2;
    x.iVal = v;
    return x;
}

// Puts in list order and stops at the first refusal. ASSERT leaves only this helper, so the
// calling test goes on with the rest of its body.
void PutAll(IDispatch* d, const std::vector<Put>& puts)
{
    for (const Put& p : puts)
        ASSERT_EQ(fxtest::Invoke(d, p.id, DISPATCH_PROPERTYPUT, {p.value}, nullptr), S_OK) << p.id;
}

// Process by DISPID: the block in, the output samples back.
std::vector<double> ProcessByDispatch(IDispatch* d, DISPID id, const std::vector<double>& x, DWORD rate)
{
    VARIANT arg, r;
    VariantInit(&arg);
    arg.vt = VT_ARRAY | VT_UI1;
    arg.parray = fxtest::MakeArray(x, rate);
    EXPECT_EQ(fxtest::Invoke(d, id, DISPATCH_METHOD, {arg}, &r), S_OK);
    // A result of another type gives an empty vector, which a caller's size check then reports.
    std::vector<double> y = r.vt == (VT_ARRAY | VT_UI1) ? fxtest::Samples(r.parray) : std::vector<double>{};
    VariantClear(&r);
    VariantClear(&arg);
    return y;
}

// One effect to run: the values to put before Init and the DISPIDs of the three members a run
// needs, since these differ between classes.
struct EffectSetup {
    const char* name;
    std::u16string progId;
    std::vector<Put> puts;
    DISPID lastArray, init, process;
};

const DISPID kStd[] = {50, 1, 2};  // LastArray, Init, Process
// WahWah has its own numbering: Process is 3 here, and DISPID 2 is Process2.
const DISPID kWah[] = {9, 1, 3};

EffectSetup Std(const char* name, const char16_t* progId, std::vector<Put> puts)
{
    return {name, progId, std::move(puts), kStd[0], kStd[1], kStd[2]};
}

// Each entry must change the signal, which OneBlockOrTwoGiveBitIdenticalOutput checks. Delay and
// Phaser are one class told apart by property 9, Flanger and Chorus one class told apart by
// property 12, so each mode gets its own entry.
std::vector<EffectSetup> EveryEffect()
{
    using fxtest::Bool;
    using fxtest::I4;
    using fxtest::R4;
    return {
        Std("Fade", u"Sonoforge.AudioFade3", {{5, R4(70)}, {6, R4(70)}}),
        Std("Normalize", u"Sonoforge.AudioNormalize3", {{5, R4(90)}}),
        Std("Invert", u"Sonoforge.AudioInvert3", {}),
        Std("Silence", u"Sonoforge.AudioSilence3", {}),
        Std("BandFilters", u"Sonoforge.AudioBandFilters3", {{7, I4(7)}, {5, R4(2000)}, {6, R4(90)}, {8, R4(6)}}),
        Std("Delay", u"Sonoforge.AudioDelay3", {{9, I4(1)}, {6, R4(120)}, {7, R4(40)}, {8, R4(60)}}),
        Std("Phaser", u"Sonoforge.AudioDelay3", {{9, I4(2)}, {6, R4(3)}, {7, R4(70)}, {8, R4(50)}}),
        Std("Flanger", u"Sonoforge.AudioFlanger3",
            {{12, I4(1)}, {6, R4(40)}, {7, R4(50)}, {8, R4(60)}, {9, R4(80)}, {10, R4(50)}, {11, R4(30)}}),
        Std("Chorus", u"Sonoforge.AudioFlanger3",
            {{12, I4(2)}, {6, R4(60)}, {7, R4(50)}, {8, R4(30)}, {9, R4(50)}, {10, R4(20)}, {11, R4(0)}}),
        Std("Vibrato", u"Sonoforge.AudioVibrato3", {{6, R4(60)}, {7, R4(4.5f)}, {8, R4(30)}}),
        Std("Reverb", u"Sonoforge.AudioReverb3",
            {{5, R4(80)}, {6, R4(40)}, {7, R4(60)}, {8, R4(70)}, {9, R4(3000)}, {10, I4(10)}}),
        {"WahWah",
         u"Sonoforge.AudioWahWah3",
         {{7, Bool(true)}, {12, UI1(80)}, {13, R4(2)}, {14, I2(30)}, {15, R4(4)}, {16, UI1(20)}},
         kWah[0],
         kWah[1],
         kWah[2]},
    };
}

class ChannelEffects : public fxtest::RegisteredServer {};

TEST_F(ChannelEffects, OneBlockOrTwoGiveBitIdenticalOutput)
{
    // Periodic input, so that each half of the run has the same statistics for Normalize.
    const auto half = fxtest::Sine(44100, 441, 44100, 8000);
    std::vector<double> x = half;
    x.insert(x.end(), half.begin(), half.end());
    const auto noise = fxtest::Noise(88200, 300, 21);
    // The index wraps at 44100, so both seconds get the same noise and stay equal sample for
    // sample. A level measured on the first block alone then matches the level of the whole.
    for (size_t i = 0; i < x.size(); ++i) x[i] += noise[i % 44100];

    for (const EffectSetup& e : EveryEffect()) {
        std::vector<std::vector<double>> outs;
        for (const std::vector<size_t>& blocks : {std::vector<size_t>{88200}, std::vector<size_t>{44100, 44100}}) {
            CComPtr<IDispatch> d = CreateByProgId(e.progId);
            PutAll(d, e.puts);
            ASSERT_EQ(fxtest::Invoke(d, e.init, DISPATCH_METHOD, {}, nullptr), S_OK) << e.name;
            std::vector<double> y;
            size_t at = 0;
            for (size_t b = 0; b < blocks.size(); ++b) {
                // LastArray must be set before the final Process. In the one-block run, that is
                // the first block too.
                if (b + 1 == blocks.size()) {
                    ASSERT_EQ(fxtest::Invoke(d, e.lastArray, DISPATCH_PROPERTYPUT, {fxtest::Bool(true)}, nullptr),
                              S_OK);
                }
                auto part = ProcessByDispatch(d, e.process,
                                              std::vector<double>(x.begin() + at, x.begin() + at + blocks[b]), 44100);
                ASSERT_EQ(part.size(), blocks[b]) << e.name;
                y.insert(y.end(), part.begin(), part.end());
                at += blocks[b];
            }
            ASSERT_TRUE(fxtest::AllFinite(y)) << e.name;
            outs.push_back(y);
        }
        size_t differing = 0;
        for (size_t i = 0; i < outs[0].size(); ++i) differing += outs[0][i] != outs[1][i];
        EXPECT_EQ(differing, 0u) << e.name;
        // Without this check, an effect that returned its input untouched would pass the
        // comparison above.
        EXPECT_NE(outs[0], x) << e.name << " did something";
    }
}

// Effects whose defaults suffice for a run, beside those of EveryEffect.
std::vector<EffectSetup> EveryEffectWithDefaults()
{
    std::vector<EffectSetup> all = EveryEffect();
    all.push_back(Std("Amplify", u"Sonoforge.AudioAmplify3", {{5, fxtest::R4(150)}}));
    all.push_back(Std("Compressor", u"Sonoforge.AudioCompressor3", {}));
    // Envelope and NoiseRemover have DISPIDs of their own, such as 12 and 9 for LastArray, so Std
    // does not fit them.
    all.push_back({"Envelope", u"Sonoforge.AudioEnvelope3", {}, 12, 1, 2});
    all.push_back(Std("PitchShift", u"Sonoforge.AudioPitchShift3", {}));
    all.push_back(Std("TimeStretch", u"Sonoforge.AudioTimeStretch3", {}));
    all.push_back(Std("Equalizer", u"Sonoforge.AudioEqualizer3", {}));
    all.push_back({"NoiseRemover", u"Sonoforge.AudioNoiseRemover3", {}, 9, 1, 16});
    return all;
}

TEST_F(ChannelEffects, NonFiniteInputSamplesCountAsZero)
{
    auto clean = fxtest::Sine(44100, 441, 44100, 8000);
    auto spoiled = clean;
    const size_t at[] = {100, 2000, 30000, 44099};
    const double bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL, std::nan("")};
    for (size_t k = 0; k < 4; ++k) {
        // The clean signal holds a real zero where the other holds a NaN or an infinity, so its
        // output is the expected one. Index 44099 covers the very last sample.
        clean[at[k]] = 0;
        spoiled[at[k]] = bad[k];
    }
    for (const EffectSetup& e : EveryEffectWithDefaults()) {
        std::vector<std::vector<double>> outs;
        for (const auto* x : {&clean, &spoiled}) {
            CComPtr<IDispatch> d = CreateByProgId(e.progId);
            PutAll(d, e.puts);
            ASSERT_EQ(fxtest::Invoke(d, e.init, DISPATCH_METHOD, {}, nullptr), S_OK) << e.name;
            ASSERT_EQ(fxtest::Invoke(d, e.lastArray, DISPATCH_PROPERTYPUT, {fxtest::Bool(true)}, nullptr), S_OK);
            outs.push_back(ProcessByDispatch(d, e.process, *x, 44100));
        }
        // Comparison alone would accept the same infinity in both outputs, so finiteness is
        // checked separately.
        EXPECT_TRUE(fxtest::AllFinite(outs[1])) << e.name;
        EXPECT_EQ(outs[1], outs[0]) << e.name << ": a non-finite sample reads as 0";
    }
}

// The object is created by its version-independent ProgID, while the error source names the
// versioned one, ending in .1.
struct Refusal {
    const char16_t* progId;
    const char* source;
    DISPID id;
    VARIANT value;
};

TEST_F(ChannelEffects, RefusedValuesAnswerInvalidArgumentWithTheClassAsSource)
{
    using fxtest::I4;
    using fxtest::R4;
    // Some limits are tested on both sides: the reverb refuses 21 and -1 for property 10, which
    // takes 10 in EveryEffect.
    const Refusal refusals[] = {
        {u"Sonoforge.AudioDelay3", "Sonoforge.AudioDelay3.1", 6, R4(-1)},
        {u"Sonoforge.AudioDelay3", "Sonoforge.AudioDelay3.1", 7, R4(100.5f)},
        {u"Sonoforge.AudioDelay3", "Sonoforge.AudioDelay3.1", 9, I4(3)},
        {u"Sonoforge.AudioDelay3", "Sonoforge.AudioDelay3.1", 30, I4(-1)},
        {u"Sonoforge.AudioFlanger3", "Sonoforge.AudioFlanger3.1", 6, R4(-2)},
        {u"Sonoforge.AudioFlanger3", "Sonoforge.AudioFlanger3.1", 7, R4(150)},
        {u"Sonoforge.AudioFlanger3", "Sonoforge.AudioFlanger3.1", 9, R4(101)},
        {u"Sonoforge.AudioFlanger3", "Sonoforge.AudioFlanger3.1", 10, R4(-1)},
        {u"Sonoforge.AudioFlanger3", "Sonoforge.AudioFlanger3.1", 12, I4(0)},
        {u"Sonoforge.AudioFlanger3", "Sonoforge.AudioFlanger3.1", 30, I4(-1)},
        {u"Sonoforge.AudioVibrato3", "Sonoforge.AudioVibrato3.1", 6, R4(-1)},
        {u"Sonoforge.AudioVibrato3", "Sonoforge.AudioVibrato3.1", 7, R4(-1)},
        {u"Sonoforge.AudioVibrato3", "Sonoforge.AudioVibrato3.1", 30, I4(-1)},
        {u"Sonoforge.AudioReverb3", "Sonoforge.AudioReverb3.1", 5, R4(-1)},
        {u"Sonoforge.AudioReverb3", "Sonoforge.AudioReverb3.1", 6, R4(120)},
        {u"Sonoforge.AudioReverb3", "Sonoforge.AudioReverb3.1", 7, R4(-1)},
        {u"Sonoforge.AudioReverb3", "Sonoforge.AudioReverb3.1", 8, R4(101)},
        {u"Sonoforge.AudioReverb3", "Sonoforge.AudioReverb3.1", 9, R4(-1)},
        {u"Sonoforge.AudioReverb3", "Sonoforge.AudioReverb3.1", 10, I4(21)},
        {u"Sonoforge.AudioReverb3", "Sonoforge.AudioReverb3.1", 10, I4(-1)},
        {u"Sonoforge.AudioReverb3", "Sonoforge.AudioReverb3.1", 30, I4(-1)},
    };
    for (const Refusal& r : refusals) {
        CComPtr<IDispatch> d = CreateByProgId(r.progId);
        VARIANT arg = r.value;
        // A property put through Invoke must name its one argument DISPID_PROPERTYPUT. IDispatch
        // is called directly because the test needs the EXCEPINFO.
        DISPID put = DISPID_PROPERTYPUT;
        DISPPARAMS dp{&arg, &put, 1, 1};
        EXCEPINFO ei{};
        // Invoke itself answers DISP_E_EXCEPTION; the setter's own code is in scode.
        EXPECT_EQ(d->Invoke(r.id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, &ei, nullptr), DISP_E_EXCEPTION)
            << r.source << " " << r.id;
        EXPECT_EQ(ei.scode, kInvalid) << r.source << " " << r.id;
        EXPECT_EQ(BstrToUtf8(ei.bstrDescription), "Invalid argument.") << r.source << " " << r.id;
        EXPECT_EQ(BstrToUtf8(ei.bstrSource), r.source) << r.id;
        // The caller owns these strings. SysFreeString accepts null, so an unset help file needs
        // no test.
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrHelpFile);
    }
    // Through the vtable the error info is left for the caller.
    auto reverb = fxtest::Create<IAudioReverb3>(u"Sonoforge.AudioReverb3");
    EXPECT_EQ(reverb->put_nTapDelay(25), kInvalid);
    // Read at once, as a later COM call on this thread could replace the error object.
    auto [text, source] = fxtest::LastError();
    EXPECT_EQ(text, "Invalid argument.");
    EXPECT_EQ(source, "Sonoforge.AudioReverb3.1");
    CComPtr<ISupportErrorInfo> sei;
    ASSERT_EQ(reverb.QueryInterface(&sei), S_OK);
    EXPECT_EQ(sei->InterfaceSupportsErrorInfo(IID_IAudioReverb3), S_OK);
}

TEST_F(ChannelEffects, ALineTooLongForMemoryIsAMemoryErrorAndTheNextBlockRecovers)
{
    using fxtest::I4;
    using fxtest::R4;
    struct Case {
        const char16_t* progId;
        const char* source;
        std::vector<Put> puts;
        // Both go to the same property, so sane later replaces huge.
        Put huge, sane;
    };
    // 1e30 and 3e38 are still finite floats (the limit is about 3.4e38). The setters and Init must
    // accept them, and the failure comes in Process.
    const Case cases[] = {
        {u"Sonoforge.AudioDelay3", "Sonoforge.AudioDelay3.1", {{9, I4(1)}, {7, R4(50)}}, {6, R4(1e30f)}, {6, R4(10)}},
        {u"Sonoforge.AudioFlanger3",
         "Sonoforge.AudioFlanger3.1",
         {{12, I4(2)}, {7, R4(50)}},
         {6, R4(3e38f)},
         {6, R4(10)}},
        {u"Sonoforge.AudioReverb3",
         "Sonoforge.AudioReverb3.1",
         {{6, R4(50)}, {8, R4(50)}},
         {5, R4(1e30f)},
         {5, R4(10)}},
    };
    const auto x = fxtest::Noise(4000);
    for (const Case& c : cases) {
        CComPtr<IDispatch> d = CreateByProgId(c.progId);
        PutAll(d, c.puts);
        PutAll(d, {c.huge});
        ASSERT_EQ(fxtest::Invoke(d, 1, DISPATCH_METHOD, {}, nullptr), S_OK);
        VARIANT arg, r;
        VariantInit(&arg);
        arg.vt = VT_ARRAY | VT_UI1;
        arg.parray = fxtest::MakeArray(x, 8000);
        DISPPARAMS dp{&arg, nullptr, 1, 0};
        EXCEPINFO ei{};
        // Starting from VT_EMPTY lets the check below show that the failed call wrote no result.
        VariantInit(&r);
        EXPECT_EQ(d->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &dp, &r, &ei, nullptr), DISP_E_EXCEPTION) << c.source;
        EXPECT_EQ(ei.scode, static_cast<HRESULT>(0x80040302)) << c.source;
        EXPECT_EQ(BstrToUtf8(ei.bstrDescription), "Memory error.") << c.source;
        EXPECT_EQ(BstrToUtf8(ei.bstrSource), c.source);
        EXPECT_EQ(r.vt, VT_EMPTY) << "no output";
        SysFreeString(ei.bstrSource);
        SysFreeString(ei.bstrDescription);
        SysFreeString(ei.bstrHelpFile);
        // The input is passed by value and stays the caller's, also after a failure, so it is
        // freed here.
        VariantClear(&arg);
        // The same object goes on without a new Init, so a failed allocation must leave it fit for
        // the next block.
        PutAll(d, {c.sane});
        const auto y = ProcessByDispatch(d, 2, x, 8000);
        EXPECT_EQ(y.size(), x.size()) << c.source;
        EXPECT_TRUE(fxtest::AllFinite(y)) << c.source;
    }
}

TEST_F(ChannelEffects, WahWahRefusesWithPlainInvalidArg)
{
    CComPtr<IDispatch> d = CreateByProgId(u"Sonoforge.AudioWahWah3");
    // Each pair is a DISPID and a value its setter must refuse; zero is refused for property 15,
    // which takes 4 in EveryEffect.
    const std::pair<DISPID, VARIANT> refusals[] = {{8, fxtest::I4(-1)}, {12, UI1(101)},      {13, fxtest::R4(41)},
                                                   {14, I2(360)},       {15, fxtest::R4(0)}, {16, UI1(200)}};
    for (const auto& [id, value] : refusals) {
        // Clears the thread's error object, so that none left by an earlier refusal is taken for
        // one from this call.
        SetErrorInfo(0, nullptr);
        EXPECT_EQ(fxtest::Invoke(d, id, DISPATCH_PROPERTYPUT, {value}, nullptr), E_INVALIDARG) << id;
    }
}

TEST_F(ChannelEffects, Process2AnswersByClass)
{
    struct Case {
        const char16_t* progId;
        DISPID process2;
        // What Process2 returns for a refused array. Where it is S_OK, the return value does not
        // tell the caller that nothing was processed; the unchanged pointer does.
        HRESULT onFailure;
    };
    const Case cases[] = {
        {u"Sonoforge.AudioFade3", 3, S_OK},        {u"Sonoforge.AudioNormalize3", 3, S_OK},
        {u"Sonoforge.AudioInvert3", 3, S_OK},      {u"Sonoforge.AudioReverse3", 3, S_OK},
        {u"Sonoforge.AudioSilence3", 3, S_OK},     {u"Sonoforge.AudioBandFilters3", 3, S_OK},
        {u"Sonoforge.AudioDelay3", 3, kInvalid},   {u"Sonoforge.AudioFlanger3", 3, kInvalid},
        {u"Sonoforge.AudioVibrato3", 3, kInvalid}, {u"Sonoforge.AudioReverb3", 3, kInvalid},
        {u"Sonoforge.AudioWahWah3", 2, S_FALSE},
    };
    for (const Case& c : cases) {
        CComPtr<IDispatch> d = CreateByProgId(c.progId);
        // An array that is not an effect array is refused and stays with the caller.
        VARIANT arg;
        VariantInit(&arg);
        // By reference, because Process2 replaces the caller's array pointer when it succeeds.
        arg.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
        SAFEARRAY* bad = SafeArrayCreateVector(VT_UI1, 1, 40);
        SAFEARRAY* keep = bad;
        arg.pparray = &bad;
        VARIANT r;
        HRESULT hr = fxtest::Invoke(d, c.process2, DISPATCH_METHOD, {arg}, &r);
        EXPECT_EQ(hr, c.onFailure) << BstrToUtf8(const_cast<OLECHAR*>(c.progId));
        // The pointer must be the same one, so the test still owns the array and frees it exactly
        // once.
        EXPECT_EQ(bad, keep);
        SafeArrayDestroy(bad);
    }
    // On success the caller holds the new array.
    auto inv = fxtest::Create<IAudioInvert3>(u"Sonoforge.AudioInvert3");
    // Cross-fades could alter a block of three samples, which must come back as exact negations.
    inv->put_SmoothEnabled(0);
    inv->Init();
    SAFEARRAY* a = fxtest::MakeArray({1, -2, 3});
    SAFEARRAY* before = a;
    ASSERT_EQ(inv->Process2(&a), S_OK);
    EXPECT_NE(a, before);
    EXPECT_EQ(fxtest::Samples(a), (std::vector<double>{-1, 2, -3}));
    SafeArrayDestroy(a);
}

// Callers compiled against an interface depend on its slot numbers, so members are called by index
// here. Slots 0 to 2 belong to IUnknown and 3 to 6 to IDispatch, so an effect's own members start
// at 7. Where both slots of a property are used, the getter sits just before its setter, as 20 and
// 21 for nTapDelay.
TEST_F(ChannelEffects, MembersSitInTheirVtableSlots)
{
    using PutFloat = HRESULT (*)(void*, float);
    using GetFloat = HRESULT (*)(void*, float*);
    using PutLong = HRESULT (*)(void*, LONG);
    using GetLong = HRESULT (*)(void*, LONG*);
    using PutByte = HRESULT (*)(void*, BYTE);
    using GetByte = HRESULT (*)(void*, BYTE*);
    using PutBool = HRESULT (*)(void*, VARIANT_BOOL);
    using GetBool = HRESULT (*)(void*, VARIANT_BOOL*);

    auto reverb = fxtest::Create<IAudioReverb3>(u"Sonoforge.AudioReverb3");
    // The first word of the object points to its table of function pointers. Each entry takes the
    // object as its first argument, which is why the signatures above begin with void*.
    void** v = *reinterpret_cast<void***>(reverb.p);
    EXPECT_EQ(reinterpret_cast<PutLong>(v[21])(reverb.p, 7), S_OK);  // put_nTapDelay
    LONG n = 0;
    reinterpret_cast<GetLong>(v[20])(reverb.p, &n);
    EXPECT_EQ(n, 7);
    // The cast must name float exactly: float and integer arguments travel in different registers
    // on common platforms, so a wrong signature would pass garbage.
    reinterpret_cast<PutFloat>(v[19])(reverb.p, 1234);  // put_ReverbrationFrequency
    float f = 0;
    reverb->get_ReverbrationFrequency(&f);
    EXPECT_EQ(f, 1234.0f);
    reinterpret_cast<PutLong>(v[23])(reverb.p, 33);  // put_SmoothTime
    reverb->get_SmoothTime(&n);
    EXPECT_EQ(n, 33);

    auto wah = fxtest::Create<IAudioWahWah3>(u"Sonoforge.AudioWahWah3");
    v = *reinterpret_cast<void***>(wah.p);
    reinterpret_cast<PutBool>(v[11])(wah.p, VARIANT_TRUE);  // put_SmoothEnabled
    VARIANT_BOOL b = 0;
    wah->get_SmoothEnabled(&b);
    EXPECT_EQ(b, VARIANT_TRUE);
    reinterpret_cast<PutLong>(v[13])(wah.p, 77);  // put_SmoothTime
    reinterpret_cast<GetLong>(v[12])(wah.p, &n);
    EXPECT_EQ(n, 77);
    reinterpret_cast<PutByte>(v[19])(wah.p, 40);  // put_Depth
    BYTE depth = 0;
    reinterpret_cast<GetByte>(v[18])(wah.p, &depth);
    EXPECT_EQ(depth, 40);
    reinterpret_cast<PutFloat>(v[25])(wah.p, 9);  // put_Resonance
    reinterpret_cast<GetFloat>(v[24])(wah.p, &f);
    EXPECT_EQ(f, 9.0f);
    reinterpret_cast<GetBool>(v[16])(wah.p, &b);  // get_ClippingData
    EXPECT_NE(b, 0);

    auto flanger = fxtest::Create<IAudioFlanger3>(u"Sonoforge.AudioFlanger3");
    v = *reinterpret_cast<void***>(flanger.p);
    EXPECT_EQ(reinterpret_cast<PutLong>(v[23])(flanger.p, 2), S_OK);  // put_TypeEffect
    flanger->get_TypeEffect(&n);
    EXPECT_EQ(n, 2);
    reinterpret_cast<PutFloat>(v[21])(flanger.p, 180);  // put_SweepPhase
    flanger->get_SweepPhase(&f);
    // The phase is put in degrees and read back in radians: 180 returns as about 3.14159.
    EXPECT_NEAR(f, 3.14159f, 1e-5);
}

}  // namespace
