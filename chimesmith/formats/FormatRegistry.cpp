/*
 * Reads and writes single values under one registry key, opening the key anew for each call so
 * that no handle is kept between calls. Texts are converted to UTF-8 bytes on writing and back on
 * reading. Write failures are silent.
 */
#include "chimesmith/formats/FormatRegistry.h"

#include <vector>

int32_t TFormatRegistry::ReadInteger(const char* name, int32_t def) const
{
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    const std::string path = m_path.toStdString();
    // The buffer holds four bytes, so a longer value makes the call fail and gives the default, as
    // does a four-byte value of another type.
    if (RegGetValue(m_root, path.c_str(), name, RRF_RT_ANY, &type, &value, &size) != ERROR_SUCCESS || type != REG_DWORD) return def;
    return static_cast<int32_t>(value);
}

QString TFormatRegistry::ReadString(const char* name, const QString& def) const
{
    const std::string path = m_path.toStdString();
    DWORD size = 0;
    DWORD type = 0;
    // The first call passes no buffer and only learns the type and the size in bytes.
    if (RegGetValue(m_root, path.c_str(), name, RRF_RT_ANY, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return def;
    // The extra zero byte keeps the text terminated even if the stored data lacks its final null.
    std::vector<char> buf(size + 1, 0);
    if (RegGetValue(m_root, path.c_str(), name, RRF_RT_REG_SZ, &type, buf.data(), &size) != ERROR_SUCCESS) return def;
    return QString::fromUtf8(buf.data());
}

void TFormatRegistry::WriteInteger(const char* name, int32_t value) const
{
    HKEY key = nullptr;
    const std::string path = m_path.toStdString();
    if (RegCreateKeyEx(m_root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
    const DWORD v = static_cast<DWORD>(value);
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
    RegCloseKey(key);
}

void TFormatRegistry::WriteString(const char* name, const QString& value) const
{
    HKEY key = nullptr;
    const std::string path = m_path.toStdString();
    if (RegCreateKeyEx(m_root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) return;
    const QByteArray utf8 = value.toUtf8();
    // The length of a REG_SZ value includes the terminating null: "abc" is written as 4 bytes.
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(utf8.constData()), DWORD(utf8.size() + 1));
    RegCloseKey(key);
}
