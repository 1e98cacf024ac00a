// One registry key of the format settings: typed reads that give the caller's default when the key
// or value is missing or holds another type, and writes that create the key.
#pragma once

#include <QString>
#include <cstdint>

#include "platform/registry/registry.h"

namespace FormatKeys {
// Each ends with a backslash; subkeys are appended directly.
inline constexpr const char* kProductKey = "Software\\Ternsuite\\Chimesmith\\";
inline constexpr const char* kSuiteRootKey = "Software\\Ternsuite\\";
inline constexpr const char* kUploaderKey = "Software\\Ternsuite\\Relaydock\\";
}  // namespace FormatKeys

class TFormatRegistry {
public:
    TFormatRegistry(HKEY root, QString path) : m_root(root), m_path(std::move(path)) {}

    int32_t ReadInteger(const char* name, int32_t def) const;
    QString ReadString(const char* name, const QString& def) const;
    void WriteInteger(const char* name, int32_t value) const;
    void WriteString(const char* name, const QString& value) const;

private:
    HKEY m_root;
    QString m_path;
};
