/*
 * Asks or tells the user something in a modal box and returns the result of ExecModal, which for a
 * clicked button is set through done(). The two entry points build a TFormMessageDlg on the stack
 * and fill it in order: options, text, kind, buttons, focus. LayoutPanels places the panels for
 * the current size and FitMessage grows the dialog until the text fits or a size limit stops it. A
 * later step can change the margins, the width or the free height, so it lays out and fits again.
 * A countdown runs beside this and closes the box with Cancel's result.
 */
#include "chimesmith/shell/MessageDlg.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QStyle>
#include <QTimer>
#include <cmath>

#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/FormTexts.h"
#include "chimesmith/shell/LanguageData.h"
#include "chimesmith/shell/SkinData.h"
#include "chimesmith/shell/WebLinks.h"

namespace chimesmith {

namespace {

const char kForm[] = "TFormMessageDlg";

// UpdateCaption adds the kind to 33, so IDS_33 to IDS_36 must stay in the same order as the
// pictures in SetKind: warning, error, information, confirmation.
const FormTextTable kTexts(kForm, {
                                      {"IDS_1", "OK"},
                                      {"IDS_2", "Yes"},
                                      {"IDS_3", "Yes to all"},
                                      {"IDS_4", "No"},
                                      {"IDS_5", "No to all"},
                                      {"IDS_6", "Cancel"},
                                      {"IDS_7", "Abort"},
                                      {"IDS_8", "Retry..."},
                                      {"IDS_9", "Ignore"},
                                      {"IDS_10", "Help"},
                                      {"IDS_11", "All"},
                                      {"IDS_18", "Save"},
                                      {"IDS_19", "Save all"},
                                      {"IDS_20", "Save as..."},
                                      {"IDS_21", "Not save"},
                                      {"IDS_22", "Open"},
                                      {"IDS_23", "Open folder"},
                                      {"IDS_25", "Retry"},
                                      {"IDS_33", "Warning"},
                                      {"IDS_34", "Error"},
                                      {"IDS_35", "Information"},
                                      {"IDS_36", "Confirmation"},
                                      {"chbCheck.Caption", "Don't show this message again"},
                                  });

constexpr int kSpacing = 7;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 23;
constexpr int kButtonPanelHeight = 42;
constexpr int kBevelHeight = 4;
// Width to height ratio the dialog keeps when it shrinks around a single line or grows for a long
// text.
constexpr double kAspect = 1.96875;

// Links a button's flag to its caption and to the number passed to done(). Callers compare that
// number, so it must not change when the tables are reordered.
struct ButtonSpec {
    TTernMsgDlgBtn bit;
    int text;  // IDS number
    int result;
};

// Creation order of the two entry points.
const QList<ButtonSpec> kStandardOrder = {
    {tmbOK, 1, 1},    {tmbYes, 2, 6},   {tmbYesToAll, 3, 10}, {tmbNo, 4, 7},     {tmbNoToAll, 5, 9}, {tmbCancel, 6, 2},
    {tmbAbort, 7, 3}, {tmbRetry, 8, 4}, {tmbIgnore, 9, 5},    {tmbHelp, 10, 11}, {tmbAll, 11, 8},
};
// The table order is the row order from left to right. Cancel comes last here, and Retry takes
// text 25, without the dots of text 8.
const QList<ButtonSpec> kExtendedOrder = {
    {tmbOK, 1, 1},           {tmbYes, 2, 6},       {tmbYesToAll, 3, 10}, {tmbNo, 4, 7},        {tmbNoToAll, 5, 9},
    {tmbSave, 18, 12},       {tmbSaveAll, 19, 13}, {tmbSaveAs, 20, 14},  {tmbNotSave, 21, 15}, {tmbOpen, 22, 16},
    {tmbOpenFolder, 23, 17}, {tmbAbort, 7, 3},     {tmbRetry, 25, 4},    {tmbIgnore, 9, 5},    {tmbHelp, 10, 11},
    {tmbAll, 11, 8},         {tmbCancel, 6, 2},
};

// The text as HTML, with web and mail addresses (only those) as links.
QString Linkified(const QString& text)
{
    // The last character class leaves out closing punctuation, so a full stop or bracket after an
    // address stays outside the link.
    static const QRegularExpression address(
        QStringLiteral("(?:https?://|mailto:|www\\.)[^\\s<>\"']+[^\\s<>\"'.,;:!?)]"),
        QRegularExpression::CaseInsensitiveOption);
    // Addresses are searched in the raw text and every piece is escaped on its own. Escaping first
    // would turn an ampersand inside an address into an entity before the search.
    QString html;
    qsizetype last = 0;
    for (auto it = address.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        html += text.mid(last, m.capturedStart() - last).toHtmlEscaped();
        QString target = m.captured();
        if (target.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) target.prepend(QLatin1String("http://"));
        // Both values go in through one arg() call. With two chained calls, a percent sign and
        // digit inside the address could be taken for a placeholder.
        html += QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), m.captured().toHtmlEscaped());
        last = m.capturedEnd();
    }
    html += text.mid(last).toHtmlEscaped();
    // Line breaks are replaced after the escaping, otherwise the br tags would show up as text.
    // The pre-wrap style below keeps runs of spaces.
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return QStringLiteral("<div style=\"white-space: pre-wrap\">%1</div>").arg(html);
}

// Counts lines as wrapped at the document's current text width, not paragraphs, so the width has
// to be set before the call.
int LineCount(QTextDocument* document)
{
    int lines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        if (block.layout()) lines += block.layout()->lineCount();
    return lines;
}

// Takes the picture from the skin, or the platform's standard icon when there is no skin or it
// lacks the picture. The label starts hidden; SetKind shows the one that matches.
QLabel* KindPicture(QWidget* parent, const char* name, const char* picture, QStyle::StandardPixmap fallback)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedSize(48, 48);
    QImage image = TSkinData::Instance() ? TSkinData::Instance()->Picture(QLatin1String(picture)) : QImage();
    label->setPixmap(image.isNull() ? parent->style()->standardIcon(fallback).pixmap(48, 48)
                                    : QPixmap::fromImage(image));
    label->hide();
    return label;
}

}  // namespace

TFormMessageDlg::TFormMessageDlg(QWidget* owner) : QDialog(owner)
{
    setObjectName(QLatin1String(kForm));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(MinWidth, MinHeight);
    setMaximumSize(MaxWidth, MaxHeight);
    resize(307, MinHeight);

    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setAutoFillBackground(true);
    pnlMain->setBackgroundRole(QPalette::Base);
    pnlMain->setFocusPolicy(Qt::StrongFocus);
    imgWarning = KindPicture(pnlMain, "imgWarning", "msg_warning.png", QStyle::SP_MessageBoxWarning);
    imgError = KindPicture(pnlMain, "imgError", "msg_error.png", QStyle::SP_MessageBoxCritical);
    imgInformation = KindPicture(pnlMain, "imgInformation", "msg_information.png", QStyle::SP_MessageBoxInformation);
    imgConfirmation = KindPicture(pnlMain, "imgConfirmation", "msg_confirmation.png", QStyle::SP_MessageBoxQuestion);

    edMsg = new QTextBrowser(pnlMain);
    edMsg->setObjectName(QStringLiteral("edMsg"));
    edMsg->setFrameShape(QFrame::NoFrame);
    edMsg->setFocusPolicy(Qt::NoFocus);
    // Stops the browser from loading a clicked address into itself; the click arrives through
    // anchorClicked instead.
    edMsg->setOpenLinks(false);
    edMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edMsg->viewport()->setCursor(Qt::ArrowCursor);
    edMsg->viewport()->setAutoFillBackground(false);
    // Without a margin the document's height is that of the text alone, which is what FitMessage
    // measures.
    edMsg->document()->setDocumentMargin(0);
    // Matches the starting width: 307 less 64 on the left and 8 on the right is 235.
    edMsg->setGeometry(64, 8, 235, 57);

    chbCheck = new QCheckBox(pnlMain);
    chbCheck->setObjectName(QStringLiteral("chbCheck"));
    SetSkinElement(chbCheck, "checkbox");
    chbCheck->hide();

    Bevel = new QFrame(this);
    Bevel->setObjectName(QStringLiteral("Bevel"));
    SetSkinElement(Bevel, "bevel");
    Bevel->setFrameShape(QFrame::HLine);
    Bevel->setFrameShadow(QFrame::Sunken);

    pnlBtns = new QFrame(this);
    pnlBtns->setObjectName(QStringLiteral("pnlBtns"));
    SetSkinElement(pnlBtns, "panel");

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1000);

    TsiLang(QLatin1String(kForm)).Apply(this);
    LayoutPanels();
    wireEvents();
}

void TFormMessageDlg::wireEvents()
{
    connect(Timer, &QTimer::timeout, this, &TFormMessageDlg::TimerTimer);
    connect(edMsg, &QTextBrowser::anchorClicked, this, &TFormMessageDlg::edMsgAnchorClicked);
}

// Stacks the panels from the bottom up: 42 for the buttons, 4 for the bevel, the rest for the
// message. A dialog 150 high leaves 104. The message keeps its y and height here, as FitMessage
// sets those.
void TFormMessageDlg::LayoutPanels()
{
    const int w = width(), h = height();
    pnlBtns->setGeometry(0, h - kButtonPanelHeight, w, kButtonPanelHeight);
    Bevel->setGeometry(0, h - kButtonPanelHeight - kBevelHeight, w, kBevelHeight);
    pnlMain->setGeometry(0, 0, w, h - kButtonPanelHeight - kBevelHeight);
    // A picture takes x 7 to 55, so the text starts at 64. With no picture both sides get 14.
    const int left = m_kind >= mtWarning && m_kind <= mtConfirmation ? 64 : 2 * kSpacing;
    const int right = m_kind >= mtWarning && m_kind <= mtConfirmation ? 8 : 2 * kSpacing;
    edMsg->setGeometry(left, edMsg->y(), pnlMain->width() - left - right, edMsg->height());
    chbCheck->setGeometry(64, pnlMain->height() - 19, pnlMain->width() - 64 - 8, 18);
    for (QLabel* picture : {imgWarning, imgError, imgInformation, imgConfirmation})
        picture->move(kSpacing, (pnlMain->height() - picture->height()) / 2);
    PlaceButtons();
}

void TFormMessageDlg::PlaceButtons()
{
    // Centres the row, counting a gap at both ends. Two buttons make 7 + 2 * 87 = 181; in a width
    // of 307 the row starts at 63, so the buttons stand at 70 and 157 and 70 is left on the right.
    const int row = kSpacing + (kButtonWidth + kSpacing) * static_cast<int>(m_buttons.size());
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry((pnlBtns->width() - row) / 2 + i * (kButtonWidth + kSpacing) + kSpacing,
                                  (kButtonPanelHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight);
}

void TFormMessageDlg::ResizeWithinLimits(int w, int h)
{
    // Reads the current limits, not the constants, because BuildButtons may have raised the
    // maximum width.
    resize(std::clamp(w, minimumWidth(), maximumWidth()), std::clamp(h, minimumHeight(), maximumHeight()));
    // Qt holds back the resize event of a hidden widget, and the dialog is filled before it is
    // shown, so the panels must be placed directly.
    LayoutPanels();
}

int TFormMessageDlg::CheckBoxSpace() const
{
    // isVisibleTo tells whether the box would show together with the dialog. Plain isVisible is
    // false until the dialog is on screen, and the space would be missed.
    return chbCheck->isVisibleTo(const_cast<TFormMessageDlg*>(this)) ? chbCheck->height() : 0;
}

void TFormMessageDlg::SetMessage(const QString& text)
{
    edMsg->setHtml(Linkified(text));
    edMsg->document()->setDefaultFont(font());
    edMsg->document()->setTextWidth(edMsg->width());
    // A single line pulls the dialog in around it. With the browser 235 wide and a line of 100, d
    // is 128: the width drops from 307 to 179 and the height by 65, as far as the limits allow. A
    // line that almost fills the width gives a negative d and widens the dialog slightly.
    if (LineCount(edMsg->document()) == 1) {
        const int lineWidth = std::lround(edMsg->document()->idealWidth());
        const int d = edMsg->width() - lineWidth - kSpacing;
        ResizeWithinLimits(width() - d, height() - static_cast<int>(d / kAspect));
    }
    FitMessage();
}

void TFormMessageDlg::FitMessage()
{
    // A resize below can bring resizeEvent, which calls this method again; the flag ends that
    // inner call at once.
    if (m_fitting) return;
    m_fitting = true;
    int content = 0;
    for (int step = 0; step < 100; ++step) {
        edMsg->document()->setTextWidth(edMsg->width());
        content = static_cast<int>(std::ceil(edMsg->document()->size().height()));
        // Missing height, with 20 to spare around the text. Text 200 high in a panel of 104
        // without the check box gives 116.
        const int need = content - (pnlMain->height() - CheckBoxSpace()) + 20;
        if (need <= 0) break;
        // Adds half of what is missing, since the width may grow too and the text then wraps into
        // fewer lines. In the example a height of 150 becomes 208 and the width 409, if the limits
        // allow; the next pass measures again.
        const int h = height() + need / 2;
        const int aspectWidth = static_cast<int>(h * kAspect);
        const QSize before = size();
        ResizeWithinLimits(aspectWidth >= width() ? aspectWidth : width(), h);
        if (size() == before) break;  // at the limits: the message scrolls
    }
    const int avail = pnlMain->height() - CheckBoxSpace();
    // Short text is centred by shrinking the browser to it. Longer text gets the full free height
    // and scrolls.
    const int editHeight = std::min(content, avail);
    edMsg->setGeometry(edMsg->x(), (avail - editHeight) / 2, edMsg->width(), editHeight);
    m_fitting = false;
}

void TFormMessageDlg::SetKind(int kind)
{
    m_kind = kind;
    QLabel* pictures[] = {imgWarning, imgError, imgInformation, imgConfirmation};
    // A kind outside 0 to 3 hides all the pictures. The margins then change as well, so the text
    // wraps differently and has to be fitted again.
    for (int i = 0; i < 4; ++i) pictures[i]->setVisible(i == kind);
    LayoutPanels();
    FitMessage();
    UpdateCaption();
}

void TFormMessageDlg::UpdateCaption()
{
    QString caption = m_kind >= mtWarning && m_kind <= mtConfirmation ? TsiLang(QLatin1String(kForm)).Text(33 + m_kind)
                                                                      : ApplicationTitle;
    // The remaining seconds show only while above zero, so the last tick drops the suffix.
    if (m_countdown > 0) caption += QStringLiteral(" (%1)").arg(m_countdown);
    setWindowTitle(caption);
}

void TFormMessageDlg::BuildButtons(TTernMsgDlgButtons buttons, bool extended, const QStringList& extra)
{
    const TsiLang lang{QLatin1String(kForm)};
    auto add = [&](const QString& caption, int result) {
        auto* button = new QPushButton(caption, pnlBtns);
        SetSkinElement(button, "resizebutton");
        button->setProperty("tag", result);
        // Qt makes push buttons in a dialog auto-default, which would let Enter follow the focus.
        // Turned off, the default stays the button FocusButton chose.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        m_buttons.append(button);
    };
    for (const ButtonSpec& kind : extended ? kExtendedOrder : kStandardOrder)
        if (buttons & MsgBtn(kind.bit)) add(lang.Text(kind.text), kind.result);
    // Extra buttons return 20, 21 and so on, above the highest table result, 17.
    for (int i = 0; i < extra.size(); ++i) add(extra[i], 20 + i);
    const int row = kSpacing + (kButtonWidth + kSpacing) * static_cast<int>(m_buttons.size());
    if (width() < row) {
        setMaximumWidth(std::max(MaxWidth, row));  // a row of many buttons is never cut off
        ResizeWithinLimits(row, height());
    }
    LayoutPanels();
    FitMessage();
}

// The index counts the whole row, table buttons first and extra ones after them. One out of range
// picks the first button. Needs BuildButtons to have run.
void TFormMessageDlg::FocusButton(int index)
{
    if (m_buttons.isEmpty()) return;
    QPushButton* button = m_buttons.value(index >= 0 && index < m_buttons.size() ? index : 0);
    button->setDefault(true);
    button->setFocus();
}

void TFormMessageDlg::ShowCheckBox(const QString& caption, bool checked)
{
    // An empty caption keeps the text the constructor applied from the language data.
    if (!caption.isEmpty()) chbCheck->setText(caption);
    chbCheck->setChecked(checked);
    chbCheck->show();
    FitMessage();
}

bool TFormMessageDlg::CheckBoxChecked() const
{
    // A box that was not shown counts as unchecked. The answer is read after the dialog has
    // closed, when isVisible would be false.
    return chbCheck->isVisibleTo(const_cast<TFormMessageDlg*>(this)) && chbCheck->isChecked();
}

void TFormMessageDlg::StartCountdown(int seconds)
{
    // Only stores the seconds; showEvent starts the timer, so this must come before the dialog is
    // shown. Zero or less means no countdown.
    m_countdown = seconds;
    UpdateCaption();
}

QStringList TFormMessageDlg::ButtonCaptions() const
{
    QStringList captions;
    for (const QPushButton* b : m_buttons) captions << b->text();
    return captions;
}

void TFormMessageDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    LayoutPanels();
    FitMessage();
    if (m_countdown > 0) Timer->start();
}

void TFormMessageDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutPanels();
    // If the user makes the dialog too small for its text, this grows it back within the limits.
    FitMessage();
}

void TFormMessageDlg::TimerTimer()
{
    // With 3 seconds the title shows 3, 2 and 1, and the third tick closes the box with 2,
    // Cancel's result, even if the row has no Cancel button.
    if (--m_countdown > 0) {
        UpdateCaption();
        return;
    }
    Timer->stop();
    UpdateCaption();
    done(2);
}

void TFormMessageDlg::edMsgAnchorClicked(const QUrl& url) { OpenWebLink(url); }

namespace {

// Call it once the dialog is filled, because the title and button captions are read here and
// handed to ExecModal with the text and kind.
int Run(TFormMessageDlg& dialog, const QString& text, int kind)
{
    return ExecModal(dialog,
                     {QLatin1String(kForm), dialog.windowTitle(), text, kind, dialog.ButtonCaptions(), &dialog});
}

}  // namespace

int ShowMessageDlg(const QString& text, int kind, TMsgDlgButtons buttons)
{
    TFormMessageDlg dialog(QApplication::activeWindow());
    dialog.SetMessage(text);
    dialog.SetKind(kind);
    // The mask keeps the low eleven flags, so higher ones are ignored by this entry point.
    dialog.BuildButtons(buttons & 0x7FF, false, {});
    dialog.FocusButton(0);
    return Run(dialog, text, kind);
}

int ShowMessageDlgEx(const QString& text, int kind, TTernMsgDlgButtons buttons, tagTTernMsgDlgParams* params)
{
    TFormMessageDlg dialog(QApplication::activeWindow());
    // The check box comes before the text, so the first fit already leaves room for it.
    if (params && params->ShowCheckBox) dialog.ShowCheckBox(params->CheckBoxCaption, params->CheckBoxChecked);
    if (params && params->UseCountdown) dialog.StartCountdown(params->CountdownSeconds);
    dialog.SetMessage(text);
    dialog.SetKind(kind);
    dialog.BuildButtons(buttons, true, params ? params->ExtraButtons : QStringList());
    dialog.FocusButton(params ? params->ExtraButtonOption : 0);
    const int result = Run(dialog, text, kind);
    // Written back whichever button closed the box, and false when no check box was shown.
    if (params) params->CheckBoxChecked = dialog.CheckBoxChecked();
    return result;
}

}  // namespace chimesmith
