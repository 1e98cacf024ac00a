// The process's view of the registry: the user and machine stores, the merged classes root and the
// table of open key handles. Each public method is one Reg* call, under one lock.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/registry/RegistryStore.h"
#include "platform/registry/registry.h"

class RegistryView {
public:
    static RegistryView& Instance();

    LONG OpenKey(HKEY key, const char* subKey, REGSAM sam, PHKEY result);
    LONG CreateKey(HKEY key, const char* subKey, REGSAM sam, PHKEY result, DWORD* disposition);
    LONG CloseKey(HKEY key);
    LONG QueryValue(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size);
    LONG SetValue(HKEY key, const char* name, DWORD type, const BYTE* data, DWORD size);
    LONG GetValue(HKEY key, const char* subKey, const char* name, DWORD flags, DWORD* type, void* data, DWORD* size);
    LONG DeleteValue(HKEY key, const char* name);
    LONG DeleteKey(HKEY key, const char* subKey);
    LONG DeleteTree(HKEY key, const char* subKey);
    LONG EnumKey(HKEY key, DWORD index, char* name, DWORD* nameSize, char* className, DWORD* classSize,
                 void* lastWriteTime);
    LONG EnumValue(HKEY key, DWORD index, char* name, DWORD* nameSize, DWORD* type, BYTE* data, DWORD* size);
    LONG QueryInfoKey(HKEY key, char* className, DWORD* classSize, DWORD* subKeys, DWORD* maxSubKeyLen,
                      DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen,
                      void* securityDescriptorSize, void* lastWriteTime);
    void Reset(bool machineStoreReadOnly);

private:
    enum class Hive { User, Machine, Classes };

    // An open key: a row of the user or machine store, or a path below both Software\Classes.
    struct Handle {
        Hive hive = Hive::User;
        int64_t key = RegistryStore::kRootKey;
        std::vector<std::string> path;
        REGSAM access = KEY_ALL_ACCESS;
        bool root = false;  // a predefined root: exists even when empty
    };

    // Where a classes path lives now: its key in each store, or 0.
    struct ClassesKeys {
        int64_t user = 0;
        int64_t machine = 0;
        bool Missing() const { return user == 0 && machine == 0; }
    };

    RegistryView() = default;
    void EnsureOpen();
    void DropStores();
    RegistryStore& Store(Hive hive);
    LONG Lookup(HKEY key, Handle* handle);
    // Lookup, then ERROR_ACCESS_DENIED unless the handle was opened with `access`.
    LONG LookupFor(HKEY key, REGSAM access, Handle* handle);
    HKEY AddHandle(const Handle& handle);
    ClassesKeys ResolveClasses(const std::vector<std::string>& path);
    LONG CheckClassesHandle(const Handle& handle, ClassesKeys* keys);
    LONG OpenLocked(HKEY key, const char* subKey, REGSAM sam, Handle* result);
    LONG ReadValue(const Handle& handle, const std::string& name, RegistryValue* value);
    LONG ListSubkeys(const Handle& handle, std::vector<std::string>* names);
    LONG ListValues(const Handle& handle, std::vector<RegistryValue>* values);

    std::mutex mutex_;
    std::unique_ptr<RegistryStore> user_;
    std::unique_ptr<RegistryStore> machine_;
    int openedBy_ = 0;  // process that opened the stores
    bool machineReadOnly_ = false;
    std::unordered_map<uintptr_t, Handle> handles_;
    uintptr_t nextHandle_ = 0x1000;
};
