/*
 * Message boxes, modal dialogs, help requests and text lookups pass through three replaceable
 * handlers, so a caller can answer dialogs without a person. With no answerer the real Qt dialogs
 * run, with no help handler a request is dropped, and with no text source the English stays. The
 * handlers are process-wide and unlocked.
 */
#include "chimesmith/effects/EffectsShell.h"

#include <QDialog>
#include <QMessageBox>

#include <utility>

namespace effects {
namespace {

// The local static is built on first use, so a handler can be set even during static
// initialisation.
TAnswerer& Answerer()
{
    static TAnswerer a;
    return a;
}

THelpHandler& HelpHandler()
{
    static THelpHandler h;
    return h;
}

TTextSource& TextSource()
{
    static TTextSource s;
    return s;
}

int ShowMessageBox(const TQuestion& q)
{
    static const QMessageBox::Icon kIcons[] = {QMessageBox::Warning, QMessageBox::Critical, QMessageBox::Information,
                                               QMessageBox::Question};
    QMessageBox box(q.kind >= 0 && q.kind < 4 ? kIcons[q.kind] : QMessageBox::NoIcon, QString(), q.text,
                    q.buttons == mbYesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    switch (box.exec()) {
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Ok: return mrOk;
    default: return mrCancel;
    }
}

}  // namespace

// Returns the previous answerer, so a caller can put it back afterwards.
TAnswerer SetAnswerer(TAnswerer answerer) { return std::exchange(Answerer(), std::move(answerer)); }

int ShowMessageDlg(const QString& text, int kind, int buttons)
{
    TQuestion q{nullptr, text, kind, buttons};
    return Answerer() ? Answerer()(q) : ShowMessageBox(q);
}

int ShowModal(QDialog& dialog)
{
    if (!Answerer()) return dialog.exec();
    // Shown as a person would see it, then answered and closed.
    dialog.show();
    TQuestion q;
    q.dialog = &dialog;
    q.text = dialog.windowTitle();
    const int r = Answerer()(q);
    // The answerer may already have closed the dialog. Setting the result afterwards makes
    // result() agree with the returned value either way.
    if (dialog.isVisible()) dialog.done(r);
    dialog.setResult(r);
    return r;
}

THelpHandler SetHelpHandler(THelpHandler handler) { return std::exchange(HelpHandler(), std::move(handler)); }

void ShowHelp(const QString& topic)
{
    if (HelpHandler()) HelpHandler()(topic);
}

TTextSource SetTextSource(TTextSource source) { return std::exchange(TextSource(), std::move(source)); }

std::vector<QString> FormTexts(const char* form, std::span<const char* const> english)
{
    std::vector<QString> texts;
    texts.reserve(english.size());
    for (size_t i = 0; i < english.size(); ++i) {
        const QString e = QString::fromUtf8(english[i] ? english[i] : "");
        // The source receives the English too, so it can return that when it has no translation.
        texts.push_back(TextSource() ? TextSource()(form, int(i), e) : e);
    }
    return texts;
}

}  // namespace effects
