// The dialog that asks for the name of a new preset (or favourite), made for one question.
#pragma once

#include <QDialog>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace effects {

class TfrmNewPreset : public QDialog {
    Q_OBJECT
public:
    explicit TfrmNewPreset(QWidget* owner = nullptr);

    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* txtPresetName;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    std::vector<QString> texts;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void wireEvents();
    void FormShow();
};

// The name for a new preset: the edit's text as typed on OK, empty on Cancel or when it is blank
// (after a warning).
QString AskPresetName(const QString& proposal, QWidget* owner = nullptr);
QString AskFavoriteName(const QString& proposal, QWidget* owner = nullptr);

}  // namespace effects
