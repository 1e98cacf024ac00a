// The skinned message dialog TFormMessageDlg and its two entry points. Results: 1 OK, 2 Cancel,
// 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, 8 All, 9 No to all, 10 Yes to all, 11 Help, 12 Save,
// 13 Save all, 14 Save as, 15 Not save, 16 Open, 17 Open folder, 20 + i extra button i; Esc, the
// close box and the end of a countdown give 2.
#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTimer;
class QUrl;

namespace chimesmith {

enum TMsgDlgType { mtWarning = 0, mtError = 1, mtInformation = 2, mtConfirmation = 3, mtCustom = 4 };

// Bits of the button sets; ShowMessageDlg takes bits 0 to 10.
enum TTernMsgDlgBtn {
    tmbYes,
    tmbNo,
    tmbOK,
    tmbCancel,
    tmbAbort,
    tmbRetry,
    tmbIgnore,
    tmbAll,
    tmbNoToAll,
    tmbYesToAll,
    tmbHelp,
    tmbSave,
    tmbSaveAll,
    tmbSaveAs,
    tmbNotSave,
    tmbOpen,
    tmbOpenFolder
};
using TMsgDlgButtons = uint16_t;
using TTernMsgDlgButtons = uint32_t;
constexpr uint32_t MsgBtn(TTernMsgDlgBtn b) { return 1u << b; }

struct tagTTernMsgDlgParams {
    bool ShowCheckBox = false;
    bool CheckBoxChecked = false;
    QString CheckBoxCaption;
    bool UseCountdown = false;
    int32_t CountdownSeconds = 10;
    QStringList ExtraButtons;
    int32_t ExtraButtonOption = 0;
};

int ShowMessageDlg(const QString& text, int kind, TMsgDlgButtons buttons);
int ShowMessageDlgEx(const QString& text, int kind, TTernMsgDlgButtons buttons, tagTTernMsgDlgParams* params);

class TFormMessageDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int MinWidth = 280, MaxWidth = 640, MinHeight = 140, MaxHeight = 480;

    explicit TFormMessageDlg(QWidget* owner = nullptr);

    void SetMessage(const QString& text);
    void SetKind(int kind);
    // Builds the buttons of the set in the order of the entry point (extended = ShowMessageDlgEx).
    void BuildButtons(TTernMsgDlgButtons buttons, bool extended, const QStringList& extra);
    void FocusButton(int index);
    void ShowCheckBox(const QString& caption, bool checked);
    bool CheckBoxChecked() const;
    void StartCountdown(int seconds);
    void UpdateCaption();

    const QList<QPushButton*>& Buttons() const { return m_buttons; }
    QStringList ButtonCaptions() const;

    // Esc and the close box: Cancel (2).
    void reject() override { done(2); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void wireEvents();
    void TimerTimer();
    void edMsgAnchorClicked(const QUrl& url);
    void LayoutPanels();
    void PlaceButtons();
    void FitMessage();
    int CheckBoxSpace() const;
    void ResizeWithinLimits(int width, int height);

    QFrame* pnlMain;
    QLabel* imgWarning;
    QLabel* imgError;
    QLabel* imgInformation;
    QLabel* imgConfirmation;
    QTextBrowser* edMsg;
    QCheckBox* chbCheck;
    QFrame* Bevel;
    QFrame* pnlBtns;
    QTimer* Timer;

    QList<QPushButton*> m_buttons;
    int m_kind = mtCustom;
    int m_countdown = 0;
    bool m_fitting = false;
};

}  // namespace chimesmith
