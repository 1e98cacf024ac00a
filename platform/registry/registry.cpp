/*
 * Exposes registry calls as free functions that forward to the single RegistryView instance, and
 * builds string and DWORD helpers on top of them. The helpers turn error codes into true or false
 * and go through the same public calls as other callers. Since each call takes the view's lock
 * separately, a helper that makes two calls can see a change between them.
 */
#include "platform/registry/registry.h"

#include <cstring>

#include "platform/registry/RegistryView.h"

LONG RegOpenKeyEx(HKEY hKey, const char* lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    return RegistryView::Instance().OpenKey(hKey, lpSubKey, samDesired, phkResult);
}

// The unnamed parameters, among them the class, options and security attributes, are accepted for
// the call's signature and dropped. Passing REG_OPTION_NON_VOLATILE therefore has no effect here.
LONG RegCreateKeyEx(HKEY hKey, const char* lpSubKey, DWORD, char*, DWORD, REGSAM samDesired, void*, PHKEY phkResult,
                    DWORD* lpdwDisposition)
{
    return RegistryView::Instance().CreateKey(hKey, lpSubKey, samDesired, phkResult, lpdwDisposition);
}

LONG RegCloseKey(HKEY hKey) { return RegistryView::Instance().CloseKey(hKey); }

LONG RegQueryValueEx(HKEY hKey, const char* lpValueName, DWORD*, DWORD* lpType, BYTE* lpData, DWORD* lpcbData)
{
    return RegistryView::Instance().QueryValue(hKey, lpValueName, lpType, lpData, lpcbData);
}

LONG RegSetValueEx(HKEY hKey, const char* lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    return RegistryView::Instance().SetValue(hKey, lpValueName, dwType, lpData, cbData);
}

LONG RegGetValue(HKEY hkey, const char* lpSubKey, const char* lpValue, DWORD dwFlags, DWORD* pdwType, void* pvData,
                 DWORD* pcbData)
{
    return RegistryView::Instance().GetValue(hkey, lpSubKey, lpValue, dwFlags, pdwType, pvData, pcbData);
}

LONG RegDeleteValue(HKEY hKey, const char* lpValueName)
{
    return RegistryView::Instance().DeleteValue(hKey, lpValueName);
}

LONG RegDeleteKey(HKEY hKey, const char* lpSubKey) { return RegistryView::Instance().DeleteKey(hKey, lpSubKey); }

LONG RegDeleteTree(HKEY hKey, const char* lpSubKey) { return RegistryView::Instance().DeleteTree(hKey, lpSubKey); }

LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, char* lpName, DWORD* lpcchName, DWORD*, char* lpClass, DWORD* lpcchClass,
                  void* lpftLastWriteTime)
{
    return RegistryView::Instance().EnumKey(hKey, dwIndex, lpName, lpcchName, lpClass, lpcchClass, lpftLastWriteTime);
}

LONG RegEnumValue(HKEY hKey, DWORD dwIndex, char* lpValueName, DWORD* lpcchValueName, DWORD*, DWORD* lpType,
                  BYTE* lpData, DWORD* lpcbData)
{
    return RegistryView::Instance().EnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpType, lpData, lpcbData);
}

LONG RegQueryInfoKey(HKEY hKey, char* lpClass, DWORD* lpcchClass, DWORD*, DWORD* lpcSubKeys, DWORD* lpcbMaxSubKeyLen,
                     DWORD* lpcbMaxClassLen, DWORD* lpcValues, DWORD* lpcbMaxValueNameLen, DWORD* lpcbMaxValueLen,
                     void* lpcbSecurityDescriptor, void* lpftLastWriteTime)
{
    return RegistryView::Instance().QueryInfoKey(hKey, lpClass, lpcchClass, lpcSubKeys, lpcbMaxSubKeyLen,
                                                 lpcbMaxClassLen, lpcValues, lpcbMaxValueNameLen, lpcbMaxValueLen,
                                                 lpcbSecurityDescriptor, lpftLastWriteTime);
}

// Asks for the size first, then reads into a buffer of that size. On failure *out keeps its old
// content.
bool RegReadString(HKEY root, const std::string& path, const std::string& name, std::string* out)
{
    // Accepts both string types; RRF_NOEXPAND returns the stored text with its %NAME% references
    // intact.
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    for (;;) {
        DWORD size = 0;
        if (RegGetValue(root, path.c_str(), name.c_str(), flags, nullptr, nullptr, &size) != ERROR_SUCCESS) {
            return false;
        }
        // The size counts bytes including the terminator: "abc" written by RegWriteString takes 4.
        std::string buffer(size, '\0');
        const LONG err = RegGetValue(root, path.c_str(), name.c_str(), flags, nullptr, buffer.data(), &size);
        // The value outgrew the buffer after the size query, so the loop starts over with a fresh
        // size.
        if (err == ERROR_MORE_DATA) continue;  // changed in between
        if (err != ERROR_SUCCESS) return false;
        // Stops at the first NUL, or at size if there is none, so those 4 bytes yield the 3
        // characters of "abc".
        out->assign(buffer.c_str(), strnlen(buffer.c_str(), size));
        return true;
    }
}

bool RegWriteString(HKEY root, const std::string& path, const std::string& name, const std::string& value)
{
    HKEY key = nullptr;
    // Opens the key or creates it if absent, so a write doesn't need the path to exist. Only the
    // right to set values is requested.
    if (RegCreateKeyEx(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                       nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // The extra byte stores the terminator, so an empty string is written as 1 byte rather than 0.
    const LONG err = RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                   DWORD(value.size() + 1));
    // Closed whether or not the write succeeded, or the handle would stay in the view's table.
    RegCloseKey(key);
    return err == ERROR_SUCCESS;
}

bool RegReadDword(HKEY root, const std::string& path, const std::string& name, DWORD* out)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    // The flag restricts the read to REG_DWORD, so a number stored as text fails instead of being
    // converted. Reading into a local leaves *out unchanged on failure.
    if (RegGetValue(root, path.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS) {
        return false;
    }
    *out = value;
    return true;
}

bool RegWriteDword(HKEY root, const std::string& path, const std::string& name, DWORD value)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                       nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // Stores the 4 bytes in the machine's own order, the same layout RegReadDword copies back.
    const LONG err =
        RegSetValueEx(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    RegCloseKey(key);
    return err == ERROR_SUCCESS;
}

// Acts on the shared instance, so it affects every user of the registry in the process.
void RegistryResetForTesting(bool machineStoreReadOnly) { RegistryView::Instance().Reset(machineStoreReadOnly); }
