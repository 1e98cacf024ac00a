// Binds the recording settings dialog's controls to its recorder: the inputs of the current device
// as radio boxes, their volume and balance, the advanced controls, and a test capture whose levels
// move the two level bars. UI thread (the recorder's events arrive on it).
#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QWidget>
#include <vector>

#include "interfaces/suite_devices.h"
#include "platform/com/com.h"

class TLumAmpBarS;

class CDevices : public IDispEventImpl<_IAudioRecord3EventsHandler> {
public:
    static constexpr int kBoxHeight = 17;
    static constexpr int kBalanceScale = 10;

    CDevices() = default;
    ~CDevices();
    CDevices(const CDevices&) = delete;
    CDevices& operator=(const CDevices&) = delete;

    // `inputCombo` and `balanceSlider` may be none.
    void Bind(QPushButton* testButton, QPushButton* advancedButton, QComboBox* deviceCombo, QComboBox* inputCombo,
              QWidget* inputPanel, QSlider* volumeSlider, QSlider* balanceSlider, TLumAmpBarS* levelBar1,
              TLumAmpBarS* levelBar2, IAudioRecord3* recorder, const QString& testText, const QString& stopText,
              const QString& advancedText);
    // The inputs of the recorder's current device.
    void FillInputs();
    // Takes the checked input as the current one, selects it for recording and shows its settings.
    void SelectInput();
    void OnInputComboClick();
    void OnVolumeChange();
    void OnBalanceChange();
    void OnAdvancedClick();
    // Starts or stops the test capture.
    void ToggleTest();
    bool Testing() const { return m_testing; }
    int CurrentInput() const { return m_currentInput; }
    // Checks the radio box of an input (as a user would) and selects it.
    void CheckInput(int index);
    const std::vector<QRadioButton*>& InputBoxes() const { return m_inputBoxes; }

    // Recorder events.
    HRESULT EndArrayRecord(VARIANT frames) override;
    HRESULT Timer(LONGLONG position, SAFEARRAY** levels) override;

private:
    void ShowInputSettings();
    void MakeInputCurrent();

    QPushButton* m_testButton = nullptr;
    QPushButton* m_advancedButton = nullptr;
    QComboBox* m_deviceCombo = nullptr;
    QComboBox* m_inputCombo = nullptr;
    QWidget* m_inputPanel = nullptr;
    QSlider* m_volumeSlider = nullptr;
    QSlider* m_balanceSlider = nullptr;
    TLumAmpBarS* m_levelBar1 = nullptr;
    TLumAmpBarS* m_levelBar2 = nullptr;
    CComPtr<IAudioRecord3> m_recorder;
    QString m_testText, m_stopText, m_advancedText;
    std::vector<QRadioButton*> m_inputBoxes;
    std::vector<QMetaObject::Connection> m_connections;
    bool m_testing = false;
    int m_currentInput = 0;
    int m_inputCount = 0;
};
