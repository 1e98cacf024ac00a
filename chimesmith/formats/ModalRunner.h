// Every modal dialog of the formats module is shown through one runner, which tests replace to
// answer the dialog (change its controls and return a result).
#pragma once

#include <QDialog>
#include <functional>

namespace formats {

using ModalRunner = std::function<int(QDialog& dialog)>;
// Shows the dialog modally (exec) or hands it to the installed runner.
int RunModal(QDialog& dialog);
// Installs a runner (an empty one restores exec); returns the previous one.
ModalRunner SetModalRunner(ModalRunner runner);

}  // namespace formats
