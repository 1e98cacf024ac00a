// A fresh pair of registry stores for each test, and a readable dump of a registry subtree.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/testsupport/testsupport.h"

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* previous = std::getenv("TERNSUITE_REGISTRY_DIR");
        previous_ = previous ? previous : "";
        // mkdtemp replaces the six X characters in place, so dir_ holds the real directory name
        // afterwards.
        dir_ = testsupport::TempDir() + "/registry-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir_.data()));
        // The variable is set before the reset, so that stores opened from then on are found in
        // the new directory.
        setenv("TERNSUITE_REGISTRY_DIR", dir_.c_str(), 1);
        RegistryResetForTesting();
    }

    void TearDown() override
    {
        setenv("TERNSUITE_REGISTRY_DIR", previous_.c_str(), 1);
        RegistryResetForTesting();
    }

    const std::string& StoreDir() const { return dir_; }

private:
    std::string dir_;
    std::string previous_;
};

// Every key and value below root\path, one line each, in enumeration order:
//   "Key\Sub" and "Key\Sub:Name=sz:text" / "=dword:5" / "=binary:0aff" (the default value's name is empty).
inline void DumpKey(HKEY key, const std::string& prefix, std::vector<std::string>* lines)
{
    // A name has to fit in 512 bytes and its data in 4096, because any result but success ends the
    // loops below.
    char name[512];
    BYTE data[4096];
    for (DWORD i = 0;; ++i) {
        // Both sizes are set again each round, since the call overwrites them with the actual
        // lengths.
        DWORD nameSize = sizeof name, size = sizeof data, type = 0;
        if (RegEnumValue(key, i, name, &nameSize, nullptr, &type, data, &size) != ERROR_SUCCESS) break;
        std::string text;
        if (type == REG_SZ) {
            // The stored size counts the terminator, so "x" has size 2 and gives "sz:x". Size 0
            // gives an empty text.
            text = "sz:" + std::string(reinterpret_cast<char*>(data), size ? size - 1 : 0);
        } else if (type == REG_DWORD && size == 4) {
            DWORD v;
            std::memcpy(&v, data, 4);
            text = "dword:" + std::to_string(v);
        } else {
            // Other types show their number, so binary data starts with "type3:". A REG_DWORD that
            // isn't four bytes long ends up here too.
            text = "type" + std::to_string(type) + ":";
            static const char* hex = "0123456789abcdef";
            for (DWORD b = 0; b < size; ++b) {
                text += hex[data[b] >> 4];
                text += hex[data[b] & 15];
            }
        }
        lines->push_back(prefix + ":" + name + "=" + text);
    }
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name;
        if (RegEnumKeyEx(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        // Keys directly below the dumped one get no leading backslash.
        const std::string path = prefix.empty() ? name : prefix + "\\" + name;
        lines->push_back(path);
        HKEY sub = nullptr;
        if (RegOpenKeyEx(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            DumpKey(sub, path, lines);
            RegCloseKey(sub);
        }
    }
}

inline std::vector<std::string> Dump(HKEY root, const std::string& path)
{
    std::vector<std::string> lines;
    HKEY key = nullptr;
    // A key that can't be opened gives the same empty list as a key with no contents.
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return lines;
    DumpKey(key, "", &lines);
    RegCloseKey(key);
    return lines;
}
