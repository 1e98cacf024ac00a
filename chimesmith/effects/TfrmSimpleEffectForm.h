// The dialog of the effects without parameters (Reverse 14, Invert 15): a description, Preview,
// OK and Cancel. The caller sets m_effectId and m_editor, shows it and calls ApplyEffect on OK.
#pragma once

#include "chimesmith/effects/EffectCatalogue.h"

#include <QDialog>

#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;

namespace effects {

class TfrmSimpleEffectForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSimpleEffectForm(QWidget* owner = nullptr);

    void SetHelpFolder(const QString& folder);
    void ApplyEffect();
    void EnableParameterControls(bool enable);
    // Closing with any result stops a running preview first.
    void done(int result) override;

    TEffectId m_effectId = 0;
    IAudioEditor3* m_editor = nullptr;  // not owned
    bool m_previewOn = false;
    QString m_helpFolder;
    QString m_helpFile;
    QString m_previewText;
    std::vector<QString> texts;

    QGroupBox* gbEffectDescription;
    QLabel* lblEffectDescription;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnPreview;
    QPushButton* btnToFavorites;

    void btnPreviewClick();
    void btnToFavoritesClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void wireEvents();
    void FormShow();
    void FormClose();
    void StopPreview();
};

}  // namespace effects
