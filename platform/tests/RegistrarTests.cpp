/*
 * Runs registration scripts through CRegObject and compares the registry they leave behind with
 * lists of expected lines. Each test starts on empty stores from the base fixture, with two
 * replacements already set. Scripts are registered or unregistered, then Dump turns the resulting
 * subtree into text, and Sorted puts both sides in one order where enumeration order is of no
 * interest. Tests about removal first plant keys or values that the script doesn't name, to see
 * which of them survive.
 */
#include <string>
#include <vector>

#include "RegistryFixture.h"
#include "platform/com/Registrar.h"

namespace {

using Lines = std::vector<std::string>;

// A class registration the way the servers here write theirs.
const char* const kClassScript = R"(
HKCR
{
    Sample.Widget3.1 = s 'Widget3 Class'
    {
        CLSID = s '{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}'
    }
    Sample.Widget3 = s 'Widget3 Class'
    {
        CLSID = s '{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}'
        CurVer = s 'Sample.Widget3.1'
    }
    NoRemove CLSID
    {
        ForceRemove {5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8} = s 'Widget3 Class'
        {
            ProgID = s 'Sample.Widget3.1'
            VersionIndependentProgID = s 'Sample.Widget3'
            Programmable
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            val AppID = s '%APPID%'
            'TypeLib' = s '{7705262E-54AC-41B2-BBA5-00443BB42335}'
        }
    }
}
)";

// Here each key is followed by its values and then its subkeys, which isn't byte order: '.' sorts
// before ':' and ':' before '\', so "Sample.Widget3.1" comes ahead of "Sample.Widget3:=sz:Widget3
// Class". Comparisons therefore pass this list through Sorted too.
const Lines kRegistered = {
    "CLSID",
    "CLSID\\{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}",
    "CLSID\\{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}:=sz:Widget3 Class",
    "CLSID\\{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}:AppID=sz:{B2E0E224-B383-4149-8942-BC761CB9892D}",
    "CLSID\\{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}\\InprocServer32",
    "CLSID\\{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}\\InprocServer32:=sz:/opt/o'brien/libwidget.so",
    "CLSID\\{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}\\InprocServer32:ThreadingModel=sz:Apartment",
    "CLSID\\{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}\\ProgID",
    "CLSID\\{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}\\ProgID:=sz:Sample.Widget3.1",
    "CLSID\\{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}\\Programmable",
    "CLSID\\{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}\\TypeLib",
    "CLSID\\{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}\\TypeLib:=sz:{7705262E-54AC-41B2-BBA5-00443BB42335}",
    "CLSID\\{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}\\VersionIndependentProgID",
    "CLSID\\{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}\\VersionIndependentProgID:=sz:Sample.Widget3",
    "Sample.Widget3",
    "Sample.Widget3:=sz:Widget3 Class",
    "Sample.Widget3\\CLSID",
    "Sample.Widget3\\CLSID:=sz:{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}",
    "Sample.Widget3\\CurVer",
    "Sample.Widget3\\CurVer:=sz:Sample.Widget3.1",
    "Sample.Widget3.1",
    "Sample.Widget3.1:=sz:Widget3 Class",
    "Sample.Widget3.1\\CLSID",
    "Sample.Widget3.1\\CLSID:=sz:{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}",
};

// Takes the list by value, so the caller's list, such as the constant kRegistered, keeps its
// order.
Lines Sorted(Lines lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Scripts write to HKCR, but new class keys land in the user's Software\Classes. Reading them
// there leaves out anything the machine's classes would add to the merged view.
Lines UserClasses() { return Sorted(Dump(HKEY_CURRENT_USER, "Software\\Classes")); }

// GoogleTest builds a new fixture object for each test, so replacements added or cleared by one
// test don't reach the next.
class RegistrarTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        // The path holds a quote on purpose. It is inserted inside s '%MODULE%' and must arrive
        // whole in InprocServer32, without its quote ending the string in the script.
        registrar.AddReplacement("MODULE", "/opt/o'brien/libwidget.so");
        registrar.AddReplacement("APPID", "{B2E0E224-B383-4149-8942-BC761CB9892D}");
    }
    CRegObject registrar;
};

}  // namespace

TEST_F(RegistrarTest, RegisterWritesExactlyTheScriptsKeys)
{
    ASSERT_EQ(S_OK, registrar.StringRegister(kClassScript));
    EXPECT_EQ(Sorted(kRegistered), UserClasses());
    // A missing key and an empty one both dump as no lines, so this holds whether or not the
    // machine store has a Software key.
    EXPECT_TRUE(Dump(HKEY_LOCAL_MACHINE, "Software").empty());
    // Registering again changes nothing.
    ASSERT_EQ(S_OK, registrar.StringRegister(kClassScript));
    EXPECT_EQ(Sorted(kRegistered), UserClasses());
}

TEST_F(RegistrarTest, UnregisterRemovesTheKeysAndKeepsNoRemoveParents)
{
    // Another class is planted under CLSID before the script runs. CLSID is marked NoRemove, so
    // unregistering may take out the script's own class key but must leave CLSID and this
    // neighbour.
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "CLSID\\{00000000-1111-2222-3333-444444444444}", "", "other"));
    ASSERT_EQ(S_OK, registrar.StringRegister(kClassScript));
    ASSERT_EQ(S_OK, registrar.StringUnregister(kClassScript));
    EXPECT_EQ((Lines{"CLSID", "CLSID\\{00000000-1111-2222-3333-444444444444}",
                     "CLSID\\{00000000-1111-2222-3333-444444444444}:=sz:other"}),
              UserClasses());
    // Unregistering what isn't there is no error.
    EXPECT_EQ(S_OK, registrar.StringUnregister(kClassScript));
}

TEST_F(RegistrarTest, UnregisterKeepsKeysHoldingSubkeysTheScriptDoesntName)
{
    ASSERT_EQ(S_OK, registrar.StringRegister(kClassScript));
    // ShellEx isn't in the script, so Sample.Widget3 can't go without taking someone else's key
    // along. The key stays with its default value, while its named subkeys CLSID and CurVer are
    // still removed, as is Sample.Widget3.1.
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "Sample.Widget3\\ShellEx", "", "someone else's"));
    ASSERT_EQ(S_OK, registrar.StringUnregister(kClassScript));
    EXPECT_EQ((Lines{"CLSID", "Sample.Widget3", "Sample.Widget3:=sz:Widget3 Class", "Sample.Widget3\\ShellEx",
                     "Sample.Widget3\\ShellEx:=sz:someone else's"}),
              UserClasses());
}

TEST_F(RegistrarTest, ForceRemoveRewritesTheWholeKey)
{
    ASSERT_EQ(S_OK, registrar.StringRegister(kClassScript));
    const char* classKey = "CLSID\\{5DD69AD3-2859-4C61-B25E-E1FBFC7C15D8}";
    // One stray value and one stray subkey go under the ForceRemove key. The second registration
    // has to clear both before it writes the key again, which is why neither is in the expected
    // list.
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, classKey, "Extra", "stale"));
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, std::string(classKey) + "\\Stale", "", "stale"));
    // A key without ForceRemove keeps what others added.
    ASSERT_TRUE(RegWriteString(HKEY_CLASSES_ROOT, "Sample.Widget3", "Kept", "kept"));
    ASSERT_EQ(S_OK, registrar.StringRegister(kClassScript));
    Lines expected = kRegistered;
    expected.push_back("Sample.Widget3:Kept=sz:kept");
    EXPECT_EQ(Sorted(expected), UserClasses());
}

TEST_F(RegistrarTest, ValueKindsQuotesAndFlags)
{
    // The Delete line in the script has to remove this key although it has a subkey of its own.
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\Test\\Obsolete\\Deep", "", "old"));
    const char* script = R"(
HKEY_CURRENT_USER
{
    NoRemove Software
    {
        NoRemove Test
        {
            Values = s 'it''s 100%% done'
            {
                val Decimal = d '131473'
                val Hex = d '0xFFFFFFFF'
                val Bytes = b '00ff7A'
                val Empty = b ''
                val 'with space' = s ''
            }
            ViaVal { val '' = s 'default via val' }
            Delete Obsolete
            'quoted name' = d '0'
        }
    }
}
)";
    ASSERT_EQ(S_OK, registrar.StringRegister(script));
    // A doubled quote yields one quote and a doubled percent sign one percent sign. Binary data
    // prints as type3, the number of REG_BINARY, with lower case digits, so '00ff7A' is read back
    // as 00ff7a. 0xFFFFFFFF is the largest DWORD, 4294967295.
    EXPECT_EQ((Lines{"Values", "Values:=sz:it's 100% done", "Values:Bytes=type3:00ff7a", "Values:Decimal=dword:131473",
                     "Values:Empty=type3:", "Values:Hex=dword:4294967295", "Values:with space=sz:", "ViaVal",
                     "ViaVal:=sz:default via val", "quoted name", "quoted name:=dword:0"}),
              Sorted(Dump(HKEY_CURRENT_USER, "Software\\Test")));
    ASSERT_EQ(S_OK, registrar.StringUnregister(script));
    EXPECT_TRUE(Dump(HKEY_CURRENT_USER, "Software\\Test").empty());
    // Dump can't tell an empty key from a missing one, so opening the key is what proves that
    // NoRemove kept Software\Test after its contents were removed.
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Test", 0, KEY_READ, &key));
    RegCloseKey(key);
}

TEST_F(RegistrarTest, UnregisterDeletesOnlyTheNamedValuesOfKeptKeys)
{
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\Kept", "Other", "stays"));
    const char* script = "HKCU { NoRemove Software { NoRemove Kept { val Mine = s 'x' } } }";
    ASSERT_EQ(S_OK, registrar.StringRegister(script));
    ASSERT_EQ(S_OK, registrar.StringUnregister(script));
    // The line starts with a colon because the value belongs to the dumped key itself, whose path
    // prefix is empty. Mine is gone, Other is not the script's to delete.
    EXPECT_EQ((Lines{":Other=sz:stays"}), Dump(HKEY_CURRENT_USER, "Software\\Kept"));
}

TEST_F(RegistrarTest, BadScriptsFailAndChangeNothing)
{
    ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, "Software\\Before", "", "unchanged"));
    // An empty path dumps the user's whole store, so a stray write anywhere in it would be
    // noticed.
    const Lines before = Sorted(Dump(HKEY_CURRENT_USER, ""));
    // Each script begins with a part that is valid on its own and goes wrong only later. If keys
    // were written while the text was still being parsed, A would be left in the store, so the
    // whole script has to be checked before the first change.
    const char* const scripts[] = {
        "HKCU { Software { A = s 'x' } } HKCU { B = s '%UNKNOWN%' }",  // unknown replacement
        "HKCU { A = s 'x' } HKCU { B = s 'open }",  // unterminated quote
        "HKCU { A = s 'x' } HKCU { B = s '50% }",  // unterminated replacement
        "HKCU { A = s 'x' } HKCU { B = s 'x' ",  // missing brace
        "HKCU { A = s 'x' } HKCU { B } }",  // extra brace
        "HKCU { A = s 'x' } HKCU { B = d '12x' }",  // bad number
        "HKCU { A = s 'x' } HKCU { B = d '4294967296' }",  // number too large
        "HKCU { A = s 'x' } HKCU { B = b '0ff' }",  // odd hex digits
        "HKCU { A = s 'x' } HKCU { B = b 'zz' }",  // not hex
        "HKCU { A = s 'x' } HKCU { B = q '1' }",  // unknown type
        "HKCU { A = s 'x' } HKCU { B = s bare }",  // unquoted value
        "HKCU { A = s 'x' } HKCU { val B }",  // val without data
        "HKCU { A = s 'x' } HKCU { val = s 'x' }",  // val without name
        "HKCU { A = s 'x' } HKCU { a/b = s 'x' }",  // illegal bare character
        "HKCU { A = s 'x' } HKCU { '' = s 'x' }",  // empty key name
        "HKCU { A = s 'x' } HKCU { ForceRemove }",  // flag without name
        "HKCU { A = s 'x' } HKEY_USERS { B }",  // unsupported root
        "HKCU { A = s 'x' } B { C }",  // not a root
        "HKCU { A = s 'x' } HKCU { B = s 'x' { C }",  // unclosed children
        "HKCU { A = s 'x' } HKCU { %MODULE% }",  // a path is no bare word
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        EXPECT_EQ(DISP_E_EXCEPTION, registrar.StringRegister(script));
        EXPECT_EQ(DISP_E_EXCEPTION, registrar.StringUnregister(script));
        EXPECT_EQ(before, Sorted(Dump(HKEY_CURRENT_USER, "")));
    }
    // A null script has its own result, E_POINTER, apart from the DISP_E_EXCEPTION given for text
    // that doesn't parse.
    EXPECT_EQ(E_POINTER, registrar.StringRegister(nullptr));
}

TEST_F(RegistrarTest, ReplacementsAreLookedUpIgnoringCaseAndCanBeCleared)
{
    EXPECT_EQ(E_INVALIDARG, registrar.AddReplacement(nullptr, "x"));
    EXPECT_EQ(S_OK, registrar.AddReplacement("Name", "first"));
    EXPECT_EQ(S_OK, registrar.AddReplacement("NAME", "second"));  // replaces
    // Replacements work in key names as well as in quoted values. "second" can stand as a bare
    // word, unlike the path behind %MODULE%, which is refused as one.
    ASSERT_EQ(S_OK, registrar.StringRegister("HKCU { R = s '%name%' { %Name% } }"));
    EXPECT_EQ((Lines{":=sz:second", "second"}), Dump(HKEY_CURRENT_USER, "R"));
    EXPECT_EQ(S_OK, registrar.ClearReplacements());
    // After clearing, the name is unknown again, and an unknown replacement fails the script
    // instead of leaving the text as it was.
    EXPECT_EQ(DISP_E_EXCEPTION, registrar.StringRegister("HKCU { R = s '%NAME%' }"));
}

TEST_F(RegistrarTest, RegistryFailuresReturnTheirHresult)
{
    // Passing true makes the machine store read-only. The script itself is valid, so the result is
    // the registry's own error turned into an HRESULT, not the DISP_E_EXCEPTION of a bad script.
    RegistryResetForTesting(true);
    EXPECT_EQ(E_ACCESSDENIED, registrar.StringRegister("HKLM { Software { Ternsuite = s 'x' } }"));
    EXPECT_EQ(S_OK, registrar.StringUnregister("HKLM { Software { Ternsuite = s 'x' } }"));  // nothing there
}
