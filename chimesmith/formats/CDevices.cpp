/*
 * Drives a recorder's input choice, volume, balance and test capture from a set of Qt widgets.
 * Bind comes first, because the other methods use the stored pointers. FillInputs then lists the
 * inputs and notes the selected one in m_currentInput, a zero-based position that the handlers
 * turn into the recorder's one-based input number. The recorder holds one input number at a time,
 * so the handlers set it again before they read or write an input's settings. ToggleTest
 * subscribes to the recorder's events and opens the device, after which Timer feeds the level bars
 * until the next toggle.
 */
#include "chimesmith/formats/CDevices.h"

#include <QSignalBlocker>

#include "chimesmith/formats/CheckedCall.h"
#include "chimesmith/shell/Answerer.h"
#include "chimesmith/formats/TLumAmpBarS.h"
#include "chimesmith/formats/TfrmAdv.h"

namespace {

// VARIANT_TRUE is -1, so testing against VARIANT_FALSE also accepts a getter that answers 1.
bool IsTrue(VARIANT_BOOL b) { return b != VARIANT_FALSE; }

QString Text(BSTR s) { return QString::fromStdString(BstrToUtf8(s)); }

}  // namespace

CDevices::~CDevices()
{
    // Stopping the test touches the widgets and the recorder, so both must still be alive here.
    if (m_testing) ToggleTest();
    // The connected lambdas capture this and have no context object, so Qt would go on calling
    // them after this object is gone.
    for (auto& c : m_connections) QObject::disconnect(c);
    qDeleteAll(m_inputBoxes);
}

void CDevices::Bind(QPushButton* testButton, QPushButton* advancedButton, QComboBox* deviceCombo, QComboBox* inputCombo,
                    QWidget* inputPanel, QSlider* volumeSlider, QSlider* balanceSlider, TLumAmpBarS* levelBar1,
                    TLumAmpBarS* levelBar2, IAudioRecord3* recorder, const QString& testText, const QString& stopText,
                    const QString& advancedText)
{
    m_testButton = testButton;
    m_advancedButton = advancedButton;
    m_deviceCombo = deviceCombo;
    m_inputCombo = inputCombo;
    m_inputPanel = inputPanel;
    m_volumeSlider = volumeSlider;
    m_balanceSlider = balanceSlider;
    m_levelBar1 = levelBar1;
    m_levelBar2 = levelBar2;
    m_recorder = recorder;
    m_testText = testText;
    m_stopText = stopText;
    m_advancedText = advancedText;
    m_inputBoxes.clear();
    m_connections.push_back(QObject::connect(m_volumeSlider, &QSlider::valueChanged, [this] { OnVolumeChange(); }));
    if (m_balanceSlider)
        m_connections.push_back(
            QObject::connect(m_balanceSlider, &QSlider::valueChanged, [this] { OnBalanceChange(); }));
    m_connections.push_back(QObject::connect(m_advancedButton, &QPushButton::clicked, [this] { OnAdvancedClick(); }));
    m_connections.push_back(QObject::connect(m_testButton, &QPushButton::clicked, [this] { ToggleTest(); }));
    if (m_inputCombo)
        m_connections.push_back(QObject::connect(m_inputCombo, &QComboBox::activated, [this] { OnInputComboClick(); }));
}

void CDevices::FillInputs()
{
    // If the getter fails, the count stays 0 and the list ends up empty.
    LONG count = 0;
    FORMATS_CHECKED(m_recorder->get_srcInputCount(&count));
    if (m_inputCombo) {
        const QSignalBlocker block(m_inputCombo);
        m_inputCombo->clear();
        m_inputCount = count;
        for (int i = 0; i < count; ++i) {
            // The name and selection getters answer for the input number set last. With three
            // inputs and the second selected, the loop leaves the recorder at 3 and m_currentInput
            // at 1, which is why MakeInputCurrent runs before later access.
            m_recorder->put_srcInputNum(i + 1);
            CComBSTR name;
            FORMATS_CHECKED(m_recorder->get_srcInputName(&name));
            m_inputCombo->addItem(Text(name));
            VARIANT_BOOL selected = VARIANT_FALSE;
            if (FORMATS_CHECKED(m_recorder->get_srcSelect(&selected)) && IsTrue(selected)) {
                m_inputCombo->setCurrentIndex(i);
                m_currentInput = i;
            }
        }
        return;
    }
    if (!m_inputPanel) return;
    // The old boxes are children of the panel and would stay visible under the new ones if they
    // were not deleted first.
    qDeleteAll(m_inputBoxes);
    m_inputBoxes.clear();
    m_inputCount = count;
    for (int i = 0; i < count; ++i) {
        m_recorder->put_srcInputNum(i + 1);
        CComBSTR name;
        FORMATS_CHECKED(m_recorder->get_srcInputName(&name));
        auto* box = new QRadioButton(Text(name), m_inputPanel);
        box->setObjectName(QStringLiteral("rbInput%1").arg(i));
        box->setFocusPolicy(Qt::StrongFocus);
        // Rows are stacked by position: the third box (i = 2) starts at y = 2 * 17 + 2 = 36.
        box->setGeometry(2, i * kBoxHeight + 2, m_inputPanel->width() - 4, kBoxHeight);
        box->setCursor(Qt::PointingHandCursor);
        VARIANT_BOOL selected = VARIANT_FALSE;
        if (FORMATS_CHECKED(m_recorder->get_srcSelect(&selected)) && IsTrue(selected)) {
            // setChecked does not emit clicked, so filling the panel does not run SelectInput.
            box->setChecked(true);
            m_currentInput = i;
        }
        // This connection is not stored because it ends with the box.
        QObject::connect(box, &QRadioButton::clicked, [this] { SelectInput(); });
        box->show();
        m_inputBoxes.push_back(box);
    }
}

void CDevices::MakeInputCurrent() { m_recorder->put_srcInputNum(m_currentInput + 1); }

void CDevices::ShowInputSettings()
{
    // Acts on whichever input the recorder points at, so callers run MakeInputCurrent first.
    m_recorder->put_srcSelect(VARIANT_TRUE);
    VARIANT_BOOL enabled = VARIANT_FALSE;
    LONG value = 0;
    {
        // Without the blocker, setValue would fire OnVolumeChange and write the value just read
        // back to the recorder. A getter that fails leaves its part of the slider unchanged.
        const QSignalBlocker block(m_volumeSlider);
        if (FORMATS_CHECKED(m_recorder->get_srcVolumeEnabled(&enabled))) m_volumeSlider->setEnabled(IsTrue(enabled));
        if (FORMATS_CHECKED(m_recorder->get_srcVolume(&value))) m_volumeSlider->setValue(value);
    }
    if (m_balanceSlider) {
        const QSignalBlocker block(m_balanceSlider);
        if (FORMATS_CHECKED(m_recorder->get_srcVolumeBalanceEnabled(&enabled)))
            m_balanceSlider->setEnabled(IsTrue(enabled));
        // Integer division drops the remainder: a balance of 57 shows as 5, which would be written
        // back as 50 if the slider's signals were not blocked.
        if (FORMATS_CHECKED(m_recorder->get_srcVolumeBalance(&value))) m_balanceSlider->setValue(value / kBalanceScale);
    }
    // Only an input with advanced controls has anything to show.
    m_advancedButton->setEnabled(TfrmAdv::AdvancedControlCount(m_recorder) > 0);
}

void CDevices::SelectInput()
{
    // With no box checked, m_currentInput keeps its earlier value.
    for (size_t i = 0; i < m_inputBoxes.size(); ++i)
        if (m_inputBoxes[i]->isChecked()) m_currentInput = int(i);
    MakeInputCurrent();
    ShowInputSettings();
}

void CDevices::CheckInput(int index)
{
    if (index < 0 || index >= int(m_inputBoxes.size())) return;
    // Checking a box from code emits no clicked signal, so SelectInput has to be called
    // explicitly.
    m_inputBoxes[size_t(index)]->setChecked(true);
    SelectInput();
}

void CDevices::OnInputComboClick()
{
    m_currentInput = m_inputCombo->currentIndex();
    MakeInputCurrent();
    ShowInputSettings();
}

void CDevices::OnVolumeChange()
{
    MakeInputCurrent();
    m_recorder->put_srcVolume(m_volumeSlider->value());
}

void CDevices::OnBalanceChange()
{
    if (!m_balanceSlider) return;
    MakeInputCurrent();
    m_recorder->put_srcVolumeBalance(m_balanceSlider->value() * kBalanceScale);
}

void CDevices::OnAdvancedClick()
{
    // The advanced controls belong to the current input, so it is set before the dialog receives
    // the recorder.
    MakeInputCurrent();
    TfrmAdv dialog;
    dialog.SetRecorder(m_recorder, m_advancedText);
    chimesmith::ExecModal(dialog, {QStringLiteral("TfrmAdv")});
}

void CDevices::ToggleTest()
{
    if (!m_testing) {
        m_testing = true;
        // Subscribing before the device opens lets the first events reach Timer and
        // EndArrayRecord.
        DispEventAdvise(m_recorder);
        // Device and input choice stay locked while the test holds the device open.
        m_deviceCombo->setEnabled(false);
        if (m_inputCombo) m_inputCombo->setEnabled(false);
        if (m_inputPanel) m_inputPanel->setEnabled(false);
        // With an input combo, the level bars' parent widget and the advanced button take turns
        // being visible; the stop branch swaps them back.
        if (m_inputCombo) {
            m_levelBar1->parentWidget()->show();
            m_advancedButton->hide();
        }
        m_recorder->OpenDevice(44100, 2, 16, 0);
        m_testButton->setText(m_stopText);
        m_levelBar1->show();
        m_levelBar2->show();
        return;
    }
    m_testing = false;
    m_recorder->CloseDevice();
    m_deviceCombo->setEnabled(true);
    if (m_inputCombo) m_inputCombo->setEnabled(true);
    if (m_inputPanel) m_inputPanel->setEnabled(true);
    if (m_inputCombo) {
        m_levelBar1->parentWidget()->hide();
        m_advancedButton->show();
    }
    m_testButton->setText(m_testText);
    m_levelBar1->hide();
    m_levelBar2->hide();
    // The subscription ends only after CloseDevice, so events raised while closing are still
    // handled.
    DispEventUnadvise();
}

// The test needs only the levels, so each recorded block is fetched just to be destroyed;
// otherwise its memory would pile up during the capture.
HRESULT CDevices::EndArrayRecord(VARIANT)
{
    SAFEARRAY* block = nullptr;
    if (SUCCEEDED(m_recorder->GetRecordedArray(&block)) && block) SafeArrayDestroy(block);
    return S_OK;
}

HRESULT CDevices::Timer(LONGLONG, SAFEARRAY** levels)
{
    // The handler takes ownership of the array: it destroys it and nulls the caller's pointer, so
    // the caller must not use it afterwards.
    if (!levels || !*levels) return S_OK;
    const size_t n = size_t(SafeArrayElementCount(*levels));
    int16_t* p = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(*levels, reinterpret_cast<void**>(&p))) && p) {
        TLumAmpBarS* bars[] = {m_levelBar1, m_levelBar2};
        // Elements are read as 16-bit values, one per bar; an array with a single element moves
        // only the first bar.
        for (size_t i = 0; i < 2 && i < n; ++i) bars[i]->SetValue(p[i]);
        // A safe array cannot be destroyed while its data is locked, so access ends before
        // SafeArrayDestroy.
        SafeArrayUnaccessData(*levels);
    }
    SafeArrayDestroy(*levels);
    *levels = nullptr;
    return S_OK;
}
