/*
 * Runs the parametric effect dialog: it builds one panel of controls per catalogue entry, previews
 * and applies the chosen effect, and loads, adds and deletes presets. The caller sets m_effectId
 * and m_editor before showing the form; FormShow then picks the panel, texts and preset controller
 * to match. Values travel as a plain list of ints in catalogue order, from the controls or a
 * preset to the transform call. Three flags steer the handlers: m_previewOn for a running preview,
 * m_loadingPreset while a preset sets the controls, and m_variantRestarted when such a change has
 * already restarted the preview.
 */
#include "chimesmith/effects/TfrmEffectForm.h"

#include "chimesmith/effects/EffectTexts.h"
#include "chimesmith/effects/EffectsShell.h"
#include "chimesmith/effects/FormParts.h"
#include "chimesmith/effects/TPresetsDocument.h"
#include "chimesmith/effects/TfrmNewPreset.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

namespace effects {
namespace {

constexpr int kFadeEffect = 2;
constexpr int kFadePanel = 1;
constexpr int kNoiseRemoverEffect = 16;
constexpr int kPassFiltersEffect = 18;
constexpr int kShelfFiltersEffect = 19;
constexpr int kPassDescription = 40;  // low, high, band: 40, 41, 42
constexpr int kShelfDescription = 43;  // low, high: 43, 44
constexpr int kDegreeText = 22;
constexpr int kReplaceQuestion = 46;
constexpr int kDeleteQuestion = 47;
constexpr int kPreviewFailed = 48;
constexpr int kPresetPadded = 49;

// Rows of a panel.
constexpr int kRowLeft = 12;
constexpr int kRowTop = 22;
constexpr int kSliderRow = 42;

// Radio buttons with the same parent exclude one another in Qt, so the buttons made for one panel
// form a group without further code.
QRadioButton* MakeRadio(QWidget* panel, const char* name, const char* caption, int x, int y, int w)
{
    QRadioButton* r = MakeChild<QRadioButton>(panel, name, x, y, w, 17);
    r->setText(caption);
    return r;
}

QLabel* MakeLabel(QWidget* panel, const QString& text, int x, int y, int w)
{
    QLabel* l = MakeChild<QLabel>(panel, "", x, y, w, 15);
    l->setText(text);
    return l;
}

}  // namespace

TfrmEffectForm::TfrmEffectForm(QWidget* owner) : QDialog(owner)
{
    setObjectName("frmEffectForm");
    // Loaded before the panels are built, because BuildPanel takes the degree label from these
    // texts.
    texts = FormTexts("TfrmEffectForm", EffectFormEnglish());
    m_stopText = texts[0];
    m_previewText = texts[1];
    setFixedSize(558, 387);

    gbEffectDescription = MakeChild<QGroupBox>(this, "gbEffectDescription", 8, 3, 453, 83);
    gbEffectDescription->setTitle("Effect Description");
    lblEffectDescription = MakeChild<QLabel>(gbEffectDescription, "lblEffectDescription", 13, 18, 429, 58);
    lblEffectDescription->setWordWrap(true);
    lblEffectDescription->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    pnlPresets = MakeChild<QGroupBox>(this, "pnlPresets", 8, 89, 190, 291);
    pnlPresets->setTitle("Presets");
    lvPresets = MakeChild<QListWidget>(pnlPresets, "lvPresets", 11, 25, 168, 225);
    lvPresets->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPresets->installEventFilter(this);
    btnAddPreset = MakeButton(pnlPresets, "btnAddPreset", "Add", 11, 258);
    btnDeletePreset = MakeButton(pnlPresets, "btnDeletePreset", "Delete", 99, 258);

    // Has to come before wireEvents and the DC bias line below, which use widgets that are created
    // here.
    for (int p = 0; p < kPanelCount; ++p) BuildPanel(p);

    btnOk = MakeButton(this, "btnOk", "OK", 469, 13);
    btnCancel = MakeButton(this, "btnCancel", "Cancel", 469, 42);
    btnHelp = MakeButton(this, "btnHelp", "Help", 469, 71);
    btnToFavorites = MakeButton(this, "btnToFavorites", "To Favorites", 469, 327);
    // No favourites list in this program.
    btnToFavorites->hide();
    btnPreview = MakeButton(this, "btnPreview", "Preview", 469, 357);

    cbNormDCBias->setChecked(false);
    // Connected last, so the starting values set during construction do not run any handler.
    wireEvents();
}

// Drops the preset controllers first, while the list widget and the form's other members still
// exist.
TfrmEffectForm::~TfrmEffectForm() { m_effectPresets.clear(); }

// Lays out one panel from top to bottom, with y as the top of the next row. The first slider row
// has its label at 22 and its slider at 38, and the next row starts at 64.
void TfrmEffectForm::BuildPanel(int p)
{
    const TEffectPanel& info = Panels()[size_t(p)];
    auto* panel = MakeChild<QGroupBox>(this, info.name, 206, 89, 255, 291);
    panel->setTitle("Parameters");
    panel->hide();
    m_panels[size_t(p)] = panel;
    int y = kRowTop;
    for (const TEffectParam& param : info.params) {
        switch (param.control) {
        case TParamControl::Slider: {
            MakeLabel(panel, param.caption, kRowLeft, y, 230);
            auto* slider = MakeChild<QSlider>(panel, param.slider, kRowLeft, y + 16, 150, 22);
            slider->setOrientation(Qt::Horizontal);
            slider->setRange(param.minimum, param.maximum);
            slider->setValue(param.defaultValue);
            auto* edit = MakeChild<QSpinBox>(panel, param.edit, 166, y + 16, 62, 21);
            edit->setRange(param.minimum, param.maximum);
            edit->setValue(param.defaultValue);
            if (param.unit) {
                // The unit "Deg" is a marker that is replaced by the form's own text; other units
                // are shown as they are.
                const bool degrees = QLatin1String(param.unit) == QLatin1String("Deg");
                MakeLabel(panel, degrees ? texts[kDegreeText] : QString(param.unit), 232, y + 19, 22);
            }
            // Keeps the address of the catalogue entry, not a copy, so the catalogue must stay in
            // place for the life of the form.
            m_pairs.push_back({slider, edit, &param});
            y += kSliderRow;
            break;
        }
        case TParamControl::DcBiasCheck:
            cbNormDCBias = MakeChild<QCheckBox>(panel, param.slider, kRowLeft, y, 200, 17);
            cbNormDCBias->setText("DC Bias Adjust");
            y += 26;
            break;
        case TParamControl::FftSize:
            MakeLabel(panel, param.caption, kRowLeft, y, 230);
            rb64 = MakeRadio(panel, "rb64", "64", kRowLeft, y + 18, 56);
            rb256 = MakeRadio(panel, "rb256", "256", kRowLeft + 58, y + 18, 56);
            rb1024 = MakeRadio(panel, "rb1024", "1024", kRowLeft + 116, y + 18, 56);
            rb4096 = MakeRadio(panel, "rb4096", "4096", kRowLeft + 174, y + 18, 56);
            // Gives the group a defined state from the start: FftVariant then returns 1.
            rb256->setChecked(true);
            y += kSliderRow;
            break;
        case TParamControl::PassKind:
            rbLowPass = MakeRadio(panel, "rbLowPass", "Low Pass", kRowLeft, y, 150);
            rbHighPass = MakeRadio(panel, "rbHighPass", "High Pass", kRowLeft, y + 20, 150);
            rbBandPass = MakeRadio(panel, "rbBandPass", "Band Pass", kRowLeft, y + 40, 150);
            rbHighPass->setChecked(true);
            y += 64;
            break;
        case TParamControl::ShelfKind:
            rbLowShelf = MakeRadio(panel, "rbLowShelf", "Low Shelf Filter", kRowLeft, y, 150);
            rbHighShelf = MakeRadio(panel, "rbHighShelf", "High Shelf Filter", kRowLeft, y + 20, 150);
            rbHighShelf->setChecked(true);
            y += 44;
            break;
        }
    }
}

void TfrmEffectForm::wireEvents()
{
    connect(btnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(btnHelp, &QPushButton::clicked, this, &TfrmEffectForm::btnHelpClick);
    connect(btnToFavorites, &QPushButton::clicked, this, &TfrmEffectForm::btnToFavoritesClick);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmEffectForm::btnPreviewClick);
    connect(btnAddPreset, &QPushButton::clicked, this, &TfrmEffectForm::btnAddPresetClick);
    connect(btnDeletePreset, &QPushButton::clicked, this, &TfrmEffectForm::btnDeletePresetClick);
    connect(lvPresets, &QListWidget::itemClicked, this, &TfrmEffectForm::lvPresetsListBoxClick);
    connect(lvPresets, &QListWidget::itemDoubleClicked, this, &TfrmEffectForm::lvPresetsListBoxDblClick);
    // The handlers capture an index into m_pairs, so the vector must not be reordered or shortened
    // after this point.
    for (size_t i = 0; i < m_pairs.size(); ++i) {
        connect(m_pairs[i].slider, &QSlider::valueChanged, this, [this, i] { SliderChange(i); });
        connect(m_pairs[i].edit, &QSpinBox::valueChanged, this, [this, i] { EditChange(i); });
    }
    auto onChecked = [this](QRadioButton* r, void (TfrmEffectForm::*handler)()) {
        connect(r, &QRadioButton::toggled, this, [this, handler](bool on) {
            // A switch within a group fires toggled twice, once for the button going off and once
            // for the one going on. Reacting to the second alone gives one call per switch.
            if (on) (this->*handler)();
        });
    };
    for (QRadioButton* r : {rbLowPass, rbHighPass, rbBandPass}) onChecked(r, &TfrmEffectForm::rbLowPassClick);
    for (QRadioButton* r : {rbLowShelf, rbHighShelf}) onChecked(r, &TfrmEffectForm::rbLowShelfClick);
    for (QRadioButton* r : {rb64, rb256, rb1024, rb4096}) onChecked(r, &TfrmEffectForm::rb64Click);
}

// Gives null for an index out of range, including -1 for an effect without a profile, and for any
// index before BindPresets has run.
JXPresets* TfrmEffectForm::Presets(int profileIndex) const
{
    return profileIndex >= 0 && size_t(profileIndex) < m_effectPresets.size()
               ? m_effectPresets[size_t(profileIndex)].get()
               : nullptr;
}

void TfrmEffectForm::BindPresets(TPresetsDocument* document, const QString& helpFolder,
                                 const std::array<TPresetMenu, kProfileCount>& menus)
{
    m_presetsDoc = document;
    m_effectPresets.clear();
    // The controllers it could point to have just been destroyed; FormShow sets it again.
    m_currentPresets = nullptr;
    TXMLprofilesetType set = document->ProfileSet();
    for (int i = 0; i < kProfileCount; ++i) {
        TXMLprofileType profile = set.FindByName(ProfileName(i), true);
        auto c = std::make_unique<JXPresets>(profile, lvPresets, menus[size_t(i)].menu, menus[size_t(i)].onClick);
        c->SetConfirmTexts(texts[kReplaceQuestion], texts[kDeleteQuestion]);
        m_effectPresets.push_back(std::move(c));
    }
    // Any change the profile lookups made to the document reaches the file here; if they made
    // none, Save can leave the file alone.
    document->Save();
    m_helpFolder = helpFolder;
    m_helpFile = helpFolder + "overview.htm";
}

// Picks up changes another program made to the file. A reload makes every earlier binding stale,
// so the controllers of all profiles are bound again, not just the one on show.
bool TfrmEffectForm::RefreshFromFile()
{
    if (!m_presetsDoc || !m_presetsDoc->ReloadIfChanged()) return false;
    TXMLprofilesetType set = m_presetsDoc->ProfileSet();
    for (int i = 0; i < kProfileCount; ++i) m_effectPresets[size_t(i)]->Rebind(set.FindByName(ProfileName(i), true));
    if (m_currentPresets) m_currentPresets->FillList();
    return true;
}

// An unknown effect, or one without a parametric dialog, is shown as effect 1. HasMethod is false
// in that case, which keeps preview and apply from calling the editor for it.
TEffectId TfrmEffectForm::ShownEffect() const
{
    const TEffectInfo* e = FindEffect(m_effectId);
    return e && e->dialog == TEffectDialog::Parametric ? m_effectId : 1;
}

bool TfrmEffectForm::HasMethod() const { return ShownEffect() == m_effectId; }

void TfrmEffectForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Resets the dialog for the effect now in m_effectId. Slider and radio settings are not touched,
// so they carry over from the last showing.
void TfrmEffectForm::FormShow()
{
    pnlPresets->setEnabled(true);
    const TEffectId shown = ShownEffect();
    const TEffectInfo* e = FindEffect(shown);
    int description = e->descriptionText;
    if (shown == kNoiseRemoverEffect) m_variant = FftVariant();
    if (shown == kPassFiltersEffect) {
        // PassVariant gives -1 when no button is checked, and max turns that into the first
        // variant. With Band Pass checked the variant is 2 and the description text is 40 + 2 =
        // 42.
        m_variant = std::max(PassVariant(), 0);
        description = kPassDescription + m_variant;
    }
    if (shown == kShelfFiltersEffect) {
        m_variant = std::max(ShelfVariant(), 0);
        description = kShelfDescription + m_variant;
    }
    setWindowTitle(texts[size_t(e->titleText)]);
    lblEffectDescription->setText(texts[size_t(description)]);
    FitText(lblEffectDescription);
    // Null when the effect has no profile; the preset handlers test for that before using it.
    m_currentPresets = Presets(ProfileIndex(shown));
    m_helpFile = m_helpFolder + e->helpPage;
    if (m_currentPresets) m_currentPresets->FillList();
    // No preset is selected at first, since the controls hold their earlier values and need not
    // match any preset.
    lvPresets->clearSelection();
    lvPresets->setCurrentRow(-1);
    // One panel is visible at a time, since they share the same position.
    for (int p = 0; p < kPanelCount; ++p) m_panels[size_t(p)]->setVisible(p == e->panel);
    m_panels[size_t(e->panel)]->raise();
    btnDeletePreset->setEnabled(false);
    btnPreview->setText(texts[1]);
    m_previewOn = false;
    lvPresets->setFocus();
}

// Matches by address, so EffectParams has to return the very objects that BuildPanel walked
// through and not copies. Callers use the result unchecked for slider parameters, each of which
// has a pair.
const TfrmEffectForm::TSliderPair* TfrmEffectForm::PairOf(const TEffectParam& param) const
{
    for (const TSliderPair& p : m_pairs)
        if (p.param == &param) return &p;
    return nullptr;
}

void TfrmEffectForm::ClearListSelection()
{
    lvPresets->clearSelection();
    // clearSelection leaves the current row in place, so that is reset as well.
    lvPresets->setCurrentRow(-1);
}

// Slider and spin box drive each other. Moving the slider to 30 sets the box to 30, whose handler
// sets the slider to 30 again; that is no change, so no further signal follows and the loop ends.
void TfrmEffectForm::SliderChange(size_t i)
{
    const TSliderPair& p = m_pairs[i];
    p.edit->setValue(p.slider->value());
    // A value changed by hand no longer matches the selected preset, so the selection goes. While
    // a preset is being loaded it must stay.
    if (!m_loadingPreset) ClearListSelection();
    if (p.param->live) UpdatePreview();
}

void TfrmEffectForm::EditChange(size_t i)
{
    const TSliderPair& p = m_pairs[i];
    // A preview restart is not needed here: if the slider really moves, SliderChange takes care of
    // it.
    p.slider->setValue(p.edit->value());
    if (!m_loadingPreset) ClearListSelection();
}

void TfrmEffectForm::UpdatePreview()
{
    if (!m_previewOn) return;
    // btnPreviewClick is a toggle. Clearing the flag first makes it take the start branch, so the
    // preview begins again with the new values instead of ending.
    m_previewOn = false;
    btnPreviewClick();
}

void TfrmEffectForm::StopEditor()
{
    if (m_editor) m_editor->Stop();
}

// Toggles the preview. The flag itself is flipped inside EnableParameterControls, which both
// branches call.
void TfrmEffectForm::btnPreviewClick()
{
    if (m_previewOn) {
        btnPreview->setText(texts[1]);
        EnableParameterControls(true);
        StopEditor();
        return;
    }
    btnPreview->setText(texts[0]);
    EnableParameterControls(false);
    if (!HasMethod() || !m_editor) return;
    const std::vector<int> values = CurrentValues(m_effectId, false);
    const HRESULT hr = CallOnEditor(m_editor, [&](IAudioEditor3Transform* t) {
        // The transform call is the same one ApplyEffect makes; here PreviewMode is set to 1 on
        // the editor just before it.
        m_editor->put_PreviewMode(1);
        return CallTransform(t, m_effectId, values);
    });
    if (FAILED(hr)) {
        ShowMessageDlg(texts[kPreviewFailed], mtError, mbOK);
        StopEditor();
    }
}

// Locks or frees the controls that may not change during a preview and records the preview state.
// Fade locks its whole panel and the filter effects lock their radio buttons, while sliders
// elsewhere stay usable so that live parameters can be adjusted as the preview runs.
void TfrmEffectForm::EnableParameterControls(bool enable)
{
    switch (m_effectId) {
    case kFadeEffect: m_panels[kFadePanel]->setEnabled(enable); break;
    case kNoiseRemoverEffect:
        for (QRadioButton* r : {rb64, rb256, rb1024, rb4096}) r->setEnabled(enable);
        break;
    case kPassFiltersEffect:
        for (QRadioButton* r : {rbLowPass, rbHighPass, rbBandPass}) r->setEnabled(enable);
        break;
    case kShelfFiltersEffect:
        for (QRadioButton* r : {rbLowShelf, rbHighShelf}) r->setEnabled(enable);
        break;
    default: break;
    }
    // Deleting needs both a selected preset and no running preview.
    btnDeletePreset->setEnabled(enable && !lvPresets->selectedItems().isEmpty());
    m_previewOn = !enable;
}

// The variant counts the sizes upwards from 0 for 64 to 3 for 4096, which CurrentValues turns back
// into a size.
int TfrmEffectForm::FftVariant() const
{
    if (rb4096->isChecked()) return 3;
    if (rb1024->isChecked()) return 2;
    if (rb256->isChecked()) return 1;
    return 0;
}

int TfrmEffectForm::PassVariant() const
{
    if (rbLowPass->isChecked()) return 0;
    if (rbHighPass->isChecked()) return 1;
    if (rbBandPass->isChecked()) return 2;
    return -1;
}

int TfrmEffectForm::ShelfVariant() const
{
    if (rbLowShelf->isChecked()) return 0;
    if (rbHighShelf->isChecked()) return 1;
    return -1;
}

// Handles a switch within a radio group. Without a preview it records the new variant and, for the
// filters, changes the description. During a preview the radio buttons are disabled, but loading a
// preset can still switch them, and the preview is then stopped and started again.
void TfrmEffectForm::VariantChange(const TEffectParam& group)
{
    if (!m_loadingPreset) ClearListSelection();
    int variant = 0;
    if (group.control == TParamControl::FftSize) {
        variant = FftVariant();
    } else if (group.control == TParamControl::PassKind) {
        variant = std::max(PassVariant(), 0);
        lblEffectDescription->setText(texts[size_t(kPassDescription + variant)]);
        FitText(lblEffectDescription);
    } else {
        variant = std::max(ShelfVariant(), 0);
        lblEffectDescription->setText(texts[size_t(kShelfDescription + variant)]);
        FitText(lblEffectDescription);
    }
    m_variantRestarted = false;
    if (!m_previewOn) {
        m_variant = variant;
    } else if (variant != m_variant) {
        // Tells lvPresetsListBoxDblClick that the first click of a double click has already
        // restarted the preview.
        m_variantRestarted = true;
        StopEditor();
        m_variant = variant;
        // Cleared so that the toggle below starts a preview instead of ending one.
        m_previewOn = false;
        btnPreviewClick();
    }
}

// The indexes here and below depend on catalogue order: the filter kind comes first for both
// filter effects, the FFT size second for the noise remover.
void TfrmEffectForm::rbLowPassClick() { VariantChange(EffectParams(kPassFiltersEffect)[0]); }
void TfrmEffectForm::rbLowShelfClick() { VariantChange(EffectParams(kShelfFiltersEffect)[0]); }
void TfrmEffectForm::rb64Click() { VariantChange(EffectParams(kNoiseRemoverEffect)[1]); }

// Collects the values in catalogue order, the order in which CallTransform and ParamsToControls
// also take them.
std::vector<int> TfrmEffectForm::CurrentValues(TEffectId id, bool forPreset) const
{
    std::vector<int> v;
    for (const TEffectParam& p : EffectParams(id)) {
        switch (p.control) {
        case TParamControl::Slider: v.push_back(PairOf(p)->slider->value()); break;
        case TParamControl::DcBiasCheck: v.push_back(cbNormDCBias->isChecked() ? 1 : 0); break;
        // Each step multiplies the size by four: variant 1 gives 64 << 2 = 256 and variant 3 gives
        // 64 << 6 = 4096.
        case TParamControl::FftSize: v.push_back(64 << (2 * FftVariant())); break;
        case TParamControl::PassKind:
        case TParamControl::ShelfKind: {
            // Kinds are numbered from 1, so High Pass is 1 + 1 = 2. With no button checked the
            // result is 0, which is passed to a transform but left out of a preset.
            const int kind = (p.control == TParamControl::PassKind ? PassVariant() : ShelfVariant()) + 1;
            if (kind > 0 || !forPreset) v.push_back(kind);
            break;
        }
        }
    }
    return v;
}

// Replaces the stored parameters with the current settings. It goes by the effect on show, whose
// panel is the one the user sees.
void TfrmEffectForm::ControlsToParams(TXMLParamsType params)
{
    params.Clear();
    for (int v : CurrentValues(ShownEffect(), true)) params.Add(v);
}

// Makes stored values usable for the effect. A preset with two values for an effect that has three
// gets the third from the defaults, and the user is warned. Clamping comes last, so stored values
// out of range are covered too.
std::vector<int> TfrmEffectForm::CompletePreset(TEffectId id, std::vector<int> values)
{
    const std::vector<int> defaults = DefaultValues(id);
    if (values.size() < defaults.size()) {
        values.insert(values.end(), defaults.begin() + long(values.size()), defaults.end());
        ShowMessageDlg(texts[kPresetPadded], mtWarning, mbOK);
    }
    ClampToRanges(id, values);
    return values;
}

// Puts a preset's values into the controls. Their change handlers run as a result, so the caller
// must have set m_loadingPreset or the list selection would be cleared midway.
void TfrmEffectForm::ParamsToControls(const TXMLParamsType& params)
{
    const TEffectId id = ShownEffect();
    const std::vector<int> values = CompletePreset(id, params.Values());
    const auto list = EffectParams(id);
    for (size_t i = 0; i < list.size(); ++i) {
        const TEffectParam& p = list[i];
        // Indexing is in range because CompletePreset fills the list up to the number of defaults,
        // which must match the number of parameters.
        const int v = values[i];
        switch (p.control) {
        case TParamControl::Slider: PairOf(p)->slider->setValue(v); break;
        case TParamControl::DcBiasCheck: cbNormDCBias->setChecked(v != 0); break;
        case TParamControl::FftSize:
            (v == 4096 ? rb4096 : v == 1024 ? rb1024 : v == 256 ? rb256 : rb64)->setChecked(true);
            break;
        case TParamControl::PassKind:
            // A value outside 1 to 3 leaves the current choice alone.
            if (v >= 1 && v <= 3) (v == 1 ? rbLowPass : v == 2 ? rbHighPass : rbBandPass)->setChecked(true);
            break;
        case TParamControl::ShelfKind:
            if (v == 1 || v == 2) (v == 1 ? rbLowShelf : rbHighShelf)->setChecked(true);
            break;
        }
    }
}

void TfrmEffectForm::ApplyEffect()
{
    if (!HasMethod()) return;
    const std::vector<int> values = CurrentValues(m_effectId, false);
    CallOnEditor(m_editor, [&](IAudioEditor3Transform* t) { return CallTransform(t, m_effectId, values); });
}

// Applies a stored preset without the dialog: the values go from the document to the editor and
// the controls keep what they hold. An index for which the controller has no parameters ends the
// call with nothing applied.
void TfrmEffectForm::ApplyPreset(int index)
{
    if (!HasMethod()) return;
    JXPresets* c = Presets(ProfileIndex(m_effectId));
    if (!c) return;
    const std::optional<TXMLParamsType> params = c->ParamsAt(index);
    if (!params) return;
    const std::vector<int> values = CompletePreset(m_effectId, params->Values());
    CallOnEditor(m_editor, [&](IAudioEditor3Transform* t) { return CallTransform(t, m_effectId, values); });
}

void TfrmEffectForm::lvPresetsListBoxClick()
{
    m_loadingPreset = true;
    const bool selected = !lvPresets->selectedItems().isEmpty();
    // During a preview the button stays disabled, as EnableParameterControls left it.
    if (!m_previewOn) btnDeletePreset->setEnabled(selected);
    if (selected && m_currentPresets)
        if (const std::optional<TXMLParamsType> params = m_currentPresets->SelectedParams()) ParamsToControls(*params);
    m_loadingPreset = false;
    // Fade gets an explicit restart so that the preview uses the preset just loaded. For other
    // effects the change handlers restart it, through live sliders or a new variant.
    if (m_previewOn && m_effectId == kFadeEffect) {
        m_previewOn = false;
        StopEditor();
        btnPreviewClick();
    }
}

// A double click previews the preset that its first click has already loaded. Nothing more is done
// when that click restarted the preview itself, either by a change of variant or because the
// effect is Fade; starting it again would interrupt it.
void TfrmEffectForm::lvPresetsListBoxDblClick()
{
    m_loadingPreset = true;
    btnDeletePreset->setEnabled(false);
    if (m_variantRestarted) {
        m_variantRestarted = false;
    } else if (!(m_previewOn && m_effectId == kFadeEffect)) {
        if (m_previewOn) {
            // Turned off before the toggle below, so a running preview is started afresh and not
            // just stopped.
            m_previewOn = false;
            StopEditor();
        }
        btnPreviewClick();
    }
    m_loadingPreset = false;
}

void TfrmEffectForm::lvPresetsListBoxKeyPress(int key)
{
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || lvPresets->selectedItems().isEmpty()) return;
    // The double-click handler leaves a running Fade preview alone, counting on an earlier click.
    // A key press has no such click, so the click handler is called to load the preset and
    // restart.
    if (m_previewOn && m_effectId == kFadeEffect)
        lvPresetsListBoxClick();
    else
        lvPresetsListBoxDblClick();
}

void TfrmEffectForm::btnHelpClick() { ShowHelp(m_helpFile); }

void TfrmEffectForm::btnToFavoritesClick()
{
    // No favourites list is bound in this program.
}

void TfrmEffectForm::btnAddPresetClick()
{
    if (!m_currentPresets) return;
    const QString name = AskPresetName(QString(), this);
    if (name.isEmpty()) return;
    // Saving writes the whole document, so another program's changes are read in first or they
    // would be lost. This must precede AddPreset, because a reload would make the new preset's
    // handle stale.
    RefreshFromFile();
    std::optional<TXMLPresetType> preset = m_currentPresets->AddPreset(lvPresets->count(), name, false);
    if (!preset) return;
    ControlsToParams(preset->Params());
    if (preset->Params().Count() > 0) {
        // The row is looked up instead of being taken as the last one, so it is right wherever the
        // preset ended up.
        lvPresets->setCurrentRow(m_currentPresets->Profile().Presets().IndexOf(*preset));
        m_presetsDoc->Save();
    }
}

void TfrmEffectForm::btnDeletePresetClick()
{
    if (!m_currentPresets) return;
    const int row = lvPresets->selectedItems().isEmpty() ? -1 : lvPresets->currentRow();
    // Row and name are noted before the refresh, because a reload fills the list again.
    const QString name = row >= 0 ? lvPresets->item(row)->text() : QString();
    if (RefreshFromFile() && row >= 0) {
        // Find the same preset in what the other program wrote.
        TXMLPresetsType presets = m_currentPresets->Profile().Presets();
        // The old row wins if it still holds the same name, which picks the right one among
        // presets with equal names. If "Hall" was in row 2 and another program moved it to row 4,
        // the search by name finds it there.
        const int again = row < presets.Count() && presets.Item(row).Name() == name ? row : presets.FindByName(name);
        if (again >= 0) lvPresets->setCurrentRow(again);
    }
    m_currentPresets->DeleteSelected();
    m_presetsDoc->Save();
    btnDeletePreset->setEnabled(!lvPresets->selectedItems().isEmpty());
}

// Ends a running preview. Closing the window can get here twice, since QDialog's close handling
// goes on to call done; the second call finds m_previewOn false and does nothing.
void TfrmEffectForm::FormClose()
{
    if (m_previewOn) btnPreviewClick();
}

void TfrmEffectForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TfrmEffectForm::done(int result)
{
    // Comes before the base call so that the preview has stopped by the time the modal caller goes
    // on to apply the effect.
    FormClose();
    QDialog::done(result);
}

void TfrmEffectForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        done(mrCancel);
    else if (event->key() == Qt::Key_F1)
        btnHelpClick();
    else
        QDialog::keyPressEvent(event);
}

bool TfrmEffectForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lvPresets && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            // The key obeys the button's state, so nothing is deleted during a preview or without
            // a selection. The key press is consumed either way.
            if (btnDeletePreset->isEnabled()) btnDeletePresetClick();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lvPresetsListBoxKeyPress(key);
            // Consumed so that Return acts on the preset and does not travel on to the dialog,
            // where it could press a default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace effects
