// The " MP3 - Advanced" dialog: edits one MP3 settings object of the suite (encoder values, named
// presets, filters, VBR and expert flags). The output-format model binds its object before each
// show and stores the values after OK. Its bitrate table also fills the save dialog's MP3 list.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <functional>
#include <vector>

#include "interfaces/suite_files.h"
#include "platform/com/com.h"

class TfrmMP3AdvPW3 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRateCount = 9;
    static constexpr int kRowLength = 13;
    static const int Mp3SampleRates[kRateCount];
    static const int MaxVbrBitrates[kRateCount][kRowLength];
    static constexpr const char* kHelpTopic = "/Appendix/FileFormatSettings/MP3settings.htm";

    explicit TfrmMP3AdvPW3(QWidget* parent = nullptr);

    // Holds `settings` (or, with none and none held, a new object) and shows its values.
    void BindSettings(IAudioFormatMP3* settings);
    // Writes the controls into the held object and returns it (one more reference for the caller).
    IAudioFormatMP3* StoreSettings();
    IAudioFormatMP3* Settings() const { return m_settings; }

    void SetSampleRate(int hz);
    int GetSampleRate() const { return Mp3SampleRates[m_rateIndex]; }
    void SetBitrate(int kbps);
    int GetBitrate() const;
    int GetBitrateCount() const { return slMaximumVBRBitrate->maximum() + 1; }
    int BitrateAt(int position) const;
    int IndexOfBitrate(int kbps) const;
    static int IndexOfSampleRate(int hz);
    void SetPresetIndex(int position);
    int GetPresetIndex() const { return PresetCombo->currentIndex(); }
    void SetAltPresetIndex(int position);
    int GetAltPresetIndex() const { return AltPresetCombo->currentIndex(); }

    QTabWidget* PageControl;
    QComboBox* cmbChannels;
    QSlider* slEncoderQuality;
    QComboBox* PresetCombo;
    QComboBox* AltPresetCombo;
    QCheckBox* chHFilt;
    QSpinBox* udHFiltF;
    QLabel* lbHFiltW;
    QSpinBox* udHFiltW;
    QCheckBox* chLFilt;
    QSpinBox* udLFiltF;
    QLabel* lbLFiltW;
    QSpinBox* udLFiltW;
    QComboBox* cmbCodingMethod;
    QGroupBox* gbMaximumVBRBitrate;
    QSlider* slMaximumVBRBitrate;
    QLabel* lbMaximumVBRBitrate;
    QLabel* lbVbrQ;
    QSlider* udVbrQ;
    QGroupBox* gbAdvanced;
    QCheckBox* chWriteVBRHeader;
    QCheckBox* chStrictly;
    QLabel* lbABR;
    QSpinBox* udABR;
    QCheckBox* chCRCChecksums;
    QCheckBox* chISOMPEG;
    QCheckBox* chAllowBlockTypes;
    QCheckBox* chShortBlocks;
    QCheckBox* chBitReservoir;
    QComboBox* cmbATHControl;
    QComboBox* cmbDeemphasis;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnOkDrawImageClick();
    void btnCancelDrawImageClick();
    void chHFiltClick();
    void chLFiltClick();
    void cmbCodingMethodClick();
    void slMaximumVBRBitrateChange();
    void slVbrQualityChange();
    void PresetComboClick();
    void AltPresetComboClick();
    void cmbChannelsClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void wireEvents();
    // The object's values when the dialog opened, put back by Cancel (presets write into the
    // object while the dialog is open).
    void TakeSnapshot();
    void RestoreSnapshot();
    void LoadControls();
    void ResetPresets();
    void UpdateBitrateRange();
    const int* Row() const { return MaxVbrBitrates[m_rateIndex]; }
    bool EnsureSettings();

    CComPtr<IAudioFormatMP3> m_settings;
    int m_rateIndex = 1;
    int m_bitrateIndex = 8;
    bool m_updating = false;
    std::vector<LONG> m_snapshot;
    QString m_bitratePrefix = QStringLiteral("Current bitrate: ");
    QString m_bitrateSuffix = QStringLiteral(" kbit");
    QString m_qualityPrefix = QStringLiteral("VBR Quality:");
};
