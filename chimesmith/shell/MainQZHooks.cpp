// The parts of the main window that reach into the other modules' dialogs: the effect buttons
// and preset menus, the presets file, the save and recording-settings dialogs, and the About box.
// The effect and format modules fill their parts here.
#include <QApplication>

#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/MainQZ.h"
#include "chimesmith/shell/TFormAbout.h"
#include "chimesmith/shell/TernHelp.h"
#include "chimesmith/shell/TernUtils.h"

namespace chimesmith {

namespace {

TFormAbout* g_about = nullptr;

}  // namespace

// The twelve effect buttons of the top bar (appended to m_effectButtons).
void TfrmMainVX::CreateEffectButtons(QWidget*) {}

// Opens (or first creates) the presets file and runs the import of the older registry presets
// while it is pending.
void TfrmMainVX::StartPresets(bool) {}

// The long-lived dialogs of the first show: save, recording settings, effect, simple effect.
void TfrmMainVX::CreateDialogs() {}

void TfrmMainVX::DestroyDialogs()
{
    delete g_about;
    g_about = nullptr;
}

bool TfrmMainVX::EffectPreviewVisible() const
{
    return false;
}

// The save dialog's gauge and buttons while it saves, and back when the operation ends.
void TfrmMainVX::SaveProgressShown(bool) {}
void TfrmMainVX::SaveProgressEnded() {}

void TfrmMainVX::ShowRecordingSettings() {}

void TfrmMainVX::ShowAbout()
{
    if (!g_about) {
        g_about = new TFormAbout(this);
        const QString program = QCoreApplication::applicationFilePath();
        TAboutVersionInfo info;
        info.ProductName = TERNUTILS::GetVersionInfo(program, QStringLiteral("ProductName"));
        info.FileVersion = TERNUTILS::GetVersionInfo(program, QStringLiteral("FileVersion"));
        info.LegalCopyright = TERNUTILS::GetVersionInfo(program, QStringLiteral("LegalCopyright"));
        g_about->SetVersionInfo(info);
        g_about->SetHelpLauncher([](const QString& topic) { TernHelp::Show(topic); });
        g_about->SetDocuments(
            TernRegistry(HKEY_LOCAL_MACHINE, ProductKey).ReadStringOr(QStringLiteral("PathToAbout"), {}),
            TernRegistry(HKEY_LOCAL_MACHINE, SuiteRootKey).ReadStringOr(QStringLiteral("PathToLicence"), {}));
    }
    ExecModal(*g_about, {QStringLiteral("TFormAbout"), g_about->windowTitle(), {}, -1, {}, g_about});
}

}  // namespace chimesmith
