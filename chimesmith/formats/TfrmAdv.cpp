/*
 * Builds a dialog whose rows depend on what the recorder reports. SetRecorder comes first; showing
 * the dialog runs FormShow, which drops old rows, builds one per control index and fits the window
 * to them. The row widgets write changes to the recorder at once, so there is nothing to confirm,
 * and closing just deletes the rows.
 */
#include "chimesmith/formats/TfrmAdv.h"

#include <QCheckBox>
#include <QSlider>

#include "chimesmith/formats/CheckedCall.h"

TfrmAdv::TfrmAdv(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAdv"));
    resize(384, 204);
    spSkinStdLabel1 =
        new QLabel(QStringLiteral("These settings can be used to make fine adjustments to your audio."), this);
    spSkinStdLabel1->setObjectName(QStringLiteral("spSkinStdLabel1"));
    spSkinStdLabel1->setGeometry(48, 12, 324, 30);
    spSkinStdLabel1->setWordWrap(true);
    PanelOther = new QGroupBox(QStringLiteral("Other Controls"), this);
    PanelOther->setObjectName(QStringLiteral("PanelOther"));
    PanelOther->setGeometry(12, 48, 360, 113);
    spSkinStdLabel2 = new QLabel(
        QStringLiteral(
            "These settings make other changes to how your audio sounds. See your hardware documentation for details."),
        PanelOther);
    spSkinStdLabel2->setObjectName(QStringLiteral("spSkinStdLabel2"));
    spSkinStdLabel2->setGeometry(12, 20, 336, 44);
    spSkinStdLabel2->setWordWrap(true);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(297, 171, 75, 23);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmAdv::SetRecorder(IAudioRecord3* recorder, const QString& captionPrefix)
{
    m_recorder = recorder;
    m_captionPrefix = captionPrefix;
}

int TfrmAdv::AdvancedControlCount(IAudioRecord3* recorder)
{
    LONG highest = -1;
    if (!recorder || !FORMATS_CHECKED(recorder->get_srcAdvancedCount(&highest))) return 0;
    // The recorder gives the highest index, so 3 means four controls and -1 means none.
    return std::max<LONG>(0, highest + 1);
}

void TfrmAdv::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmAdv::FormShow()
{
    // Rows left from an earlier show go first, or they would lie under the new ones.
    FormClose();
    if (!m_recorder) return;
    CComBSTR input;
    FORMATS_CHECKED(m_recorder->get_srcInputName(&input));
    setWindowTitle(m_captionPrefix + QLatin1Char(' ') + QString::fromStdString(BstrToUtf8(input)));
    const int count = AdvancedControlCount(m_recorder);
    for (int id = 0; id < count; ++id) BuildRow(id);
    // The panel keeps its designed 113 pixels plus 29 per row: three controls make it 200 high,
    // which puts the Close button at 258 and the dialog's height at 291.
    PanelOther->resize(PanelOther->width(), count * kRowHeight + 113);
    btnClose->move(btnClose->x(), PanelOther->geometry().bottom() + 1 + 10);
    resize(width(), btnClose->geometry().bottom() + 1 + 10);
}

void TfrmAdv::BuildRow(int id)
{
    CComVariant value;
    CComBSTR name;
    FORMATS_CHECKED(m_recorder->get_srcAdvancedValue(id, &value));
    FORMATS_CHECKED(m_recorder->get_srcAdvancedName(id, &name));
    const QString text = QString::number(id + 1) + QLatin1Char(' ') + QString::fromStdString(BstrToUtf8(name));
    const int top = id * kRowHeight + kFirstRowTop;
    // The type of the value picks the control: a boolean gets a check box, anything else a slider.
    if (value.vt == VT_BOOL) {
        auto* box = new QCheckBox(text, PanelOther);
        box->setObjectName(QStringLiteral("ch%1").arg(id));
        box->setProperty("Tag", id);
        box->setGeometry(12, top, 220, kRowHeight);
        box->setChecked(value.boolVal != VARIANT_FALSE);
        // Connected after setChecked, so loading the current state is not written back to the
        // recorder.
        connect(box, &QCheckBox::toggled, this, [this, id](bool on) { CheckClick(id, on); });
        box->show();
        m_built << box;
        return;
    }
    CComVariant number;
    VariantChangeType(&number, &value, 0, VT_I4);
    auto* slider = new QSlider(Qt::Horizontal, PanelOther);
    slider->setObjectName(QStringLiteral("tb%1").arg(id));
    slider->setProperty("Tag", id);
    slider->setGeometry(9, top, 109, kRowHeight);
    slider->setMaximum(65535);
    // A value that could not be turned into a VT_I4 shows as 0.
    slider->setValue(number.vt == VT_I4 ? number.lVal : 0);
    connect(slider, &QSlider::valueChanged, this, [this, id](int position) { SliderChange(id, position); });
    auto* label = new QLabel(text, PanelOther);
    label->setGeometry(120, top, 230, kRowHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The panel is already visible when rows are built from showEvent, and Qt does not show
    // children added later by itself.
    slider->show();
    label->show();
    m_built << slider << label;
}

void TfrmAdv::CheckClick(int id, bool checked)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = checked ? VARIANT_TRUE : VARIANT_FALSE;
    m_recorder->put_srcAdvancedValue(id, v);
}

void TfrmAdv::SliderChange(int id, int position)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = position;
    m_recorder->put_srcAdvancedValue(id, v);
}

void TfrmAdv::FormClose()
{
    qDeleteAll(m_built);
    m_built.clear();
}

void TfrmAdv::done(int result)
{
    // Accept and reject both end in done, so the rows go whichever way the dialog is closed.
    FormClose();
    QDialog::done(result);
}
