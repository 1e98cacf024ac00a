/*
 * Registers the Wavepane library, compares the registry with a table of its classes, then
 * unregisters it and checks that the keys are gone. KeyExists and Value do the reading, and both
 * turn a failed lookup into an ordinary result that an expectation can compare. The order matters:
 * the removal checks mean something only after the same keys were seen, and the library is
 * registered once more at the end.
 */
#include "platform/testsupport/testsupport.h"
#include "wavepane/document/AudioEditor3TestAccess.h"

#include <gtest/gtest.h>

namespace {

bool KeyExists(const std::string& path)
{
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

// A missing key and a missing value return different texts, so a failed comparison shows which of
// the two it was, and neither text equals an expected value.
std::string Value(const std::string& path, const char* name)
{
    HKEY k = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<no key>";
    // The zeroed buffer ends short strings. A value longer than 1024 bytes makes the query fail
    // and reads as <no value>.
    char buf[1024] = {};
    DWORD size = sizeof(buf), type = 0;
    LONG rc = RegQueryValueEx(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    return rc == ERROR_SUCCESS ? std::string(buf) : "<no value>";
}

struct ClassRow {
    const char* clsid;
    const char* progid;
    const char* independent;
    const char* description;
};

// Row 0 must stay the control itself, as the test takes kClasses[0] for the checks that apply to
// controls alone. Long identifiers are cut, so they can't be derived from the class name:
// Wavepane.AudioEditor3Transfo has 28 characters, and its versioned form spends two of the 28 on
// .1, which leaves Trans. The two device rows end up with the same versioned identifier this way,
// while their independent ones differ.
const ClassRow kClasses[] = {
    {"{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}", "Wavepane.AudioEditor3.1", "Wavepane.AudioEditor3",
     "AudioEditor3 Class"},
    {"{175AD529-7A35-4A25-A7C5-15279E7BE080}", "Wavepane.AudioEditor3Trans.1", "Wavepane.AudioEditor3Transfo",
     "AudioEditor3Transform Class"},
    {"{B294DA7E-096C-410A-84F1-FE1CE048C240}", "Wavepane.AudioEditor3FileF.1", "Wavepane.AudioEditor3FileFor",
     "AudioEditor3ConvertSampleType Class"},
    {"{4B44C0A7-E99B-4A66-AD92-9A42FC47B40C}", "Wavepane.AudioEditor3Chann.1", "Wavepane.AudioEditor3Channel",
     "AudioEditor3Channel Class"},
    {"{0369B91A-A2F4-4456-AB73-DBF48628A0D2}", "Wavepane.AudioEditor3Color.1", "Wavepane.AudioEditor3Colors",
     "AudioEditor3Colors Class"},
    {"{CAEAED6B-6EDA-47BB-AAC0-B134A854A2F8}", "Wavepane.AudioEditor3Devic.1", "Wavepane.AudioEditor3DeviceL",
     "AudioEditor3DeviceLine Class"},
    {"{3ED09802-9957-4205-AC9B-DB6D673B78E8}", "Wavepane.AudioEditor3Devic.1", "Wavepane.AudioEditor3Device",
     "AudioEditor3Device Class"},
    {"{34AE725E-FC14-48D5-A53E-8A05B1FFC9FA}", "Wavepane.AudioEditor3Marke.1", "Wavepane.AudioEditor3Markers",
     "AudioEditor3Markers Class"},
    {"{9F621DB8-5D77-4171-93FD-C7EB2AF6DDBB}", "Wavepane.AudioEditor3Posit.1", "Wavepane.AudioEditor3Positio",
     "AudioEditor3Position Class"},
    {"{A12E2909-C066-454F-8E40-428FC4249EFC}", "Wavepane.AudioEditor3Recor.1", "Wavepane.AudioEditor3Recorde",
     "AudioEditor3Recorder Class"},
    {"{8B4BCC06-BBA3-45E6-82F8-2FC6D6A37EC0}", "Wavepane.AudioEditor3Scale.1", "Wavepane.AudioEditor3Scale",
     "AudioEditor3Scale Class"},
    {"{31659A38-BFF2-475B-A13E-08E54C618D47}", "Wavepane.AudioEditor3FileI.1", "Wavepane.AudioEditor3FileInf",
     "AudioEditor3FileInfo Class"},
    {"{3EAE86C4-1B2F-40ED-A5FF-C94D75CC9D54}", "Wavepane.AudioEditor3Playback.1", "Wavepane.AudioEditor3Playback",
     "AudioEditor3Playback Class"},
    {"{1EAA5751-48EE-4D17-BB26-B268069D52EC}", "Wavepane.AudioEditor3Visualiza.1", "Wavepane.AudioEditor3Visualizati",
     "AudioEditor3Visualization Class"},
    {"{56122D5E-DFEC-4C2F-90C7-943FA0D142DD}", "Wavepane.AudioEditor3DXTransfo.1", "Wavepane.AudioEditor3DXTransform",
     "AudioEditor3DXTransform Class"},
    {"{6D14D4B7-F21D-4FE0-A838-CA1290C5967D}", "Wavepane.AudioEditor3VSTTransf.1", "Wavepane.AudioEditor3VSTTransfor",
     "AudioEditor3VSTTransform Class"},
};

constexpr char kAppId[] = "{8483B6F5-C666-4B27-9BBB-A42816F42148}";
constexpr char kLibId[] = "{46321328-5714-40D3-8E67-94F116442D3C}";

TEST(WavepaneModule, RegistrationWritesTheClassesAndUnregistrationRemovesThem)
{
    ASSERT_EQ(testsupport::RegisterServer("libwavepane.so"), S_OK);
    // The registry must hold the full path of the library, so the expected text comes from the
    // same helper that locates it.
    const std::string module = testsupport::LibraryPath("libwavepane.so");
    for (const ClassRow& c : kClasses) {
        const std::string key = std::string("CLSID\\") + c.clsid;
        EXPECT_EQ(Value(key, ""), c.description);
        EXPECT_EQ(Value(key + "\\ProgID", ""), c.progid);
        EXPECT_EQ(Value(key + "\\VersionIndependentProgID", ""), c.independent);
        EXPECT_TRUE(KeyExists(key + "\\Programmable"));
        EXPECT_EQ(Value(key + "\\InprocServer32", ""), module);
        EXPECT_EQ(Value(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_EQ(Value(key, "AppID"), kAppId);
        EXPECT_EQ(Value(key + "\\TypeLib", ""), kLibId);
        // The independent identifier is also a key of its own at the root, and its CurVer leads to
        // the versioned one. The loop doesn't check the class behind the versioned key, because
        // two rows share one and it can point to only one of them.
        EXPECT_EQ(Value(c.independent, ""), c.description);
        EXPECT_EQ(Value(std::string(c.independent) + "\\CurVer", ""), c.progid);
    }
    const std::string control = std::string("CLSID\\") + kClasses[0].clsid;
    EXPECT_TRUE(KeyExists(control + "\\Control"));
    // The value is the module path, a comma and the number of the bitmap resource in that module.
    EXPECT_EQ(Value(control + "\\ToolboxBitmap32", ""), module + ", 113");
    EXPECT_EQ(Value(control + "\\MiscStatus", ""), "0");
    // The subkey gives the status bits for display aspect 1, which take precedence over the
    // general value 0 above.
    EXPECT_EQ(Value(control + "\\MiscStatus\\1", ""), "131473");
    EXPECT_EQ(Value(control + "\\Version", ""), "1.0");
    // The versioned identifier the two device classes share belongs to the one registered last.
    EXPECT_EQ(Value("Wavepane.AudioEditor3Devic.1\\CLSID", ""), "{3ED09802-9957-4205-AC9B-DB6D673B78E8}");
    EXPECT_EQ(Value(std::string("AppID\\") + kAppId, ""), "Wavepane");
    // The application is found in two ways: by its GUID, and by the module name, whose key holds
    // that GUID as a named value.
    EXPECT_EQ(Value("AppID\\Wavepane.DLL", "AppID"), kAppId);
    EXPECT_TRUE(KeyExists(std::string("TypeLib\\") + kLibId));

    // Removal has to reach the identifier keys at the root as well as those below CLSID. The
    // versioned identifier that two classes wrote is looked up twice and must be gone both times.
    ASSERT_EQ(testsupport::UnregisterServer("libwavepane.so"), S_OK);
    for (const ClassRow& c : kClasses) {
        EXPECT_FALSE(KeyExists(std::string("CLSID\\") + c.clsid)) << c.clsid;
        EXPECT_FALSE(KeyExists(c.independent)) << c.independent;
        EXPECT_FALSE(KeyExists(c.progid)) << c.progid;
    }
    EXPECT_FALSE(KeyExists(std::string("AppID\\") + kAppId));
    EXPECT_FALSE(KeyExists(std::string("TypeLib\\") + kLibId));
    // Leaves the classes registered, so a later test in the same process that creates a control
    // still finds them.
    ASSERT_EQ(testsupport::RegisterServer("libwavepane.so"), S_OK);
}

}  // namespace
