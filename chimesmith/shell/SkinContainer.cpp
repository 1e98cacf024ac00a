/*
 * Converts a list of named byte blocks to one compressed block and back. Pack writes the records
 * behind an inner header, deflates them and puts an outer header with the inflated size in front.
 * Unpack checks the two layers in turn and walks the records with a bounds-checked reader. It
 * collects them in a local list that replaces the object's own after the last check has passed, so
 * Names and Find never see half a container.
 */
#include "chimesmith/shell/SkinContainer.h"

#include <QtEndian>
#include <zlib.h>

namespace chimesmith {

namespace {

constexpr char kOuterMagic[4] = {'T', 'S', 'K', 'Z'};
constexpr char kInnerMagic[4] = {'T', 'S', 'K', 'N'};

void AppendU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// A cursor over bytes it doesn't own, so the array must outlive it. A read takes all its bytes and
// moves on, or returns false with position and output untouched; calls can therefore be chained
// with ||.
class Reader {
public:
    explicit Reader(const QByteArray& data) : m_data(data) {}
    bool U16(quint16* v)
    {
        return Take(2, [&](const char* p) { *v = qFromLittleEndian<quint16>(p); });
    }
    bool U32(quint32* v)
    {
        return Take(4, [&](const char* p) { *v = qFromLittleEndian<quint32>(p); });
    }
    bool Bytes(quint32 n, QByteArray* out)
    {
        return Take(n, [&](const char* p) { *out = QByteArray(p, static_cast<qsizetype>(n)); });
    }
    bool AtEnd() const { return m_pos == m_data.size(); }

private:
    template <typename F>
    bool Take(quint64 n, F f)
    {
        // Comparing with what is left, rather than adding n to m_pos, keeps a damaged length such
        // as 0xFFFFFFFF from overflowing.
        if (n > static_cast<quint64>(m_data.size() - m_pos)) return false;
        f(m_data.constData() + m_pos);
        m_pos += static_cast<qsizetype>(n);
        return true;
    }
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

bool Fail(QString* error, const char* what)
{
    if (error) *error = QString::fromLatin1(what);
    return false;
}

}  // namespace

QByteArray SkinContainer::Pack(const QList<Entry>& entries)
{
    QByteArray inner(kInnerMagic, 4);
    AppendU32(inner, static_cast<quint32>(entries.size()));
    for (const Entry& e : entries) {
        const QByteArray name = e.first.toUtf8();
        char length[2];
        qToLittleEndian(static_cast<quint16>(name.size()), length);
        inner.append(length, 2).append(name);
        AppendU32(inner, static_cast<quint32>(e.second.size()));
        inner.append(e.second);
    }
    // compressBound gives the worst case; compress2 then sets size to the length really used, and
    // the resize below cuts the rest off.
    uLongf size = compressBound(static_cast<uLong>(inner.size()));
    QByteArray deflated(static_cast<qsizetype>(size), '\0');
    compress2(reinterpret_cast<Bytef*>(deflated.data()), &size, reinterpret_cast<const Bytef*>(inner.constData()),
              static_cast<uLong>(inner.size()), Z_BEST_COMPRESSION);
    deflated.resize(static_cast<qsizetype>(size));
    QByteArray packed(kOuterMagic, 4);
    AppendU32(packed, static_cast<quint32>(inner.size()));
    return packed + deflated;
}

bool SkinContainer::Unpack(const QByteArray& packed, QString* error)
{
    m_entries.clear();
    if (packed.size() < 8 || !packed.startsWith(QByteArray(kOuterMagic, 4))) return Fail(error, "not a skin container");
    const quint32 inflatedSize = qFromLittleEndian<quint32>(packed.constData() + 4);
    // 8 bytes are the inner magic and the count. The upper limit is checked before the buffer is
    // allocated, as a damaged field could ask for almost 4 GiB.
    if (inflatedSize < 8 || inflatedSize > MaxInflatedSize) return Fail(error, "implausible skin size");
    QByteArray inner(static_cast<qsizetype>(inflatedSize), '\0');
    uLongf size = inflatedSize;
    // A stream longer than the buffer fails in zlib, but a shorter one returns Z_OK with a smaller
    // size, hence the second test.
    if (uncompress(reinterpret_cast<Bytef*>(inner.data()), &size,
                   reinterpret_cast<const Bytef*>(packed.constData() + 8),
                   static_cast<uLong>(packed.size() - 8)) != Z_OK ||
        size != inflatedSize)
        return Fail(error, "damaged skin stream");
    Reader reader(inner);
    QByteArray magic;
    quint32 count = 0;
    if (!reader.Bytes(4, &magic) || magic != QByteArray(kInnerMagic, 4) || !reader.U32(&count))
        return Fail(error, "damaged skin header");
    QList<Entry> entries;
    // No space is reserved by count: an entry takes at least 6 bytes, so an excessive count soon
    // ends in a failed read.
    for (quint32 i = 0; i < count; ++i) {
        quint16 nameLength = 0;
        quint32 dataLength = 0;
        QByteArray name, data;
        if (!reader.U16(&nameLength) || !reader.Bytes(nameLength, &name) || !reader.U32(&dataLength) ||
            !reader.Bytes(dataLength, &data))
            return Fail(error, "truncated skin entry");
        entries.append({QString::fromUtf8(name), data});
    }
    if (!reader.AtEnd()) return Fail(error, "trailing bytes in the skin");
    m_entries = std::move(entries);
    return true;
}

QStringList SkinContainer::Names() const
{
    QStringList names;
    for (const Entry& e : m_entries) names << e.first;
    return names;
}

QByteArray SkinContainer::Find(const QString& name) const
{
    // The first of several equal names wins, and an entry of zero bytes looks the same as a
    // missing one.
    for (const Entry& e : m_entries)
        if (e.first.compare(name, Qt::CaseInsensitive) == 0) return e.second;
    return {};
}

}  // namespace chimesmith
