// One registry hive (the user's or the machine's) kept in an SQLite database.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/types.h"
#include "platform/registry/StatementCache.h"

struct sqlite3;

struct RegistryValue {
    std::string name;
    DWORD type = 0;
    std::vector<uint8_t> data;
};

// Keys are named by their row id; ids are never reused, so a deleted key stays deleted. Every
// method that writes is one transaction. Returns Win32 error codes. Not thread-safe on its own.
class RegistryStore {
public:
    static constexpr int64_t kRootKey = 1;

    // writable: open for writing, creating the file (and its folder) if needed; falls back to
    // read-only when that fails. A read-only store whose file is missing or unreadable is empty.
    RegistryStore(const std::string& path, bool writable);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    bool Writable() const { return writable_; }
    // Forgets the connection without closing it (one inherited through fork belongs to the parent).
    void Abandon()
    {
        statements_.Forget();
        db_ = nullptr;
    }

    // ERROR_KEY_DELETED when `from` is gone, ERROR_FILE_NOT_FOUND when a part is missing.
    LONG Find(int64_t from, const std::vector<std::string>& parts, int64_t* key);
    LONG Create(int64_t from, const std::vector<std::string>& parts, int64_t* key, bool* created);
    LONG GetValue(int64_t key, const std::string& name, RegistryValue* value);
    // Creates `parts` below `from` first, in the same transaction.
    LONG SetValue(int64_t from, const std::vector<std::string>& parts, const std::string& name, DWORD type,
                  const uint8_t* data, size_t size);
    LONG DeleteValue(int64_t key, const std::string& name);
    // Subkey names in case-insensitive order.
    LONG Subkeys(int64_t key, std::vector<std::string>* names);
    // Values in the order they were first written.
    LONG Values(int64_t key, std::vector<RegistryValue>* values);
    // Without `tree`, refuses a key with subkeys (ERROR_ACCESS_DENIED). The root can't be deleted.
    LONG DeleteKey(int64_t key, bool tree);
    // Deletes the key's values and subkeys; the key stays.
    LONG DeleteContents(int64_t key);

private:
    bool OpenWritable(const std::string& path);
    void OpenReadOnly(const std::string& path);
    void Close();
    LONG Exists(int64_t key);
    LONG CreateIn(int64_t from, const std::vector<std::string>& parts, int64_t* key, bool* created);

    sqlite3* db_ = nullptr;
    StatementCache statements_;  // of db_
    bool writable_ = false;
};
