// The Sonoforge server: registration of every class, creation by ProgID and CLSID, unloading.
#include "interfaces/sonoforge.h"
#include "platform/testsupport/testsupport.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace {

// The registry entries expected for one class. The pointers refer to constants and literals, so a
// row owns nothing.
struct ClassRow {
    const CLSID* clsid;
    const char* stem;  // version-independent ProgID
    const char* versioned;  // versioned ProgID
    const char* description;
    const char* threading;  // nullptr: no ThreadingModel value
};

// Both the registration test and the creation test walk this table, so a class without a row is
// not checked. The strings are compared exactly, including those that do not follow the class
// name, such as the shortened ProgIDs of AudioTransformDisplay3 and the plain DeleteSilence.
// Clients look classes up by these strings, so they must not be made uniform.
const ClassRow kClasses[] = {
    {&CLSID_AudioAmplify3, "Sonoforge.AudioAmplify3", "Sonoforge.AudioAmplify3.1", "AudioAmplify3 Class", "Apartment"},
    {&CLSID_AudioBandFilters3, "Sonoforge.AudioBandFilters3", "Sonoforge.AudioBandFilters3.1",
     "AudioBandFilters3 Class", "Apartment"},
    {&CLSID_AudioCompressor3, "Sonoforge.AudioCompressor3", "Sonoforge.AudioCompressor3.1", "AudioCompressor3 Class",
     "Apartment"},
    {&CLSID_AudioDelay3, "Sonoforge.AudioDelay3", "Sonoforge.AudioDelay3.1", "AudioDelay3 Class", "Apartment"},
    {&CLSID_AudioEqualizer3, "Sonoforge.AudioEqualizer3", "Sonoforge.AudioEqualizer3.1", "AudioEqualizer3 Class",
     "Apartment"},
    {&CLSID_AudioFade3, "Sonoforge.AudioFade3", "Sonoforge.AudioFade3.1", "AudioFade3 Class", "Apartment"},
    {&CLSID_AudioFFTFilter3, "Sonoforge.AudioFFTFilter3", "Sonoforge.AudioFFTFilter3.1", "AudioFFTFilter3 Class",
     "Apartment"},
    {&CLSID_AudioFIRFilter3, "Sonoforge.AudioFIRFilter3", "Sonoforge.AudioFIRFilter3.1", "AudioFIRFilter3 Class",
     "Apartment"},
    {&CLSID_AudioFlanger3, "Sonoforge.AudioFlanger3", "Sonoforge.AudioFlanger3.1", "AudioFlanger3 Class", "Apartment"},
    {&CLSID_AudioInvert3, "Sonoforge.AudioInvert3", "Sonoforge.AudioInvert3.1", "AudioInvert3 Class", "Apartment"},
    {&CLSID_AudioNormalize3, "Sonoforge.AudioNormalize3", "Sonoforge.AudioNormalize3.1", "AudioNormalize3 Class",
     "Apartment"},
    {&CLSID_AudioPitchShift3, "Sonoforge.AudioPitchShift3", "Sonoforge.AudioPitchShift3.1", "AudioPitchShift3 Class",
     "Apartment"},
    {&CLSID_AudioResample3, "Sonoforge.AudioResample3", "Sonoforge.AudioResample3.1", "AudioResample3 Class",
     "Apartment"},
    {&CLSID_AudioReverb3, "Sonoforge.AudioReverb3", "Sonoforge.AudioReverb3.1", "AudioReverb3 Class", "Apartment"},
    {&CLSID_AudioReverse3, "Sonoforge.AudioReverse3", "Sonoforge.AudioReverse3.1", "AudioReverse3 Class", "Apartment"},
    {&CLSID_AudioSilence3, "Sonoforge.AudioSilence3", "Sonoforge.AudioSilence3.1", "AudioSilence3 Class", "Apartment"},
    {&CLSID_AudioTimeStretch3, "Sonoforge.AudioTimeStretch3", "Sonoforge.AudioTimeStretch3.1",
     "AudioTimeStretch3 Class", "Apartment"},
    {&CLSID_AudioVibrato3, "Sonoforge.AudioVibrato3", "Sonoforge.AudioVibrato3.1", "AudioVibrato3 Class", "Apartment"},
    {&CLSID_AudioTransformDisplay3, "Sonoforge.AudioTransformDispla", "Sonoforge.AudioTransformDisp.1",
     "AudioTransformDisplay3 Class", "Apartment"},
    {&CLSID_AudioMix3, "Sonoforge.AudioMix3", "Sonoforge.AudioMix3.1", "AudioMix3 Class", "Apartment"},
    {&CLSID_AudioGenerator3, "Sonoforge.AudioGenerator3", "Sonoforge.AudioGenerator3.1", "AudioGenerator3 Class",
     nullptr},
    {&CLSID_AudioNoiseRemover3, "Sonoforge.AudioNoiseRemover3", "Sonoforge.AudioNoiseRemover3.1",
     "AudioNoiseRemover3 Class", "Apartment"},
    {&CLSID_AudioWahWah3, "Sonoforge.AudioWahWah3", "Sonoforge.AudioWahWah3.1", "AudioWahWah3 Class", "Apartment"},
    {&CLSID_AudioDeleteSilence3, "Sonoforge.DeleteSilence", "Sonoforge.DeleteSilence.1", "DeleteSilence Class",
     "Apartment"},
    {&CLSID_AudioTrim3, "Sonoforge.AudioTrim3", "Sonoforge.AudioTrim3.1", "AudioTrim3 Class", "Apartment"},
    {&CLSID_AudioEnvelope3, "Sonoforge.AudioEnvelope3", "Sonoforge.AudioEnvelope3.1", "AudioEnvelope3 Class", nullptr},
};

// The braces belong to the text: it serves both as a key name under AppID and as the value that
// the class keys hold.
constexpr const char kAppId[] = "{B2E0E224-B383-4149-8942-BC761CB9892D}";
constexpr const char kLibId[] = "{7705262E-54AC-41B2-BBA5-00443BB42335}";

// Every failure to open the key counts as absent. An opened key is closed again at once, so no
// handle is left when the server is unregistered.
bool KeyExists(const std::string& path)
{
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// An empty name reads the default value of the key. The marker text for an absent value keeps it
// distinct from one that exists but is empty, and it shows up plainly in a failure message.
std::string Value(const std::string& path, const std::string& name = "")
{
    std::string v;
    return RegReadString(HKEY_CLASSES_ROOT, path, name, &v) ? v : std::string("<missing>");
}

TEST(SonoforgeModule, RegistersEveryClassAndUnregistersAgain)
{
    // Everything checked below is written by this call, so the test stops here if it fails.
    ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK);
    const std::string module = testsupport::LibraryPath("libsonoforge.so");
    EXPECT_EQ(Value(std::string("AppID\\") + kAppId), "Sonoforge");
    // The module's file name has its own key under AppID, which leads to the application id.
    EXPECT_EQ(Value("AppID\\Sonoforge.DLL", "AppID"), kAppId);
    EXPECT_EQ(Value(std::string("TypeLib\\") + kLibId + "\\1.0"), "Sonoforge 3.0 Type Library");
    for (const ClassRow& c : kClasses) {
        SCOPED_TRACE(c.versioned);
        const std::string key = "CLSID\\" + GuidToString(*c.clsid);
        EXPECT_EQ(Value(key), c.description);
        // The links must agree in both directions: the class key names both ProgIDs, each ProgID
        // leads back to the CLSID, and the version-independent one names the current version.
        EXPECT_EQ(Value(key + "\\ProgID"), c.versioned);
        EXPECT_EQ(Value(key + "\\VersionIndependentProgID"), c.stem);
        EXPECT_TRUE(KeyExists(key + "\\Programmable"));
        // Only the file name is looked for, because the directory depends on where the library was
        // built.
        EXPECT_EQ(Value(key + "\\InprocServer32").find("libsonoforge.so") != std::string::npos, true);
        // Rows with a null threading entry require that the value does not exist at all, which the
        // marker text from Value shows.
        EXPECT_EQ(Value(key + "\\InprocServer32", "ThreadingModel"), c.threading ? c.threading : "<missing>");
        EXPECT_EQ(Value(key, "AppID"), kAppId);
        EXPECT_EQ(Value(key + "\\TypeLib"), kLibId);
        EXPECT_EQ(Value(std::string(c.versioned)), c.description);
        EXPECT_EQ(Value(std::string(c.versioned) + "\\CLSID"), GuidToString(*c.clsid));
        EXPECT_EQ(Value(std::string(c.stem) + "\\CLSID"), GuidToString(*c.clsid));
        EXPECT_EQ(Value(std::string(c.stem) + "\\CurVer"), c.versioned);
    }
    // The display class is a control and has extra keys that the loop above does not cover.
    const std::string display = "CLSID\\" + GuidToString(CLSID_AudioTransformDisplay3);
    EXPECT_TRUE(KeyExists(display + "\\Control"));
    // The text before the last five characters contains a path that varies, so only the ending is
    // compared.
    EXPECT_EQ(Value(display + "\\ToolboxBitmap32").substr(Value(display + "\\ToolboxBitmap32").size() - 5), ", 120");
    EXPECT_EQ(Value(display + "\\MiscStatus"), "0");
    EXPECT_EQ(Value(display + "\\MiscStatus\\1"), "131473");
    EXPECT_EQ(Value(display + "\\Version"), "1.0");

    // Unregistering has to remove the class keys and both ProgIDs of every row, not just the CLSID
    // entries.
    ASSERT_EQ(testsupport::UnregisterServer("libsonoforge.so"), S_OK);
    for (const ClassRow& c : kClasses) {
        SCOPED_TRACE(c.versioned);
        EXPECT_FALSE(KeyExists("CLSID\\" + GuidToString(*c.clsid)));
        EXPECT_FALSE(KeyExists(c.versioned));
        EXPECT_FALSE(KeyExists(c.stem));
    }
    EXPECT_FALSE(KeyExists(std::string("AppID\\") + kAppId));
    EXPECT_FALSE(KeyExists("AppID\\Sonoforge.DLL"));
    // The parent keys are shared with other servers, so they must survive the removal of this
    // server's own subkeys.
    EXPECT_TRUE(KeyExists("AppID"));
    EXPECT_TRUE(KeyExists("CLSID"));
    EXPECT_FALSE(KeyExists(std::string("TypeLib\\") + kLibId));
    (void)module;
}

class SonoforgeServer : public ::testing::Test {
protected:
    // Runs once before the tests of this fixture. It registers the server again because the
    // registration test above ends by removing it, so these tests work in any order.
    static void SetUpTestSuite() { ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK); }
};

TEST_F(SonoforgeServer, EveryClassIsCreatableByProgIdAndClsid)
{
    for (const ClassRow& c : kClasses) {
        SCOPED_TRACE(c.versioned);
        CLSID clsid;
        std::u16string progid = Utf8ToUtf16(c.stem);
        // The version-independent ProgID is resolved first, and the object is then created from
        // the CLSID found, so both steps are covered for each row.
        ASSERT_EQ(CLSIDFromProgID(progid.c_str(), &clsid), S_OK);
        EXPECT_EQ(clsid, *c.clsid);
        CComPtr<IDispatch> obj;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&obj)), S_OK);
        CComPtr<ISupportErrorInfo> sei;
        ASSERT_EQ(obj.QueryInterface(&sei), S_OK);
        // COM identifies an object by its IUnknown pointer: asking any of its interfaces for
        // IUnknown must give the same address. The two pointers here come from different
        // interfaces of one object.
        CComPtr<IUnknown> a, b;
        obj.QueryInterface(&a);
        sei.QueryInterface(&b);
        EXPECT_EQ(a.p, b.p) << "one identity";
    }
}

TEST_F(SonoforgeServer, UnknownClassIsNotRegistered)
{
    CComPtr<IUnknown> obj;
    // A well-formed id that no class uses, so the failure comes from the lookup and not from the
    // format.
    GUID bogus = MakeGuid("01234567-89AB-CDEF-0123-456789ABCDEF");
    EXPECT_EQ(CoCreateInstance(bogus, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&obj)),
              REGDB_E_CLASSNOTREG);
    // A failed creation must leave null in the output pointer, or the smart pointer would release
    // something that was never created.
    EXPECT_EQ(obj.p, nullptr);
}

TEST_F(SonoforgeServer, CanUnloadOnlyWithoutLiveObjectsOrLocks)
{
    // Loading the library directly gives access to its exported functions. The loader keeps one
    // copy per process, so the counters seen here are the ones that objects from CoCreateInstance
    // change.
    void* lib = dlopen(testsupport::LibraryPath("libsonoforge.so").c_str(), RTLD_NOW);
    ASSERT_NE(lib, nullptr);
    auto canUnload = reinterpret_cast<PFN_DllCanUnloadNow>(dlsym(lib, "DllCanUnloadNow"));
    auto getClass = reinterpret_cast<PFN_DllGetClassObject>(dlsym(lib, "DllGetClassObject"));
    ASSERT_TRUE(canUnload && getClass);
    // Sets the baseline: without it, an object left over from earlier would make the later S_FALSE
    // results meaningless.
    EXPECT_EQ(canUnload(), S_OK);
    {
        // The inner scope releases the object before the next check, which must then report S_OK
        // again.
        CComPtr<IAudioAmplify3> amp;
        ASSERT_EQ(amp.CoCreateInstance(CLSID_AudioAmplify3), S_OK);
        EXPECT_EQ(canUnload(), S_FALSE);
    }
    EXPECT_EQ(canUnload(), S_OK);
    CComPtr<IClassFactory> cf;
    ASSERT_EQ(getClass(CLSID_AudioAmplify3, IID_IClassFactory, reinterpret_cast<void**>(&cf)), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE) << "a held class factory keeps the module";
    // The lock belongs to the module and not to this factory, so it stays in force after the
    // factory is released.
    cf->LockServer(TRUE);
    cf.Release();
    EXPECT_EQ(canUnload(), S_FALSE) << "LockServer keeps the module";
    // A different factory can undo the lock for the same reason. Every LockServer(TRUE) needs one
    // FALSE, or the module could never be unloaded.
    ASSERT_EQ(getClass(CLSID_AudioAmplify3, IID_IClassFactory, reinterpret_cast<void**>(&cf)), S_OK);
    cf->LockServer(FALSE);
    cf.Release();
    EXPECT_EQ(canUnload(), S_OK);
    // An unknown class and a null output pointer have their own error codes, and neither call
    // hands out a factory.
    EXPECT_EQ(getClass(GUID_NULL, IID_IClassFactory, reinterpret_cast<void**>(&cf)), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(getClass(CLSID_AudioAmplify3, IID_IClassFactory, nullptr), E_POINTER);
    // The function pointers above are valid only until this call, and the factory has been
    // released before it.
    dlclose(lib);
}

TEST_F(SonoforgeServer, AggregatedObjectDelegatesToItsOuter)
{
    // A minimal outer object that owns an aggregated Amplify.
    struct Outer : IUnknown {
        // Starts at 1 for the test's own hold on the object, so the count below shows exactly what
        // the inner object adds.
        ULONG ref = 1;
        IUnknown* inner = nullptr;
        STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override
        {
            // Only IUnknown is answered here, which makes this object the identity of the pair.
            // Every other interface is passed on to the inner object.
            if (iid == IID_IUnknown) {
                *ppv = this;
                AddRef();
                return S_OK;
            }
            return inner->QueryInterface(iid, ppv);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return ++ref; }
        // Nothing is deleted at zero, because the object lives on the stack.
        STDMETHODIMP_(ULONG) Release() override { return --ref; }
    } outer;
    // With an outer object the request must be for IUnknown. The pointer returned is the inner
    // object's own IUnknown, which counts for itself and does not delegate; the outer object needs
    // it to reach the other interfaces.
    ASSERT_EQ(
        CoCreateInstance(CLSID_AudioAmplify3, &outer, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
        S_OK);
    IAudioAmplify3* amp = nullptr;
    // The request goes through the outer object to the inner one, whose interface then counts on
    // the outer: 1 becomes 2.
    ASSERT_EQ(outer.QueryInterface(IID_IAudioAmplify3, reinterpret_cast<void**>(&amp)), S_OK);
    EXPECT_EQ(outer.ref, 2u) << "the interface's AddRef went to the outer object";
    IUnknown* identity = nullptr;
    // Asking the inner interface for IUnknown must lead back to the outer object. That adds a
    // third reference, and the two releases below bring the count back to 1.
    amp->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    identity->Release();
    amp->Release();
    // This is the only reference to the inner object itself, so it must reach 0. It comes last
    // because `amp` is an interface of that object.
    EXPECT_EQ(outer.inner->Release(), 0u);
    IUnknown* notAggregatable = nullptr;
    // Asking for any other interface while passing an outer object must be refused: the caller
    // would get a delegating pointer and have no way to control the inner object's lifetime.
    EXPECT_EQ(CoCreateInstance(CLSID_AudioAmplify3, &outer, CLSCTX_ALL, IID_IAudioAmplify3,
                               reinterpret_cast<void**>(&notAggregatable)),
              E_INVALIDARG);
}

}  // namespace
