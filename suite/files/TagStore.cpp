/*
 * Reads and writes the text tags and markers of audio files through TagLib, with the container
 * chosen by file extension. Read collects into locals, lets later sources overlay earlier ones,
 * and stores the result once the file has parsed. Write turns the fields into a property map,
 * edits a sibling copy and commits that over the file; keys the MP4, ASF and ID3v2 property
 * interfaces refuse go into free-form items. Markers take three shapes: cue points in WAV, chapter
 * frames in MPEG and AIFF, and one text per marker in Vorbis, FLAC, MP4 and ASF.
 */
#include "suite/files/TagStore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include <taglib/aifffile.h>
#include <taglib/asffile.h>
#include <taglib/chapterframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>
#include <taglib/wavfile.h>

#include "suite/files/AtomicFile.h"
#include "suite/files/MarkerText.h"
#include "suite/files/RiffMarkers.h"

namespace suitefiles {

namespace {

// None makes Read and Write return before TagLib opens the file, so their switch cases for it do
// no work.
enum class Kind { None, Mpeg, Wav, Vorbis, Mp4, Asf, Flac, Aiff };

Kind KindOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot in a directory name is no extension: in "/music.wav/take" the last dot is at 6 and the
    // last slash at 10, which gives None.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return Kind::None;
    std::string e = path.substr(dot);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e == ".mp3" || e == ".mp2" || e == ".mpa") return Kind::Mpeg;
    if (e == ".wav") return Kind::Wav;
    if (e == ".ogg" || e == ".oga") return Kind::Vorbis;
    if (e == ".m4a" || e == ".mp4" || e == ".m4b" || e == ".3gp") return Kind::Mp4;
    if (e == ".wma" || e == ".asf") return Kind::Asf;
    if (e == ".flac") return Kind::Flac;
    if (e == ".aif" || e == ".aiff" || e == ".aifc") return Kind::Aiff;
    return Kind::None;
}

// Ties a TagLib property key to the member that holds its text. Overlay and ToMap both walk the
// table, so a new row is read and written alike.
struct Field {
    const char* key;
    std::string TagValues::*text;
};
const Field kTextFields[] = {
    {"TITLE", &TagValues::title},       {"ARTIST", &TagValues::artist},
    {"ALBUM", &TagValues::album},       {"COMMENT", &TagValues::comments},
    {"GENRE", &TagValues::genre},       {"COPYRIGHT", &TagValues::copyright},
    {"URL", &TagValues::url},           {"ENCODEDBY", &TagValues::encodedBy},
    {"COMPOSER", &TagValues::composer}, {"ORIGINALARTIST", &TagValues::originalArtist},
};

std::string Utf8(const TagLib::String& s) { return s.to8Bit(true); }
// The encoding is named because TagLib would otherwise take a std::string as Latin-1 and garble
// accented letters.
TagLib::String Str(const std::string& s) { return TagLib::String(s, TagLib::String::UTF8); }

// Values present in `map` replace those of `v`.
void Overlay(const TagLib::PropertyMap& map, TagValues* v)
{
    for (const Field& f : kTextFields) {
        const auto it = map.find(f.key);
        // An empty first entry counts as absent, so an empty ID3v2 title does not wipe one taken
        // from ID3v1. Of several values the first is kept.
        if (it != map.end() && !it->second.isEmpty() && !it->second.front().isEmpty())
            v->*(f.text) = Utf8(it->second.front());
    }
    auto number = [&](const char* key, int32_t* out) {
        const auto it = map.find(key);
        if (it != map.end() && !it->second.isEmpty()) {
            // atoi stops at the first non-digit: "2004-05-12" gives 2004 and "3/12" gives 3. Text
            // without a leading number gives 0 and leaves the earlier value.
            const int n = std::atoi(it->second.front().toCString());
            if (n > 0) *out = n;
        }
    };
    number("DATE", &v->year);
    number("TRACKNUMBER", &v->track);
}

// A field without a value is entered with an empty list instead of being left out. When a format
// hands such a key back as unsupported, the extra writers see it and remove the old item.
TagLib::PropertyMap ToMap(const TagValues& v)
{
    TagLib::PropertyMap map;
    for (const Field& f : kTextFields) {
        const std::string& s = v.*(f.text);
        map.insert(f.key, s.empty() ? TagLib::StringList() : TagLib::StringList(Str(s)));
    }
    map.insert("DATE", v.year > 0 ? TagLib::StringList(TagLib::String::number(v.year)) : TagLib::StringList());
    map.insert("TRACKNUMBER", v.track > 0 ? TagLib::StringList(TagLib::String::number(v.track)) : TagLib::StringList());
    return map;
}

// Keys that a format's property interface does not take are kept in its own free-form items.
const char* kMp4Freeform = "----:com.apple.iTunes:";

void ReadMp4Extra(TagLib::MP4::Tag* tag, TagValues* v)
{
    TagLib::PropertyMap extra;
    // Free-form items of other programs may enter this map too, but Overlay looks up its own keys
    // and ignores the rest. The marker item has a different prefix and stays out.
    for (const auto& item : tag->itemMap()) {
        const TagLib::String& name = item.first;
        if (name.startsWith(kMp4Freeform) && !item.second.toStringList().isEmpty())
            extra.insert(name.substr(std::string(kMp4Freeform).size()), item.second.toStringList());
    }
    Overlay(extra, v);
}

// `unsupported` is what setProperties returned. An empty value deletes the item, since skipping it
// would let a cleared field come back at the next Read.
void WriteMp4Extra(TagLib::MP4::Tag* tag, const TagLib::PropertyMap& unsupported)
{
    for (const auto& p : unsupported) {
        const TagLib::String name = TagLib::String(kMp4Freeform) + p.first;
        if (p.second.isEmpty() || p.second.front().isEmpty())
            tag->removeItem(name);
        else
            tag->setItem(name, TagLib::MP4::Item(p.second));
    }
}

void ReadAsfExtra(TagLib::ASF::Tag* tag, TagValues* v)
{
    TagLib::PropertyMap extra;
    for (const auto& a : tag->attributeListMap()) {
        if (a.first.startsWith("Ternsuite/") && !a.second.isEmpty())
            extra.insert(a.first.substr(10), TagLib::StringList(a.second.front().toString()));
    }
    Overlay(extra, v);
}

void WriteAsfExtra(TagLib::ASF::Tag* tag, const TagLib::PropertyMap& unsupported)
{
    for (const auto& p : unsupported) {
        // The same prefix that ReadAsfExtra strips; a different one here would hide the values
        // from it.
        const TagLib::String name = TagLib::String("Ternsuite/") + p.first;
        if (p.second.isEmpty() || p.second.front().isEmpty())
            tag->removeItem(name);
        else
            tag->setAttribute(name, TagLib::ASF::Attribute(p.second.front()));
    }
}

void WriteId3Extra(TagLib::ID3v2::Tag* tag, const TagLib::PropertyMap& unsupported)
{
    for (const auto& p : unsupported) {
        // The old frame with this description goes first, whether or not a new value follows.
        // Otherwise a cleared field would survive and a repeated save would add a second frame.
        if (auto* old = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, p.first)) tag->removeFrame(old);
        if (!p.second.isEmpty() && !p.second.front().isEmpty()) {
            auto* f = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
            f->setDescription(p.first);
            f->setText(p.second.front());
            // The tag takes ownership of the frame, so it is not deleted here.
            tag->addFrame(f);
        }
    }
}

// Chapter frames: the label in TIT2, the note in TIT3, the exact frames and every named text in TXXX.
const char* kPositionKey = "Marker_Position";
const char* kLengthKey = "Marker_Length";

// Returns a new frame that the caller must hand over; addEmbeddedFrame takes ownership of it.
TagLib::ID3v2::Frame* TextFrame(const char* id, const std::string& text)
{
    auto* f = new TagLib::ID3v2::TextIdentificationFrame(id, TagLib::String::UTF8);
    f->setText(Str(text));
    return f;
}

// The key becomes the frame's description, by which ReadChapters tells position, length and named
// texts apart. Ownership passes on as with TextFrame.
TagLib::ID3v2::Frame* UserFrame(const std::string& key, const std::string& text)
{
    auto* f = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
    f->setDescription(Str(key));
    f->setText(Str(text));
    return f;
}

// Replaces the chapters and tables of contents in the tag, including those of other programs. An
// empty marker list therefore erases them.
void WriteChapters(TagLib::ID3v2::Tag* tag, const std::vector<MarkerRecord>& markers, int rate)
{
    for (const char* id : {"CHAP", "CTOC"}) {
        // A copy of the list, because removeFrame changes the tag's own list while the loop runs.
        const TagLib::ID3v2::FrameList frames = tag->frameList(id);
        for (auto* f : frames) tag->removeFrame(f);
    }
    if (markers.empty()) return;
    TagLib::ByteVectorList children;
    for (size_t i = 0; i < markers.size(); ++i) {
        const MarkerRecord& m = markers[i];
        // The identifiers chp1, chp2 and so on link each chapter to the table of contents, so they
        // must differ within the tag.
        const TagLib::ByteVector element = TagLib::ByteVector(("chp" + std::to_string(i + 1)).c_str());
        // The product is formed in 64 bits: a position of 48000000 frames times 1000 would
        // overflow 32. An unknown rate gives time 0.
        const auto ms = [&](int64_t frames) { return static_cast<unsigned>(rate > 0 ? frames * 1000 / rate : 0); };
        // The end is the sum of position and length, widened first so that it cannot overflow. In
        // ID3v2 chapters, byte offsets of all ones tell a reader to go by the times.
        auto* chap = new TagLib::ID3v2::ChapterFrame(element, ms(m.position), ms(int64_t(m.position) + m.length),
                                                     0xFFFFFFFFu, 0xFFFFFFFFu);
        chap->addEmbeddedFrame(TextFrame("TIT2", m.label));
        if (!m.note.empty()) chap->addEmbeddedFrame(TextFrame("TIT3", m.note));
        // Chapter times are whole milliseconds and lose frames: at 44100 Hz frame 1000 is stored
        // as 22 ms, which converts back to 970. The number kept here restores 1000.
        chap->addEmbeddedFrame(UserFrame(kPositionKey, std::to_string(m.position)));
        chap->addEmbeddedFrame(UserFrame(kLengthKey, std::to_string(m.length)));
        for (const auto& p : m.params) chap->addEmbeddedFrame(UserFrame(p.first, p.second));
        tag->addFrame(chap);
        children.append(element);
    }
    // Lists the chapters in marker order for players that navigate by the table; ReadChapters
    // takes the chapter frames directly and does not need it.
    auto* toc = new TagLib::ID3v2::TableOfContentsFrame("toc", children);
    toc->setIsTopLevel(true);
    toc->setIsOrdered(true);
    tag->addFrame(toc);
}

// Appends one marker per chapter frame. The times give a first estimate, which the exact position
// and length texts replace when present, so chapters of other programs are read as well.
void ReadChapters(TagLib::ID3v2::Tag* tag, int rate, std::vector<MarkerRecord>* out)
{
    const TagLib::ID3v2::FrameList frames = tag->frameList("CHAP");
    for (auto* frame : frames) {
        auto* chap = dynamic_cast<TagLib::ID3v2::ChapterFrame*>(frame);
        if (!chap) continue;
        MarkerRecord m;
        // At 44100 Hz a chapter from 2000 to 5000 ms gives position 88200 and length 132300.
        const int64_t start = rate > 0 ? int64_t(chap->startTime()) * rate / 1000 : 0;
        const int64_t end = rate > 0 ? int64_t(chap->endTime()) * rate / 1000 : 0;
        m.position = static_cast<int32_t>(std::min<int64_t>(start, INT32_MAX));
        // An end before the start gives length 0 instead of a negative one.
        m.length = static_cast<int32_t>(std::clamp<int64_t>(end - start, 0, INT32_MAX));
        for (auto* e : chap->embeddedFrameList()) {
            const TagLib::ByteVector id = e->frameID();
            if (id == "TIT2") {
                m.label = Utf8(e->toString());
            } else if (id == "TIT3") {
                m.note = Utf8(e->toString());
            } else if (auto* u = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(e)) {
                const std::string key = Utf8(u->description());
                const TagLib::StringList fields = u->fieldList();
                // TagLib puts the description first in this field list, so the value is the second
                // entry. A key other than position and length becomes a named parameter, and a
                // repeated key keeps its last value.
                const std::string value = fields.size() > 1 ? Utf8(fields[1]) : std::string();
                if (key == kPositionKey)
                    m.position = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
                else if (key == kLengthKey)
                    m.length = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
                else
                    m.SetParam(key, value);
            }
        }
        out->push_back(std::move(m));
    }
}

// Formats that keep a list of texts under one name hold one text per marker.
const char* kXiphMarkerField = "MARKER";
const char* kMp4MarkerItem = "----:com.ternsuite:Marker";
const char* kAsfMarkerAttribute = "Ternsuite/Marker";

std::vector<MarkerRecord> MarkersOf(const TagLib::StringList& list)
{
    std::vector<std::string> texts;
    for (const auto& s : list) texts.push_back(Utf8(s));
    return MarkersFromTexts(texts);
}

// One string per marker in list order, the form that MarkersOf turns back into records.
TagLib::StringList MarkerTexts(const std::vector<MarkerRecord>& markers)
{
    TagLib::StringList list;
    for (size_t i = 0; i < markers.size(); ++i) list.append(Str(EncodeMarkerText(markers[i], i)));
    return list;
}

void ReadXiphMarkers(TagLib::Ogg::XiphComment* c, std::vector<MarkerRecord>* out)
{
    if (!c) return;
    const auto fields = c->fieldListMap();
    const auto it = fields.find(kXiphMarkerField);
    // Without the field `out` stays as it was, which for Read means no markers.
    if (it != fields.end()) *out = MarkersOf(it->second);
}

void WriteXiphMarkers(TagLib::Ogg::XiphComment* c, const std::vector<MarkerRecord>& markers)
{
    c->removeFields(kXiphMarkerField);
    // The last argument turns off replacing. With it on, each marker would push out the one before
    // and the last alone would remain.
    for (const auto& text : MarkerTexts(markers)) c->addField(kXiphMarkerField, text, false);
}

void ReadMp4Markers(TagLib::MP4::Tag* tag, std::vector<MarkerRecord>* out)
{
    if (!tag) return;
    const auto items = tag->itemMap();
    const auto it = items.find(kMp4MarkerItem);
    if (it != items.end()) *out = MarkersOf(it->second.toStringList());
}

void WriteMp4Markers(TagLib::MP4::Tag* tag, const std::vector<MarkerRecord>& markers)
{
    // The whole list lives in a single item, so setItem replaces the earlier markers in one step,
    // and an empty list removes the item instead of storing an empty one.
    if (markers.empty())
        tag->removeItem(kMp4MarkerItem);
    else
        tag->setItem(kMp4MarkerItem, TagLib::MP4::Item(MarkerTexts(markers)));
}

void ReadAsfMarkers(TagLib::ASF::Tag* tag, std::vector<MarkerRecord>* out)
{
    if (!tag || !tag->contains(kAsfMarkerAttribute)) return;
    TagLib::StringList list;
    for (const auto& a : tag->attribute(kAsfMarkerAttribute)) list.append(a.toString());
    *out = MarkersOf(list);
}

void WriteAsfMarkers(TagLib::ASF::Tag* tag, const std::vector<MarkerRecord>& markers)
{
    // addAttribute appends, so without this removal each save would add the markers to those of
    // the last one.
    tag->removeItem(kAsfMarkerAttribute);
    for (const auto& text : MarkerTexts(markers)) tag->addAttribute(kAsfMarkerAttribute, TagLib::ASF::Attribute(text));
}

// 0 stands for an unknown rate; the chapter functions test for it before they convert.
int RateOf(const TagLib::File& f) { return f.audioProperties() ? f.audioProperties()->sampleRate() : 0; }

bool IsRiffWave(const std::string& path)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char h[12] = {};
    // Bytes 4 to 7 hold the size and are not compared. A file shorter than 12 bytes fails, as does
    // one that starts with RF64 instead of RIFF.
    const bool ok = fread(h, 1, 12, f) == 12 && std::memcmp(h, "RIFF", 4) == 0 && std::memcmp(h + 8, "WAVE", 4) == 0;
    fclose(f);
    return ok;
}

Status Unreadable(const std::string& path)
{
    return Status::Fail(kErrUnreadable, "The tags of \"" + path + "\" cannot be read.");
}

}  // namespace

// Null means that the name is absent, which differs from an empty value. The pointer leads into
// `params` and may dangle once SetParam adds an entry.
const std::string* MarkerRecord::Param(const std::string& name) const
{
    for (const auto& p : params)
        if (p.first == name) return &p.second;
    return nullptr;
}

// Overwrites in place or appends, so names added this way stay unique and keep their first order.
void MarkerRecord::SetParam(const std::string& name, const std::string& value)
{
    for (auto& p : params)
        if (p.first == name) {
            p.second = value;
            return;
        }
    params.emplace_back(name, value);
}

MarkerRecord* TagStore::Selected()
{
    // `selected` counts from 1, and 0 means no selection. The returned pointer may dangle once
    // markers are added or removed.
    if (selected < 1 || selected > static_cast<int>(markers.size())) return nullptr;
    return &markers[static_cast<size_t>(selected - 1)];
}

void TagStore::AddMarker(int32_t position, int32_t length)
{
    MarkerRecord m;
    m.position = position < 0 ? 0 : position;
    m.length = length < 0 ? 0 : length;
    // The marker goes to the end whatever its position, since the list is not sorted by time, and
    // becomes the selected one.
    markers.push_back(std::move(m));
    selected = static_cast<int>(markers.size());
}

void TagStore::RemoveMarker()
{
    if (markers.empty()) return;
    size_t at = markers.size() - 1;
    // Without a valid selection the last marker goes.
    if (selected >= 1 && selected <= static_cast<int>(markers.size())) at = static_cast<size_t>(selected - 1);
    markers.erase(markers.begin() + static_cast<long>(at));
    // With 3 markers, removing the selected third moves the selection to 2. Removing the selected
    // first leaves it at 1, now the marker that came second.
    if (selected > static_cast<int>(markers.size())) selected = static_cast<int>(markers.size());
}

Status TagStore::Read(const std::string& path, int version)
{
    // Markers and selection are cleared even if the read then fails, whereas `tags` keeps its old
    // values until the end.
    markers.clear();
    selected = 0;
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Status::Fail(kErrFileNotFound, "The file \"" + path + "\" does not exist.");
    const Kind kind = KindOf(path);
    if (kind == Kind::None) return Status::Fail(kErrNoTags, "The tags of \"" + path + "\" are not supported.");
    if (kind == Kind::Asf && !wmaEnabled) return Status::Fail(kErrNoTags, "The tags of WMA files are switched off.");
    if (kind == Kind::Wav && !IsRiffWave(path)) return Unreadable(path);
    // Opened read-only and declared outside the switch, since the TagLib file objects below use
    // the stream without owning it and it must outlive them.
    TagLib::FileStream stream(path.c_str(), true);
    if (!stream.isOpen()) return Unreadable(path);
    TagValues v;
    std::vector<MarkerRecord> found;
    switch (kind) {
    case Kind::Mpeg: {
        // Audio properties are requested here because ReadChapters needs the sample rate to turn
        // milliseconds into frames.
        TagLib::MPEG::File f(&stream, TagLib::ID3v2::FrameFactory::instance(), true);
        if (!f.isValid()) return Unreadable(path);
        // ID3v1 comes first so that ID3v2 can replace it: its text fields end at 30 characters.
        // `version` below 2 stops after it and finds no markers; other formats ignore `version`
        // here.
        if (f.hasID3v1Tag()) Overlay(f.ID3v1Tag()->properties(), &v);
        if (version >= 2 && f.hasID3v2Tag()) {
            Overlay(f.ID3v2Tag()->properties(), &v);
            if (markersEnabled)
                ReadChapters(f.ID3v2Tag(), f.audioProperties() ? f.audioProperties()->sampleRate() : 0, &found);
        }
        break;
    }
    case Kind::Wav: {
        TagLib::RIFF::WAV::File f(&stream, false);
        if (!f.isValid()) return Unreadable(path);
        if (f.hasInfoTag()) Overlay(f.InfoTag()->properties(), &v);
        // Read after the INFO list, so ID3v2 wins where both hold a value.
        if (f.hasID3v2Tag()) Overlay(f.ID3v2Tag()->properties(), &v);
        if (markersEnabled) {
            std::vector<CuePoint> cues;
            // A failure here costs the markers alone; the tags read so far are still returned with
            // success.
            if (RiffMarkers::Read(path, &cues)) {
                for (const CuePoint& c : cues) {
                    MarkerRecord m;
                    // Cue positions are unsigned: 3000000000 is capped at 2147483647 instead of
                    // turning negative.
                    m.position = static_cast<int32_t>(std::min<uint32_t>(c.position, INT32_MAX));
                    m.length = static_cast<int32_t>(std::min<uint32_t>(c.length, INT32_MAX));
                    m.label = c.label;
                    m.note = c.note;
                    if (!c.text.empty()) m.SetParam(kMarkerText, c.text);
                    found.push_back(std::move(m));
                }
            }
        }
        break;
    }
    case Kind::Vorbis: {
        TagLib::Ogg::Vorbis::File f(&stream, false);
        if (!f.isValid()) return Unreadable(path);
        Overlay(f.properties(), &v);
        if (markersEnabled) ReadXiphMarkers(f.tag(), &found);
        break;
    }
    case Kind::Mp4: {
        TagLib::MP4::File f(&stream, false);
        if (!f.isValid()) return Unreadable(path);
        Overlay(f.properties(), &v);
        // Runs after the general properties, so a free-form value replaces a standard one of the
        // same key.
        if (f.tag()) ReadMp4Extra(f.tag(), &v);
        if (markersEnabled) ReadMp4Markers(f.tag(), &found);
        break;
    }
    case Kind::Asf: {
        TagLib::ASF::File f(&stream, false);
        if (!f.isValid()) return Unreadable(path);
        Overlay(f.properties(), &v);
        if (f.tag()) ReadAsfExtra(f.tag(), &v);
        if (markersEnabled) ReadAsfMarkers(f.tag(), &found);
        break;
    }
    case Kind::Flac: {
        TagLib::FLAC::File f(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        if (!f.isValid()) return Unreadable(path);
        Overlay(f.properties(), &v);
        if (markersEnabled && f.hasXiphComment()) ReadXiphMarkers(f.xiphComment(), &found);
        break;
    }
    case Kind::Aiff: {
        TagLib::RIFF::AIFF::File f(&stream, false);
        if (!f.isValid()) return Unreadable(path);
        Overlay(f.properties(), &v);
        if (markersEnabled && f.hasID3v2Tag()) ReadChapters(f.tag(), RateOf(f), &found);
        break;
    }
    case Kind::None: break;
    }
    // Reached by successful reads alone, so an unreadable file cannot leave half of its tags
    // behind.
    tags = v;
    markers = std::move(found);
    return Status::Ok();
}

Status TagStore::Write(const std::string& path, int version)
{
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Status::Fail(kErrFileNotFound, "The file \"" + path + "\" does not exist.");
    const Kind kind = KindOf(path);
    if (kind == Kind::None) return Status::Fail(kErrNoTags, "Tags cannot be stored in \"" + path + "\".");
    if (kind == Kind::Asf && !wmaEnabled) return Status::Fail(kErrNoTags, "The tags of WMA files are switched off.");
    if (kind == Kind::Wav && !IsRiffWave(path)) return Unreadable(path);
    // The edit happens on a copy that replaces the file only when it is complete.
    AtomicFile copy;
    Status status = CopyToSibling(path, &copy);
    if (!status) return status;
    const char* temp = copy.TempPath().c_str();
    const TagLib::PropertyMap map = ToMap(tags);
    const Status cannot = Status::Fail(kErrWrite, "The tags of \"" + path + "\" cannot be written.");
    bool saved = false;
    switch (kind) {
    case Kind::Mpeg: {
        TagLib::MPEG::File f(temp, true);
        if (!f.isValid()) return Unreadable(path);
        if (version == 1) {
            f.ID3v1Tag(true)->setProperties(map);
            // StripNone and DoNotDuplicate leave an existing ID3v2 tag as it is. A later Read with
            // version 2 still prefers the values in that tag.
            saved = f.save(TagLib::MPEG::File::ID3v1, TagLib::File::StripNone, TagLib::ID3v2::v4,
                           TagLib::File::DoNotDuplicate);
        } else {
            TagLib::ID3v2::Tag* tag = f.ID3v2Tag(true);
            // setProperties returns the keys it could not place, and those go into user text
            // frames. `version` values other than 1 take this path.
            WriteId3Extra(tag, tag->setProperties(map));
            if (markersEnabled)
                WriteChapters(tag, markers, f.audioProperties() ? f.audioProperties()->sampleRate() : 0);
            saved = f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
                           TagLib::File::DoNotDuplicate);
        }
        break;
    }
    case Kind::Wav: {
        {
            // The inner braces destroy this object and so close the copy before RiffMarkers opens
            // the same file below.
            TagLib::RIFF::WAV::File f(temp, false);
            if (!f.isValid()) return Unreadable(path);
            WriteId3Extra(f.ID3v2Tag(), f.ID3v2Tag()->setProperties(map));
            // Both tags receive the same map, so a reader that knows just one of them sees the new
            // values.
            f.InfoTag()->setProperties(map);
            saved = f.save(TagLib::RIFF::WAV::File::AllTags, TagLib::File::StripNone, TagLib::ID3v2::v4);
        }
        if (saved && markersEnabled) {
            std::vector<CuePoint> cues;
            for (const MarkerRecord& m : markers) {
                CuePoint c;
                // A negative value would wrap to a huge unsigned position, so it becomes 0.
                c.position = static_cast<uint32_t>(std::max(m.position, 0));
                c.length = static_cast<uint32_t>(std::max(m.length, 0));
                c.label = m.label;
                c.note = m.note;
                if (const std::string* t = m.Param(kMarkerText)) c.text = *t;
                cues.push_back(std::move(c));
            }
            // The cue chunks need a second temporary file, written from the tagged copy. This one
            // is then committed over the target and the first copy is not; an empty marker list
            // removes the cue points.
            AtomicFile withCues;
            status = withCues.Create(path);
            if (!status) return status;
            status = RiffMarkers::Write(copy.TempPath(), withCues.TempPath(), cues);
            if (!status) return status;
            return withCues.Commit();
        }
        break;
    }
    case Kind::Vorbis: {
        TagLib::Ogg::Vorbis::File f(temp, false);
        if (!f.isValid()) return Unreadable(path);
        f.setProperties(map);
        // Has to follow setProperties, which drops fields missing from its map, and the marker
        // field is not in that map.
        if (markersEnabled) WriteXiphMarkers(f.tag(), markers);
        saved = f.save();
        break;
    }
    case Kind::Mp4: {
        TagLib::MP4::File f(temp, false);
        if (!f.isValid()) return Unreadable(path);
        // The call order is fixed by the nesting: the property interface takes what it can, then
        // its leftovers become free-form items.
        WriteMp4Extra(f.tag(), f.setProperties(map));
        if (markersEnabled) WriteMp4Markers(f.tag(), markers);
        saved = f.save();
        break;
    }
    case Kind::Asf: {
        TagLib::ASF::File f(temp, false);
        if (!f.isValid()) return Unreadable(path);
        WriteAsfExtra(f.tag(), f.setProperties(map));
        if (markersEnabled) WriteAsfMarkers(f.tag(), markers);
        saved = f.save();
        break;
    }
    case Kind::Flac: {
        TagLib::FLAC::File f(temp, TagLib::ID3v2::FrameFactory::instance(), false);
        if (!f.isValid()) return Unreadable(path);
        f.setProperties(map);
        // Passing true creates the comment block if the file has none, so the pointer is valid for
        // WriteXiphMarkers.
        if (markersEnabled) WriteXiphMarkers(f.xiphComment(true), markers);
        saved = f.save();
        break;
    }
    case Kind::Aiff: {
        TagLib::RIFF::AIFF::File f(temp, false);
        if (!f.isValid()) return Unreadable(path);
        // An AIFF file carries its tag as ID3v2, which is why it shares the user text and chapter
        // writers with MPEG.
        WriteId3Extra(f.tag(), f.tag()->setProperties(map));
        if (markersEnabled) WriteChapters(f.tag(), markers, RateOf(f));
        saved = f.save();
        break;
    }
    case Kind::None: break;
    }
    // A failed save ends before the commit, so the file at `path` keeps its old content.
    if (!saved) return cannot;
    return copy.Commit();
}

}  // namespace suitefiles
