// The presets document: the file QZEffect_presets.xml in the user's application-data folder,
// held in memory as one pugixml document and written whole after each change (to a sibling
// file that then replaces it, so a crash never leaves half a file).
#pragma once

#include "chimesmith/effects/JXPresetsXml.h"

#include <QString>

#include <pugixml.hpp>

#include <sys/types.h>

#include <ctime>
#include <string>

namespace effects {

class TPresetsDocument {
public:
    // "<data home>/Ternsuite/Chimesmith/QZEffect_presets.xml"; in the home folder when the
    // desktop names no data folder.
    static QString DefaultFileName();

    explicit TPresetsDocument(const QString& fileName = DefaultFileName());
    const QString& FileName() const { return m_fileName; }

    // Creates the file's folder, writes an empty presets file when none exists and loads it.
    // A file that is not a presets document (not well-formed, another root, a Param or IDs that
    // is not a whole number) is moved aside as "<file>.bad" (".bad.1", ... when taken) and
    // replaced by an empty one; MovedAside() then names it. False only when no file can be
    // written; the document is then empty and usable in memory.
    bool Open();
    const QString& MovedAside() const { return m_movedAside; }

    // Writes the whole document to its own file name; a file that still holds exactly this text
    // (unchanged since this document loaded or saved it) is left as it is. False when it cannot
    // be written.
    bool Save();
    // Loads the file again when another program has replaced it since this one last loaded or
    // saved it (a bad file is left alone). True when it was reloaded: bindings taken before are
    // then stale.
    bool ReloadIfChanged();

    TXMLprofilesetType ProfileSet() { return BindProfileSet(m_document); }
    pugi::xml_document& Document() { return m_document; }
    // The document as the file holds it after Save.
    std::string Text() const;

private:
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        timespec modified{};
        bool operator==(const Stamp& o) const;
    };
    // `text`: the file as read.
    static bool Load(const QString& fileName, pugi::xml_document& into, std::string* text);
    static Stamp StampOf(const QString& fileName);
    bool WriteEmpty();
    bool MoveAside();

    QString m_fileName;
    QString m_movedAside;
    pugi::xml_document m_document;
    Stamp m_stamp;
    std::string m_onDisk;  // what the file held at m_stamp
};

}  // namespace effects
