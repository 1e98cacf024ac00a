/*
 * Builds the recording dialog in code, creates its own recorder and writes the user's choices
 * straight into that recorder while the dialog is open. Each showing reads the recorder's current
 * device, lists the enabled ones, selects the matching entry and remembers the device and input
 * selected then. A CDevices object, bound at the first showing that finds a listed device, fills
 * the inputs and runs the test capture. OK therefore has nothing to copy and only ends a running
 * test, while Cancel has to select the remembered device and input again.
 */
#include "chimesmith/formats/TfrmSetRecord.h"

#include <QSignalBlocker>

#include "chimesmith/controls/FormWidgets.h"
#include "chimesmith/formats/CheckedCall.h"
#include "chimesmith/formats/TLumAmpBarS.h"
#include "chimesmith/formats/TfrmAdv.h"

namespace {

QLabel* Label(QWidget* parent, const char* text, int x, int y)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->move(x, y);
    return l;
}

QSlider* Slider(QWidget* parent, const char* name, int max, int value, QRect geometry)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    // The range must come before the value: a new QSlider ends at 99 and would clamp a start value
    // such as 6553.
    s->setRange(0, max);
    s->setValue(value);
    s->setGeometry(geometry);
    return s;
}

}  // namespace

TfrmSetRecord::TfrmSetRecord(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSetRecord"));
    setWindowTitle(QStringLiteral("Record Settings"));
    setFixedSize(448, 315);
    Label(this, "Device:", 12, 12);
    Device = new QComboBox(this);
    Device->setObjectName(QStringLiteral("Device"));
    Device->setGeometry(12, 30, 424, 22);
    pnlLines = new QWidget(this);
    pnlLines->setObjectName(QStringLiteral("pnlLines"));
    pnlLines->setGeometry(12, 60, 424, 100);
    Label(this, "Balance", 12, 198);
    tbBalance = Slider(this, "tbBalance", 10, 5, QRect(80, 196, 356, 22));
    Label(this, "Gain", 12, 224);
    tbVolume = Slider(this, "tbVolume", 65535, 6553, QRect(80, 222, 356, 22));
    btnAdvanced = formwidgets::NamedButton(this, "btnAdvanced", QStringLiteral("Advanced..."), QRect(12, 252, 100, 23));
    AmpBar1 = new TLumAmpBarS(this);
    AmpBar1->setObjectName(QStringLiteral("AmpBar1"));
    AmpBar1->setGeometry(12, 166, 209, 10);
    AmpBar2 = new TLumAmpBarS(this);
    AmpBar2->setObjectName(QStringLiteral("AmpBar2"));
    AmpBar2->setGeometry(12, 178, 209, 10);
    for (TLumAmpBarS* bar : {AmpBar1, AmpBar2}) {
        bar->SetStyle(0);
        bar->SetValue(0);
        bar->SetBorderStyle(1);
        bar->hide();
    }
    btnTest = formwidgets::NamedButton(this, "btnTest", m_testText, QRect(336, 252, 100, 23));
    btnOk = formwidgets::NamedButton(this, "btnOk", QStringLiteral("OK"), QRect(256, 282, 85, 23));
    btnCancel = formwidgets::NamedButton(this, "btnCancel", QStringLiteral("Cancel"), QRect(351, 282, 85, 23));

    AtlCreateRunning(CLSID_AudioRecord3, m_recorder);
    if (m_recorder) m_recorder->SetAdditionalParam(CComBSTR("LevelEnabled"), CComVariant(true));
    wireEvents();
}

TfrmSetRecord::~TfrmSetRecord()
{
    // CDevices was bound to the dialog's widgets as well as to the recorder; at this point both
    // still exist, since child widgets are deleted later, in the QWidget destructor.
    m_devices.reset();  // before the recorder
}

void TfrmSetRecord::wireEvents()
{
    connect(Device, &QComboBox::currentIndexChanged, this, &TfrmSetRecord::DeviceClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSetRecord::btnOkClick);
    // Goes to the virtual reject, the path Escape takes too, so both ways of leaving restore the
    // remembered selection.
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSetRecord::reject);
}

void TfrmSetRecord::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmSetRecord::ListDevices()
{
    // Clearing and refilling the box changes its current index; unblocked, that would run
    // DeviceClick in the middle of the enumeration.
    const QSignalBlocker block(Device);
    Device->clear();
    LONG count = 0;
    FORMATS_CHECKED(m_recorder->get_devInputCount(&count));
    // Device numbers start at 1, and the getters below describe the device selected by
    // put_devInputNum, so the loop moves the recorder's selection. A disabled device is skipped
    // and its number kept as item data: with 1 and 3 enabled, position 1 holds device 3.
    for (LONG i = 1; i <= count; ++i) {
        m_recorder->put_devInputNum(i);
        VARIANT_BOOL enabled = VARIANT_FALSE;
        if (!FORMATS_CHECKED(m_recorder->get_devSrcEnabled(&enabled)) || enabled == VARIANT_FALSE) continue;
        CComBSTR name;
        FORMATS_CHECKED(m_recorder->get_devInputName(&name));
        Device->addItem(QString::fromStdString(BstrToUtf8(name)), int(i));
        FORMATS_CHECKED(m_recorder->get_devInputCount(&count));
    }
}

void TfrmSetRecord::FormShow()
{
    // With the panel 424 wide and the bars at x 12, each becomes 424 - 12 - 18 = 394 wide.
    for (TLumAmpBarS* bar : {AmpBar1, AmpBar2}) bar->resize(pnlLines->width() - bar->x() - 18, bar->height());
    if (!m_recorder) {
        btnTest->setEnabled(false);
        btnAdvanced->setEnabled(false);
        return;
    }
    // Read before ListDevices, which leaves the recorder on another device.
    LONG current = 1;
    FORMATS_CHECKED(m_recorder->get_devInputNum(&current));
    ListDevices();
    LONG count = 0;
    FORMATS_CHECKED(m_recorder->get_devInputCount(&count));
    if (count > 0 && Device->count() > 0) {
        // The entry of the device that was current; a device that is not listed gives the first.
        int position = Device->findData(int(current));
        if (position < 0) position = 0;
        m_recorder->put_devInputNum(Device->itemData(position).toInt());
        if (!m_devices) {
            m_devices = std::make_unique<CDevices>();
            m_devices->Bind(btnTest, btnAdvanced, Device, nullptr, pnlLines, tbVolume, tbBalance, AmpBar1, AmpBar2,
                            m_recorder, m_testText, m_stopText, m_advancedText);
        }
        {
            const QSignalBlocker block(Device);
            Device->setCurrentIndex(position);
        }
        // The blocked index change sent no signal, so the inputs are filled by this direct call.
        // It needs m_devices, and must precede the reading of CurrentInput below.
        DeviceClick();
        // A position in the box, not a device number; Cancel passes it to setCurrentIndex.
        m_savedDevice = position;
        m_savedInput = m_devices->CurrentInput();
    }
    btnAdvanced->setEnabled(TfrmAdv::AdvancedControlCount(m_recorder) > 0);
    btnTest->setEnabled(count > 0);
}

void TfrmSetRecord::DeviceClick()
{
    if (!m_devices || Device->currentIndex() < 0) return;
    m_recorder->put_devInputNum(Device->currentData().toInt());
    m_devices->FillInputs();
    m_devices->SelectInput();
}

void TfrmSetRecord::btnOkClick()
{
    // ToggleTest also starts a test, so it is called only while one is running.
    if (m_devices && m_devices->Testing()) m_devices->ToggleTest();
    accept();
}

void TfrmSetRecord::btnCancelClick()
{
    if (m_devices && m_devices->Testing()) m_devices->ToggleTest();
    LONG count = 0;
    if (!m_devices || !m_recorder || !FORMATS_CHECKED(m_recorder->get_devInputCount(&count)) || count <= 0) return;
    {
        const QSignalBlocker block(Device);
        Device->setCurrentIndex(m_savedDevice);
    }
    // Refills the inputs for the restored device first; checking the saved input before that would
    // be overridden by SelectInput.
    DeviceClick();
    m_devices->CheckInput(m_savedInput);
}

void TfrmSetRecord::reject()
{
    btnCancelClick();
    QDialog::reject();
}
