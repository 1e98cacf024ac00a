/*
 * Asks lilv for the LV2 plug-ins and keeps those that need only audio and control ports, with
 * their ranges, units and presets. LoadLv2Plugins sets the search path, loads the bundles and then
 * reads each plug-in, calling ReadPresets for the ones it keeps. Each record holds the shared
 * world, because its plugin pointer belongs to that world. Nodes that lilv hands over are freed by
 * Node or by an explicit call, while those it only lends are left alone.
 */
#include "suite/plugins/Lv2Catalog.h"

#include <cmath>
#include <cstdlib>

namespace suiteplugins {

namespace {

constexpr const char* kPresetClass = "http://lv2plug.in/ns/ext/presets#Preset";
constexpr const char* kPresetValue = "http://lv2plug.in/ns/ext/presets#value";
constexpr const char* kPortProperty = "http://lv2plug.in/ns/lv2core#port";
constexpr const char* kSymbol = "http://lv2plug.in/ns/lv2core#symbol";
constexpr const char* kLabel = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr const char* kUnitSymbol = "http://lv2plug.in/ns/extensions/units#symbol";
constexpr const char* kUnit = "http://lv2plug.in/ns/extensions/units#unit";
constexpr const char* kConnectionOptional = "http://lv2plug.in/ns/lv2core#connectionOptional";

// A node made by the world, freed with the holder.
struct Node {
    // Null when a look-up found nothing; Text then gives an empty string, and lilv_node_free
    // accepts null.
    LilvNode* n;
    Node(LilvWorld* w, const char* uri) : n(lilv_new_uri(w, uri)) {}
    explicit Node(LilvNode* owned) : n(owned) {}
    // A copy would free the same node twice.
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() { lilv_node_free(n); }
    std::string Text() const
    {
        return n && (lilv_node_is_string(n) || lilv_node_is_uri(n)) ? lilv_node_as_string(n) : "";
    }
};

// Only absolute folders: a relative one would depend on the working directory.
std::string AbsoluteFolders(const std::string& list)
{
    std::string out;
    size_t at = 0;
    while (at <= list.size()) {
        const size_t end = std::min(list.find(':', at), list.size());
        // Puts a colon only between kept entries: "/a:lib:/b" becomes "/a:/b".
        if (end > at && list[at] == '/') out += (out.empty() ? "" : ":") + list.substr(at, end - at);
        at = end + 1;
    }
    return out;
}

std::vector<Lv2Preset> ReadPresets(LilvWorld* w, const LilvPlugin* p)
{
    std::vector<Lv2Preset> presets;
    Node presetClass(w, kPresetClass), portProperty(w, kPortProperty), symbol(w, kSymbol), value(w, kPresetValue),
        label(w, kLabel);
    LilvNodes* related = lilv_plugin_get_related(p, presetClass.n);
    LILV_FOREACH(nodes, i, related)
    {
        const LilvNode* preset = lilv_nodes_get(related, i);
        // A bundle's manifest may only name the preset and keep its label and values in another
        // file, which has to be loaded before the queries below can find them.
        lilv_world_load_resource(w, preset);
        Lv2Preset item;
        Node name(lilv_world_get(w, preset, label.n, nullptr));
        item.label = name.Text();
        LilvNodes* ports = lilv_world_find_nodes(w, preset, portProperty.n, nullptr);
        LILV_FOREACH(nodes, k, ports)
        {
            const LilvNode* port = lilv_nodes_get(ports, k);
            Node s(lilv_world_get(w, port, symbol.n, nullptr)), v(lilv_world_get(w, port, value.n, nullptr));
            // A port without a symbol or a numeric value is left out, and the rest of the preset
            // is kept. Integer values are converted to float.
            if (s.n && v.n && lilv_node_is_string(s.n) && (lilv_node_is_float(v.n) || lilv_node_is_int(v.n)))
                item.values.emplace_back(lilv_node_as_string(s.n), lilv_node_as_float(v.n));
        }
        lilv_nodes_free(ports);
        presets.push_back(std::move(item));
    }
    lilv_nodes_free(related);
    return presets;
}

}  // namespace

std::vector<Lv2Plugin> LoadLv2Plugins(const std::string& folders)
{
    std::shared_ptr<LilvWorld> world(lilv_world_new(), [](LilvWorld* w) { lilv_world_free(w); });
    if (!world) return {};
    LilvWorld* w = world.get();
    const char* env = std::getenv("LV2_PATH");
    // The caller's folders win over LV2_PATH; the two are not merged.
    const std::string path = AbsoluteFolders(!folders.empty() ? folders : env ? env : "");
    // With neither folders nor the variable given, the option stays unset and lilv uses its
    // default path. When the variable is set, the filtered list is passed on even if nothing is
    // left of it, so that lilv does not read the unfiltered variable itself.
    if (!path.empty() || (env && *env)) {
        LilvNode* p = lilv_new_string(w, path.c_str());
        lilv_world_set_option(w, LILV_OPTION_LV2_PATH, p);
        lilv_node_free(p);
    }
    lilv_world_load_all(w);

    // Declared after `world`, so these nodes are freed before this function gives up its hold on
    // the world.
    Node audio(w, LILV_URI_AUDIO_PORT), control(w, LILV_URI_CONTROL_PORT), input(w, LILV_URI_INPUT_PORT),
        output(w, LILV_URI_OUTPUT_PORT), unit(w, kUnit), unitSymbol(w, kUnitSymbol), optional(w, kConnectionOptional);
    std::vector<Lv2Plugin> plugins;
    const LilvPlugins* all = lilv_world_get_all_plugins(w);
    LILV_FOREACH(plugins, i, all)
    {
        const LilvPlugin* p = lilv_plugins_get(all, i);
        LilvNodes* required = lilv_plugin_get_required_features(p);
        // No features are offered here, and a plug-in that requires one may refuse to be
        // instantiated without it.
        const bool needsFeatures = lilv_nodes_size(required) > 0;
        lilv_nodes_free(required);
        if (needsFeatures) continue;
        Lv2Plugin item;
        item.world = world;
        item.plugin = p;
        Node name(lilv_plugin_get_name(p)), maker(lilv_plugin_get_author_name(p));
        item.name = name.Text();
        item.maker = maker.Text();
        const uint32_t n = lilv_plugin_get_num_ports(p);
        std::vector<float> lo(n), hi(n), def(n);
        // Fills the three arrays by port index, with NaN where the plug-in states no value; hence
        // the isnan tests below.
        lilv_plugin_get_port_ranges_float(p, lo.data(), hi.data(), def.data());
        bool usable = true;
        for (uint32_t k = 0; k < n; ++k) {
            const LilvPort* port = lilv_plugin_get_port_by_index(p, k);
            const bool in = lilv_port_is_a(p, port, input.n);
            if (lilv_port_is_a(p, port, audio.n)) {
                (in ? item.audioIn : item.audioOut).push_back(k);
            } else if (lilv_port_is_a(p, port, control.n)) {
                if (!in) {
                    item.controlOut.push_back(k);
                    continue;
                }
                ControlPort c;
                c.port = k;
                Node portName(lilv_port_get_name(p, port));
                c.name = portName.Text();
                c.minimum = std::isnan(lo[k]) ? 0.0 : lo[k];
                c.maximum = std::isnan(hi[k]) ? std::max(1.0, c.minimum + 1.0) : hi[k];
                // Clamp reads the two bounds, so they must be set first. A missing default becomes
                // 0 moved into the range: for 20 to 20000 that is 20.
                c.fallback = std::isnan(def[k]) ? c.Clamp(0.0) : def[k];
                LilvNodes* units = lilv_port_get_value(p, port, unit.n);
                // The unit is a node with a symbol of its own, so the label takes a second
                // look-up. A unit without a symbol leaves the label empty.
                if (units && lilv_nodes_size(units) > 0) {
                    Node sym(lilv_world_get(w, lilv_nodes_get_first(units), unitSymbol.n, nullptr));
                    c.label = sym.Text();
                }
                lilv_nodes_free(units);
                // Falls back on the name, as for LADSPA: "Cutoff (Hz)" gives "Hz".
                if (c.label.empty()) {
                    const size_t open = c.name.rfind('('), close = c.name.rfind(')');
                    if (open != std::string::npos && close != std::string::npos && close > open)
                        c.label = c.name.substr(open + 1, close - open - 1);
                }
                // Pushed together with the control, so symbols[i] belongs to controls[i]. Presets
                // refer to ports by symbol, not by index.
                item.symbols.push_back(lilv_node_as_string(lilv_port_get_symbol(p, port)));
                item.controls.push_back(c);
            } else if (!lilv_port_has_property(p, port, optional.n)) {
                usable = false;  // an event or CV port this host cannot feed
            }
        }
        if (!usable || item.audioIn.empty() || item.audioOut.empty()) continue;
        // Read only for plug-ins that passed the tests above, so the preset files of rejected ones
        // are not loaded here.
        item.presets = ReadPresets(w, p);
        plugins.push_back(std::move(item));
    }
    return plugins;
}

}  // namespace suiteplugins
