// What the effect dialogs need of the program's shell: the skinned message dialog, modal showing
// of a dialog, the help launcher and the numbered texts of the current language. Every question
// and every modal dialog goes through one answerer, which tests replace to script the answers.
#pragma once

#include <QString>

#include <functional>
#include <span>
#include <vector>

class QDialog;

namespace effects {

// Message kinds and button sets of the message dialog.
enum TMsgDlgKind { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3 };
enum TMsgDlgButtons { mbOK = 1, mbYesNo = 2 };
// Modal results.
constexpr int mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7;

// One question: a message (dialog null) or a modal dialog about to be shown.
struct TQuestion {
    QDialog* dialog = nullptr;
    QString text;
    int kind = mtInformation;
    int buttons = mbOK;
};
// Returns the modal result. The default answerer shows the dialog (exec) or a message box.
using TAnswerer = std::function<int(const TQuestion&)>;
// Installs an answerer (an empty one restores the default) and returns the previous one.
TAnswerer SetAnswerer(TAnswerer answerer);

int ShowMessageDlg(const QString& text, int kind, int buttons);
// Shows the dialog modally, or, with an answerer, shows it, asks the answerer and closes it with
// the answer; the dialog's result() is the answer after it.
int ShowModal(QDialog& dialog);

// The help launcher: opens a topic ("/Soundbench/Chimesmith/Effects/Amplify.htm").
using THelpHandler = std::function<void(const QString& topic)>;
THelpHandler SetHelpHandler(THelpHandler handler);
void ShowHelp(const QString& topic);

// The language module's texts: given a form's class name, a text number and its built-in
// English, the text of the current language. Without a source the English stands.
using TTextSource = std::function<QString(const char* form, int id, const QString& english)>;
TTextSource SetTextSource(TTextSource source);
// The form's numbered texts, from the built-in English table (index = text number).
std::vector<QString> FormTexts(const char* form, std::span<const char* const> english);

}  // namespace effects
