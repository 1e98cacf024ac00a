/*
 * Opens the presets document, tells the user about a moved or unwritable file, binds the effect
 * form and, on request, imports older presets. Binding goes ahead even when opening failed,
 * because the document still works in memory.
 */
#include "chimesmith/effects/PresetsStartup.h"

#include "chimesmith/effects/EffectsShell.h"
#include "chimesmith/effects/LegacyPresets.h"
#include "chimesmith/effects/TPresetsDocument.h"

namespace effects {

const char* const kEffectsHelpFolder = "/Soundbench/Chimesmith/Effects/";

namespace {
constexpr int kPresetsFileReplaced = 50;
constexpr int kPresetsFileUnwritable = 51;
}  // namespace

void StartEffectPresets(TPresetsDocument& document, TfrmEffectForm& form,
                        const std::array<TPresetMenu, kProfileCount>& menus, bool importPending)
{
    const bool writable = document.Open();
    if (!document.MovedAside().isEmpty())
        ShowMessageDlg(form.texts[kPresetsFileReplaced].arg(document.MovedAside()), mtWarning, mbOK);
    else if (!writable)
        ShowMessageDlg(form.texts[kPresetsFileUnwritable].arg(document.FileName()), mtWarning, mbOK);
    form.BindPresets(&document, kEffectsHelpFolder, menus);
    if (importPending) {
        MigrateRegistryPresets(kLegacyPresetsKey, document);
        // The import writes into a document the form is already bound to, so the profiles' menus
        // are filled again.
        for (int i = 0; i < kProfileCount; ++i) form.Presets(i)->FillMenu();
    }
}

}  // namespace effects
