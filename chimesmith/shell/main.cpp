#include <QDialog>

#include "chimesmith/effects/EffectsShell.h"
#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/LanguageData.h"
#include "chimesmith/shell/MessageDlg.h"
#include "chimesmith/shell/ServerRegistration.h"
#include "chimesmith/shell/Startup.h"
#include "chimesmith/shell/TernApplication.h"
#include "chimesmith/shell/TernHelp.h"

namespace {

int RunDialog(QDialog& dialog)
{
    return chimesmith::ExecModal(
        dialog, {QString::fromLatin1(dialog.metaObject()->className()), dialog.windowTitle(), {}, -1, {}, &dialog});
}

// The effect and format modules show their messages, dialogs, help and texts through the shell's.
void ConnectModules()
{
    effects::SetAnswerer([](const effects::TQuestion& question) {
        if (question.dialog) return RunDialog(*question.dialog);
        const uint32_t buttons = question.buttons == effects::mbYesNo
                                     ? chimesmith::MsgBtn(chimesmith::tmbYes) | chimesmith::MsgBtn(chimesmith::tmbNo)
                                     : chimesmith::MsgBtn(chimesmith::tmbOK);
        return chimesmith::ShowMessageDlg(question.text, question.kind, static_cast<chimesmith::TMsgDlgButtons>(buttons));
    });
    effects::SetHelpHandler([](const QString& topic) { TernHelp::Show(topic); });
    effects::SetTextSource([](const char* form, int id, const QString& english) {
        const chimesmith::TLanguageData* language = chimesmith::TLanguageData::Instance();
        if (!language) return english;
        const QString text = language->TextIn(QString::fromLatin1(form), QStringLiteral("IDS_%1").arg(id),
                                              language->ActiveLanguage());
        return text.isEmpty() ? english : text;
    });
}

}  // namespace

int main(int argc, char** argv)
{
    chimesmith::RegisterProgramServers();
    chimesmith::TernApplication app(argc, argv);
    ConnectModules();
    return chimesmith::RunChimesmith(app, chimesmith::MakeMainWindow);
}
