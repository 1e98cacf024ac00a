/*
 * Builds the table of rate, channel and bitrate combinations once and answers look-ups against it.
 * Filter and FromName both go through All(), so a profile that the table leaves out can neither be
 * listed nor read back. FromName parses the text that Name writes, so the two format strings must
 * change together.
 */
#include "suite/files/WmaProfiles.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace suitefiles {

std::string WmaProfile::Name() const
{
    char text[96];
    snprintf(text, sizeof text, "WMA2 %d kbps, %d Hz, %s", kbps, rate, channels == 1 ? "Mono" : "Stereo");
    return text;
}

const std::vector<WmaProfile>& WmaProfiles::All()
{
    static const std::vector<WmaProfile> table = [] {
        // wmav2 takes at least 24 kbit/s; above about 4 bits per sample frame the bitrate buys nothing.
        static const int rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000};
        static const int kbps[] = {24, 32, 40, 48, 64, 80, 96, 128, 160, 192, 256, 320, 384};
        std::vector<WmaProfile> v;
        // The limit is 4 * rate * channels bits per second: 8000 Hz mono allows 32000, so only 24
        // and 32 pass, and 44100 Hz stereo allows 352800, so 320 passes and 384 does not.
        for (int rate : rates)
            for (int channels = 1; channels <= 2; ++channels)
                for (int k : kbps)
                    if (static_cast<long>(k) * 1000 <= 4L * rate * channels) v.push_back({rate, channels, k});
        return v;
    }();
    return table;
}

namespace {

// Takes the number after the first `key`, wherever it stands, so the fields may come in any order.
// False when the key or its digits are absent.
bool Field(const char* text, char key, long* value)
{
    const char* p = std::strchr(text, key);
    if (!p) return false;
    char* end = nullptr;
    *value = std::strtol(p + 1, &end, 10);  // strtol skips the blanks that pad the fields
    return end != p + 1;
}

}  // namespace

bool WmaProfiles::Filter(const std::string& query, std::vector<WmaProfile>* out)
{
    out->clear();
    const std::vector<WmaProfile>& all = All();
    if (query.empty() || query == "Query=All") {
        *out = all;
        return true;
    }
    if (query.rfind("Query=", 0) != 0) return false;
    const char* body = query.c_str() + 6;
    long f = 0, c = 0, w = 0, b = 0;
    if (!Field(body, 'F', &f) || !Field(body, 'C', &c) || !Field(body, 'W', &w) || !Field(body, 'B', &b)) return false;
    // Another version is a well-formed query without matches: true with an empty list, unlike the
    // false of a malformed text.
    if (w != 0 && w != 2) return true;  // only version 2 profiles exist
    for (const WmaProfile& p : all)
        if ((f == 0 || p.rate == f) && (c == 0 || p.channels == c) && (b == 0 || p.kbps == b)) out->push_back(p);
    return true;
}

bool WmaProfiles::FromName(const std::string& name, WmaProfile* out)
{
    int kbps = 0, rate = 0;
    char layout[16] = {};
    if (sscanf(name.c_str(), "WMA2 %d kbps, %d Hz, %15s", &kbps, &rate, layout) != 3) return false;
    const int channels = std::strcmp(layout, "Mono") == 0 ? 1 : std::strcmp(layout, "Stereo") == 0 ? 2 : 0;
    if (channels == 0) return false;
    // A text that parses must still be in the table: 384 kbps at 44100 Hz stereo is refused here.
    for (const WmaProfile& p : All())
        if (p.rate == rate && p.channels == channels && p.kbps == kbps) {
            *out = p;
            return true;
        }
    return false;
}

}  // namespace suitefiles
