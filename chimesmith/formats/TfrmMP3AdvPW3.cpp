/*
 * Edits one MP3 settings object through four tabs of controls. BindSettings picks the object and
 * LoadControls copies it into the controls; StoreSettings copies the controls back. Choosing a
 * preset writes to the object at once and reloads the controls, while a change to a wired setting
 * puts both preset lists back to None; m_updating keeps these two reactions from setting each
 * other off. A snapshot taken on show lets Cancel undo what was written meanwhile. The sample rate
 * selects the table row that all bitrate positions refer to, so it has to be set before any
 * bitrate.
 */
#include "chimesmith/formats/TfrmMP3AdvPW3.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "chimesmith/formats/CheckedCall.h"
#include "chimesmith/formats/Mp3Properties.h"
#include "chimesmith/shell/TernHelp.h"

// The position in this list is also the row number in MaxVbrBitrates, so both tables must keep the
// same order.
const int TfrmMP3AdvPW3::Mp3SampleRates[kRateCount] = {48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
// Bitrates in kbit/s, ascending, one row per sample rate. Shorter rows are filled up with 0 by the
// language, and the lookups take that 0 as the end of the row.
const int TfrmMP3AdvPW3::MaxVbrBitrates[kRateCount][kRowLength] = {
    {64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256},
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160},
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160},
    {24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160},
    {24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160},
    {24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160},
    {16, 24, 32, 40, 48, 56, 64, 80, 112, 128, 160},
};

namespace {

// The four positions before mono are the stereo modes, stored as TypeStereo 1 to 4.
constexpr int kMono = 4;  // cmbChannels position of mono
// The settings object counts coding methods from -1, one less than the list position: None is -1
// and ABR is 4.
constexpr int kCodingNone = 0;  // cmbCodingMethod positions
constexpr int kCodingAbr = 5;
constexpr int kFilterMax = 48000;

// Hands back the same pointer with its own type, so a widget can be created, named and assigned in
// one expression. The widgets start without a parent and get one when a layout or tab takes them.
template <class W>
W* Named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QComboBox* List(const char* name, const QStringList& items)
{
    auto* c = Named(new QComboBox, name);
    c->addItems(items);
    return c;
}

QSpinBox* Number(const char* name, int max, int value)
{
    auto* s = Named(new QSpinBox, name);
    s->setRange(0, max);
    s->setValue(value);
    return s;
}

QSlider* Slider(const char* name, int max, int value)
{
    auto* s = Named(new QSlider(Qt::Horizontal), name);
    s->setRange(0, max);
    s->setValue(value);
    return s;
}

// Anything but VARIANT_FALSE counts as set, so 1 and VARIANT_TRUE (-1) both read as checked.
bool IsSet(VARIANT_BOOL b) { return b != VARIANT_FALSE; }

VARIANT_BOOL Flag(const QCheckBox* c) { return c->isChecked() ? 1 : 0; }

}  // namespace

// Adds one entry per property whatever Read returns, so that positions still match the property
// list when RestoreSnapshot walks it again.
void TfrmMP3AdvPW3::TakeSnapshot()
{
    m_snapshot.clear();
    if (!m_settings) return;
    for (const TMp3Property& p : Mp3AllProperties()) {
        LONG v = 0;
        p.Read(m_settings, &v);
        m_snapshot.push_back(v);
    }
}

void TfrmMP3AdvPW3::RestoreSnapshot()
{
    // An empty snapshot means that nothing is pending: OK has cleared it, or it was already
    // restored.
    if (!m_settings || m_snapshot.empty()) return;
    size_t i = 0;
    for (const TMp3Property& p : Mp3AllProperties()) p.Write(m_settings, m_snapshot[i++]);
    m_snapshot.clear();
}

TfrmMP3AdvPW3::TfrmMP3AdvPW3(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMP3AdvPW3"));
    setWindowTitle(QStringLiteral(" MP3 - Advanced"));
    resize(391, 248);

    PageControl = Named(new QTabWidget, "PageControl");
    // General
    auto* general = new QWidget;
    auto* g = new QGridLayout(general);
    // The order is part of the logic: StoreSettings and LoadControls compute TypeStereo from the
    // position, and kMono must stay the last one.
    cmbChannels = List("cmbChannels", {"Stereo", "Joint Stereo", "Forced Joint Stereo", "Dual Channels", "Mono"});
    slEncoderQuality = Slider("slEncoderQuality", 9, 0);
    // Positions in both preset lists are passed to the settings object as preset numbers, for
    // example 9 for "CD", so entries must not be reordered.
    PresetCombo = List("PresetCombo",
                       {"None", "Phone", "SW", "AM", "FM", "Voice", "Radio", "Tape", "HiFi", "CD", "Studio", "R3Mix"});
    AltPresetCombo = List("AltPresetCombo", {"None", "Fast Standard", "Standard", "Fast Extreme", "Extreme", "Insane"});
    g->addWidget(new QLabel(QStringLiteral("Channels")), 0, 0);
    g->addWidget(cmbChannels, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Encoder Quality (better - faster)")), 1, 0);
    g->addWidget(slEncoderQuality, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Preset")), 2, 0);
    g->addWidget(PresetCombo, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Alt-Preset")), 3, 0);
    g->addWidget(AltPresetCombo, 3, 1);
    PageControl->addTab(general, QStringLiteral("General"));
    // Filtering
    auto* filtering = new QWidget;
    auto* f = new QGridLayout(filtering);
    chHFilt = Named(new QCheckBox(QStringLiteral("Highpass filtering frequency (in Hz):")), "chHFilt");
    udHFiltF = Number("udHFiltF", kFilterMax, 30);
    lbHFiltW = Named(new QLabel(QStringLiteral("Width of Highpass filter (in Hz):")), "lbHFiltW");
    udHFiltW = Number("udHFiltW", kFilterMax, 5);
    chLFilt = Named(new QCheckBox(QStringLiteral("Lowpass filtering frequency (in Hz):")), "chLFilt");
    udLFiltF = Number("udLFiltF", kFilterMax, 15160);
    lbLFiltW = Named(new QLabel(QStringLiteral("Width of Lowpass filter (in Hz):")), "lbLFiltW");
    udLFiltW = Number("udLFiltW", kFilterMax, 760);
    f->addWidget(chHFilt, 0, 0);
    f->addWidget(udHFiltF, 0, 1);
    f->addWidget(lbHFiltW, 1, 0);
    f->addWidget(udHFiltW, 1, 1);
    f->addWidget(chLFilt, 2, 0);
    f->addWidget(udLFiltF, 2, 1);
    f->addWidget(lbLFiltW, 3, 0);
    f->addWidget(udLFiltW, 3, 1);
    PageControl->addTab(filtering, QStringLiteral("Filtering"));
    // VBR
    auto* vbr = new QWidget;
    auto* v = new QGridLayout(vbr);
    cmbCodingMethod = List("cmbCodingMethod", {"None", "Default", "Old", "New", "MTRH", "ABR"});
    gbMaximumVBRBitrate = Named(new QGroupBox(QStringLiteral("Maximum VBR Bitrate")), "gbMaximumVBRBitrate");
    // The maximum of 9 is provisional; UpdateBitrateRange fits it to the row of the current sample
    // rate.
    slMaximumVBRBitrate = Slider("slMaximumVBRBitrate", 9, 0);
    lbMaximumVBRBitrate = Named(new QLabel, "lbMaximumVBRBitrate");
    auto* gm = new QVBoxLayout(gbMaximumVBRBitrate);
    gm->addWidget(lbMaximumVBRBitrate);
    gm->addWidget(slMaximumVBRBitrate);
    lbVbrQ = Named(new QLabel, "lbVbrQ");
    udVbrQ = Slider("udVbrQ", 9, 7);
    gbAdvanced = Named(new QGroupBox(QStringLiteral("Advanced")), "gbAdvanced");
    chWriteVBRHeader = Named(new QCheckBox(QStringLiteral("Write VBR Header")), "chWriteVBRHeader");
    chStrictly = Named(new QCheckBox(QStringLiteral("Strictly enforce minimum bitrate")), "chStrictly");
    auto* ga = new QVBoxLayout(gbAdvanced);
    ga->addWidget(chWriteVBRHeader);
    ga->addWidget(chStrictly);
    lbABR = Named(new QLabel(QStringLiteral("Targed bitrate for ABR:")), "lbABR");
    udABR = Number("udABR", 320, 100);
    v->addWidget(new QLabel(QStringLiteral("Coding Method:")), 0, 0);
    v->addWidget(cmbCodingMethod, 0, 1);
    v->addWidget(gbMaximumVBRBitrate, 1, 0, 1, 2);
    v->addWidget(lbVbrQ, 2, 0);
    v->addWidget(udVbrQ, 2, 1);
    v->addWidget(gbAdvanced, 3, 0, 1, 2);
    v->addWidget(lbABR, 4, 0);
    v->addWidget(udABR, 4, 1);
    PageControl->addTab(vbr, QStringLiteral("VBR"));
    // Expert
    auto* expert = new QWidget;
    auto* e = new QGridLayout(expert);
    chCRCChecksums = Named(new QCheckBox(QStringLiteral("include CRC -Checksums")), "chCRCChecksums");
    chISOMPEG = Named(new QCheckBox(QStringLiteral("comply as much as possible to ISO MPEG spec")), "chISOMPEG");
    chAllowBlockTypes =
        Named(new QCheckBox(QStringLiteral("allow block types to differ between channels")), "chAllowBlockTypes");
    chShortBlocks = Named(new QCheckBox(QStringLiteral("short blocks")), "chShortBlocks");
    chBitReservoir = Named(new QCheckBox(QStringLiteral("bit reservoir")), "chBitReservoir");
    cmbATHControl = List("cmbATHControl", {"default", "only", "disabled", "only for short blocks"});
    cmbDeemphasis = List("cmbDeemphasis", {"default", "0/15 microseconds", "citt j.17"});
    int row = 0;
    for (QCheckBox* c : {chCRCChecksums, chISOMPEG, chAllowBlockTypes, chShortBlocks, chBitReservoir})
        e->addWidget(c, row++, 0, 1, 2);
    e->addWidget(new QLabel(QStringLiteral("ATH Control:")), row, 0);
    e->addWidget(cmbATHControl, row++, 1);
    e->addWidget(new QLabel(QStringLiteral("De-emphasis:")), row, 0);
    e->addWidget(cmbDeemphasis, row, 1);
    PageControl->addTab(expert, QStringLiteral("Expert"));

    btnOk = Named(new QPushButton(QStringLiteral("OK")), "btnOk");
    btnCancel = Named(new QPushButton(QStringLiteral("Cancel")), "btnCancel");
    auto* layout = new QGridLayout(this);
    layout->addWidget(PageControl, 0, 0, 1, 3);
    layout->addWidget(btnOk, 1, 1);
    layout->addWidget(btnCancel, 1, 2);

    AtlCreateRunning(CLSID_AudioFormatMP3, m_settings);
    UpdateBitrateRange();
    // Wired only after the controls have their starting values, so that filling them runs no
    // handler.
    wireEvents();
    ResetPresets();
}

void TfrmMP3AdvPW3::wireEvents()
{
    connect(btnOk, &QPushButton::clicked, this, &TfrmMP3AdvPW3::btnOkDrawImageClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMP3AdvPW3::btnCancelDrawImageClick);
    connect(chHFilt, &QCheckBox::toggled, this, &TfrmMP3AdvPW3::chHFiltClick);
    connect(chLFilt, &QCheckBox::toggled, this, &TfrmMP3AdvPW3::chLFiltClick);
    connect(cmbCodingMethod, &QComboBox::currentIndexChanged, this, &TfrmMP3AdvPW3::cmbCodingMethodClick);
    connect(slMaximumVBRBitrate, &QSlider::valueChanged, this, &TfrmMP3AdvPW3::slMaximumVBRBitrateChange);
    connect(udVbrQ, &QSlider::valueChanged, this, &TfrmMP3AdvPW3::slVbrQualityChange);
    connect(PresetCombo, &QComboBox::currentIndexChanged, this, &TfrmMP3AdvPW3::PresetComboClick);
    connect(AltPresetCombo, &QComboBox::currentIndexChanged, this, &TfrmMP3AdvPW3::AltPresetComboClick);
    connect(cmbChannels, &QComboBox::currentIndexChanged, this, &TfrmMP3AdvPW3::cmbChannelsClick);
    // Encoder quality and the ABR target share the channel handler, because all three only need
    // the presets cleared.
    connect(slEncoderQuality, &QSlider::valueChanged, this, &TfrmMP3AdvPW3::cmbChannelsClick);
    connect(udABR, &QSpinBox::valueChanged, this, &TfrmMP3AdvPW3::cmbChannelsClick);
}

bool TfrmMP3AdvPW3::EnsureSettings()
{
    // Tries again if the object could not be created in the constructor; callers must still handle
    // false.
    if (!m_settings) AtlCreateRunning(CLSID_AudioFormatMP3, m_settings);
    return m_settings != nullptr;
}

int TfrmMP3AdvPW3::IndexOfSampleRate(int hz)
{
    for (int i = 0; i < kRateCount; ++i)
        if (Mp3SampleRates[i] == hz) return i;
    // An unknown rate counts as 44100.
    return 1;
}

int TfrmMP3AdvPW3::IndexOfBitrate(int kbps) const
{
    // A row's terminating 0 is no bitrate: 0 (or any value not in the row) is not found and gives
    // the row's highest bitrate, or position 8 in the one full row.
    const int* row = Row();
    for (int i = 0; i < kRowLength; ++i) {
        // Tested before the match, so that a search for 0 cannot stop on the terminator. At 44100
        // the value 100 is not in the row: the 0 at position 10 ends the search and gives 9, which
        // is 320. At 32000 the row has no 0, and 100 ends at position 8, which is 128.
        if (row[i] == 0) return i - 1;
        if (row[i] == kbps) return i;
    }
    return 8;
}

int TfrmMP3AdvPW3::BitrateAt(int position) const
{
    // A position outside the table gives 0, and so does one in the zero-filled end of a short row.
    return position >= 0 && position < kRowLength ? Row()[position] : 0;
}

int TfrmMP3AdvPW3::GetBitrate() const { return BitrateAt(m_bitrateIndex); }

void TfrmMP3AdvPW3::UpdateBitrateRange()
{
    int count = 0;
    while (count < kRowLength && Row()[count] != 0) ++count;
    // A smaller maximum can move the slider, and its signal would then clear the chosen presets.
    const QSignalBlocker block(slMaximumVBRBitrate);
    // The last filled position: 9 for the ten bitrates at 44100, 12 for the thirteen at 32000.
    slMaximumVBRBitrate->setMaximum(count - 1);
}

void TfrmMP3AdvPW3::SetSampleRate(int hz)
{
    // m_bitrateIndex is left as it is and now points into another row: position 9 is 320 at 44100
    // but 160 at 32000. Call SetBitrate afterwards to keep a bitrate in kbit/s.
    m_rateIndex = IndexOfSampleRate(hz);
    UpdateBitrateRange();
}

void TfrmMP3AdvPW3::SetBitrate(int kbps) { m_bitrateIndex = IndexOfBitrate(kbps); }

// Goes through the combo's signal, so a changed position applies the preset to the settings object
// as a user's click does; setting the position it already has does nothing.
void TfrmMP3AdvPW3::SetPresetIndex(int position) { PresetCombo->setCurrentIndex(position); }

void TfrmMP3AdvPW3::SetAltPresetIndex(int position) { AltPresetCombo->setCurrentIndex(position); }

// Works on the caller's object itself, not on a copy. With null the current object stays, or a new
// one is created. Bind before showing the dialog, since the snapshot is taken from the object
// bound at that moment.
void TfrmMP3AdvPW3::BindSettings(IAudioFormatMP3* settings)
{
    if (settings && settings != m_settings.p) m_settings = settings;
    EnsureSettings();
    LoadControls();
}

void TfrmMP3AdvPW3::LoadControls()
{
    if (!m_settings) return;
    IAudioFormatMP3* s = m_settings;
    LONG v = 0;
    // Rate first, because the bitrate lookups and the ABR range below use its row. A getter that
    // fails leaves its control as it was.
    if (FORMATS_CHECKED(s->get_SampleRate(&v))) SetSampleRate(v);
    if (FORMATS_CHECKED(s->get_Bitrate(&v))) SetBitrate(v);
    // The slider's maximum is the last filled position, so the range is 64 to 320 at 44100 and 16
    // to 160 at 8000. It must be set before the ABR value, which the spin box clamps.
    udABR->setRange(Row()[0], Row()[slMaximumVBRBitrate->maximum()]);
    if (FORMATS_CHECKED(s->get_EncoderQuality(&v))) slEncoderQuality->setValue(v);
    if (FORMATS_CHECKED(s->get_VbrBitrate(&v))) {
        slMaximumVBRBitrate->setValue(IndexOfBitrate(v));
        // Set here as well, because the slider sends no signal when its position stays the same.
        lbMaximumVBRBitrate->setText(m_bitratePrefix + QString::number(v) + m_bitrateSuffix);
    }
    if (FORMATS_CHECKED(s->get_VbrQuality(&v))) udVbrQ->setValue(v);
    if (FORMATS_CHECKED(s->get_VbrCodingMethod(&v))) cmbCodingMethod->setCurrentIndex(v + 1);
    if (FORMATS_CHECKED(s->get_AbrBitrate(&v))) udABR->setValue(v);
    // These defaults show plain Stereo if the reads fail.
    LONG channels = 2, stereo = 1;
    FORMATS_CHECKED(s->get_Channels(&channels));
    FORMATS_CHECKED(s->get_TypeStereo(&stereo));
    cmbChannels->setCurrentIndex(channels == 2 ? stereo - 1 : kMono);
    VARIANT_BOOL b = VARIANT_FALSE;
    if (FORMATS_CHECKED(s->get_WritingVBRHeader(&b))) chWriteVBRHeader->setChecked(IsSet(b));
    if (FORMATS_CHECKED(s->get_StrictlyEnforceMinBitrate(&b))) chStrictly->setChecked(IsSet(b));
    // A negative frequency means that the filter is off; the number box then keeps its old value.
    // A width of 0 or less is ignored.
    auto loadFilter = [&](LONG frequency, LONG width, QCheckBox* check, QSpinBox* freq, QSpinBox* w) {
        if (frequency >= 0) {
            freq->setValue(frequency);
            check->setChecked(true);
        } else {
            check->setChecked(false);
        }
        if (width > 0) w->setValue(width);
    };
    LONG frequency = -1, width = 0;
    FORMATS_CHECKED(s->get_HighPassFrequency(&frequency));
    FORMATS_CHECKED(s->get_HighPassWidth(&width));
    loadFilter(frequency, width, chHFilt, udHFiltF, udHFiltW);
    // Called directly because toggled is not sent when the check state stays the same, and the
    // fields must still be enabled or disabled to match.
    chHFiltClick();
    // Reset so that a failed low-pass read cannot pick up the high-pass values.
    frequency = -1;
    width = 0;
    FORMATS_CHECKED(s->get_LowPassFrequency(&frequency));
    FORMATS_CHECKED(s->get_LowPassWidth(&width));
    loadFilter(frequency, width, chLFilt, udLFiltF, udLFiltW);
    chLFiltClick();
    if (FORMATS_CHECKED(s->get_ATHControlMode(&v))) cmbATHControl->setCurrentIndex(v);
    if (FORMATS_CHECKED(s->get_Emphasis(&v))) cmbDeemphasis->setCurrentIndex(v);
    if (FORMATS_CHECKED(s->get_ErrorProtection(&b))) chCRCChecksums->setChecked(IsSet(b));
    if (FORMATS_CHECKED(s->get_BlockTypeControl(&b))) chAllowBlockTypes->setChecked(IsSet(b));
    if (FORMATS_CHECKED(s->get_BitReservoir(&b))) chBitReservoir->setChecked(IsSet(b));
    if (FORMATS_CHECKED(s->get_ShortBlocks(&b))) chShortBlocks->setChecked(IsSet(b));
    if (FORMATS_CHECKED(s->get_StrictISOCompliance(&b))) chISOMPEG->setChecked(IsSet(b));
    cmbCodingMethodClick();
}

// Writes the controls to the settings object and returns it with an added reference that the
// caller must release; null if there is no object.
IAudioFormatMP3* TfrmMP3AdvPW3::StoreSettings()
{
    if (!EnsureSettings()) return nullptr;
    IAudioFormatMP3* s = m_settings;
    s->put_SampleRate(GetSampleRate());
    s->put_Bitrate(GetBitrate());
    if (cmbChannels->currentIndex() == kMono) {
        // TypeStereo is not touched for mono, so the object keeps its last stereo mode.
        s->put_Channels(1);
    } else {
        s->put_Channels(2);
        s->put_TypeStereo(cmbChannels->currentIndex() + 1);
    }
    s->put_WritingVBRHeader(Flag(chWriteVBRHeader));
    s->put_StrictlyEnforceMinBitrate(Flag(chStrictly));
    s->put_ErrorProtection(Flag(chCRCChecksums));
    s->put_BlockTypeControl(Flag(chAllowBlockTypes));
    s->put_BitReservoir(Flag(chBitReservoir));
    s->put_ShortBlocks(Flag(chShortBlocks));
    s->put_StrictISOCompliance(Flag(chISOMPEG));
    s->put_VbrCodingMethod(cmbCodingMethod->currentIndex() - 1);
    s->put_ATHControlMode(cmbATHControl->currentIndex());
    s->put_Emphasis(cmbDeemphasis->currentIndex());
    s->put_EncoderQuality(slEncoderQuality->value());
    s->put_VbrBitrate(BitrateAt(slMaximumVBRBitrate->value()));
    s->put_AbrBitrate(udABR->value());
    // -1 stores a filter as off, matching the test in LoadControls; its width is stored either
    // way.
    s->put_HighPassFrequency(chHFilt->isChecked() ? udHFiltF->value() : -1);
    s->put_HighPassWidth(udHFiltW->value());
    s->put_LowPassFrequency(chLFilt->isChecked() ? udLFiltF->value() : -1);
    s->put_LowPassWidth(udLFiltW->value());
    s->put_VbrQuality(udVbrQ->value());
    // The preset goes in after the single values, and at most one is written: PresetCombo wins
    // over AltPresetCombo, and None writes nothing.
    if (PresetCombo->currentIndex() != 0)
        s->put_Preset(PresetCombo->currentIndex());
    else if (AltPresetCombo->currentIndex() != 0)
        s->put_AltPreset(AltPresetCombo->currentIndex());
    s->AddRef();
    return s;
}

// Shows None in both lists without touching the settings object: with m_updating set, the combo
// handlers return at once. If a preset is just being applied, the call does nothing, so the chosen
// preset stays visible.
void TfrmMP3AdvPW3::ResetPresets()
{
    if (m_updating) return;
    m_updating = true;
    PresetCombo->setCurrentIndex(0);
    AltPresetCombo->setCurrentIndex(0);
    m_updating = false;
}

void TfrmMP3AdvPW3::PresetComboClick()
{
    if (m_updating) return;
    m_updating = true;
    AltPresetCombo->setCurrentIndex(0);
    if (m_settings) m_settings->put_Preset(PresetCombo->currentIndex());
    // Shows the values the object has after the preset. The controls' handlers call ResetPresets
    // during this, which m_updating turns into no action; without the flag the user's choice would
    // jump back to None.
    LoadControls();
    m_updating = false;
}

void TfrmMP3AdvPW3::AltPresetComboClick()
{
    if (m_updating) return;
    m_updating = true;
    // Only one of the two lists can hold a choice, so picking here clears the other.
    PresetCombo->setCurrentIndex(0);
    if (m_settings) m_settings->put_AltPreset(AltPresetCombo->currentIndex());
    LoadControls();
    m_updating = false;
}

void TfrmMP3AdvPW3::chHFiltClick()
{
    const bool on = chHFilt->isChecked();
    udHFiltF->setEnabled(on);
    udHFiltW->setEnabled(on);
    lbHFiltW->setEnabled(on);
    ResetPresets();
}

void TfrmMP3AdvPW3::chLFiltClick()
{
    const bool on = chLFilt->isChecked();
    udLFiltF->setEnabled(on);
    udLFiltW->setEnabled(on);
    lbLFiltW->setEnabled(on);
    ResetPresets();
}

// With None everything but the method list is disabled. ABR enables the target bitrate and
// disables the quality slider; the other methods do the reverse.
void TfrmMP3AdvPW3::cmbCodingMethodClick()
{
    const int m = cmbCodingMethod->currentIndex();
    const bool any = m != kCodingNone;
    for (QWidget* w : std::initializer_list<QWidget*>{gbAdvanced, gbMaximumVBRBitrate, lbMaximumVBRBitrate,
                                                      slMaximumVBRBitrate, chWriteVBRHeader, chStrictly})
        w->setEnabled(any);
    const bool abr = m == kCodingAbr;
    lbVbrQ->setEnabled(any && !abr);
    udVbrQ->setEnabled(any && !abr);
    udABR->setEnabled(any && abr);
    lbABR->setEnabled(any && abr);
    ResetPresets();
}

void TfrmMP3AdvPW3::slMaximumVBRBitrateChange()
{
    // The slider holds a position, not kbit/s: 4 at 44100 reads as 128.
    lbMaximumVBRBitrate->setText(m_bitratePrefix + QString::number(BitrateAt(slMaximumVBRBitrate->value())) +
                                 m_bitrateSuffix);
    ResetPresets();
}

void TfrmMP3AdvPW3::slVbrQualityChange()
{
    lbVbrQ->setText(m_qualityPrefix + QStringLiteral(" ") + QString::number(udVbrQ->value()));
    ResetPresets();
}

void TfrmMP3AdvPW3::cmbChannelsClick() { ResetPresets(); }

void TfrmMP3AdvPW3::btnOkDrawImageClick()
{
    if (m_settings) {
        // ABR stores the lowest bitrate of the row as the bitrate, 64 at 44100. Apart from the
        // coding method, OK writes no other control to the object; that is left to StoreSettings.
        if (cmbCodingMethod->currentIndex() == kCodingAbr) m_settings->put_Bitrate(Row()[0]);
        m_settings->put_VbrCodingMethod(cmbCodingMethod->currentIndex() - 1);
    }
    // Dropping the snapshot makes the changes final.
    m_snapshot.clear();
    done(QDialog::Accepted);
}

void TfrmMP3AdvPW3::btnCancelDrawImageClick() { reject(); }

// Cancel, Escape and the window's close button all arrive here, so the undo is in one place. Only
// the object is restored; the controls keep what they show until LoadControls runs again.
void TfrmMP3AdvPW3::reject()
{
    RestoreSnapshot();
    QDialog::reject();
}

void TfrmMP3AdvPW3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Taken on show because choosing a preset writes to the object while the dialog is still open.
    TakeSnapshot();
    btnOk->setFocus();
}

void TfrmMP3AdvPW3::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        TernHelp::Show(QString::fromLatin1(kHelpTopic));
        return;
    }
    QDialog::keyPressEvent(event);  // Escape: Cancel
}
