// The skin container: named entries (the INI text "skin.ini" and PNG pictures) in one zlib stream.
//   "TSKZ", inflated size (u32 LE), zlib stream of:
//   "TSKN", entry count (u32 LE), per entry: name length (u16 LE), UTF-8 name, size (u32 LE), bytes
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace chimesmith {

class SkinContainer {
public:
    static constexpr quint32 MaxInflatedSize = 32u << 20;

    using Entry = QPair<QString, QByteArray>;

    static QByteArray Pack(const QList<Entry>& entries);
    // Reads a packed container; false (and nothing kept) when it is truncated or damaged.
    bool Unpack(const QByteArray& packed, QString* error = nullptr);

    QStringList Names() const;
    // The entry's bytes, empty when there is none of that name.
    QByteArray Find(const QString& name) const;

private:
    QList<Entry> m_entries;
};

}  // namespace chimesmith
