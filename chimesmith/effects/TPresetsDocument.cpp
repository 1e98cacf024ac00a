/*
 * Keeps a presets file and its in-memory XML document in step. Open loads the file, or moves a bad
 * one aside and starts with an empty one; Save and ReloadIfChanged then compare a stamp of the
 * file (device, inode, size, time) to tell whether someone else has touched it. The stamp and the
 * remembered file text describe the same moment and are updated together after a successful load
 * or save. Loading again replaces the whole tree, so node handles taken earlier must be fetched
 * anew.
 */
#include "chimesmith/effects/TPresetsDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include <cstring>
#include <sstream>

namespace effects {
namespace {

constexpr const char* kFolder = "Ternsuite/Chimesmith";
constexpr const char* kFileName = "QZEffect_presets.xml";

// A presets document: one profileset root; every Param text and every IDs attribute a whole number.
bool IsPresetsDocument(const pugi::xml_document& doc)
{
    int elements = 0;
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        // Counts root elements and rejects text beside them; other node types, such as the XML
        // declaration and comments, are passed over.
        if (n.type() == pugi::node_element)
            ++elements;
        else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            return false;
    }
    const pugi::xml_node root = doc.document_element();
    if (elements != 1 || std::strcmp(root.name(), "profileset") != 0) return false;
    auto idsOk = [](pugi::xml_node n) {
        const pugi::xml_attribute a = n.attribute("IDs");
        // A missing IDs attribute is accepted; one that is present has to parse.
        return !a || ParseWholeNumber(a.value()).has_value();
    };
    for (pugi::xml_node profile : root.children("profile")) {
        if (!idsOk(profile)) return false;
        for (pugi::xml_node presets : profile.children("Presets"))
            for (pugi::xml_node preset : presets.children("Preset")) {
                if (!idsOk(preset)) return false;
                for (pugi::xml_node params : preset.children("Params"))
                    for (pugi::xml_node param : params.children("Param"))
                        if (!ParseWholeNumber(param.child_value()).has_value()) return false;
            }
    }
    return true;
}

}  // namespace

bool TPresetsDocument::Stamp::operator==(const Stamp& o) const
{
    // Seconds and nanoseconds are both compared, so two writes within the same second can still be
    // told apart.
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
}

QString TPresetsDocument::DefaultFileName()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) return QDir::homePath() + "/" + kFileName;
    return base + "/" + kFolder + "/" + kFileName;
}

TPresetsDocument::TPresetsDocument(const QString& fileName) : m_fileName(fileName)
{
    NewProfileSetDocument(m_document);
}

// When stat fails the size stays -1, which the callers take to mean that there is no file.
TPresetsDocument::Stamp TPresetsDocument::StampOf(const QString& fileName)
{
    Stamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) == 0) {
        s.device = st.st_dev;
        s.inode = st.st_ino;
        s.size = st.st_size;
        s.modified = st.st_mtim;
    }
    return s;
}

bool TPresetsDocument::Load(const QString& fileName, pugi::xml_document& into, std::string* text)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = f.readAll();
    // Parsing goes into a local document, so a file that fails to parse or to pass the check
    // leaves the caller's document and text untouched.
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_declaration))
        return false;
    if (!IsPresetsDocument(doc)) return false;
    into.reset(doc);
    text->assign(bytes.constData(), size_t(bytes.size()));
    return true;
}

bool TPresetsDocument::Open()
{
    m_movedAside.clear();
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    if (!QFileInfo::exists(m_fileName)) return WriteEmpty();
    // The stamp is taken before reading. If the file is replaced during the read, the stored stamp
    // is the older one and the next ReloadIfChanged sees a difference; a stamp taken afterwards
    // would hide that change.
    const Stamp before = StampOf(m_fileName);
    if (Load(m_fileName, m_document, &m_onDisk)) {
        m_stamp = before;
        return true;
    }
    if (!MoveAside()) {
        // Neither readable nor movable: work in memory on an empty document.
        NewProfileSetDocument(m_document);
        return false;
    }
    return WriteEmpty();
}

bool TPresetsDocument::MoveAside()
{
    QString target = m_fileName + ".bad";
    // Tries ".bad", then ".bad.1" and so on up to ".bad.999". If even that name is taken,
    // QFile::rename refuses to overwrite it and the move fails.
    for (int i = 1; QFileInfo::exists(target) && i < 1000; ++i) target = m_fileName + ".bad." + QString::number(i);
    if (!QFile::rename(m_fileName, target)) return false;
    m_movedAside = target;
    return true;
}

bool TPresetsDocument::WriteEmpty()
{
    NewProfileSetDocument(m_document);
    return Save();
}

std::string TPresetsDocument::Text() const
{
    std::ostringstream out;
    m_document.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

bool TPresetsDocument::Save()
{
    std::string text = Text();
    // Writing is skipped when three things hold: a stamp exists, the new text equals what was last
    // read or written, and the file still carries that stamp. Without the last test, another
    // program's changes would be mistaken for our own text.
    if (m_stamp.size >= 0 && text == m_onDisk && StampOf(m_fileName) == m_stamp) return true;
    QSaveFile f(m_fileName);
    if (!f.open(QIODevice::WriteOnly)) return false;
    // The result of write is not needed here, because QSaveFile remembers a write error and commit
    // then fails, leaving the old file in place.
    f.write(text.data(), qint64(text.size()));
    if (!f.commit()) return false;
    // Taken after commit, since the replacement file has its own inode and time.
    m_stamp = StampOf(m_fileName);
    m_onDisk = std::move(text);
    return true;
}

bool TPresetsDocument::ReloadIfChanged()
{
    const Stamp now = StampOf(m_fileName);
    // A file that has vanished does not count as a change, so the document in memory is kept.
    if (now.size < 0 || now == m_stamp) return false;
    // On failure the old stamp stays, so a file caught in a bad state is tried again at the next
    // call.
    if (!Load(m_fileName, m_document, &m_onDisk)) return false;
    m_stamp = now;
    return true;
}

}  // namespace effects
