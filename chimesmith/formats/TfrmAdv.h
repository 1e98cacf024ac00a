// The advanced controls of one recording input: one check box per switch and one slider per level
// that the recorder reports for its current input; every change goes straight to the recorder.
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "interfaces/suite_devices.h"
#include "platform/com/com.h"

class TfrmAdv : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 29;
    static constexpr int kFirstRowTop = 70;

    explicit TfrmAdv(QWidget* parent = nullptr);

    void SetRecorder(IAudioRecord3* recorder, const QString& captionPrefix);
    // The number of advanced controls the recorder reports for its current input (it reports the
    // highest index).
    static int AdvancedControlCount(IAudioRecord3* recorder);

    QGroupBox* PanelOther;
    QLabel* spSkinStdLabel1;
    QLabel* spSkinStdLabel2;
    QPushButton* btnClose;

    void FormShow();
    void FormClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void BuildRow(int id);
    void CheckClick(int id, bool checked);
    void SliderChange(int id, int position);

    CComPtr<IAudioRecord3> m_recorder;
    QString m_captionPrefix;
    QList<QWidget*> m_built;
};
