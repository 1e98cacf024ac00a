/*
 * Runs the message dialog for real and checks what it shows and returns. A ScriptedDialog installs
 * an answerer that notes the ModalRequest, queues a test's action and returns no answer, so the
 * dialog enters its own event loop and the action then clicks, closes or measures it from inside.
 * Control comes back to the test through the return value of ShowMessageDlg or ShowMessageDlgEx.
 * The answerer is shared by the whole program, so a script has to be alive during the call it
 * serves and gives the earlier answerer back when it goes out of scope.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include "TestApp.h"
#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/MessageDlg.h"
#include "chimesmith/shell/WebLinks.h"

using namespace chimesmith;

namespace {

// Lets the dialog run and acts on it once it is shown; records what was asked.
class ScriptedDialog {
public:
    // The action has to end the dialog, by a click, close, accept or reject, unless a countdown
    // does so; otherwise the Show call in the test would not return.
    explicit ScriptedDialog(std::function<void(TFormMessageDlg*)> act)
    {
        test::App();
        m_previous = SetAnswerer([this, act](const ModalRequest& request) -> std::optional<int> {
            // Kept as a copy because the tests read the captions and buttons after the Show call
            // has returned.
            m_request = request;
            auto* dialog = qobject_cast<TFormMessageDlg*>(request.dialog);
            // A zero timer fires when the dialog's loop starts to handle events, so the action
            // sees a shown dialog. With the dialog as context, the call is dropped if the dialog
            // is destroyed first.
            QTimer::singleShot(0, dialog, [dialog, act] { act(dialog); });
            return std::nullopt;
        });
    }
    ~ScriptedDialog() { SetAnswerer(m_previous); }
    const ModalRequest& Request() const { return m_request; }

private:
    Answerer m_previous;
    ModalRequest m_request;
};

QPushButton* ButtonNamed(TFormMessageDlg* dialog, const QString& caption)
{
    // Captions are compared exactly, so "Retry" does not find "Retry...". Without a match the
    // result is null, and callers use it unchecked, so they name captions the dialog must have.
    for (QPushButton* b : dialog->Buttons())
        if (b->text() == caption) return b;
    return nullptr;
}

void PressEscape(QWidget* dialog)
{
    // sendEvent delivers at once and does not take ownership, which is why the event can live on
    // the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(dialog, &press);
}

TEST(MessageDlg, CancelAndAnExtraButton)
{
    tagTTernMsgDlgParams params;
    params.ExtraButtons << "Continue";
    struct Case {
        const char* what;
        std::function<void(TFormMessageDlg*)> act;
        int result;
    };
    // The first extra button answers 20, outside the 1 to 17 of the stock buttons. Esc and the
    // close box must count as Cancel, 2.
    const Case cases[] = {
        {"Continue", [](TFormMessageDlg* d) { ButtonNamed(d, "Continue")->click(); }, 20},
        {"Cancel", [](TFormMessageDlg* d) { ButtonNamed(d, "Cancel")->click(); }, 2},
        {"Esc", [](TFormMessageDlg* d) { PressEscape(d); }, 2},
        {"close box", [](TFormMessageDlg* d) { d->close(); }, 2},
    };
    for (const Case& c : cases) {
        ScriptedDialog script(c.act);
        EXPECT_EQ(ShowMessageDlgEx("Free some disk space", mtWarning, MsgBtn(tmbCancel), &params), c.result) << c.what;
        // Extra buttons follow the stock ones, whatever way the dialog was ended.
        EXPECT_EQ(script.Request().buttons, QStringList({"Cancel", "Continue"}));
        EXPECT_EQ(script.Request().caption, "Warning");
        EXPECT_EQ(script.Request().kind, mtWarning);
    }
}

TEST(MessageDlg, CountdownShowsTheSecondsAndEndsWithCancel)
{
    tagTTernMsgDlgParams params;
    params.UseCountdown = true;
    params.CountdownSeconds = 2;
    QStringList captions;
    ScriptedDialog script([&captions](TFormMessageDlg* d) {
        captions << d->windowTitle();
        // Qt calls slots in the order of their connection, so this one reads the title after the
        // dialog's own handler has changed it. The title before the first tick is taken separately
        // above.
        QObject::connect(d->findChild<QTimer*>("Timer"), &QTimer::timeout, d,
                         [&captions, d] { captions << d->windowTitle(); });
    });
    // Running out gives 2 even though the dialog has just an OK button. From 2 seconds the titles
    // go (2), (1), then no number, so two ticks end it.
    EXPECT_EQ(ShowMessageDlgEx("Closing soon", mtWarning, MsgBtn(tmbOK), &params), 2);
    EXPECT_EQ(captions, QStringList({"Warning (2)", "Warning (1)", "Warning"}));
}

TEST(MessageDlg, CountdownOfZeroShowsNoNumber)
{
    tagTTernMsgDlgParams params;
    params.UseCountdown = true;
    params.CountdownSeconds = 0;
    ScriptedDialog script([](TFormMessageDlg* d) {
        // Zero seconds must leave the timer stopped; a running one could end the dialog with 2
        // before the click on OK gives 1.
        EXPECT_FALSE(d->findChild<QTimer*>("Timer")->isActive());
        d->Buttons().first()->click();
    });
    EXPECT_EQ(ShowMessageDlgEx("Stays", mtError, MsgBtn(tmbOK), &params), 1);
    EXPECT_EQ(script.Request().caption, "Error");
}

TEST(MessageDlg, ButtonOrderCaptionsAndResultsOfTheTwoEntryPoints)
{
    std::vector<int> tags;
    ScriptedDialog script([&tags](TFormMessageDlg* d) {
        // One script serves several calls below, so the tags of the dialog before are dropped
        // first.
        tags.clear();
        for (QPushButton* b : d->Buttons()) tags.push_back(b->property("tag").toInt());
        d->reject();
    });
    // This entry point puts Cancel before Retry and writes "Retry..."; the Ex one below puts
    // Cancel last and writes "Retry". The tag belongs to the button and not to its place: Cancel
    // is 2 and Retry is 4 in both.
    ShowMessageDlg("Again?", mtConfirmation, MsgBtn(tmbRetry) | MsgBtn(tmbCancel));
    EXPECT_EQ(script.Request().buttons, QStringList({"Cancel", "Retry..."}));
    EXPECT_EQ(tags, (std::vector<int>{2, 4}));

    ShowMessageDlgEx("Again?", mtConfirmation, MsgBtn(tmbRetry) | MsgBtn(tmbCancel), nullptr);
    EXPECT_EQ(script.Request().buttons, QStringList({"Retry", "Cancel"}));
    EXPECT_EQ(tags, (std::vector<int>{4, 2}));

    // 0x1FFFF has its low 17 bits set, one for each of the 17 captions expected here.
    ShowMessageDlgEx("All of them", mtInformation, 0x1FFFF, nullptr);
    EXPECT_EQ(script.Request().buttons,
              QStringList({"OK", "Yes", "Yes to all", "No", "No to all", "Save", "Save all", "Save as...", "Not save",
                           "Open", "Open folder", "Abort", "Retry", "Ignore", "Help", "All", "Cancel"}));
    EXPECT_EQ(tags, (std::vector<int>{1, 6, 10, 7, 9, 12, 13, 14, 15, 16, 17, 3, 4, 5, 11, 8, 2}));

    // 0x7FF sets the low 11 bits, which gives 11 buttons. The custom kind has no title of its own
    // and takes the application's.
    ShowMessageDlg("Standard", mtCustom, 0x7FF);
    EXPECT_EQ(script.Request().buttons, QStringList({"OK", "Yes", "Yes to all", "No", "No to all", "Cancel", "Abort",
                                                     "Retry...", "Ignore", "Help", "All"}));
    EXPECT_EQ(script.Request().caption, ApplicationTitle);

    // An empty mask is allowed: the dialog has no buttons, and the reject in the script still
    // yields 2.
    EXPECT_EQ(ShowMessageDlg("No buttons", mtWarning, 0), 2);
    EXPECT_TRUE(script.Request().buttons.isEmpty());
}

TEST(MessageDlg, FocusIndexOutsideTheButtonsFocusesTheFirst)
{
    tagTTernMsgDlgParams params;
    // Three buttons have the indexes 0 to 2, so 5 points past the end.
    params.ExtraButtonOption = 5;
    QWidget* focused = nullptr;
    QWidget* first = nullptr;
    ScriptedDialog script([&](TFormMessageDlg* d) {
        // Both pointers are noted while the dialog is open and later compared as addresses,
        // without being followed.
        focused = d->focusWidget();
        first = d->Buttons().first();
        d->reject();
    });
    ShowMessageDlgEx("Three", mtWarning, MsgBtn(tmbYes) | MsgBtn(tmbNo) | MsgBtn(tmbCancel), &params);
    EXPECT_EQ(focused, first);
}

TEST(MessageDlg, TheCheckBoxStateComesBack)
{
    tagTTernMsgDlgParams params;
    params.CheckBoxChecked = true;  // not shown: comes back false
    ScriptedDialog script([](TFormMessageDlg* d) { d->reject(); });
    // The parameters work both ways: the call writes the box's state back into the struct it was
    // given.
    ShowMessageDlgEx("x", mtWarning, MsgBtn(tmbOK), &params);
    EXPECT_FALSE(params.CheckBoxChecked);

    params.ShowCheckBox = true;
    params.CheckBoxChecked = false;
    // Installed on top of the first script. Locals are destroyed in reverse order, so this one
    // restores the first script's answerer and that one then restores the original.
    ScriptedDialog tick([](TFormMessageDlg* d) {
        auto* box = d->findChild<QCheckBox*>("chbCheck");
        EXPECT_EQ(box->text(), "Don't show this message again");
        box->setChecked(true);
        d->accept();
    });
    ShowMessageDlgEx("x", mtWarning, MsgBtn(tmbOK), &params);
    EXPECT_TRUE(params.CheckBoxChecked);
}

TEST(MessageDlg, ShortMessagesShrinkAndLongOnesGrowWithinTheLimits)
{
    QSize shortSize, longSize;
    {
        ScriptedDialog script([&](TFormMessageDlg* d) {
            shortSize = d->size();
            d->reject();
        });
        ShowMessageDlg("Stopped.", mtInformation, MsgBtn(tmbOK));
    }
    // The lower limit: one short word does not make the dialog smaller than 280 by 140.
    EXPECT_EQ(shortSize, QSize(280, 140));
    QStringList lines;
    for (int i = 1; i <= 60; ++i) lines << QStringLiteral("Line %1 of a long message that wraps around.").arg(i);
    {
        ScriptedDialog script([&](TFormMessageDlg* d) {
            longSize = d->size();
            d->reject();
        });
        ShowMessageDlg(lines.join("\n"), mtError, MsgBtn(tmbOK));
    }
    // Sixty lines would need more room than this, so the size stops at the upper limit of 640 by
    // 480.
    EXPECT_EQ(longSize, QSize(640, 480));
    QSize mediumSize;
    {
        ScriptedDialog script([&](TFormMessageDlg* d) {
            mediumSize = d->size();
            d->reject();
        });
        ShowMessageDlg(lines.mid(0, 8).join("\n"), mtError, MsgBtn(tmbOK));
    }
    EXPECT_GT(mediumSize.height(), 140);
    EXPECT_LT(mediumSize.height(), 480);
    // Between the limits the width follows the height by a factor of 1.96875, with one pixel
    // allowed for rounding. A height of 200 gives 393.75, cut to 393, so 392 or more passes.
    EXPECT_GE(mediumSize.width(), static_cast<int>(mediumSize.height() * 1.96875) - 1);
}

TEST(MessageDlg, OnlyWebAndMailAddressesAreLinks)
{
    QStringList anchors;
    ScriptedDialog script([&](TFormMessageDlg* d) {
        auto* edit = d->findChild<QTextBrowser*>("edMsg");
        // Walks each text block and its fragments, as a link is a character format on a fragment
        // and not an object of its own.
        for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isAnchor()) anchors << it.fragment().charFormat().anchorHref();
        d->reject();
    });
    ShowMessageDlg(
        "See https://example.org/help, www.example.net, mailto:team@example.org "
        "javascript:alert(1) file:///etc/passwd",
        mtInformation, MsgBtn(tmbOK));
    EXPECT_EQ(anchors, QStringList({"https://example.org/help", "http://www.example.net", "mailto:team@example.org"}));

    QList<QUrl> opened;
    // Stands in for the real opener so that no browser starts, and records what gets through. The
    // refused addresses must not reach it, hence the single entry expected below.
    const WebLinkOpener previous = SetWebLinkOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    EXPECT_TRUE(OpenWebLink(QUrl("https://example.org")));
    EXPECT_FALSE(OpenWebLink(QUrl("javascript:alert(1)")));
    EXPECT_FALSE(OpenWebLink(QUrl("file:///etc/passwd")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.org")});
    SetWebLinkOpener(previous);
}

}  // namespace
