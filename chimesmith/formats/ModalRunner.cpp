/*
 * Shows a dialog through the installed runner, or through exec when none is set.
 */
#include "chimesmith/formats/ModalRunner.h"

namespace formats {

namespace {
ModalRunner g_runner;
}

int RunModal(QDialog& dialog)
{
    if (g_runner) return g_runner(dialog);
    return dialog.exec();
}

ModalRunner SetModalRunner(ModalRunner runner)
{
    // After the swap the by-value parameter holds the previous runner, ready to be returned.
    std::swap(g_runner, runner);
    return runner;
}

}  // namespace formats
