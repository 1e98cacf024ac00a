/*
 * Copies older presets from the registry into the presets document. For each profile in the
 * document that has a registry key, every subkey is read into a StructPreSetsItem, its name is
 * mapped, and a preset of that name is refilled or added. Conversion takes the numbered parameters
 * in the order of a layout table, shifts them by fixed offsets and appends the extra values. The
 * registry is only read, and the document is saved once at the end.
 */
#include "chimesmith/effects/LegacyPresets.h"

#include "chimesmith/effects/EffectCatalogue.h"
#include "chimesmith/effects/TPresetsDocument.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace effects {

const char* const kLegacyPresetsKey = "Software\\Ternsuite\\Chimesmith\\Presets";

namespace {

std::optional<int> ReadInteger(HKEY root, const std::string& path, const std::string& name)
{
    DWORD v = 0;
    if (!RegReadDword(root, path, name, &v)) return std::nullopt;
    // The DWORD is taken as signed, so 0xFFFFFFFF reads as -1.
    return int(v);
}

std::vector<std::string> SubKeyNames(HKEY root, const std::string& path)
{
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
        char name[256];
        // The call takes the buffer size in this variable and returns the name's length in it, so
        // it must be set again for each key.
        DWORD size = sizeof name;
        if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, size);
    }
    RegCloseKey(key);
    return names;
}

bool HasSubKey(HKEY root, const std::string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// The legacy layout of a profile: which ParamN go in which order, and the offset of each.
struct LegacyValue {
    int param;  // 1-based
    // Added to the stored value: with Amplify's -48, a stored 60 becomes 12.
    int offset;
};
struct LegacyLayout {
    // Unfilled slots are null, which LayoutOf has to skip before comparing.
    const char* names[5];
    std::vector<LegacyValue> values;
};

const std::vector<LegacyLayout>& Layouts()
{
    // The order of the entries in a row is the order of the Param elements written, and it must
    // also match the effect's parameter list, which is looked up by the same position.
    static const std::vector<LegacyLayout> k = {
        {{"Amplify"}, {{1, -48}}},
        {{"PitchShift", "TimeStretch", "Equalizer"}, {{1, 0}}},
        {{"FadeInOut", "Normalize", "NoiseRemover", "Notch", "Envelope"}, {{1, 0}, {2, 0}}},
        {{"Compressor", "Expander"}, {{1, -96}, {2, 0}, {3, 0}}},
        {{"Delay", "Phaser", "Vibrato", "PassFilters"}, {{1, 0}, {2, 0}, {3, 0}}},
        {{"PeakEQ"}, {{1, -48}, {2, 0}, {3, 0}}},
        {{"ShelfFilters"}, {{1, 0}, {2, -48}, {3, 0}, {4, 0}}},
        {{"FFTFilter", "FIRFilter"}, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {{"Chorus", "Flanger", "Reverb", "GenerateDTMF"}, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}},
        {{"ConvertSampleType"}, {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
        {{"GenerateSignal"}, {{1, 0}, {2, -920}, {3, 0}, {4, 0}, {5, -240}, {6, 0}, {7, 0}, {8, 0}, {9, 0}, {10, 0}}},
        {{"GenerateChirp"},
         {{1, 0}, {2, -920}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, -240}, {8, 0}, {9, 0}, {10, 0}, {11, 0}}},
    };
    return k;
}

const LegacyLayout* LayoutOf(const QByteArray& profile)
{
    for (const LegacyLayout& l : Layouts())
        for (const char* n : l.names)
            if (n && profile == n) return &l;
    return nullptr;
}

TEffectId EffectOfProfile(const QString& profile)
{
    for (int i = 0; i < kProfileCount; ++i)
        if (profile == ProfileName(i)) return ProfileEffect(i);
    return 0;
}

}  // namespace

// machineWide has to be set before the read, which picks the registry root by it.
StructPreSetsItem::StructPreSetsItem(const std::string& keyPath, bool machineWide_) : machineWide(machineWide_)
{
    ReadFromRegistry(keyPath);
}

std::string StructPreSetsItem::NameFromKey(const std::string& keyPath)
{
    // "A\\B\\Soft" gives "Soft"; a path without a backslash is returned whole.
    const size_t slash = keyPath.rfind('\\');
    return slash == std::string::npos ? keyPath : keyPath.substr(slash + 1);
}

void StructPreSetsItem::ReadFromRegistry(const std::string& keyPath)
{
    const HKEY root = machineWide ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    name = NameFromKey(keyPath);
    for (int i = 0; i < 14; ++i) {
        const std::optional<int> v = ReadInteger(root, keyPath, "Param" + std::to_string(i + 1));
        // A missing value and a stored 0 look the same in Param; only present tells them apart.
        Param[i] = v.value_or(0);
        present[i] = v.has_value();
    }
    lParamCount = ReadInteger(root, keyPath, "lParamCount").value_or(0);
    extraValues.clear();
    // Limits the loop against odd counts: -1 reads nothing and 1000 reads at most 64. lParamCount
    // itself keeps the stored number.
    const int count = std::clamp(lParamCount, 0, kMaxExtraValues);
    for (int i = 0; i < count; ++i) {
        const std::optional<int> v = ReadInteger(root, keyPath, "lParam" + std::to_string(i));
        // Stopping at the first gap keeps later values from moving into a wrong position: with a
        // count of 5 and lParam2 missing, two values remain.
        if (!v) break;
        extraValues.push_back(*v);
    }
}

QString LegacyPresetName(const QString& keyName)
{
    static const QString kSurround = QStringLiteral("Surround");
    QString name = keyName;
    // The longer name comes first because it contains the shorter one; the other way round, an "x"
    // would be left behind. Text around the match is kept.
    for (const char* legacy : {"DolbyProLogicIIx", "DolbyProLogicII"}) {
        const int at = name.indexOf(QLatin1String(legacy));
        if (at >= 0) return name.replace(at, int(std::strlen(legacy)), kSurround);
    }
    return name;
}

void ConvertLegacyParams(const QString& profileName, TXMLPresetType preset, const StructPreSetsItem& item)
{
    const QByteArray profile = profileName.toUtf8();
    const auto params = EffectParams(EffectOfProfile(profileName));
    // Values are appended, so a preset that already has some must be emptied by the caller. A
    // profile without a layout gets just the extra values.
    TXMLParamsType values = preset.Params();
    if (const LegacyLayout* layout = LayoutOf(profile)) {
        for (size_t i = 0; i < layout->values.size(); ++i) {
            const LegacyValue& lv = layout->values[i];
            // The offset comes before the clamp because the limits apply to the shifted value. It
            // is added to a missing value too: Amplify without Param1 gives -48.
            int v = item.Param[lv.param - 1] + lv.offset;
            // A stored value beyond the control's range is brought into it; a missing one stays
            // as it reads (0).
            if (item.present[lv.param - 1] && i < params.size() && params[i].control == TParamControl::Slider)
                v = std::clamp(v, params[i].minimum, params[i].maximum);
            values.Add(v);
        }
    }
    // Equalizer extras are shifted like the table's values, 300 becoming 60, but extras are not
    // clamped.
    const int extraOffset = profile == "Equalizer" ? -240 : 0;
    for (int v : item.extraValues) values.Add(v + extraOffset);
}

void MigrateProfilePresets(const std::string& keyPath, const QString& profileName, TXMLprofileType profile)
{
    const std::string profileKey = keyPath + "\\" + profileName.toStdString();
    for (const std::string& sub : SubKeyNames(HKEY_CURRENT_USER, profileKey)) {
        const StructPreSetsItem item(profileKey + "\\" + sub, false);
        const QString name = LegacyPresetName(QString::fromStdString(sub));
        TXMLPresetsType presets = profile.Presets();
        // A preset of the same name, ignoring case, is overwritten without a question, so running
        // this again does not create duplicates. If two keys map to one name, the one enumerated
        // last wins.
        const int found = presets.FindByName(name);
        TXMLPresetType preset = found >= 0 ? presets.Item(found) : presets.Add();
        if (found >= 0)
            preset.Params().Clear();
        else
            preset.SetName(name);
        ConvertLegacyParams(profileName, preset, item);
    }
}

void MigrateRegistryPresets(const std::string& keyPath, TPresetsDocument& document)
{
    TXMLprofilesetType set = document.ProfileSet();
    for (int i = 0; i < set.Count(); ++i) {
        TXMLprofileType profile = set.Item(i);
        const QString name = profile.Name();
        // An empty name would make the path end in a bare backslash instead of naming a profile's
        // key.
        if (!name.isEmpty() && HasSubKey(HKEY_CURRENT_USER, keyPath + "\\" + name.toStdString()))
            MigrateProfilePresets(keyPath, name, profile);
    }
    document.Save();
}

}  // namespace effects
