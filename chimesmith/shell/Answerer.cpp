/*
 * Lets one process-wide callback answer modal dialogs and message boxes before they appear.
 * ExecModal takes a ready dialog, while ShowStandardBox builds a QMessageBox from MB_ flags and
 * describes it in a ModalRequest. When the callback is empty or returns nothing, both log the
 * request and run the real dialog. ShowException and the libraries' message boxes end in
 * ShowStandardBox as well.
 */
#include "chimesmith/shell/Answerer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "chimesmith/shell/Constants.h"

namespace chimesmith {

namespace {

// Starts as an empty std::function, which tests false, so dialogs run normally until SetAnswerer
// is called.
Answerer& CurrentAnswerer()
{
    static Answerer answerer;
    return answerer;
}

struct StandardButton {
    QMessageBox::StandardButton button;
    int result;
};

// The low four bits select the button set. Order matters: ShowStandardBox uses the last entry as
// the answer to Escape, so MB_YESNO gives IDNO there.
QList<StandardButton> ButtonsOf(UINT type)
{
    switch (type & 0xF) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONWARNING: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int KindOf(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONWARNING: return 0;
    case MB_ICONERROR: return 1;
    case MB_ICONINFORMATION: return 2;
    case MB_ICONQUESTION: return 3;
    default: return -1;
    }
}

// What the program asks is also logged, for a session without a screen to look at.
void Log(const ModalRequest& request)
{
    if (!request.text.isEmpty()) qInfo("%s: %s", qUtf8Printable(request.caption), qUtf8Printable(request.text));
}

}  // namespace

// The returned callback can be passed back in later to restore the earlier state.
Answerer SetAnswerer(Answerer answerer)
{
    Answerer previous = std::move(CurrentAnswerer());
    CurrentAnswerer() = std::move(answerer);
    return previous;
}

int ExecModal(QDialog& dialog, const ModalRequest& request)
{
    if (const Answerer& answerer = CurrentAnswerer()) {
        ModalRequest withDialog = request;
        withDialog.dialog = &dialog;
        if (const std::optional<int> answer = answerer(withDialog)) {
            // The dialog never ran, so its result is set by hand to keep result() in step with the
            // returned value.
            dialog.setResult(*answer);
            return *answer;
        }
    }
    Log(request);
    return dialog.exec();
}

int ShowStandardBox(const QString& text, const QString& caption, UINT type)
{
    QMessageBox box(IconOf(type), caption.isEmpty() ? ApplicationTitle : caption, text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    ModalRequest request{QStringLiteral("StandardBox"), box.windowTitle(), text, KindOf(type), {}, nullptr};
    const QList<StandardButton> buttons = ButtonsOf(type);
    for (const StandardButton& b : buttons) {
        QPushButton* button = box.addButton(b.button);
        // Each button carries its own ID value, which is read back after exec(), because
        // QMessageBox reports its own button codes and not IDOK or IDYES.
        button->setProperty("result", b.result);
        // The caption is read from the created button, so the request holds the text as Qt
        // translated it.
        request.buttons << button->text();
    }
    box.setEscapeButton(box.button(buttons.last().button));
    if (const Answerer& answerer = CurrentAnswerer()) {
        request.dialog = &box;
        if (const std::optional<int> answer = answerer(request)) return *answer;
    }
    Log(request);
    box.exec();
    if (QAbstractButton* clicked = box.clickedButton()) return clicked->property("result").toInt();
    return buttons.last().result;  // closed without a button: the escape button's answer
}

void ShowException(const QString& message) { ShowStandardBox(message, ApplicationTitle, MB_OK | MB_ICONERROR); }

void InstallLibraryMessageBoxes()
{
    // The owner window handle is ignored; ShowStandardBox takes the active window as parent.
    SetMessageBoxHandler([](HWND, const std::string& text, const std::string& caption, UINT type) {
        return ShowStandardBox(QString::fromStdString(text), QString::fromStdString(caption), type);
    });
}

}  // namespace chimesmith
