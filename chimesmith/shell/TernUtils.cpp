/*
 * Tells what is at a path, reads version values out of ELF files and prepares text. A version
 * query passes from GetVersionInfo through ReadVersionRecord to FindSection, which looks for one
 * named section and checks its file ranges with Slice. The section's text is then searched for a
 * line of the form name=value. A failure at any of these stages yields an empty record, and so the
 * no-version text.
 */
#include "chimesmith/shell/TernUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <elf.h>

#include <cstring>

namespace TERNUTILS {

namespace {

constexpr char kVersionSection[] = ".ternversion";
const QString kNoVersion = QStringLiteral("0.0.0.0");

QString WithoutTrailingSeparator(QString path)
{
    // The size test keeps the root "/" from becoming empty; "/a/" becomes "/a".
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    return path;
}

// Reads `count` bytes at `offset` of the mapped file, or nothing when they lie outside it.
bool Slice(const uchar* base, qint64 size, quint64 offset, quint64 count, const uchar** out)
{
    // Subtracting instead of adding offset and count avoids an overflow. With size 100, offset 90
    // and count 20, 20 exceeds the remaining 10 and the range is refused.
    if (offset > static_cast<quint64>(size) || count > static_cast<quint64>(size) - offset) return false;
    *out = base + offset;
    return true;
}

template <typename Ehdr, typename Shdr>
QByteArray FindSection(const uchar* base, qint64 size, const char* wanted)
{
    const uchar* p;
    if (!Slice(base, size, 0, sizeof(Ehdr), &p)) return {};
    Ehdr eh;
    // The header is copied out because the mapped bytes need not be aligned for the struct.
    std::memcpy(&eh, p, sizeof eh);
    // The table is walked in steps of sizeof(Shdr), so another entry size is refused. The index
    // test also rejects a file with no sections.
    if (eh.e_shentsize != sizeof(Shdr) || eh.e_shstrndx >= eh.e_shnum) return {};
    auto section = [&](unsigned i, Shdr* sh) {
        const uchar* q;
        if (!Slice(base, size, eh.e_shoff + quint64(i) * sizeof(Shdr), sizeof(Shdr), &q)) return false;
        std::memcpy(sh, q, sizeof *sh);
        return true;
    };
    Shdr names;
    if (!section(eh.e_shstrndx, &names)) return {};
    const uchar* strings;
    if (!Slice(base, size, names.sh_offset, names.sh_size, &strings)) return {};
    for (unsigned i = 0; i < eh.e_shnum; ++i) {
        Shdr sh;
        if (!section(i, &sh) || sh.sh_name >= names.sh_size) continue;
        const char* name = reinterpret_cast<const char*>(strings) + sh.sh_name;
        // A name with no zero byte before the end of the string table is skipped, since strcmp
        // would read on past the table.
        if (strnlen(name, names.sh_size - sh.sh_name) == names.sh_size - sh.sh_name) continue;
        // A section of type SHT_NOBITS takes up no bytes in the file, so there is nothing to read
        // at its offset.
        if (std::strcmp(name, wanted) != 0 || sh.sh_type == SHT_NOBITS) continue;
        const uchar* data;
        if (!Slice(base, size, sh.sh_offset, sh.sh_size, &data)) return {};
        // This makes a deep copy, needed because the mapping ends with the QFile in
        // ReadVersionRecord.
        return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(sh.sh_size));
    }
    return {};
}

// The version record of an ELF file (little-endian, 32 or 64 bit), empty when it has none.
QByteArray ReadVersionRecord(const QString& file)
{
    QFile f(file);
    // The minimum size makes sure the identification bytes tested below are there.
    if (!f.open(QIODevice::ReadOnly) || f.size() < EI_NIDENT) return {};
    const qint64 size = f.size();
    const uchar* base = f.map(0, size);
    if (!base || std::memcmp(base, ELFMAG, SELFMAG) != 0 || base[EI_DATA] != ELFDATA2LSB) return {};
    if (base[EI_CLASS] == ELFCLASS64) return FindSection<Elf64_Ehdr, Elf64_Shdr>(base, size, kVersionSection);
    if (base[EI_CLASS] == ELFCLASS32) return FindSection<Elf32_Ehdr, Elf32_Shdr>(base, size, kVersionSection);
    return {};
}

bool IsKnownName(const QString& name)
{
    static const QStringList known = {"LegalCopyright", "ProductName",  "FileVersion",     "FileDescription",
                                      "CompanyName",    "InternalName", "LegalTrademarks", "OriginalFileName",
                                      "ProductVersion", "Comments",     "Language"};
    return known.contains(name, Qt::CaseSensitive);
}

}  // namespace

short FileExists(const QString& path)
{
    if (path.isEmpty()) return NothingThere;
    const QString clean = WithoutTrailingSeparator(path);
    QFileInfo info(clean);
    if (clean.contains(QLatin1Char('*')) || clean.contains(QLatin1Char('?'))) {
        // Only the last part of the path serves as the pattern; the directory before it is taken
        // literally.
        QDir dir = info.dir();
        const QFileInfoList found = dir.entryInfoList(
            {info.fileName()}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        if (found.isEmpty()) return NothingThere;
        info = found.first();
    }
    if (!info.exists()) return NothingThere;
    return info.isDir() ? IsFolder : IsFile;
}

bool DirectoryExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

QString GetVersionInfo(const QString& file, const QString& name)
{
    if (FileExists(file) == NothingThere || !IsKnownName(name)) return kNoVersion;
    const QByteArray record = ReadVersionRecord(file);
    const int end = record.indexOf('\0');
    for (const QByteArray& line : (end < 0 ? record : record.left(end)).split('\n')) {
        const int eq = line.indexOf('=');
        // The first matching line wins, and only its first "=" divides it: "Comments=a=b" gives
        // "a=b".
        if (eq <= 0 || QString::fromUtf8(line.left(eq)) != name) continue;
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        return name == QLatin1String("Language") ? value.left(7) : value;
    }
    return kNoVersion;
}

QString FileVersion(const QString& file) { return GetVersionInfo(file, QStringLiteral("FileVersion")); }

QString FileVersion(const QString& file, int part)
{
    const QString version = FileVersion(file);
    // The groups after the first are optional, so "5" and "5.2" match as well, with the later
    // captures empty.
    static const QRegularExpression leadingNumbers(
        QStringLiteral("^\\s*(\\d+)(?:\\.(\\d+)(?:\\.(\\d+)(?:\\.(\\d+))?)?)?"));
    const QRegularExpressionMatch m = leadingNumbers.match(version);
    if (!m.hasMatch() || part < 1 || part > 3) return version;
    QStringList numbers;
    // Converting to a number drops leading zeros and turns an empty capture into 0: "5.02.7" with
    // part 2 gives "5.2", and "5" gives "5.0".
    for (int i = 1; i <= part; ++i) numbers << QString::number(m.captured(i).toLongLong());
    return numbers.join(QLatin1Char('.'));
}

QString FormatString(const QString& pattern, const QString& a, const QString& b, const QString& c)
{
    const QString* args[] = {&a, &b, &c};
    QString result;
    // A single pass, so inserted text is not searched again: "%1 of %2" with "%2" and "9" gives
    // "%2 of 9". A lone "%" or a "%4" stays as it is.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar next = i + 1 < pattern.size() ? pattern[i + 1] : QChar();
        if (pattern[i] == QLatin1Char('%') && next >= QLatin1Char('1') && next <= QLatin1Char('3')) {
            result += *args[next.unicode() - '1'];
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

QString ConvertToInternetSafe(const QString& text)
{
    QString withCrLf = text;
    // CR LF is first reduced to LF; otherwise an existing pair would end up as CR CR LF.
    withCrLf.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return QString::fromLatin1(QUrl::toPercentEncoding(withCrLf));
}

}  // namespace TERNUTILS
