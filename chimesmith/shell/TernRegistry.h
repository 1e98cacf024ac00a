// TernRegistry: the program's one way to the registry. An instance names a root key and a key
// path; every operation opens the key, does one read, write, test or listing and closes it again.
// Reads create nothing (ReadSubKeys excepted) and give the caller's default for a missing key or
// value; writes create the key. A value of another type than a read expects raises
// ERegistryException. UI thread only; not re-entrant.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/registry/registry.h"

namespace chimesmith {

class TernRegistry {
public:
    TernRegistry(HKEY root, const QString& keyPath);
    TernRegistry(const TernRegistry&) = delete;
    TernRegistry& operator=(const TernRegistry&) = delete;

    QString ReadString(const QString& name, const QString& def) const;
    int ReadInteger(const QString& name, int def) const;
    bool ReadBool(const QString& name, bool def) const;
    double ReadFloat(const QString& name, double def) const;
    // The key's value names (empty when the key cannot be opened).
    void ReadNames(QStringList& names) const;

    void WriteString(const QString& name, const QString& value);
    void WriteInteger(const QString& name, int value);
    void WriteBool(const QString& name, bool value);
    void WriteFloat(const QString& name, double value);

    bool ValueExists(const QString& name) const;
    bool DeleteValue(const QString& name);
    // Deletes the subkey with everything beneath it.
    bool DeleteKey(const QString& subKey);
    // The key's direct subkeys; creates the key when it is missing.
    void ReadSubKeys(QStringList& names);
    bool KeyExists(const QString& subKey) const;

    // The reads the program makes at start-up and on the way: a value of the wrong type is
    // logged and counts as missing, so a damaged store never stops the program.
    QString ReadStringOr(const QString& name, const QString& def) const;
    int ReadIntegerOr(const QString& name, int def) const;
    bool ReadBoolOr(const QString& name, bool def) const;

    HKEY RootKey() const { return m_root; }
    const QString& KeyPath() const { return m_path; }

private:
    // The open key of one operation, closed when it leaves scope.
    class OpenKey;
    bool QueryValue(HKEY key, const QString& name, DWORD* type, QByteArray* data) const;
    void SetValue(const QString& name, DWORD type, const QByteArray& data);

    HKEY m_root;
    QString m_path;
};

}  // namespace chimesmith
