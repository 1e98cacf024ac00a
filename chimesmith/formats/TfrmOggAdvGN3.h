// The "OGG - Advanced" dialog: a nominal bitrate alone, a nominal bitrate between a minimum and a
// maximum (variable bitrate), or a quality. It holds no settings object: the output-format model
// puts the stored values in, shows it, and reads them back after OK. Bitrates go in and out as
// values in kbit/s of the rate's and layout's row.
#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <functional>
#include <vector>

class TfrmOggAdvGN3 : public QDialog {
    Q_OBJECT
public:
    enum Mode { kModeVbr = 1, kModeQuality = 2, kModeNominal = 9 };
    static constexpr const char* kHelpTopic = "/Appendix/FileFormatSettings/OGGVorbissettings.htm";
    static const int OggSampleRates[9];

    explicit TfrmOggAdvGN3(QWidget* parent = nullptr);

    void SetMode(int mode);
    int GetMode() const;
    void SetMinBitrate(int kbps);
    int GetMinBitrate() const { return At(sldrMinBitrate->value()); }
    void SetMaxBitrate(int kbps);
    int GetMaxBitrate() const { return At(sldrMaxBitrate->value()); }
    void SetBitrate(int kbps);
    int GetBitrate() const { return At(sldrBitrate->value()); }
    int GetBitrateIndex() const { return sldrBitrate->value(); }
    void SetQuality(int q) { sldrQuality->setValue(q); }
    int GetQuality() const { return sldrQuality->value(); }
    void SetChannels(int channels);
    void SetSampleRate(int hz);
    int IndexOfBitrate(int kbps) const;
    static int IndexOfSampleRate(int hz);

    // The group boxes carry their mode's check box at their head.
    QGroupBox* gbQuality;
    QCheckBox* chQuality;
    QSlider* sldrQuality;
    QGroupBox* gbVBR;
    QCheckBox* chVbr;
    QSlider* sldrBitrate;
    QLabel* lblBitrate;
    QSlider* sldrMinBitrate;
    QLabel* lblMinBitrate;
    QSlider* sldrMaxBitrate;
    QLabel* lblMaxBitrate;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void sldrBitrateChange();
    void sldrMinBitrateChange();
    void sldrMaxBitrateChange();
    void sldrQualityChange();
    void chVbrClick();
    void chQualityClick();
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void wireEvents();
    void UpdateBitrateRange();
    void UpdateLabels();
    std::vector<int> Row() const;
    int At(int position) const;

    int m_rateIndex = 1;
    int m_channelIndex = 1;
    QString m_nominalPrefix = QStringLiteral("Current nominal bitrate: ");
    QString m_minPrefix = QStringLiteral("Current min bitrate: ");
    QString m_maxPrefix = QStringLiteral("Current max bitrate: ");
    QString m_kbitSuffix = QStringLiteral(" kbit");
};
