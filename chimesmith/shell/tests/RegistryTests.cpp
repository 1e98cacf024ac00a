/*
 * Checks TernRegistry against the registry functions themselves, so that a mistake made alike in
 * its reading and writing would still show. The fixture clears one test key under
 * HKEY_CURRENT_USER before each test, and its raw helpers write or read values there without going
 * through the class. The tests cover defaults, stored byte forms, wrong types, subkeys and
 * deletion. The last one works in HKEY_LOCAL_MACHINE, which the fixture does not clear, and has to
 * tidy up itself.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <cstring>

#include "chimesmith/shell/TernException.h"
#include "chimesmith/shell/TernRegistry.h"

using chimesmith::ERegistryException;
using chimesmith::TernRegistry;

namespace {

const QString kKey = QStringLiteral("Software\\Ternsuite\\Chimesmith\\RegistryTest");

class TernRegistryTest : public ::testing::Test {
protected:
    // The result is ignored because the key is usually absent. Clearing before the test rather
    // than after it also removes what an aborted run left behind.
    void SetUp() override { RegDeleteTree(HKEY_CURRENT_USER, kKey.toUtf8().constData()); }
    // Opens without creating, so asking does not alter the answer.
    static bool KeyPresent(const QString& path)
    {
        HKEY key;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path.toUtf8().constData(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    static void RawWrite(const char* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key;
        // An ASSERT leaves just this helper, not the test that called it, and needs a function
        // returning void.
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey.toUtf8().constData(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                 &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    static QByteArray RawRead(const char* name, DWORD* type)
    {
        // Values longer than 64 bytes do not fit and come back as an empty array, the same as a
        // missing value.
        BYTE data[64];
        DWORD size = sizeof data;
        if (RegGetValue(HKEY_CURRENT_USER, kKey.toUtf8().constData(), name, RRF_RT_ANY, type, data, &size) !=
            ERROR_SUCCESS)
            return {};
        return QByteArray(reinterpret_cast<const char*>(data), static_cast<int>(size));
    }
};

TEST_F(TernRegistryTest, ReadsOfAMissingKeyGiveTheDefaultsAndCreateNothing)
{
    const TernRegistry reg(HKEY_CURRENT_USER, kKey);
    EXPECT_EQ(reg.ReadInteger("Views", 17), 17);
    EXPECT_EQ(reg.ReadString("LastPath", "d"), "d");
    EXPECT_TRUE(reg.ReadBool("QZXmlFirst", true));
    EXPECT_DOUBLE_EQ(reg.ReadFloat("Gain", 2.5), 2.5);
    EXPECT_FALSE(reg.ValueExists("Views"));
    EXPECT_FALSE(reg.KeyExists("Sub"));
    // Starts with an entry to show that the list is replaced and not added to, even when the key
    // is missing.
    QStringList names{"stale"};
    reg.ReadNames(names);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_FALSE(KeyPresent(kKey));
}

TEST_F(TernRegistryTest, WritesCreateTheKeyAndStoreTheDocumentedForms)
{
    TernRegistry reg(HKEY_CURRENT_USER, kKey);
    reg.WriteString("LastPath", QStringLiteral("/home/ü"));
    reg.WriteInteger("Views", -3);
    reg.WriteBool("QZXmlFirst", true);
    reg.WriteFloat("Gain", 0.1);
    EXPECT_TRUE(KeyPresent(kKey));

    DWORD type = 0;
    // A true Boolean is the 32-bit number 1, low byte first. The length 4 is given because the
    // zero bytes would otherwise end the string early.
    EXPECT_EQ(RawRead("QZXmlFirst", &type), QByteArray("\x01\0\0\0", 4));
    EXPECT_EQ(type, REG_DWORD);
    const QByteArray gain = RawRead("Gain", &type);
    EXPECT_EQ(type, REG_BINARY);
    ASSERT_EQ(gain.size(), 8);
    double back;
    std::memcpy(&back, gain.constData(), 8);  // little-endian IEEE 754 on this machine
    EXPECT_EQ(back, 0.1);
    // 0.1 is 0x3FB999999999999A as a double, so the low byte 9a comes first and 3f last.
    EXPECT_EQ(gain, QByteArray::fromHex("9a9999999999b93f"));

    EXPECT_EQ(reg.ReadString("lastpath", {}), QStringLiteral("/home/ü"));  // names ignore case
    EXPECT_EQ(reg.ReadInteger("VIEWS", 0), -3);
    EXPECT_TRUE(reg.ReadBool("QZXmlFirst", false));
    EXPECT_EQ(reg.ReadFloat("Gain", 0), 0.1);
    QStringList names;
    reg.ReadNames(names);
    // Sorted so that the check does not depend on the order in which the names are listed.
    names.sort();
    EXPECT_EQ(names, QStringList({"Gain", "LastPath", "QZXmlFirst", "Views"}));
}

TEST_F(TernRegistryTest, StoredValuesOfOtherTypesAndForms)
{
    const DWORD seven = 7;
    RawWrite("Seven", REG_DWORD, &seven, 4);
    // The sizes count the closing zero: "abc" takes 4 bytes and "$HOME/x" takes 8.
    RawWrite("Text", REG_SZ, "abc", 4);
    RawWrite("Expand", REG_EXPAND_SZ, "$HOME/x", 8);
    RawWrite("Short", REG_BINARY, "\1\2\3\4", 4);
    const TernRegistry reg(HKEY_CURRENT_USER, kKey);

    EXPECT_TRUE(reg.ReadBool("Seven", false));  // any non-zero value is true
    EXPECT_EQ(reg.ReadString("Expand", {}), "$HOME/x");  // accepted, not expanded

    struct WrongType {
        const char* what;
        std::function<void()> read;
    };
    // A value of the wrong type must throw and not give the default, which is for missing values.
    // The last case has the right type, REG_BINARY, but 4 bytes where a double needs 8.
    const WrongType cases[] = {
        {"string as integer", [&] { reg.ReadInteger("Text", 1); }},
        {"string as Boolean", [&] { reg.ReadBool("Text", true); }},
        {"integer as string", [&] { reg.ReadString("Seven", {}); }},
        {"integer as float", [&] { reg.ReadFloat("Seven", 0); }},
        {"4 bytes as float", [&] { reg.ReadFloat("Short", 0); }},
    };
    for (const WrongType& c : cases) EXPECT_THROW(c.read(), ERegistryException) << c.what;

    // The program's reads log and fall back instead.
    EXPECT_EQ(reg.ReadIntegerOr("Text", 5), 5);
    EXPECT_EQ(reg.ReadStringOr("Seven", "d"), "d");
    EXPECT_TRUE(reg.ReadBoolOr("Text", true));
    // The fallback is for failures: a value of the right type still comes back as 7, not 0.
    EXPECT_EQ(reg.ReadIntegerOr("Seven", 0), 7);
}

TEST_F(TernRegistryTest, SubkeysValuesAndDeletion)
{
    // Writing creates the keys in between as well, so Presets exists although nothing was written
    // to it directly.
    TernRegistry sub(HKEY_CURRENT_USER, kKey + "\\Presets\\Amplify");
    sub.WriteInteger("Level", 150);
    TernRegistry reg(HKEY_CURRENT_USER, kKey);
    reg.WriteString("Name", "x");

    QStringList keys{"old"};
    reg.ReadSubKeys(keys);
    EXPECT_EQ(keys, QStringList{"Presets"});
    EXPECT_TRUE(reg.KeyExists("presets"));
    EXPECT_FALSE(reg.KeyExists("Presets\\Amplify"));  // direct subkeys only
    EXPECT_FALSE(reg.KeyExists("Missing"));

    EXPECT_TRUE(reg.DeleteValue("Name"));
    // Deleting what is already gone reports false and does not throw.
    EXPECT_FALSE(reg.DeleteValue("Name"));
    // Takes the subkeys along: Amplify disappears with Presets.
    EXPECT_TRUE(reg.DeleteKey("Presets"));
    EXPECT_FALSE(KeyPresent(kKey + "\\Presets\\Amplify"));
    EXPECT_FALSE(reg.DeleteKey("Presets"));

    TernRegistry missing(HKEY_CURRENT_USER, kKey + "\\Made");
    QStringList none;
    // Unlike ReadNames, which leaves a missing key missing in the first test.
    missing.ReadSubKeys(none);  // creates the empty key
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(KeyPresent(kKey + "\\Made"));
    EXPECT_FALSE(missing.DeleteValue("x"));
}

TEST_F(TernRegistryTest, TheMachineStoreIsReadOnlyToTheProgram)
{
    const QString key = QStringLiteral("Software\\Ternsuite\\Chimesmith\\");
    // An administrator (this test, with its own store) puts a value there ...
    TernRegistry(HKEY_LOCAL_MACHINE, key).WriteInteger("CurLang", 2);
    RegistryResetForTesting(true);
    // ... which an unprivileged program reads; its writes do nothing and report nothing.
    TernRegistry machine(HKEY_LOCAL_MACHINE, key);
    EXPECT_EQ(machine.ReadInteger("CurLang", 0), 2);
    EXPECT_NO_THROW(machine.WriteInteger("CurLang", 5));
    EXPECT_EQ(machine.ReadInteger("CurLang", 0), 2);
    // The switch back comes before the deletion, which needs the administrator's access again.
    // Without it the value would stay behind for later runs.
    RegistryResetForTesting(false);
    TernRegistry(HKEY_LOCAL_MACHINE, key).DeleteValue("CurLang");
}

}  // namespace
