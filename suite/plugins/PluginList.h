// What both plug-in hosts keep of their plug-ins: names, makers, controls, which are on and their
// settings, with the selected plug-in (Num) the members speak of. The members' work is here; a
// host adds where its plug-ins come from and how they run.
#pragma once

#include "platform/com/com.h"
#include "suite/plugins/LadspaCatalog.h"

#include <string>
#include <vector>

namespace suiteplugins {

struct PluginInfo {
    std::string name, maker;
    std::vector<ControlPort> controls;
};

class CPluginList {
public:
    struct Entry {
        PluginInfo info;
        size_t source = 0;  // the host's own index of the plug-in
        LONG active = 0;
        std::vector<float> values;
    };

    void Clear();
    void Add(PluginInfo info, size_t source);
    const std::vector<Entry>& Entries() const { return m_Entries; }
    Entry* Current();

    HRESULT Count(LONG* out) const;
    HRESULT GetNum(LONG* out) const;
    HRESULT PutNum(LONG num);
    HRESULT Name(BSTR* out);
    HRESULT Vendor(BSTR* out);
    HRESULT GetActive(LONG* out);
    HRESULT PutActive(LONG value);
    HRESULT PagesCount(LONG* out);
    HRESULT ParamCount(LONG* out);
    HRESULT ParamName(LONG index, BSTR* out);
    HRESULT ParamLabel(LONG index, BSTR* out);
    HRESULT GetParam(LONG index, double* out);
    HRESULT SetParam(LONG index, double value);
    HRESULT ParamRange(LONG index, double* minimum, double* maximum, double* fallback);
    // The selected plug-in's page; its values stay when `keep`. S_FALSE without a GUI.
    HRESULT ShowPage(bool keep);
    // The selected plug-in's name as a VARIANT string.
    HRESULT PageName(VARIANT* out);

private:
    const ControlPort* Control(LONG index);

    std::vector<Entry> m_Entries;
    LONG m_Num = 0;
};

}  // namespace suiteplugins
