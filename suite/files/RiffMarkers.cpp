/*
 * Reads cue points with their labels, notes and regions from a WAV file, and copies a WAV file
 * with a new set of them. Both directions first list the file's chunks with sizes cut to what is
 * really there, then work from that list. Reading joins cue entries and their texts by id; writing
 * drops the old marker chunks, copies the rest, appends fresh ones at the end and patches the RIFF
 * size last.
 */
#include "suite/files/RiffMarkers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "suite/files/PcmFormat.h"

namespace suitefiles {

namespace {

struct FileCloser {
    void operator()(FILE* f) const
    {
        if (f) fclose(f);
    }
};
using File = std::unique_ptr<FILE, FileCloser>;

struct Chunk {
    char id[4];
    uint64_t offset;  // of the chunk's data
    uint64_t size;  // data bytes actually present
};

// Limits how much memory ReadAt takes for a size found in a file. Read skips a larger marker chunk
// instead of failing.
constexpr uint64_t kMaxMarkerChunk = 64u << 20;

// Leaves the position at the end of the file, so callers must seek before they read. A failure
// gives -1, which ListChunks rejects as too short.
int64_t FileSize(FILE* f)
{
    if (fseeko(f, 0, SEEK_END) != 0) return -1;
    return ftello(f);
}

// Lists the chunks of a RIFF WAVE file; sizes are cut to what the file holds.
Status ListChunks(FILE* f, std::vector<Chunk>* chunks)
{
    const int64_t total = FileSize(f);
    uint8_t head[12];
    if (total < 12 || fseeko(f, 0, SEEK_SET) != 0 || fread(head, 1, 12, f) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return Status::Fail(kErrUnreadable, "The file is not a WAV file.");
    // Walks to the real end of the file and ignores the size in the RIFF header. Each round
    // advances by at least 8 bytes, so the loop ends even on chunks of size 0.
    uint64_t at = 12;
    while (at + 8 <= static_cast<uint64_t>(total)) {
        uint8_t h[8];
        if (fseeko(f, static_cast<off_t>(at), SEEK_SET) != 0 || fread(h, 1, 8, f) != 8) break;
        Chunk c;
        std::memcpy(c.id, h, 4);
        uint64_t size = GetU32(h + 4);
        c.offset = at + 8;
        const uint64_t left = static_cast<uint64_t>(total) - c.offset;
        // A chunk that claims more than is left is cut to the rest. A data chunk with size
        // 0xFFFFFFFF takes the whole rest even if more than 4 GB follow.
        if (size > left || (size == 0xFFFFFFFFu && std::memcmp(c.id, "data", 4) == 0)) size = left;
        c.size = size;
        chunks->push_back(c);
        // Chunks start at even offsets: one at 12 with 5 data bytes ends at 25, and the next
        // begins at 26.
        at = c.offset + size + (size & 1);
    }
    return Status::Ok();
}

bool ReadAt(FILE* f, uint64_t offset, uint64_t size, std::vector<uint8_t>* out)
{
    if (size > kMaxMarkerChunk) return false;
    out->resize(static_cast<size_t>(size));
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 &&
           (size == 0 || fread(out->data(), 1, out->size(), f) == out->size());
}

std::string ZString(const uint8_t* p, size_t n)
{
    size_t len = 0;
    while (len < n && p[len] != 0) ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

// The stored size leaves out the padding byte: 5 data bytes store 5 but append 14 bytes in all.
void AppendChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data)
{
    const size_t at = out.size();
    out.resize(at + 8);
    std::memcpy(out.data() + at, id, 4);
    PutU32(out.data() + at + 4, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
}

// The layout shared by "labl" and "note": the cue id, then the text with a closing zero, so "Hi"
// takes 7 bytes.
std::vector<uint8_t> TextChunkData(uint32_t id, const std::string& text)
{
    std::vector<uint8_t> d(4);
    PutU32(d.data(), id);
    d.insert(d.end(), text.begin(), text.end());
    d.push_back(0);
    return d;
}

}  // namespace

// Takes two passes, because the texts may stand before the cue chunk they refer to. `out` is
// emptied at once, so it holds nothing after a failure; a WAV file without markers succeeds with
// an empty list.
Status RiffMarkers::Read(const std::string& path, std::vector<CuePoint>* out)
{
    out->clear();
    File f(fopen(path.c_str(), "rb"));
    if (!f) return Status::Fail(kErrFileNotFound, "The file \"" + path + "\" cannot be opened.");
    std::vector<Chunk> chunks;
    Status st = ListChunks(f.get(), &chunks);
    if (!st) return st;
    std::vector<uint32_t> ids;
    std::vector<CuePoint> points;
    std::map<uint32_t, size_t> index;
    std::vector<uint8_t> d;
    for (const Chunk& c : chunks) {
        // The first cue chunk that yields points wins; an empty or unreadable one does not block a
        // later one.
        if (std::memcmp(c.id, "cue ", 4) != 0 || !ids.empty()) continue;
        if (!ReadAt(f.get(), c.offset, c.size, &d) || d.size() < 4) continue;
        // The stored count is trusted only as far as whole 24-byte entries fit: a 100-byte chunk
        // holds at most (100 - 4) / 24 = 4.
        const uint64_t n = std::min<uint64_t>(GetU32(d.data()), (d.size() - 4) / 24);
        for (uint64_t i = 0; i < n; ++i) {
            const uint8_t* p = d.data() + 4 + i * 24;
            const uint32_t id = GetU32(p);
            // For a repeated id the first entry stays, so each id leads to exactly one point.
            if (index.count(id)) continue;
            CuePoint cp;
            cp.position = GetU32(p + 20);
            index[id] = points.size();
            ids.push_back(id);
            points.push_back(cp);
        }
    }
    for (const Chunk& c : chunks) {
        if (std::memcmp(c.id, "LIST", 4) != 0 || c.size < 4) continue;
        if (!ReadAt(f.get(), c.offset, c.size, &d) || std::memcmp(d.data(), "adtl", 4) != 0) continue;
        size_t at = 4;
        while (at + 8 <= d.size()) {
            const uint8_t* h = d.data() + at;
            // The loop condition guarantees 8 bytes from `at`, so the subtraction cannot wrap; an
            // oversized entry is cut to the end of the list.
            const size_t size = std::min<size_t>(GetU32(h + 4), d.size() - at - 8);
            const uint8_t* body = h + 8;
            if (size >= 4) {
                const auto it = index.find(GetU32(body));
                // Texts for an id without a cue point are ignored.
                if (it != index.end()) {
                    CuePoint& cp = points[it->second];
                    if (std::memcmp(h, "labl", 4) == 0)
                        cp.label = ZString(body + 4, size - 4);
                    else if (std::memcmp(h, "note", 4) == 0)
                        cp.note = ZString(body + 4, size - 4);
                    else if (std::memcmp(h, "ltxt", 4) == 0 && size >= 20) {
                        cp.length = GetU32(body + 4);
                        cp.text = ZString(body + 20, size - 20);
                    }
                }
            }
            at += 8 + size + (size & 1);
        }
    }
    *out = std::move(points);
    return Status::Ok();
}

// `target` must not be the same file as `source`: opening it for writing empties it while the
// audio is still to be copied from the source.
Status RiffMarkers::Write(const std::string& source, const std::string& target, const std::vector<CuePoint>& cues)
{
    File in(fopen(source.c_str(), "rb"));
    if (!in) return Status::Fail(kErrFileNotFound, "The file \"" + source + "\" cannot be opened.");
    std::vector<Chunk> chunks;
    Status st = ListChunks(in.get(), &chunks);
    if (!st) return st;
    File out(fopen(target.c_str(), "wb"));
    if (!out) return Status::Fail(kErrWrite, "The file \"" + target + "\" cannot be written.");
    auto fail = [&]() { return Status::Fail(kErrWrite, "The file \"" + target + "\" cannot be written."); };
    uint8_t head[12] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    if (fwrite(head, 1, 12, out.get()) != 12) return fail();
    // The RIFF size covers everything after its own field, so it starts with the 4 bytes of
    // "WAVE". Chunks of 16 and 1000 bytes bring it to 4 + 24 + 1008 = 1036.
    uint64_t written = 4;
    std::vector<uint8_t> buf(1 << 16);
    std::vector<uint8_t> probe;
    for (const Chunk& c : chunks) {
        if (std::memcmp(c.id, "cue ", 4) == 0) continue;
        // Only lists of type "adtl" are replaced; other LIST chunks are copied. The probe moves
        // the read position, which is why the copy below seeks to the chunk's data again.
        if (std::memcmp(c.id, "LIST", 4) == 0 && c.size >= 4 && ReadAt(in.get(), c.offset, 4, &probe) &&
            std::memcmp(probe.data(), "adtl", 4) == 0)
            continue;
        if (c.size > 0xFFFFFFFFu - 64) return Status::Fail(kErrWrite, "The WAV file is too large for markers.");
        uint8_t h[8];
        std::memcpy(h, c.id, 4);
        // Writes the size found by ListChunks, so a chunk that was cut short in the source gets a
        // matching size in the copy.
        PutU32(h + 4, static_cast<uint32_t>(c.size));
        if (fwrite(h, 1, 8, out.get()) != 8 || fseeko(in.get(), static_cast<off_t>(c.offset), SEEK_SET) != 0)
            return fail();
        uint64_t left = c.size;
        while (left > 0) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(left, buf.size()));
            if (fread(buf.data(), 1, n, in.get()) != n || fwrite(buf.data(), 1, n, out.get()) != n) return fail();
            left -= n;
        }
        if ((c.size & 1) && fputc(0, out.get()) == EOF) return fail();
        written += 8 + c.size + (c.size & 1);
    }
    if (!cues.empty()) {
        std::vector<uint8_t> cue(4 + cues.size() * 24);
        PutU32(cue.data(), static_cast<uint32_t>(cues.size()));
        std::vector<uint8_t> adtl = {'a', 'd', 't', 'l'};
        for (size_t i = 0; i < cues.size(); ++i) {
            // Ids are renumbered from 1 in list order; ids from the source file are not kept.
            const uint32_t id = static_cast<uint32_t>(i + 1);
            uint8_t* p = cue.data() + 4 + i * 24;
            PutU32(p, id);
            PutU32(p + 4, cues[i].position);
            std::memcpy(p + 8, "data", 4);
            PutU32(p + 12, 0);
            PutU32(p + 16, 0);
            // This is the field that Read takes the position from.
            PutU32(p + 20, cues[i].position);
            AppendChunk(adtl, "labl", TextChunkData(id, cues[i].label));
            if (!cues[i].note.empty()) AppendChunk(adtl, "note", TextChunkData(id, cues[i].note));
            // Written even without text, because it alone carries the length; an empty text leaves
            // just the 20 fixed bytes.
            std::vector<uint8_t> lt(20);
            PutU32(lt.data(), id);
            PutU32(lt.data() + 4, cues[i].length);
            std::memcpy(lt.data() + 8, "rgn ", 4);
            PutU16(lt.data() + 12, 0);
            PutU16(lt.data() + 14, 0);
            PutU16(lt.data() + 16, 0);
            PutU16(lt.data() + 18, 65001);  // UTF-8
            lt.insert(lt.end(), cues[i].text.begin(), cues[i].text.end());
            if (!cues[i].text.empty()) lt.push_back(0);
            AppendChunk(adtl, "ltxt", lt);
        }
        std::vector<uint8_t> tail;
        AppendChunk(tail, "cue ", cue);
        AppendChunk(tail, "LIST", adtl);
        if (fwrite(tail.data(), 1, tail.size(), out.get()) != tail.size()) return fail();
        written += tail.size();
    }
    // Checked before the header is patched, because a larger total would be cut off in the 32-bit
    // size field.
    if (written > 0xFFFFFFFFu) return Status::Fail(kErrWrite, "The WAV file is too large for markers.");
    uint8_t size[4];
    PutU32(size, static_cast<uint32_t>(written));
    if (fseeko(out.get(), 4, SEEK_SET) != 0 || fwrite(size, 1, 4, out.get()) != 4) return fail();
    // Closing flushes buffered data and can still fail, so the result is checked here. The release
    // keeps the smart pointer from closing the file a second time.
    if (fclose(out.release()) != 0) return fail();
    return Status::Ok();
}

}  // namespace suitefiles
