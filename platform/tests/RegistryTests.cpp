/*
 * Exercises the registry functions against stores in a temporary directory, through the same calls
 * that programs use. Small helpers create keys, write strings and list names, and the tests
 * combine them to check names, value types, buffer sizes, enumeration, deletion, access rights and
 * the merged classes root. The later tests use the store from two processes and from several
 * threads, make the machine store read-only, and follow the environment variables that decide
 * where the user's file goes. RegistryResetForTesting is called where data must be read back from
 * the file or a new setting must take effect, and handles are opened again after it.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "RegistryFixture.h"

namespace {

const BYTE* Bytes(const char* s) { return reinterpret_cast<const BYTE*>(s); }

// Creates the missing keys along the path too, and opens the key if it is already there. The
// caller must close the handle. A failure is recorded with EXPECT, since ASSERT can't be used in a
// function that returns a value, and the result may then be null.
HKEY Create(HKEY root, const char* path)
{
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyEx(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    return key;
}

void SetString(HKEY key, const char* name, const std::string& value)
{
    // The size includes the terminator, so "v" is stored as two bytes.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, name, 0, REG_SZ, Bytes(value.c_str()), DWORD(value.size() + 1)));
}

// Returns an empty string on failure as well as for an empty value. A caller that has to tell them
// apart passes err. A null or empty sub reads from key itself.
std::string GetString(HKEY key, const char* sub, const char* name, LONG* err = nullptr)
{
    char buffer[1024];
    DWORD size = sizeof buffer;
    const LONG e = RegGetValue(key, sub, name, RRF_RT_REG_SZ, nullptr, buffer, &size);
    if (err) *err = e;
    return e == ERROR_SUCCESS ? std::string(buffer) : std::string();
}

// Every failure to open counts as absence, including one for lack of access.
bool KeyExists(HKEY root, const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

std::vector<std::string> SubkeyNames(HKEY key)
{
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
        // The size goes in as the room in the buffer and comes back as the length of the name, so
        // it must be reset for each index.
        DWORD size = sizeof name;
        const LONG err = RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (err == ERROR_NO_MORE_ITEMS) break;
        EXPECT_EQ(ERROR_SUCCESS, err);
        // The failure is already recorded. Without the break, an error that repeats for each index
        // would keep the loop going.
        if (err) break;
        // The length returned leaves out the terminator, unlike the size passed in.
        EXPECT_EQ(std::strlen(name), size);
        names.push_back(name);
    }
    return names;
}

// Gives the value names in enumeration order, with the default value as an empty string. No data
// is asked for, so the size of a value can't make the call fail.
std::vector<std::string> ValueNames(HKEY key)
{
    std::vector<std::string> names;
    char name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        const LONG err = RegEnumValue(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (err == ERROR_NO_MORE_ITEMS) break;
        EXPECT_EQ(ERROR_SUCCESS, err);
        if (err) break;
        names.push_back(name);
    }
    return names;
}

using Names = std::vector<std::string>;

}  // namespace

// ---- names ----

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCaseAndKeepTheirSpelling)
{
    struct Case {
        const char* created;
        const char* opened;
    };
    // The pairs go beyond ASCII, to Latin, Cyrillic and Greek letters in UTF-8, so folding only A
    // to Z would not be enough to pass.
    const Case cases[] = {
        {"Software\\MixedCase", "SOFTWARE\\mixedcase"},
        {"Software\\\xC3\x84rger", "software\\\xC3\xA4RGER"},  // Ärger / äRGER
        {"Software\\\xD0\x9F\xD1\x80\xD0\xB8", "Software\\\xD0\xBF\xD0\xA0\xD0\x98"},  // При / пРИ
        {"Software\\\xCE\xA9mega", "Software\\\xCF\x89MEGA"},  // Ωmega / ωMEGA
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.created);
        HKEY key = Create(HKEY_CURRENT_USER, c.created);
        SetString(key, "ValueName", "v");
        RegCloseKey(key);
        EXPECT_EQ("v", GetString(HKEY_CURRENT_USER, c.opened, "VALUENAME"));
        // Creating the key again under the other spelling must report an existing key. Together
        // with the single value name below, this shows that both spellings reach the same key.
        DWORD disposition = 0;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CURRENT_USER, c.opened, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                                &key, &disposition));
        EXPECT_EQ(REG_OPENED_EXISTING_KEY, disposition);
        EXPECT_EQ(Names{"ValueName"}, ValueNames(key));
        RegCloseKey(key);
    }
    HKEY software = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "software", 0, KEY_READ, &software));
    const Names names = SubkeyNames(software);
    RegCloseKey(software);
    // There are four cases and each was created under two spellings, so a count above four would
    // mean that a spelling had made a key of its own. The names listed are those used at first
    // creation.
    EXPECT_EQ(4u, names.size());
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "MixedCase"));
    EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "\xC3\x84rger"));
}

TEST_F(RegistryTest, NullAndEmptyValueNamesAreTheDefaultValue)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Defaults");
    SetString(key, nullptr, "by null");
    EXPECT_EQ("by null", GetString(key, nullptr, ""));
    // This overwrites the value set through the null name, which is why ValueNames then lists one
    // empty name and not two.
    SetString(key, "", "by empty");
    EXPECT_EQ("by empty", GetString(key, "", nullptr));
    EXPECT_EQ(Names{""}, ValueNames(key));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValue(key, nullptr));
    // The value was deleted through the null name, so the empty name no longer finds it either.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValue(key, ""));
    RegCloseKey(key);
}

TEST_F(RegistryTest, SqlInNamesIsStoredLiterally)
{
    // Quotes, semicolons and comment marks are ordinary characters in a key or value name. They
    // must come back unchanged and have no effect on the neighbouring value "keep".
    const char* hostile = "a'; DROP TABLE keys;--";
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Safe");
    SetString(key, "keep", "kept");
    HKEY odd = Create(key, hostile);
    SetString(odd, hostile, "x\"); DELETE FROM vals; --");
    RegCloseKey(odd);
    EXPECT_EQ(Names{hostile}, SubkeyNames(key));
    EXPECT_EQ("x\"); DELETE FROM vals; --", GetString(key, hostile, hostile));
    EXPECT_EQ("kept", GetString(key, nullptr, "keep"));
    // Read as part of a condition, this text would match every row. As a plain name it matches no
    // key, so nothing is deleted and the error is the usual one for a missing key.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKey(key, "a' OR '1'='1"));
    EXPECT_TRUE(KeyExists(key, hostile));
    RegCloseKey(key);
    RegistryResetForTesting();  // and it survives reopening the store
    EXPECT_EQ("kept", GetString(HKEY_CURRENT_USER, "Software\\Safe", "keep"));
}

TEST_F(RegistryTest, OverlongKeyNamesAreRefused)
{
    HKEY key = nullptr;
    // The limit lies between these two: 255 characters are accepted and 256 are refused as an
    // invalid parameter, not cut short.
    const std::string longest(255, 'k');
    const std::string tooLong(256, 'k');
    EXPECT_EQ(ERROR_SUCCESS,
              RegCreateKeyEx(HKEY_CURRENT_USER, longest.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr));
    RegCloseKey(key);
    EXPECT_EQ(ERROR_INVALID_PARAMETER,
              RegCreateKeyEx(HKEY_CURRENT_USER, tooLong.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr));
}

// ---- values ----

TEST_F(RegistryTest, EveryValueTypeRoundTrips)
{
    // The table lists this number low byte first, as EF BE AD DE. Its top bit is set, so a detour
    // through a signed type on the way would have a chance to show.
    const DWORD dword = 0xDEADBEEF;
    const uint64_t qword = 0x0123456789ABCDEFull;
    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
    };
    const Case cases[] = {
        {"none", REG_NONE, {}},
        {"sz", REG_SZ, {'t', 'e', 'x', 't', 0}},
        {"sz-unterminated", REG_SZ, {'a', 'b'}},
        {"expand", REG_EXPAND_SZ, {'%', 'H', 'O', 'M', 'E', '%', 0}},
        {"binary", REG_BINARY, {0, 1, 0, 0xFF, 0}},
        {"empty-binary", REG_BINARY, {}},
        {"dword", REG_DWORD, {BYTE(dword), BYTE(dword >> 8), BYTE(dword >> 16), BYTE(dword >> 24)}},
        {"multi", REG_MULTI_SZ, {'a', 0, 'b', 'c', 0, 0}},
        {"qword", REG_QWORD,
         std::vector<BYTE>(reinterpret_cast<const BYTE*>(&qword), reinterpret_cast<const BYTE*>(&qword) + 8)},
        {"utf8", REG_SZ, {0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0}},
    };
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Types");
    for (const auto& c : cases) {
        // The empty cases pass a length of 0, and data() of an empty vector may be null, so the
        // call has to accept that pair.
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueEx(key, c.name, 0, c.type, c.data.data(), DWORD(c.data.size())));
    }
    RegCloseKey(key);
    RegistryResetForTesting();  // read back from the file
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Types", 0, KEY_READ, &key));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // No case uses type 99, so a match shows that the call really filled in the type. The size
        // is the room in data on the way in and the number of bytes stored on the way out.
        DWORD type = 99, size = 64;
        BYTE data[64];
        ASSERT_EQ(ERROR_SUCCESS, RegQueryValueEx(key, c.name, nullptr, &type, data, &size));
        EXPECT_EQ(c.type, type);
        // The bytes must come back exactly as written. The string stored without a terminator
        // returns as two bytes, since this call, unlike RegGetValue, adds none.
        EXPECT_EQ(c.data, std::vector<BYTE>(data, data + size));
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, TooSmallBuffersReportTheSizeNeeded)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Sizes");
    SetString(key, "v", "0123456789");  // 11 bytes with the terminator
    DWORD type = 0, size = 0;
    // A null buffer with a size pointer is a question about the size, and so it succeeds where a
    // buffer that is too small does not.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueEx(key, "v", nullptr, &type, nullptr, &size));
    EXPECT_EQ(11u, size);
    EXPECT_EQ(REG_SZ, type);

    BYTE buffer[16] = {};
    // Four bytes can't hold the eleven stored. The call fails but still reports 11, so the caller
    // can allocate that much and try again, as the next step does with the exact size.
    size = 4;
    EXPECT_EQ(ERROR_MORE_DATA, RegQueryValueEx(key, "v", nullptr, nullptr, buffer, &size));
    EXPECT_EQ(11u, size);
    size = 11;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueEx(key, "v", nullptr, nullptr, buffer, &size));
    EXPECT_STREQ("0123456789", reinterpret_cast<char*>(buffer));
    // With a buffer but no size the call can't know how much room there is, so it refuses.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegQueryValueEx(key, "v", nullptr, nullptr, buffer, nullptr));

    // One byte short: the ten digits would fit but not their terminator.
    size = 10;
    EXPECT_EQ(ERROR_MORE_DATA, RegGetValue(key, nullptr, "v", RRF_RT_ANY, nullptr, buffer, &size));
    EXPECT_EQ(11u, size);

    char name[4];
    // The name "v" fits easily here. It is the two-byte data buffer that is too small, and the
    // size needed is reported for it.
    DWORD nameSize = sizeof name;
    size = 2;
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumValue(key, 0, name, &nameSize, nullptr, nullptr, buffer, &size));
    EXPECT_EQ(11u, size);
    RegCloseKey(Create(key, "long-subkey-name"));
    nameSize = sizeof name;
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyEx(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr));
    // "long-subkey-name" has 16 characters, so 16 bytes leave no room for the terminator. With 17
    // the call succeeds and reports 16, because the size returned doesn't count it.
    nameSize = 16;
    char longName[16];
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyEx(key, 0, longName, &nameSize, nullptr, nullptr, nullptr, nullptr));
    nameSize = 17;
    char exact[17];
    EXPECT_EQ(ERROR_SUCCESS, RegEnumKeyEx(key, 0, exact, &nameSize, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(16u, nameSize);
    RegCloseKey(key);
}

TEST_F(RegistryTest, GetValueChecksTypesAndTerminatesStrings)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Get");
    // The same number is stored as a DWORD, as four binary bytes and as its first three bytes, so
    // that the cases can separate the check of the type from the check of the size.
    const DWORD five = 5;
    RegSetValueEx(key, "dword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&five), 4);
    RegSetValueEx(key, "bin4", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&five), 4);
    RegSetValueEx(key, "bin3", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&five), 3);
    RegSetValueEx(key, "raw", 0, REG_SZ, Bytes("abc"), 3);  // stored without its terminator
    // One variable in the text is set and the other is not, which shows that a known name is
    // expanded and an unknown one stays as written, percent signs included.
    setenv("CHIMESMITH_REG_TEST_VAR", "expanded", 1);
    const char* expand = "[%CHIMESMITH_REG_TEST_VAR%|%NO_SUCH_VAR_X%]";
    RegSetValueEx(key, "expand", 0, REG_EXPAND_SZ, Bytes(expand), DWORD(std::strlen(expand) + 1));
    struct Case {
        const char* name;
        DWORD flags;
        LONG result;
        DWORD type;
        std::string data;
    };
    // RRF_RT_DWORD also admits binary data if it is four bytes long, so bin4 passes with its own
    // type and bin3 is a mismatch. "raw" holds three bytes but returns four, with the terminator
    // added. An expanded string is reported as REG_SZ, and asking for REG_EXPAND_SZ is valid only
    // together with RRF_NOEXPAND.
    const Case cases[] = {
        {"dword", RRF_RT_REG_DWORD, ERROR_SUCCESS, REG_DWORD, std::string("\5\0\0\0", 4)},
        {"dword", RRF_RT_REG_SZ, ERROR_UNSUPPORTED_TYPE, 0, ""},
        {"bin4", RRF_RT_DWORD, ERROR_SUCCESS, REG_BINARY, std::string("\5\0\0\0", 4)},
        {"bin3", RRF_RT_DWORD, ERROR_DATATYPE_MISMATCH, 0, ""},
        {"bin3", RRF_RT_REG_BINARY, ERROR_SUCCESS, REG_BINARY, std::string("\5\0\0", 3)},
        {"raw", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, std::string("abc\0", 4)},
        {"expand", RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, std::string("[expanded|%NO_SUCH_VAR_X%]") + '\0'},
        {"expand", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, ERROR_SUCCESS, REG_EXPAND_SZ, std::string(expand) + '\0'},
        {"expand", RRF_RT_REG_EXPAND_SZ, ERROR_INVALID_PARAMETER, 0, ""},
        {"missing", RRF_RT_ANY, ERROR_FILE_NOT_FOUND, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(c.flags));
        char buffer[64];
        DWORD size = sizeof buffer, type = 0;
        ASSERT_EQ(c.result, RegGetValue(key, nullptr, c.name, c.flags, &type, buffer, &size));
        // For failing cases the type and data in the table are only fillers and aren't compared.
        if (c.result != ERROR_SUCCESS) continue;
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(c.data, std::string(buffer, size));
    }
    char buffer[8];
    // The buffer is filled with 'x' first, so the zeros found afterwards must come from
    // RRF_ZEROONFAILURE. The flag clears the whole buffer of 8 bytes, not just the 4 that the
    // DWORD would take.
    std::memset(buffer, 'x', sizeof buffer);
    DWORD size = sizeof buffer;
    EXPECT_EQ(ERROR_UNSUPPORTED_TYPE,
              RegGetValue(key, nullptr, "dword", RRF_RT_REG_SZ | RRF_ZEROONFAILURE, nullptr, buffer, &size));
    EXPECT_EQ(std::string(8, '\0'), std::string(buffer, 8));
    RegCloseKey(key);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegGetValue(HKEY_CURRENT_USER, "Software\\Nope", "v", RRF_RT_ANY, nullptr, nullptr, nullptr));
}

TEST_F(RegistryTest, ConveniencesReadAndWrite)
{
    // None of the keys on this path exist yet. The write has to create them all.
    EXPECT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\Ternsuite\\Chimesmith\\Options", "LastPath", "/music"));
    EXPECT_TRUE(RegWriteDword(HKEY_CURRENT_USER, "Software\\Ternsuite\\Chimesmith\\Options", "Left", 120));
    std::string text;
    DWORD number = 0;
    EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, "Software\\Ternsuite\\Chimesmith\\Options", "lastpath", &text));
    EXPECT_EQ("/music", text);
    EXPECT_TRUE(RegReadDword(HKEY_CURRENT_USER, "Software\\Ternsuite\\Chimesmith\\Options", "LEFT", &number));
    EXPECT_EQ(120u, number);
    // The typed readers don't convert: a string isn't read as a number, and below a number isn't
    // read as a string.
    EXPECT_FALSE(RegReadDword(HKEY_CURRENT_USER, "Software\\Ternsuite\\Chimesmith\\Options", "LastPath", &number));
    EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, "Software\\Ternsuite\\Chimesmith\\Options", "Left", &text));
    EXPECT_FALSE(RegReadString(HKEY_CURRENT_USER, "Software\\Missing", "x", &text));
    // The two failed reads before this left the caller's text alone, so a default placed there
    // beforehand would survive.
    EXPECT_EQ("/music", text);
}

// ---- keys and enumeration ----

TEST_F(RegistryTest, EnumerationOrderIsStable)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Order");
    // Created out of order and in mixed case. Byte order would put Bravo and Charlie ahead of
    // alpha, so the list below shows that keys are sorted without regard to case.
    for (const char* name : {"delta", "Bravo", "alpha", "Charlie"}) RegCloseKey(Create(key, name));
    for (const char* name : {"zulu", "Yankee", "xray"}) SetString(key, name, name);
    SetString(key, "YANKEE", "again");  // an overwrite keeps its place and spelling
    const Names keys = SubkeyNames(key);
    EXPECT_EQ((Names{"alpha", "Bravo", "Charlie", "delta"}), keys);
    // Values aren't sorted. They keep the order in which they were first written, and the
    // overwrite of Yankee neither moves nor renames it.
    EXPECT_EQ((Names{"zulu", "Yankee", "xray"}), ValueNames(key));
    EXPECT_EQ(keys, SubkeyNames(key));
    EXPECT_EQ("again", GetString(key, nullptr, "yankee"));
    char name[32];
    DWORD size = sizeof name;
    // With four keys the valid indexes are 0 to 3, so index 4 is the first past the end. For the
    // three values it is index 3.
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyEx(key, 4, name, &size, nullptr, nullptr, nullptr, nullptr));
    size = sizeof name;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValue(key, 3, name, &size, nullptr, nullptr, nullptr, nullptr));

    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
    // Name lengths leave out the terminator while data sizes include it. The longest data is
    // "again" with 6 bytes, as the overwrite replaced the 7 bytes of "Yankee".
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values,
                                             &maxName, &maxData, nullptr, nullptr));
    EXPECT_EQ(4u, subKeys);
    EXPECT_EQ(7u, maxSubKey);  // "Charlie"
    EXPECT_EQ(3u, values);
    EXPECT_EQ(6u, maxName);  // "Yankee"
    EXPECT_EQ(6u, maxData);  // "again\0"
    RegCloseKey(key);
}

TEST_F(RegistryTest, DeleteTreeRemovesEverythingBelow)
{
    HKEY top = Create(HKEY_CURRENT_USER, "Software\\Tree");
    // This handle stays open while its key is deleted from above, for the checks on stale handles
    // further down.
    HKEY deep = Create(top, "a\\b\\c");
    SetString(deep, "v", "deep");
    RegCloseKey(Create(top, "a\\sibling"));
    SetString(top, "own", "value");
    // The key was created as "a", so deletion ignores case as well. The key goes together with b,
    // c and sibling, while the value on top is untouched.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteTree(top, "A"));
    EXPECT_FALSE(KeyExists(top, "a"));
    EXPECT_EQ(Names{"own"}, ValueNames(top));
    // A handle to a deleted key stays a handle, but its key is gone.
    DWORD size = 0;
    EXPECT_EQ(ERROR_KEY_DELETED, RegQueryValueEx(deep, "v", nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(ERROR_KEY_DELETED, RegSetValueEx(deep, "v", 0, REG_SZ, Bytes("x"), 2));
    HKEY child = nullptr;
    // Creating below a deleted key must fail, or the new child would have no parent in the store.
    EXPECT_EQ(ERROR_KEY_DELETED,
              RegCreateKeyEx(deep, "child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(deep));
    // Recreating the path makes a new key, not the old one back.
    HKEY again = Create(top, "a\\b\\c");
    // The deleted key held the value "v". An empty list shows that its data went with it and isn't
    // picked up by a new key on the same path.
    EXPECT_EQ(Names{}, ValueNames(again));
    RegCloseKey(again);

    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteTree(top, "no-such-key"));
    // With a null name there is no subkey to remove, so top loses its values and subkeys but stays
    // in place, and its handle goes on working.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteTree(top, nullptr));  // contents only
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Tree"));
    EXPECT_EQ(Names{}, ValueNames(top));
    EXPECT_EQ(Names{}, SubkeyNames(top));
    RegCloseKey(top);
}

TEST_F(RegistryTest, DeleteKeyRefusesAKeyWithSubkeys)
{
    HKEY top = Create(HKEY_CURRENT_USER, "Software\\Parent");
    RegCloseKey(Create(top, "Child"));
    // Unlike RegDeleteTree, this call removes a single key and refuses one that has subkeys. Once
    // Child is gone the same call succeeds, even though top is still open on the key.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKey(HKEY_CURRENT_USER, "Software\\Parent"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, "Software\\Parent\\Child"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKey(top, "child"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKey(top, "child"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKey(HKEY_CURRENT_USER, "software\\parent"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Parent"));
    // A null name is an invalid parameter, while an empty one means the key behind the handle,
    // here the root itself.
    EXPECT_EQ(ERROR_INVALID_PARAMETER, RegDeleteKey(HKEY_CURRENT_USER, nullptr));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKey(HKEY_CURRENT_USER, ""));  // a root stays
    RegCloseKey(top);
}

TEST_F(RegistryTest, HandlesAndAccessRights)
{
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Access");
    RegCloseKey(key);
    // A closed handle is recognised as such, both on a second close and on a write.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(key));
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegSetValueEx(key, "v", 0, REG_SZ, Bytes("x"), 2));
    // Closing a predefined root succeeds and has no effect: HKEY_CURRENT_USER is used again
    // further down.
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(HKEY_CURRENT_USER));
    HKEY other = nullptr;
    // These two roots have no store here, so they are refused as handles, not reported as a
    // missing key.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegOpenKeyEx(HKEY_USERS, "x", 0, KEY_READ, &other));
    EXPECT_EQ(ERROR_INVALID_HANDLE,
              RegCreateKeyEx(HKEY_CURRENT_CONFIG, "x", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Absent", 0, KEY_READ, &other));

    HKEY readOnly = nullptr;
    // Rights belong to the handle, not to the key. The same key is opened once for reading and
    // once for setting values, and each handle refuses what it wasn't opened for.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Access", 0, KEY_READ, &readOnly));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueEx(readOnly, "v", 0, REG_SZ, Bytes("x"), 2));
    EXPECT_EQ(ERROR_ACCESS_DENIED,
              RegCreateKeyEx(readOnly, "sub", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &other, nullptr));
    RegCloseKey(readOnly);
    HKEY writeOnly = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Access", 0, KEY_SET_VALUE, &writeOnly));
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueEx(writeOnly, "v", 0, REG_SZ, Bytes("x"), 2));
    DWORD size = 0;
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegQueryValueEx(writeOnly, "v", nullptr, nullptr, nullptr, &size));
    RegCloseKey(writeOnly);
}

// ---- the merged classes root ----

TEST_F(RegistryTest, ClassesRootMergesUserOverMachine)
{
    // The same class is set up on both sides, with the default value and the subkey Both present
    // twice and the rest on one side only. The user's copy uses other letter case, so the merge
    // has to match names without regard to it.
    HKEY machine = Create(HKEY_LOCAL_MACHINE, "Software\\Classes\\Shared");
    SetString(machine, "", "machine default");
    SetString(machine, "MachineOnly", "m");
    RegCloseKey(Create(machine, "FromMachine"));
    RegCloseKey(Create(machine, "Both"));
    RegCloseKey(machine);
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\Classes\\OnlyInMachine\\Sub"));
    HKEY user = Create(HKEY_CURRENT_USER, "Software\\Classes\\shared");
    SetString(user, "", "user default");
    RegCloseKey(Create(user, "FromUser"));
    RegCloseKey(Create(user, "BOTH"));
    RegCloseKey(user);

    // Reads: the user's first, then the machine's.
    EXPECT_EQ("user default", GetString(HKEY_CLASSES_ROOT, "Shared", ""));
    EXPECT_EQ("m", GetString(HKEY_CLASSES_ROOT, "Shared", "MachineOnly"));
    HKEY merged = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CLASSES_ROOT, "SHARED", 0, KEY_READ, &merged));
    // Both appears once, in the user's spelling, and the names from the two stores form one sorted
    // list. The default value is likewise listed once below.
    EXPECT_EQ((Names{"BOTH", "FromMachine", "FromUser"}), SubkeyNames(merged));
    EXPECT_EQ((Names{"", "MachineOnly"}), ValueNames(merged));
    RegCloseKey(merged);

    // A key only the machine has opens through the classes root and reads from the machine.
    HKEY machineOnly = nullptr;
    // The handle is opened for writing although the user has no such key yet. That key comes into
    // being with the first write through the handle.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CLASSES_ROOT, "OnlyInMachine", 0, KEY_ALL_ACCESS, &machineOnly));
    EXPECT_EQ(Names{"Sub"}, SubkeyNames(machineOnly));
    // Writes through it go to the user's classes.
    SetString(machineOnly, "written", "w");
    RegCloseKey(machineOnly);
    EXPECT_EQ("w", GetString(HKEY_CURRENT_USER, "Software\\Classes\\OnlyInMachine", "written"));
    LONG err = 0;
    // The value itself would be an empty string for several reasons, so the error code is what
    // shows that the machine's key was not written.
    GetString(HKEY_LOCAL_MACHINE, "Software\\Classes\\OnlyInMachine", "written", &err);
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, err);

    HKEY created = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_CLASSES_ROOT, "New.Class\\CLSID", 0, nullptr, 0, KEY_ALL_ACCESS,
                                            nullptr, &created, &disposition));
    EXPECT_EQ(REG_CREATED_NEW_KEY, disposition);
    SetString(created, "", "{guid}");
    RegCloseKey(created);
    EXPECT_EQ("{guid}", GetString(HKEY_CURRENT_USER, "Software\\Classes\\New.Class\\CLSID", ""));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, "Software\\Classes\\New.Class"));

    // Deletes go to the user's classes only.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteTree(HKEY_CLASSES_ROOT, "Shared"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, "Software\\Classes\\Shared"));
    EXPECT_EQ("machine default", GetString(HKEY_CLASSES_ROOT, "Shared", ""));
    // The key can still be opened through the classes root, but only the machine has it now, so
    // there is nothing left that a delete may remove. The same goes for OnlyInMachine\Sub below.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteTree(HKEY_CLASSES_ROOT, "Shared"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKey(HKEY_CLASSES_ROOT, "OnlyInMachine\\Sub"));
    EXPECT_TRUE(KeyExists(HKEY_CLASSES_ROOT, "OnlyInMachine\\Sub"));
}

TEST_F(RegistryTest, ClassesHandleOfADeletedKeyReportsIt)
{
    HKEY user = Create(HKEY_CLASSES_ROOT, "Gone.Class");
    RegCloseKey(Create(user, "CLSID"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteTree(HKEY_CLASSES_ROOT, "Gone.Class"));
    DWORD size = 0;
    EXPECT_EQ(ERROR_KEY_DELETED, RegQueryValueEx(user, "", nullptr, nullptr, nullptr, &size));
    // A write through a classes handle can create the user's key when only the machine has it.
    // Here the user's key was deleted, so the write must fail and not bring it back, which the
    // next check confirms.
    EXPECT_EQ(ERROR_KEY_DELETED, RegSetValueEx(user, "", 0, REG_SZ, Bytes("x"), 2));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, "Gone.Class"));
    RegCloseKey(user);
}

// ---- sharing and protection ----

TEST_F(RegistryTest, TwoProcessesWriteTheSameStore)
{
    constexpr int kWrites = 150;
    // The key is created before the fork so that both processes find it. Its handle is closed
    // again, and each process opens one of its own in writer.
    HKEY key = Create(HKEY_CURRENT_USER, "Software\\Shared");
    RegCloseKey(key);
    const auto writer = [](const char* who) {
        HKEY k = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_ALL_ACCESS, &k) != ERROR_SUCCESS) return false;
        for (int i = 0; i < kWrites; ++i) {
            const std::string name = std::string(who) + std::to_string(i);
            const DWORD value = DWORD(i);
            if (RegSetValueEx(k, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4)) return false;
            HKEY sub = nullptr;
            // Both processes race to create Common under the same parent. It must end up as one
            // key, with the later one finding what the other has made.
            if (RegCreateKeyEx(k, ("Common\\" + name).c_str(), 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr)) {
                return false;
            }
            RegCloseKey(sub);
        }
        RegCloseKey(k);
        return true;
    };
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    // _exit ends the child without running the parent's exit handlers or flushing output buffers
    // copied by the fork. It also keeps the child out of the checks below, so its only report is
    // the exit status.
    if (child == 0) _exit(writer("child") ? 0 : 1);
    // The result is kept and checked only after waitpid, so that the child has been waited for
    // whatever happened here.
    const bool parentOk = writer("parent");
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    EXPECT_TRUE(parentOk);

    // The reset makes the counts below come from the file and not from anything this process still
    // holds in memory.
    RegistryResetForTesting();
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Shared", 0, KEY_READ, &key));
    DWORD values = 0, subKeys = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                             nullptr, nullptr, nullptr, nullptr));
    // The names differ by prefix, child0 to child149 and parent0 to parent149, so no write
    // replaces another. Any count below 300 means that a write was lost.
    EXPECT_EQ(DWORD(2 * kWrites), values);
    HKEY common = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(key, "Common", 0, KEY_READ, &common));
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKey(common, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(DWORD(2 * kWrites), subKeys);
    RegCloseKey(common);
    for (const char* who : {"child", "parent"}) {
        DWORD v = 0;
        // The last number written by each is 149. Reading it shows that values, and not just
        // names, arrived intact.
        EXPECT_TRUE(RegReadDword(key, "", std::string(who) + std::to_string(kWrites - 1), &v));
        EXPECT_EQ(DWORD(kWrites - 1), v);
    }
    RegCloseKey(key);
}

TEST_F(RegistryTest, ThreadsShareTheStoreSafely)
{
    constexpr int kThreads = 4, kWrites = 100;
    std::vector<std::thread> threads;
    // Each thread counts in its own element and the vector never grows, so the counters need no
    // lock. They are read only after all threads have been joined.
    std::vector<int> failures(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop changes it while earlier threads are still
        // running.
        threads.emplace_back([t, &failures] {
            const std::string path = "Software\\Threads\\T" + std::to_string(t);
            for (int i = 0; i < kWrites; ++i) {
                DWORD read = 0;
                // Each value is read back at once, so a thread must see its own write even while
                // others are writing to the same store.
                if (!RegWriteDword(HKEY_CURRENT_USER, path, "v" + std::to_string(i), DWORD(i)) ||
                    !RegReadDword(HKEY_CURRENT_USER, path, "v" + std::to_string(i), &read) || read != DWORD(i)) {
                    ++failures[t];
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(std::vector<int>(kThreads, 0), failures);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Threads", 0, KEY_READ, &key));
    EXPECT_EQ((Names{"T0", "T1", "T2", "T3"}), SubkeyNames(key));
    RegCloseKey(key);
}

TEST_F(RegistryTest, ReadOnlyMachineStoreRefusesWrites)
{
    // This has to be written while the machine store still accepts writes. The reset below then
    // opens it again as read-only.
    RegWriteString(HKEY_LOCAL_MACHINE, "Software\\Ternsuite", "HelpPath", "/usr/share/help");
    RegistryResetForTesting(true);
    std::string text;
    EXPECT_TRUE(RegReadString(HKEY_LOCAL_MACHINE, "Software\\Ternsuite", "HelpPath", &text));
    EXPECT_EQ("/usr/share/help", text);

    EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueEx(HKEY_LOCAL_MACHINE, "v", 0, REG_SZ, Bytes("x"), 2));
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_ACCESS_DENIED,
              RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\New", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr));
    // Asking for write access already fails at the open, so no handle is handed out that would
    // fail later. The same key opens for reading below.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Ternsuite", 0, KEY_WRITE, &key));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteTree(HKEY_LOCAL_MACHINE, "Software"));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Ternsuite"));
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteValue(HKEY_LOCAL_MACHINE, "v"));
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Ternsuite", 0, KEY_READ, &key));
    RegCloseKey(key);
    // The value exists, so this tests an overwrite. The read after it shows that the old text is
    // still there.
    EXPECT_FALSE(RegWriteString(HKEY_LOCAL_MACHINE, "Software\\Ternsuite", "HelpPath", "changed"));
    EXPECT_TRUE(RegReadString(HKEY_LOCAL_MACHINE, "Software\\Ternsuite", "HelpPath", &text));
    EXPECT_EQ("/usr/share/help", text);
    // The user's store and the classes root stay writable.
    EXPECT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\Ternsuite", "x", "y"));
    EXPECT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "Some.Class", "", "z"));
}

TEST_F(RegistryTest, MissingReadOnlyMachineStoreIsEmpty)
{
    RegistryResetForTesting(true);
    HKEY key = nullptr;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, &key));
    // Starts at 1 so that the zero below must have been written by the call. The root can be
    // queried even though no file stands behind it.
    DWORD subKeys = 1;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryInfoKey(HKEY_LOCAL_MACHINE, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                                             nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0u, subKeys);
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegSetValueEx(HKEY_LOCAL_MACHINE, "v", 0, REG_SZ, Bytes("x"), 2));
    EXPECT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "Some.Class", "", "z"));
    std::string text;
    EXPECT_TRUE(RegReadString(HKEY_CLASSES_ROOT, "Some.Class", "", &text));
    EXPECT_EQ(0, access((StoreDir() + "/user.db").c_str(), F_OK));
    // Neither the reads nor the refused write may create the machine's file, whereas the write to
    // the classes root did create the user's.
    EXPECT_NE(0, access((StoreDir() + "/machine.db").c_str(), F_OK));
}

TEST_F(RegistryTest, WithoutTheFolderVariableTheUserStoreFollowsXdgConfigHome)
{
    const std::string home = StoreDir() + "/home";
    const std::string xdg = StoreDir() + "/xdg";
    const char* oldHome = std::getenv("HOME");
    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    // The values are copied because the pointers from getenv may no longer be valid after setenv
    // or unsetenv. Later oldXdg is only tested for null, to tell an unset variable from an empty
    // one.
    const std::string savedHome = oldHome ? oldHome : "";
    const std::string savedXdg = oldXdg ? oldXdg : "";
    struct Case {
        const char* xdgValue;  // null: unset
        std::string expected;
    };
    const Case cases[] = {
        {xdg.c_str(), xdg + "/ternsuite/user.db"},
        {nullptr, home + "/.config/ternsuite/user.db"},
        {"relative/dir", home + "/.config/ternsuite/user.db"},  // not absolute: ignored
    };
    // With this variable set, the store would stay in the test's directory and the other two would
    // have no say. TearDown puts it back.
    unsetenv("TERNSUITE_REGISTRY_DIR");
    setenv("HOME", home.c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.xdgValue) {
            setenv("XDG_CONFIG_HOME", c.xdgValue, 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
        RegistryResetForTesting(true);  // never writes the real machine store
        // The folders home and xdg haven't been created, so the first write has to make the whole
        // path before the file can exist.
        EXPECT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\Where", "", c.expected));
        EXPECT_EQ(0, access(c.expected.c_str(), F_OK));
    }
    setenv("HOME", savedHome.c_str(), 1);
    if (oldXdg) {
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}
