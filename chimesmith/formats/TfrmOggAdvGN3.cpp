/*
 * Lets the user choose an Ogg bitrate, a bitrate held between two limits, or a quality, and keeps
 * the controls consistent with one another. The bitrate sliders hold positions in the row that
 * OutputFormats gives for the current sample rate and channel layout; At and IndexOfBitrate
 * translate between position and kbit/s. A caller therefore sets rate and channels before the
 * bitrates, and the nominal bitrate last, since the limits can drag it. The handlers reach each
 * other through signals and direct calls, and stop once nothing is left to correct.
 */
#include "chimesmith/formats/TfrmOggAdvGN3.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QVBoxLayout>

#include "chimesmith/formats/OutputFormats.h"
#include "chimesmith/shell/TernHelp.h"

// Position 1 has to stay 44100: m_rateIndex starts there, and IndexOfSampleRate falls back to it
// for an unlisted rate.
const int TfrmOggAdvGN3::OggSampleRates[9] = {48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};

namespace {

constexpr int kFullHeight = 256;
constexpr int kShortHeight = 136;

QSlider* Slider(const char* name, int max, int value, QWidget* parent)
{
    auto* s = new QSlider(Qt::Horizontal, parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, max);
    s->setValue(value);
    return s;
}

QLabel* Label(const char* name, const char* text, QWidget* parent)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

TfrmOggAdvGN3::TfrmOggAdvGN3(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOggAdvGN3"));
    setWindowTitle(QStringLiteral("OGG - Advanced"));
    setFixedSize(375, kFullHeight);
    gbQuality = new QGroupBox(this);
    gbQuality->setObjectName(QStringLiteral("gbQuality"));
    chQuality = new QCheckBox(QStringLiteral("Quality (Compression)"), gbQuality);
    chQuality->setObjectName(QStringLiteral("chQuality"));
    // The slider counts hundredths, so 0 to 1000 stands for a quality of 0 to 10.
    sldrQuality = Slider("sldrQuality", 1000, 10, gbQuality);
    sldrQuality->setSingleStep(50);
    sldrQuality->setPageStep(50);
    auto* q = new QGridLayout(gbQuality);
    q->addWidget(chQuality, 0, 0, 1, 3);
    q->addWidget(new QLabel(QStringLiteral("faster"), gbQuality), 1, 0);
    q->addWidget(sldrQuality, 1, 1);
    q->addWidget(new QLabel(QStringLiteral("better"), gbQuality), 1, 2);

    gbVBR = new QGroupBox(this);
    gbVBR->setObjectName(QStringLiteral("gbVBR"));
    chVbr = new QCheckBox(QStringLiteral("VBR"), gbVBR);
    chVbr->setObjectName(QStringLiteral("chVbr"));
    sldrBitrate = Slider("sldrBitrate", 10, 2, gbVBR);
    lblBitrate = Label("lblBitrate", "Bitrate", gbVBR);
    sldrMinBitrate = Slider("sldrMinBitrate", 10, 0, gbVBR);
    lblMinBitrate = Label("lblMinBitrate", "Min Bitrate", gbVBR);
    sldrMaxBitrate = Slider("sldrMaxBitrate", 10, 5, gbVBR);
    lblMaxBitrate = Label("lblMaxBitrate", "Max Bitrate", gbVBR);
    auto* v = new QVBoxLayout(gbVBR);
    for (QWidget* w : std::initializer_list<QWidget*>{chVbr, lblBitrate, sldrBitrate, lblMinBitrate, sldrMinBitrate,
                                                      lblMaxBitrate, sldrMaxBitrate})
        v->addWidget(w);

    btnOk = new QPushButton(QStringLiteral("OK"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(gbQuality, 0, 0, 1, 3);
    layout->addWidget(gbVBR, 1, 0, 1, 3);
    layout->addWidget(btnOk, 2, 1);
    layout->addWidget(btnCancel, 2, 2);
    // Nothing is connected yet, so no handler runs here. The handlers read all three bitrate
    // sliders, which is why wireEvents waits until every control exists.
    UpdateBitrateRange();
    wireEvents();
    // Both boxes start unchecked, which is the nominal mode, and no toggled signal has come to set
    // these states.
    sldrMinBitrate->setEnabled(false);
    sldrMaxBitrate->setEnabled(false);
    sldrQuality->setEnabled(false);
}

void TfrmOggAdvGN3::wireEvents()
{
    connect(sldrBitrate, &QSlider::valueChanged, this, &TfrmOggAdvGN3::sldrBitrateChange);
    connect(sldrMinBitrate, &QSlider::valueChanged, this, &TfrmOggAdvGN3::sldrMinBitrateChange);
    connect(sldrMaxBitrate, &QSlider::valueChanged, this, &TfrmOggAdvGN3::sldrMaxBitrateChange);
    connect(sldrQuality, &QSlider::valueChanged, this, &TfrmOggAdvGN3::sldrQualityChange);
    // toggled also fires for setChecked from code, so SetMode passes through the same handlers as
    // a click.
    connect(chVbr, &QCheckBox::toggled, this, &TfrmOggAdvGN3::chVbrClick);
    connect(chQuality, &QCheckBox::toggled, this, &TfrmOggAdvGN3::chQualityClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::vector<int> TfrmOggAdvGN3::Row() const
{
    return OutputFormats::OggRow(OggSampleRates[m_rateIndex], m_channelIndex);
}

// A position outside the row gives 0, so an empty row reads as 0 kbit.
int TfrmOggAdvGN3::At(int position) const
{
    const auto row = Row();
    return position >= 0 && position < int(row.size()) ? row[size_t(position)] : 0;
}

int TfrmOggAdvGN3::IndexOfSampleRate(int hz)
{
    for (int i = 0; i < 9; ++i)
        if (OggSampleRates[i] == hz) return i;
    return 1;
}

// An empty row gives -1, which QSlider bounds to position 0.
int TfrmOggAdvGN3::IndexOfBitrate(int kbps) const
{
    const auto row = Row();
    for (size_t i = 0; i < row.size(); ++i)
        if (row[i] == kbps) return int(i);
    // Not in the row: its highest bitrate.
    return int(row.size()) - 1;
}

void TfrmOggAdvGN3::UpdateBitrateRange()
{
    const int max = std::max(0, int(Row().size()) - 1);
    // Shrinking a range can move a slider, and its handler would then compare it with sliders not
    // yet adjusted, so signals are blocked. One common maximum cannot break their order: 3, 6, 9
    // under a new maximum of 7 become 3, 6, 7.
    for (QSlider* s : {sldrBitrate, sldrMinBitrate, sldrMaxBitrate}) {
        const QSignalBlocker block(s);
        s->setMaximum(max);
    }
    UpdateLabels();
}

void TfrmOggAdvGN3::UpdateLabels()
{
    auto show = [&](QLabel* label, QSlider* slider, const QString& prefix) {
        const int v = At(slider->value());
        label->setText(prefix + QString::number(v) + m_kbitSuffix);
        slider->setToolTip(QString::number(v));
    };
    show(lblMinBitrate, sldrMinBitrate, m_minPrefix);
    show(lblMaxBitrate, sldrMaxBitrate, m_maxPrefix);
    show(lblBitrate, sldrBitrate, m_nominalPrefix);
}

// A value other than these two clears both boxes, and GetMode then answers kModeNominal.
void TfrmOggAdvGN3::SetMode(int mode)
{
    chVbr->setChecked(mode == kModeVbr);
    chQuality->setChecked(mode == kModeQuality);
}

int TfrmOggAdvGN3::GetMode() const
{
    if (chVbr->isChecked()) return kModeVbr;
    if (chQuality->isChecked()) return kModeQuality;
    return kModeNominal;
}

void TfrmOggAdvGN3::SetMinBitrate(int kbps)
{
    // setValue emits nothing when the position is unchanged, so the handler is also called
    // directly to refresh limits and labels. The two setters below do the same.
    sldrMinBitrate->setValue(IndexOfBitrate(kbps));
    sldrMinBitrateChange();
}

void TfrmOggAdvGN3::SetMaxBitrate(int kbps)
{
    sldrMaxBitrate->setValue(IndexOfBitrate(kbps));
    sldrMaxBitrateChange();
}

void TfrmOggAdvGN3::SetBitrate(int kbps)
{
    sldrBitrate->setValue(IndexOfBitrate(kbps));
    sldrBitrateChange();
}

void TfrmOggAdvGN3::SetChannels(int channels)
{
    m_channelIndex = channels <= 1 ? 0 : 1;
    UpdateBitrateRange();
}

// The sliders keep their positions, not their bitrates, when the row changes, so bitrates have to
// be set again afterwards.
void TfrmOggAdvGN3::SetSampleRate(int hz)
{
    m_rateIndex = IndexOfSampleRate(hz);
    UpdateBitrateRange();
}

// Pushes the other two up when the minimum passes them: from minimum 0, nominal 2, maximum 5, a
// minimum of 6 gives 6, 6, 6. This applies outside VBR mode too.
void TfrmOggAdvGN3::sldrMinBitrateChange()
{
    if (sldrMaxBitrate->value() < sldrMinBitrate->value()) sldrMaxBitrate->setValue(sldrMinBitrate->value());
    if (sldrBitrate->value() < sldrMinBitrate->value()) sldrBitrate->setValue(sldrMinBitrate->value());
    sldrBitrateChange();
}

// The mirror case pulls the others down: from 0, 2, 5 a maximum of 1 gives 0, 1, 1.
void TfrmOggAdvGN3::sldrMaxBitrateChange()
{
    if (sldrMaxBitrate->value() < sldrMinBitrate->value()) sldrMinBitrate->setValue(sldrMaxBitrate->value());
    if (sldrMaxBitrate->value() < sldrBitrate->value()) sldrBitrate->setValue(sldrMaxBitrate->value());
    sldrBitrateChange();
}

void TfrmOggAdvGN3::sldrBitrateChange()
{
    // Outside VBR mode the nominal slider may leave the limits; chVbrClick calls this method to
    // bring it back between them when VBR is turned on.
    if (chVbr->isChecked()) {
        if (sldrBitrate->value() > sldrMaxBitrate->value()) sldrBitrate->setValue(sldrMaxBitrate->value());
        if (sldrBitrate->value() < sldrMinBitrate->value()) sldrBitrate->setValue(sldrMinBitrate->value());
    }
    UpdateLabels();
}

// Position 450 shows as 4.5, with the decimal sign of the user's locale.
void TfrmOggAdvGN3::sldrQualityChange() { sldrQuality->setToolTip(QLocale().toString(sldrQuality->value() * 0.01)); }

void TfrmOggAdvGN3::chVbrClick()
{
    const bool vbr = chVbr->isChecked();
    if (vbr) {
        chQuality->setChecked(false);
        // Called directly because toggled stays silent if the box was already clear. The recursion
        // ends there: with quality off, chQualityClick does not call back.
        chQualityClick();
        sldrBitrateChange();
    }
    sldrMinBitrate->setEnabled(vbr);
    sldrMaxBitrate->setEnabled(vbr);
    lblMinBitrate->setEnabled(vbr);
    lblMaxBitrate->setEnabled(vbr);
    // Turning VBR off because quality was chosen must not enable the nominal slider again, hence
    // the test of the other box.
    sldrBitrate->setEnabled(!chQuality->isChecked());
    lblBitrate->setEnabled(!chQuality->isChecked());
}

void TfrmOggAdvGN3::chQualityClick()
{
    const bool quality = chQuality->isChecked();
    if (quality) {
        chVbr->setChecked(false);
        // Runs with VBR now off, which disables both limit sliders and their labels.
        chVbrClick();
    }
    sldrQuality->setEnabled(quality);
    sldrBitrate->setEnabled(!quality);
    lblBitrate->setEnabled(!quality);
}

void TfrmOggAdvGN3::FormShow()
{
    UpdateBitrateRange();
    chVbrClick();
    chQualityClick();
    // True from three bitrates up: a row of three gives 2 - 0 > 1, a row of two gives 1. With
    // fewer, the bitrate group and the quality box are hidden, while the mode stays as it was set.
    const bool room = sldrMaxBitrate->maximum() - sldrMinBitrate->minimum() > 1;
    gbVBR->setVisible(room);
    chQuality->setVisible(room);
    setFixedSize(375, room ? kFullHeight : kShortHeight);
    btnOk->setFocus();
}

void TfrmOggAdvGN3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmOggAdvGN3::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        TernHelp::Show(QString::fromLatin1(kHelpTopic));
        return;
    }
    // Other keys must reach QDialog, which handles Escape and Enter.
    QDialog::keyPressEvent(event);
}
