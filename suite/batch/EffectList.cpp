/*
 * Turns the XML text of an effect list into specs, in document order. ParseEffectList walks the
 * effect elements, checks each name against a fixed table and reads the params through ReadValue;
 * the first problem ends the parse through Fail. Fade is treated apart: its gains and Duration go
 * into fields of their own, from which the chain works out the gains of each block.
 */
#include "suite/batch/EffectList.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace suitebatch {

namespace {

// The classes a block-by-block chain can run.
constexpr const char* kEffects[] = {
    "Amplify",   "BandFilters", "Compressor",  "Delay",     "Equalizer",    "Fade",     "FFTFilter",
    "FIRFilter", "Flanger",     "Invert",      "Normalize", "PitchShift",   "Resample", "Reverb",
    "Reverse",   "Silence",     "TimeStretch", "Vibrato",   "NoiseRemover", "WahWah",   "Envelope",
};
constexpr size_t kMaxEffects = 64;
constexpr size_t kMaxParams = 32;

// Returns false so that a caller can report and leave in one statement; `why` may be null when the
// reason is not wanted.
bool Fail(std::string* why, const std::string& text)
{
    if (why) *why = text;
    return false;
}

// The words are matched in lower case only, so "True" is refused. A missing value attribute
// arrives as empty text and is refused too.
bool ReadValue(const char* text, EffectParam& p)
{
    if (!std::strcmp(text, "true") || !std::strcmp(text, "false")) {
        p.boolean = true;
        p.value = text[0] == 't' ? -1 : 0;
        return true;
    }
    // strtod sets errno on a range error but does not clear it, so an old ERANGE would refuse a
    // good number.
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // The whole text must be one finite number: "12ms", "1e999" and "nan" are all refused.
    if (end == text || *end != 0 || errno == ERANGE || !std::isfinite(v)) return false;
    p.value = v;
    return true;
}

}  // namespace

bool ParseEffectList(const std::string& xml, std::vector<EffectSpec>& out, std::string* why)
{
    // After a failure `out` may hold the effects read so far, so it is to be used only when the
    // result is true.
    out.clear();
    pugi::xml_document doc;
    // No DOCTYPE, so no entity can be declared, let alone expanded.
    const pugi::xml_parse_result r =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_doctype);
    if (!r) return Fail(why, r.description());
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_doctype) return Fail(why, "no document type declarations");
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "effects") != 0) return Fail(why, "the root is not <effects>");
    for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element) continue;
        if (std::strcmp(e.name(), "effect") != 0) return Fail(why, std::string("unexpected <") + e.name() + ">");
        if (out.size() == kMaxEffects) return Fail(why, "too many effects");
        EffectSpec entry;
        entry.name = e.attribute("name").value();
        if (std::none_of(std::begin(kEffects), std::end(kEffects), [&](const char* k) { return entry.name == k; }))
            return Fail(why, "unknown effect \"" + entry.name + "\"");
        // The name has passed the table by now, so the XML can only lead to the classes listed
        // there.
        entry.progId = "Sonoforge.Audio" + entry.name + "3";
        entry.fade = entry.name == "Fade";
        for (pugi::xml_node p = e.first_child(); p; p = p.next_sibling()) {
            if (p.type() != pugi::node_element) continue;
            if (std::strcmp(p.name(), "param") != 0 || p.first_child().type() == pugi::node_element)
                return Fail(why, "an effect holds <param/> elements only");
            if (entry.params.size() == kMaxParams) return Fail(why, "too many params");
            EffectParam param;
            param.name = p.attribute("name").value();
            if (param.name.empty()) return Fail(why, "a param without a name");
            if (!ReadValue(p.attribute("value").value(), param))
                return Fail(why, "\"" + param.name + "\" is not a number");
            // These three stay out of params, so they are not put on the object as they stand and
            // do not count towards kMaxParams. If one is repeated, the last value wins.
            if (entry.fade && param.name == "pcAmplifyLeft")
                entry.fadeLeft = param.value;
            else if (entry.fade && param.name == "pcAmplifyRight")
                entry.fadeRight = param.value;
            else if (entry.fade && param.name == "Duration")
                entry.fadeDuration = param.value;
            else
                entry.params.push_back(param);
        }
        // Catches a Duration that is absent, zero or negative, including "true", which reads as
        // -1.
        if (entry.fade && !(entry.fadeDuration > 0)) return Fail(why, "Fade needs its Duration");
        out.push_back(entry);
    }
    if (out.empty()) return Fail(why, "no effect");
    return true;
}

}  // namespace suitebatch
