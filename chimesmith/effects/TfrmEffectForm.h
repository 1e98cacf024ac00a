// The parametric effect dialog: one panel per group of effects with slider and edit pairs, the
// effect's presets, Preview (the editor plays the selection through the effect while sliders
// move) and OK. Built from the effect catalogue. The caller sets m_effectId and m_editor, shows
// it modally and calls ApplyEffect on OK; ApplyPreset applies a stored preset without showing it.
#pragma once

#include "chimesmith/effects/EffectCatalogue.h"
#include "chimesmith/effects/JXPresets.h"

#include <QDialog>

#include <array>
#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

namespace effects {

class TPresetsDocument;

// The menu of one profile and the handler of its items (both may be absent).
struct TPresetMenu {
    QMenu* menu = nullptr;
    JXPresets::ClickHandler onClick;
};

class TfrmEffectForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmEffectForm(QWidget* owner = nullptr);
    ~TfrmEffectForm() override;

    void BindPresets(TPresetsDocument* document, const QString& helpFolder,
                     const std::array<TPresetMenu, kProfileCount>& menus = {});
    void ApplyEffect();
    void ApplyPreset(int index);
    void EnableParameterControls(bool enable);
    // Closing with any result stops a running preview first.
    void done(int result) override;
    // The controller of a profile (null before BindPresets).
    JXPresets* Presets(int profileIndex) const;

    TEffectId m_effectId = 0;
    IAudioEditor3* m_editor = nullptr;  // not owned
    bool m_previewOn = false;
    bool m_loadingPreset = false;
    int m_variant = 0;
    bool m_variantRestarted = false;
    QString m_helpFolder;
    QString m_helpFile;
    QString m_stopText;
    QString m_previewText;
    std::vector<QString> texts;

    QGroupBox* gbEffectDescription;
    QLabel* lblEffectDescription;
    QGroupBox* pnlPresets;
    QListWidget* lvPresets;
    QPushButton* btnAddPreset;
    QPushButton* btnDeletePreset;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnHelp;
    QPushButton* btnToFavorites;
    QPushButton* btnPreview;
    QCheckBox* cbNormDCBias = nullptr;
    QRadioButton* rb64 = nullptr;
    QRadioButton* rb256 = nullptr;
    QRadioButton* rb1024 = nullptr;
    QRadioButton* rb4096 = nullptr;
    QRadioButton* rbLowPass = nullptr;
    QRadioButton* rbHighPass = nullptr;
    QRadioButton* rbBandPass = nullptr;
    QRadioButton* rbLowShelf = nullptr;
    QRadioButton* rbHighShelf = nullptr;
    std::array<QGroupBox*, kPanelCount> m_panels{};

    void btnPreviewClick();
    void btnAddPresetClick();
    void btnDeletePresetClick();
    void btnHelpClick();
    void btnToFavoritesClick();
    void lvPresetsListBoxClick();
    void lvPresetsListBoxDblClick();
    void lvPresetsListBoxKeyPress(int key);
    void rbLowPassClick();
    void rbLowShelfClick();
    void rb64Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One slider with its edit, of one parameter of one panel.
    struct TSliderPair {
        QSlider* slider;
        QSpinBox* edit;
        const TEffectParam* param;
    };

    void wireEvents();
    void BuildPanel(int panel);
    void FormShow();
    void FormClose();
    // The effect the dialog shows (Amplify for identifiers it has no panel for).
    TEffectId ShownEffect() const;
    bool HasMethod() const;
    void SliderChange(size_t pair);
    void EditChange(size_t pair);
    void UpdatePreview();
    void ClearListSelection();
    void VariantChange(const TEffectParam& group);
    int FftVariant() const;
    int PassVariant() const;  // -1 when no button is checked
    int ShelfVariant() const;
    // The panel's values in stored order; a filter kind is 0 when no button is checked (and
    // omitted when `forPreset`).
    std::vector<int> CurrentValues(TEffectId id, bool forPreset) const;
    void ParamsToControls(const TXMLParamsType& params);
    void ControlsToParams(TXMLParamsType params);
    // Missing values filled with the defaults (the user is told) and all fitted to the ranges.
    std::vector<int> CompletePreset(TEffectId id, std::vector<int> values);
    const TSliderPair* PairOf(const TEffectParam& param) const;
    // Takes up the file again when another program changed it; true when it did.
    bool RefreshFromFile();
    void StopEditor();

    std::vector<TSliderPair> m_pairs;
    std::vector<std::unique_ptr<JXPresets>> m_effectPresets;
    JXPresets* m_currentPresets = nullptr;
    TPresetsDocument* m_presetsDoc = nullptr;  // not owned
};

}  // namespace effects
