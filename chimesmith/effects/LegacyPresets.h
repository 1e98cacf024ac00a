// The older presets of the per-user registry (<product key>Presets\<profile>\<preset> with
// DWORD values Param1..Param14, lParamCount and lParam0..) and their conversion into the
// presets document.
#pragma once

#include "chimesmith/effects/JXPresetsXml.h"

#include "platform/registry/registry.h"

#include <QString>

#include <string>
#include <vector>

namespace effects {

class TPresetsDocument;

// Where the older presets live under the current user.
extern const char* const kLegacyPresetsKey;
// Extra values beyond this many are not read.
constexpr int kMaxExtraValues = 64;

struct StructPreSetsItem {
    StructPreSetsItem(const std::string& keyPath, bool machineWide);
    void ReadFromRegistry(const std::string& keyPath);
    static std::string NameFromKey(const std::string& keyPath);

    std::string name;
    int Param[14] = {};  // Param1 .. Param14
    bool present[14] = {};  // whether the value exists in the key
    int lParamCount = 0;
    std::vector<int> extraValues;  // lParam0 .. up to the first missing one, at most kMaxExtraValues
    bool machineWide = false;
};

// Converts the older presets of every profile the document holds, then saves the document.
void MigrateRegistryPresets(const std::string& keyPath, TPresetsDocument& document);
void MigrateProfilePresets(const std::string& keyPath, const QString& profileName, TXMLprofileType profile);
// Appends the legacy values in stored order; values read from the registry are clamped to the
// ranges of the profile's effect.
void ConvertLegacyParams(const QString& profileName, TXMLPresetType preset, const StructPreSetsItem& item);
// The preset name of a legacy key name: "DolbyProLogicIIx" (or else "DolbyProLogicII") -> "Surround".
QString LegacyPresetName(const QString& keyName);

}  // namespace effects
