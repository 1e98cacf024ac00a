/*
 * Reads and writes typed values as raw bytes under one registry key. The typed methods convert
 * between bytes and text, integers or doubles, while QueryValue and SetValue do the transfer on a
 * key that a local OpenKey holds for that one operation. QueryValue's false, for a missing key or
 * value, becomes the caller's default, and a wrong type throws. The methods ending in Or catch
 * that throw through ReadOr.
 */
#include "chimesmith/shell/TernRegistry.h"

#include <QtEndian>
#include <QDebug>
#include <cstring>

#include "chimesmith/shell/TernException.h"

namespace chimesmith {

class TernRegistry::OpenKey {
public:
    OpenKey(HKEY root, const QString& path, REGSAM access, bool create)
    {
        const QByteArray utf8 = path.toUtf8();
        const LONG rc = create ? RegCreateKeyEx(root, utf8.constData(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                                nullptr, &m_key, nullptr)
                               : RegOpenKeyEx(root, utf8.constData(), 0, access, &m_key);
        // A null m_key is the sign of failure: the destructor then closes nothing, and the methods
        // test Get() before they use the key.
        if (rc != ERROR_SUCCESS) m_key = nullptr;
    }
    ~OpenKey()
    {
        if (m_key) RegCloseKey(m_key);
    }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

namespace {

QString WrongType(const QString& name) { return QStringLiteral("Invalid data type for '%1'").arg(name); }

QStringList Enumerate(HKEY key, bool subKeys)
{
    QStringList names;
    if (!key) return names;
    for (DWORD i = 0;; ++i) {
        char buffer[1024];
        // The call overwrites length with the length of the name it found, so the full buffer size
        // is set again for each index.
        DWORD length = sizeof buffer;
        const LONG rc = subKeys ? RegEnumKeyEx(key, i, buffer, &length, nullptr, nullptr, nullptr, nullptr)
                                : RegEnumValue(key, i, buffer, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        if (rc != ERROR_SUCCESS) continue;
        names << QString::fromUtf8(buffer, static_cast<int>(length));
    }
    return names;
}

}  // namespace

TernRegistry::TernRegistry(HKEY root, const QString& keyPath) : m_root(root), m_path(keyPath) {}

// Fetches a value in two calls: the first passes no buffer and learns the size, the second fills
// an array of that size. False covers a null key, a missing value and a failed read alike.
bool TernRegistry::QueryValue(HKEY key, const QString& name, DWORD* type, QByteArray* data) const
{
    if (!key) return false;
    const QByteArray utf8 = name.toUtf8();
    DWORD size = 0;
    if (RegQueryValueEx(key, utf8.constData(), nullptr, type, nullptr, &size) != ERROR_SUCCESS) return false;
    data->resize(static_cast<int>(size));
    if (RegQueryValueEx(key, utf8.constData(), nullptr, type, reinterpret_cast<BYTE*>(data->data()), &size) !=
        ERROR_SUCCESS)
        return false;
    // The second call reports the bytes it really delivered, so the array is cut to that count.
    data->resize(static_cast<int>(size));
    return true;
}

QString TernRegistry::ReadString(const QString& name, const QString& def) const
{
    OpenKey key(m_root, m_path, KEY_READ, false);
    DWORD type = REG_NONE;
    QByteArray data;
    if (!QueryValue(key.Get(), name, &type, &data)) return def;
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw ERegistryException(WrongType(name));
    // Text ends at the first zero byte: the stored bytes "ab\0" give "ab". Data without a
    // terminator is taken whole.
    const int end = data.indexOf('\0');
    return QString::fromUtf8(end < 0 ? data : data.left(end));
}

int TernRegistry::ReadInteger(const QString& name, int def) const
{
    OpenKey key(m_root, m_path, KEY_READ, false);
    DWORD type = REG_NONE;
    QByteArray data;
    if (!QueryValue(key.Get(), name, &type, &data)) return def;
    // The size test guards the decoding below, which reads four bytes whatever the array holds.
    if (type != REG_DWORD || data.size() != 4) throw ERegistryException(WrongType(name));
    // The bytes 2C 01 00 00 give 300 on a host of either byte order.
    return qFromLittleEndian<qint32>(data.constData());
}

// Shares ReadInteger's type check, so a value that is not a REG_DWORD throws here too; any number
// but 0 counts as true.
bool TernRegistry::ReadBool(const QString& name, bool def) const { return ReadInteger(name, def ? 1 : 0) != 0; }

double TernRegistry::ReadFloat(const QString& name, double def) const
{
    OpenKey key(m_root, m_path, KEY_READ, false);
    DWORD type = REG_NONE;
    QByteArray data;
    if (!QueryValue(key.Get(), name, &type, &data)) return def;
    if (type != REG_BINARY || data.size() != 8) throw ERegistryException(WrongType(name));
    const quint64 bits = qFromLittleEndian<quint64>(data.constData());
    double value;
    // Copying the bits keeps the double exact, and the eight bytes have a fixed order in the
    // store. WriteFloat does the reverse.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void TernRegistry::ReadNames(QStringList& names) const
{
    names.clear();
    OpenKey key(m_root, m_path, KEY_READ, false);
    names = Enumerate(key.Get(), false);
}

void TernRegistry::SetValue(const QString& name, DWORD type, const QByteArray& data)
{
    OpenKey key(m_root, m_path, KEY_ALL_ACCESS, true);
    if (!key.Get()) return;  // a key that cannot be made (the machine store) takes nothing
    const QByteArray utf8 = name.toUtf8();
    // A failed write to an open key throws, whereas a key that could not be opened or created
    // returns quietly above.
    if (RegSetValueEx(key.Get(), utf8.constData(), 0, type, reinterpret_cast<const BYTE*>(data.constData()),
                      static_cast<DWORD>(data.size())) != ERROR_SUCCESS)
        throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

void TernRegistry::WriteString(const QString& name, const QString& value)
{
    QByteArray data = value.toUtf8();
    // The terminator is part of the stored size: "abc" takes four bytes and an empty text one.
    // ReadString cuts it off again.
    data.append('\0');
    SetValue(name, REG_SZ, data);
}

void TernRegistry::WriteInteger(const QString& name, int value)
{
    QByteArray data(4, '\0');
    qToLittleEndian<qint32>(value, data.data());
    SetValue(name, REG_DWORD, data);
}

void TernRegistry::WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TernRegistry::WriteFloat(const QString& name, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray data(8, '\0');
    qToLittleEndian<quint64>(bits, data.data());
    SetValue(name, REG_BINARY, data);
}

// The type is fetched but not judged, so true does not promise that a typed read will succeed.
bool TernRegistry::ValueExists(const QString& name) const
{
    OpenKey key(m_root, m_path, KEY_READ, false);
    DWORD type;
    QByteArray data;
    return QueryValue(key.Get(), name, &type, &data);
}

bool TernRegistry::DeleteValue(const QString& name)
{
    // Opened without creating, so a delete under a missing key returns false and leaves no new key
    // behind.
    OpenKey key(m_root, m_path, KEY_ALL_ACCESS, false);
    return key.Get() && RegDeleteValue(key.Get(), name.toUtf8().constData()) == ERROR_SUCCESS;
}

bool TernRegistry::DeleteKey(const QString& subKey)
{
    OpenKey key(m_root, m_path, KEY_ALL_ACCESS, false);
    return key.Get() && !subKey.isEmpty() && RegDeleteTree(key.Get(), subKey.toUtf8().constData()) == ERROR_SUCCESS;
}

void TernRegistry::ReadSubKeys(QStringList& names)
{
    names.clear();
    OpenKey key(m_root, m_path, KEY_READ, true);
    names = Enumerate(key.Get(), true);
}

bool TernRegistry::KeyExists(const QString& subKey) const
{
    if (subKey.isEmpty() || subKey.contains(QLatin1Char('\\'))) return false;  // direct subkeys only
    OpenKey key(m_root, m_path, KEY_READ, false);
    if (!key.Get()) return false;
    HKEY child = nullptr;
    if (RegOpenKeyEx(key.Get(), subKey.toUtf8().constData(), 0, KEY_READ, &child) != ERROR_SUCCESS) return false;
    // The child was opened only to prove that it exists, and no OpenKey holds it, so it is closed
    // by hand.
    RegCloseKey(child);
    return true;
}

namespace {

// Runs one throwing read and turns ERegistryException, and no other exception, into def with a
// warning. A missing value does not get that far, because the read itself already returns def.
// Text stored under a name read as an integer therefore gives the default and one log line.
template <typename T, typename Read>
T ReadOr(const TernRegistry& reg, const QString& name, T def, Read read)
{
    try {
        return read();
    } catch (const ERegistryException& e) {
        qWarning("registry: %s\\%s: %s; using the default", qUtf8Printable(reg.KeyPath()), qUtf8Printable(name),
                 e.what());
        return def;
    }
}

}  // namespace

QString TernRegistry::ReadStringOr(const QString& name, const QString& def) const
{
    return ReadOr(*this, name, def, [&] { return ReadString(name, def); });
}

int TernRegistry::ReadIntegerOr(const QString& name, int def) const
{
    return ReadOr(*this, name, def, [&] { return ReadInteger(name, def); });
}

bool TernRegistry::ReadBoolOr(const QString& name, bool def) const
{
    return ReadOr(*this, name, def, [&] { return ReadBool(name, def); });
}

}  // namespace chimesmith
