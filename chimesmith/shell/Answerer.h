// The one hook through which every modal dialog and message box of the program runs, so tests
// can script them: the answerer sees what is about to be shown and either answers it (the dialog
// is then not shown) or lets it run (and may act on the dialog once it is shown).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/com/Win32.h"

class QDialog;

namespace chimesmith {

struct ModalRequest {
    QString form;  // the form's class, "StandardBox" for the standard boxes
    QString caption;
    QString text;
    int kind = -1;  // the message kind (warning 0, error 1, information 2, confirmation 3)
    QStringList buttons;  // captions, left to right
    QDialog* dialog = nullptr;
};

// The modal result to use instead of showing the dialog, or nothing to show it.
using Answerer = std::function<std::optional<int>(const ModalRequest&)>;
// Installs the answerer and returns the previous one.
Answerer SetAnswerer(Answerer answerer);

// Runs the dialog modally through the answerer and returns its modal result.
int ExecModal(QDialog& dialog, const ModalRequest& request);

// The class library's standard box: MB_ button and icon flags in, IDOK, IDCANCEL, IDYES or IDNO out.
int ShowStandardBox(const QString& text, const QString& caption, UINT type);
// The application's exception box.
void ShowException(const QString& message);

// Sends the libraries' message boxes to the standard box.
void InstallLibraryMessageBoxes();

}  // namespace chimesmith
