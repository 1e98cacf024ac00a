/*
 * Scans folders for shared libraries, asks each for its LADSPA descriptors and turns them into
 * records with the ports sorted by kind. LadspaFolders supplies the folder list, LoadLadspaPlugins
 * walks it, and ReadControl works out the range, unit and default of an input control. Each record
 * shares ownership of its library, because the descriptor points into that library's memory.
 * Folders that cannot be opened and files that do not load or lack the entry point are passed over
 * without an error.
 */
#include "suite/plugins/LadspaCatalog.h"

#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace suiteplugins {

namespace {

constexpr double kReferenceRate = 44100.0;

ControlPort ReadControl(const LADSPA_Descriptor* d, unsigned long p)
{
    ControlPort c;
    c.port = p;
    c.name = d->PortNames[p] ? d->PortNames[p] : "";
    // "Gain (dB)" has its last parentheses at 5 and 8, which gives the label "dB". A missing or
    // reversed pair leaves the label empty.
    const size_t open = c.name.rfind('('), close = c.name.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open)
        c.label = c.name.substr(open + 1, close - open - 1);
    const LADSPA_PortRangeHint& h = d->PortRangeHints[p];
    const LADSPA_PortRangeHintDescriptor hd = h.HintDescriptor;
    c.toggled = LADSPA_IS_HINT_TOGGLED(hd);
    c.integer = LADSPA_IS_HINT_INTEGER(hd);
    c.sampleRate = LADSPA_IS_HINT_SAMPLE_RATE(hd);
    c.minimum = LADSPA_IS_HINT_BOUNDED_BELOW(hd) ? h.LowerBound : 0.0;
    // Without an upper bound the range still gets some width: a minimum of 0 gives 1, a minimum of
    // 5 gives 6.
    c.maximum = LADSPA_IS_HINT_BOUNDED_ABOVE(hd) ? h.UpperBound : (c.toggled ? 1.0 : std::max(1.0, c.minimum + 1.0));
    if (c.toggled) c.minimum = 0, c.maximum = 1;
    // Bounds that are fractions of the rate are given (and kept) in hertz at 44.1 kHz.
    if (c.sampleRate) c.minimum *= kReferenceRate, c.maximum *= kReferenceRate;
    // Logarithms need both bounds above zero; otherwise the hint is ignored and the scale is
    // linear.
    const bool logarithmic = LADSPA_IS_HINT_LOGARITHMIC(hd) && c.minimum > 0 && c.maximum > 0;
    // Blends the bounds by the weight w. For 20 to 20000, the middle default is 10010 on the
    // linear scale and about 632 on the logarithmic one.
    const auto between = [&](double w) {
        return logarithmic ? std::exp(std::log(c.minimum) * (1 - w) + std::log(c.maximum) * w)
                           : c.minimum * (1 - w) + c.maximum * w;
    };
    // Comes after the scaling to hertz, so defaults taken from the bounds are in hertz too: a
    // maximum of 0.5 has become 22050. The defaults 0, 1, 100 and 440 are literal values and are
    // not scaled.
    switch (hd & LADSPA_HINT_DEFAULT_MASK) {
    case LADSPA_HINT_DEFAULT_MINIMUM: c.fallback = c.minimum; break;
    case LADSPA_HINT_DEFAULT_LOW: c.fallback = between(0.25); break;
    case LADSPA_HINT_DEFAULT_MIDDLE: c.fallback = between(0.5); break;
    case LADSPA_HINT_DEFAULT_HIGH: c.fallback = between(0.75); break;
    case LADSPA_HINT_DEFAULT_MAXIMUM: c.fallback = c.maximum; break;
    case LADSPA_HINT_DEFAULT_0: c.fallback = 0; break;
    case LADSPA_HINT_DEFAULT_1: c.fallback = 1; break;
    case LADSPA_HINT_DEFAULT_100: c.fallback = 100; break;
    case LADSPA_HINT_DEFAULT_440: c.fallback = 440; break;
    default: c.fallback = std::clamp(0.0, c.minimum, c.maximum); break;
    }
    if (c.integer) c.fallback = std::round(c.fallback);
    return c;
}

}  // namespace

double ControlPort::Clamp(double v) const
{
    // NaN would pass through std::clamp unchanged, so a value that is not finite is replaced by
    // the default.
    if (!std::isfinite(v)) return fallback;
    // std::clamp requires its low bound not to exceed its high one, and a plug-in may declare them
    // reversed.
    v = std::clamp(v, std::min(minimum, maximum), std::max(minimum, maximum));
    return integer || toggled ? std::round(v) : v;
}

std::vector<std::string> LadspaFolders()
{
    std::vector<std::string> folders;
    const char* env = std::getenv("LADSPA_PATH");
    const std::string list = env && *env ? env : "/usr/lib/ladspa:/usr/local/lib/ladspa";
    size_t at = 0;
    // "/a::/b" yields "/a" from 0 to 2, skips the empty entry at 3 and yields "/b" from 4 to 6;
    // `at` then becomes 7, past the size, and the loop ends.
    while (at <= list.size()) {
        const size_t end = std::min(list.find(':', at), list.size());
        // Only absolute folders: a relative one would depend on the working directory.
        if (end > at && list[at] == '/') folders.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return folders;
}

std::vector<LadspaPlugin> LoadLadspaPlugins(const std::vector<std::string>& folders)
{
    std::vector<LadspaPlugin> plugins;
    for (const std::string& folder : folders) {
        std::vector<std::string> files;
        if (DIR* dir = opendir(folder.c_str())) {
            while (dirent* e = readdir(dir)) {
                const std::string n = e->d_name;
                if (n.size() > 3 && n.compare(n.size() - 3, 3, ".so") == 0) files.push_back(n);
            }
            closedir(dir);
        }
        // readdir gives no particular order; sorting keeps the catalogue's order the same from one
        // load to the next.
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            const std::string path = folder + "/" + file;
            void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) continue;
            // Owns the handle from here on, so the library is closed again if no record below
            // keeps a copy.
            std::shared_ptr<void> library(handle, [](void* h) { dlclose(h); });
            auto entry = reinterpret_cast<LADSPA_Descriptor_Function>(dlsym(handle, "ladspa_descriptor"));
            if (!entry) continue;
            for (unsigned long i = 0;; ++i) {
                const LADSPA_Descriptor* d = entry(i);
                if (!d) break;
                LadspaPlugin p;
                p.library = library;
                p.descriptor = d;
                p.path = path;
                p.name = d->Name ? d->Name : "";
                p.maker = d->Maker ? d->Maker : "";
                // Port numbers are stored, not positions within a kind, because connect_port takes
                // the number.
                for (unsigned long k = 0; k < d->PortCount; ++k) {
                    const LADSPA_PortDescriptor pd = d->PortDescriptors[k];
                    if (LADSPA_IS_PORT_AUDIO(pd))
                        (LADSPA_IS_PORT_INPUT(pd) ? p.audioIn : p.audioOut).push_back(k);
                    else if (LADSPA_IS_PORT_INPUT(pd))
                        p.controls.push_back(ReadControl(d, k));
                    else
                        p.controlOut.push_back(k);
                }
                // A plug-in without audio on both sides, such as a generator or an analyser,
                // cannot stand in a chain.
                if (!p.audioIn.empty() && !p.audioOut.empty()) plugins.push_back(std::move(p));
            }
        }
    }
    return plugins;
}

}  // namespace suiteplugins
