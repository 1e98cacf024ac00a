// The "Record Settings" dialog: the recording device and one of its inputs, the input's gain and
// balance, a test capture with two level bars, and the input's advanced controls. It owns its own
// recorder; after OK the main window reads the recorder's device and CurrentInput().
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <memory>

#include "chimesmith/formats/CDevices.h"
#include "interfaces/suite_devices.h"
#include "platform/com/com.h"

class TLumAmpBarS;

class TfrmSetRecord : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetRecord(QWidget* parent = nullptr);
    ~TfrmSetRecord() override;

    IAudioRecord3* Recorder() const { return m_recorder; }
    CDevices* Devices() const { return m_devices.get(); }
    int CurrentInput() const { return m_devices ? m_devices->CurrentInput() : 0; }

    QComboBox* Device;
    QWidget* pnlLines;
    QSlider* tbBalance;
    QSlider* tbVolume;
    QPushButton* btnAdvanced;
    TLumAmpBarS* AmpBar1;
    TLumAmpBarS* AmpBar2;
    QPushButton* btnTest;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void FormShow();
    void DeviceClick();
    void btnOkClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void wireEvents();
    void ListDevices();

    CComPtr<IAudioRecord3> m_recorder;
    std::unique_ptr<CDevices> m_devices;
    int m_savedDevice = 0;
    int m_savedInput = 0;
    QString m_testText = QStringLiteral("Test device");
    QString m_stopText = QStringLiteral("Stop test");
    QString m_advancedText = QStringLiteral("Advanced properties for");
};
