/*
 * Drives the format part of a save dialog: the user's choice of format, sample rate, bitrate and
 * channel layout is turned into calls on the audio file object, whose own description of the
 * result is then shown. Bind must come first, as it supplies the controls and restores the stored
 * choice. After that the handlers refill the lists that depend on the changed one and call
 * ApplyFormat, which reads its values back from the list rows. m_format, m_channels and the two
 * remembered row indexes are the state they share. The destructor stores the choice for the next
 * time.
 */
#include "chimesmith/formats/TFormatClass.h"

#include <QSignalBlocker>

#include "chimesmith/formats/CheckedCall.h"
#include "chimesmith/shell/Answerer.h"
#include "chimesmith/formats/Mp3Properties.h"
#include "chimesmith/formats/TfrmMP3AdvPW3.h"
#include "chimesmith/formats/TfrmOggAdvGN3.h"

namespace {

// Indexes into m_captions, so the order must match the list built in the constructor. The first
// three also equal the caption numbers 0 to 2 of OutputFormats::BitrateList, which FillBitrates
// uses as an index directly.
enum Caption { kSampleSize = 0, kBitrate, kQuality, kSampleRate, kPreset, kChannels, kWmaFilter };
constexpr int kAbr = 4;  // the MP3 object's VBR coding method of ABR
constexpr int kMp3NonAbrBitrate = 4;
// Both tables run parallel to the entries of the WMA filter boxes; OnFilterChange passes their
// lengths, 9 and 4, as literals that have to change along with them.
const int kFilterRates[] = {0, 8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000};
const int kFilterChannels[] = {0, 1, 2, 6};

// Stored formats that a radio button of the save dialog offers.
bool Offered(int32_t format)
{
    return format == ofWAV || format == ofMP3 || format == ofWMA || format == ofAAC || format == ofM4A ||
           format == ofAMR;
}

// The remembered format has a value name per product code, so product 31 reads and writes
// "FormatKW" while unlisted codes share "FormatQZ". The channel position and list rows have one
// name for all codes.
const char* FormatValueName(int productCode)
{
    switch (productCode) {
    case 1: return "FormatJX";
    case 31: return "FormatKW";
    case 36: return "FormatDY";
    case 37: return "FormatHN";
    default: return "FormatQZ";
    }
}

}  // namespace

TFormatClass::TFormatClass()
{
    m_captions = {QStringLiteral("Sample size"),      QStringLiteral("Bitrate"), QStringLiteral("Quality"),
                  QStringLiteral("Sample rate"),      QStringLiteral("Preset"),  QStringLiteral("Channels"),
                  QStringLiteral("WMA Format Filter")};
}

// The connections capture this without a context object, so they have to be cut here or a later
// click would call into a destroyed object. The controls must still exist at this point, because
// the current rows are read from them. Without a preceding Bind there are no options and nothing
// is stored.
TFormatClass::~TFormatClass()
{
    for (auto& c : m_connections) QObject::disconnect(c);
    DetachSelectHandlers();
    if (m_formatOptions) {
        m_formatOptions->WriteInteger(FormatValueName(m_productCode), m_format);
        m_formatOptions->WriteInteger("nChannels", m_channels);
        // Row positions are stored, not rates or bitrates, so a stored 7 means the eighth entry of
        // whatever list the format shows next time.
        if (m_c.ListView1) m_formatOptions->WriteInteger("Frequency", m_c.ListView1->currentRow());
        if (m_c.ListView2) m_formatOptions->WriteInteger("Bitrate", m_c.ListView2->currentRow());
    }
    m_onChange = nullptr;
}

void TFormatClass::SetCaptions(const QStringList& captions)
{
    // A list of another length is ignored, since the captions are addressed by fixed index.
    if (captions.size() == 7) m_captions = captions;
}

// Order matters here: the encoder objects and options come first, then the stored format, then the
// lists, and the signal handlers last, so that filling the controls does not run them. The
// pointers in controls are used without a check, and the audio file and dialogs are kept as plain
// pointers that must outlive their use.
void TFormatClass::Bind(const TFormatControls& controls, IAudioFile3* audioFile, int productCode,
                        TfrmMP3AdvPW3* mp3Dialog, TfrmOggAdvGN3* oggDialog)
{
    m_audioFile = audioFile;
    m_c = controls;
    m_productCode = productCode;
    m_mp3Dialog = mp3Dialog;
    m_oggDialog = oggDialog;

    // An object that cannot be created stays null, and the code using it skips its part, so the
    // other formats keep working.
    AtlCreateRunning(CLSID_AudioFormatMP3, m_mp3);
    AtlCreateRunning(CLSID_AudioFormatAAC, m_aac);
    AtlCreateRunning(CLSID_AudioFormatWMA, m_wma);
    if (m_mp3) {
        m_mp3->put_VbrCodingMethod(-1);
        m_mp3->put_Preset(0);
        m_mp3->put_AltPreset(0);
    }
    const QString product = chimesmith::ProductKey;
    m_oggOptions =
        std::make_unique<chimesmith::TernRegistry>(HKEY_CURRENT_USER, product + QStringLiteral("OGGOptions"));
    m_mp3Options =
        std::make_unique<chimesmith::TernRegistry>(HKEY_CURRENT_USER, product + QStringLiteral("MP3Options"));
    m_formatOptions =
        std::make_unique<chimesmith::TernRegistry>(HKEY_CURRENT_USER, product + QStringLiteral("FormatOptions"));
    LoadMp3Options();

    m_extension.clear();
    bool wmaEnabled = false;
    if (m_audioFile) {
        // The switch is written and then read back, because only the value read back tells whether
        // WMA is really available.
        m_audioFile->put_wmaFormatEnabled(1);
        VARIANT_BOOL on = VARIANT_FALSE;
        if (FORMATS_CHECKED(m_audioFile->get_wmaFormatEnabled(&on))) wmaEnabled = on != VARIANT_FALSE;
    }
    for (QComboBox* box : {m_c.ChannelsBox, m_c.FreqBox, m_c.BitrateBox}) box->setCurrentIndex(0);
    LONG profiles = 0;
    if (m_wma) {
        m_wma->put_ProfileFilter(CComBSTR("Query=All"));
        FORMATS_CHECKED(m_wma->get_ProfileCount(&profiles));
    }
    // The button has to be disabled before the stored format is examined below, as that check
    // falls back to MP3 when WMA is stored but its button is disabled.
    if (!wmaEnabled || profiles == 0) m_c.rbWMA->setEnabled(false);
    ReadWmaProfiles();

    m_channels = m_formatOptions->ReadIntegerOr("nChannels", 1);
    m_format = m_formatOptions->ReadIntegerOr(FormatValueName(m_productCode), ofMP3);
    // Only a format that a radio button offers becomes current.
    if (!Offered(m_format) || (m_format == ofWMA && !m_c.rbWMA->isEnabled())) m_format = ofMP3;
    CheckFormatButton();

    // The layout position is settled before RefreshLists, since the bitrate list depends on it.
    FillChannels(m_format);
    ShowControlsForFormat(m_format);
    RefreshLists(m_format);

    const int frequency = m_formatOptions->ReadIntegerOr("Frequency", 7);
    const int bitrate = m_formatOptions->ReadIntegerOr("Bitrate", 6);
    // A stored row may come from a format with a longer list, so it is used only if it exists in
    // the present one.
    if (frequency >= 0 && frequency < m_c.ListView1->count()) SelectRow(m_c.ListView1, frequency);
    // The bitrates depend on the rate row just restored. The refill also resets the bitrate row,
    // so the stored one can only be selected afterwards.
    if (m_format != ofWMA) FillBitrates(m_format);
    if (bitrate >= 0 && bitrate < m_c.ListView2->count()) SelectRow(m_c.ListView2, bitrate);

    // The signals clicked and activated come from user actions only, so setChecked and
    // setCurrentIndex elsewhere in the class do not trigger these handlers.
    for (QAbstractButton* b : m_c.gbFormat->findChildren<QRadioButton*>())
        m_connections.push_back(QObject::connect(b, &QAbstractButton::clicked,
                                                 [this, b] { OnFormatClick(static_cast<QRadioButton*>(b)); }));
    m_connections.push_back(QObject::connect(m_c.ChannelsBox1, &QComboBox::activated, [this] { OnLayoutChange(); }));
    for (QComboBox* box : {m_c.ChannelsBox, m_c.FreqBox, m_c.BitrateBox})
        m_connections.push_back(QObject::connect(box, &QComboBox::activated, [this] { OnFilterChange(); }));
    m_connections.push_back(QObject::connect(m_c.btnAdv, &QPushButton::clicked, [this] { OnAdvancedClick(); }));
    AttachSelectHandlers();
    ShowFormatText(ApplyFormat(m_format));
    m_rateIndex = m_c.ListView1->currentRow();
    m_bitrateIndex = m_c.ListView2->currentRow();
}

// The row handlers are kept apart from m_connections because OnAdvancedClick takes them off and
// puts them back. Detaching first keeps a second call from connecting them twice, which would run
// each handler twice per selection.
void TFormatClass::AttachSelectHandlers()
{
    DetachSelectHandlers();
    m_rateConnection =
        QObject::connect(m_c.ListView1, &QListWidget::currentRowChanged, [this](int row) { OnSampleRateSelect(row); });
    m_bitrateConnection =
        QObject::connect(m_c.ListView2, &QListWidget::currentRowChanged, [this](int row) { OnBitrateSelect(row); });
}

void TFormatClass::DetachSelectHandlers()
{
    QObject::disconnect(m_rateConnection);
    QObject::disconnect(m_bitrateConnection);
}

// Selects a row without running the row handlers: currentRowChanged is also emitted for changes
// made by code, and OnSampleRateSelect would refill the bitrates and reset the MP3 presets.
void TFormatClass::SelectRow(QListWidget* list, int row)
{
    const QSignalBlocker block(list);
    list->setCurrentRow(row);
}

// Returns the current row, or selects and returns the fallback when no row is current and the
// fallback exists. A result of -1 means that neither is usable; the callers then report 0 as the
// value.
int TFormatClass::Selected(QListWidget* list, int fallback)
{
    int row = list->currentRow();
    if (row < 0 && fallback >= 0 && fallback < list->count()) {
        SelectRow(list, fallback);
        row = fallback;
    }
    return row;
}

int TFormatClass::SelectedSampleRate()
{
    const int row = Selected(m_c.ListView1, m_rateIndex);
    return row < 0 ? 0 : OutputFormats::EntryNumber(m_c.ListView1->item(row)->text());
}

int TFormatClass::SelectedBitrate()
{
    const int row = Selected(m_c.ListView2, m_bitrateIndex);
    return row < 0 ? 0 : OutputFormats::EntryNumber(m_c.ListView2->item(row)->text());
}

int TFormatClass::SelectedWmaBitrate() const
{
    const int row = m_c.ListView1->currentRow();
    if (m_format != ofWMA || row < 0 || row >= int(m_wmaProfiles.size())) return 0;
    // "WMA2 <kbit/s> kbps, <rate> Hz, ..."
    const QString name = m_wmaProfiles[size_t(row)];
    // The prefix "WMA2 " takes five characters, so the number starts at index 5. In "WMA2 128
    // kbps, ..." the text " kbps" is found at 8 and mid(5, 3) gives 128. A name without it gives
    // 0.
    const int end = name.indexOf(QStringLiteral(" kbps"));
    return end > 5 ? name.mid(5, end - 5).trimmed().toInt() : 0;
}

// Matches the buttons by the format identifier in their tag property; if none carries m_format,
// the checked button stays as it is.
void TFormatClass::CheckFormatButton()
{
    for (QRadioButton* b : m_c.gbFormat->findChildren<QRadioButton*>())
        if (b->property(kTagProperty).toInt() == m_format) {
            b->setChecked(true);
            return;
        }
}

void TFormatClass::ShowFormatText(const QString& text) { m_c.lblFormat->setText(text.trimmed()); }

QString TFormatClass::AudioFileFormatText()
{
    if (!m_audioFile) return {};
    CComPtr<IAudioInfo> info;
    if (!FORMATS_CHECKED(m_audioFile->get_AudioInfo(&info)) || !info) return {};
    CComBSTR text;
    if (!FORMATS_CHECKED(info->get_FormatString(&text))) return {};
    return QString::fromStdString(BstrToUtf8(text));
}

// Sets the format on the audio file from the current list rows and m_channels, and returns the
// file's description of what it holds afterwards. The lists must already be filled for this
// format. Reading a row may select the remembered one if the list has no current row.
QString TFormatClass::ApplyFormat(int32_t format)
{
    if (!m_audioFile) return {};
    const int rate = format == ofWMA || format == ofAMR || format == ofMPC ? 0 : SelectedSampleRate();
    const int bitrate = SelectedBitrate();
    // The speaker mask comes first and the channel count is derived from it, so the two cannot
    // disagree; a mask of 0x3, front left and front right, means 2 channels.
    const uint32_t mask = OutputFormats::ChannelMask(format, m_channels);
    const int channels = OutputFormats::ChannelCount(mask);
    IAudioFile3* f = m_audioFile;
    switch (format) {
    case ofWAV: f->SetFormatPCM(rate, channels, SelectedSampleSize(), LONG(mask)); break;
    case ofMP3:
        if (m_mp3) {
            m_mp3->put_Channels(channels);
            LONG method = -1, abr = 0;
            FORMATS_CHECKED(m_mp3->get_VbrCodingMethod(&method));
            FORMATS_CHECKED(m_mp3->get_AbrBitrate(&abr));
            if (method == kAbr && abr <= bitrate && m_mp3Dialog) m_mp3->put_AbrBitrate(m_mp3Dialog->BitrateAt(0));
            m_mp3->put_Bitrate(bitrate);
            m_mp3->put_SampleRate(rate);
            f->SetFormatMP3(m_mp3);
        }
        break;
    case ofMP2: f->SetFormatMP2(rate, bitrate, channels); break;
    case ofOGG: {
        // The options are read from the registry on each call, so the advanced dialog's values
        // take effect only once they are written there. VBR passes the bitrate with its limits,
        // the quality mode passes the quality with fixed bitrates of 128, and any other mode
        // passes the bitrate alone.
        const int mode = m_oggOptions->ReadIntegerOr("VBRxxQuality", 2);
        const int minimum = m_oggOptions->ReadIntegerOr("MinBitrate", 96);
        const int maximum = m_oggOptions->ReadIntegerOr("MaxBitrate", 192);
        const int quality = m_oggOptions->ReadIntegerOr("Quality", 500);
        if (mode == TfrmOggAdvGN3::kModeVbr)
            f->SetFormatOGG(rate, channels, bitrate, minimum, maximum, -1);
        else if (mode == TfrmOggAdvGN3::kModeQuality)
            f->SetFormatOGG(rate, channels, 128, 128, 128, quality);
        else
            f->SetFormatOGG(rate, channels, bitrate, 0, 0, -1);
        break;
    }
    case ofWAV4: f->SetFormatIMAADPCM(rate, channels, 2); break;
    case ofWMA:
        if (m_wma) {
            // Profiles count from 1 and rows from 0, so row 0 is profile 1. This holds only while
            // the list shows the profiles in the order ReadWmaProfiles read them.
            m_wma->put_Profile(m_c.ListView1->currentRow() + 1);
            f->SetFormatWMA(m_wma);
        }
        break;
    case ofVOX: f->SetFormatVOX(rate); break;
    case ofAAC:
    case ofM4A:
        if (m_aac) {
            m_aac->put_Channels(channels);
            m_aac->put_Bitrate(bitrate);
            m_aac->put_SampleRate(rate);
            m_aac->put_ObjectType(2);
            f->SetFormatAAC(m_aac);
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_I4;
            v.lVal = LONG(mask);
            f->SetAdditionalParam(CComBSTR("AACChannelsMask"), v);
        }
        break;
    case ofAMR:
        // The rate follows from the row: row 0 gives 0 * 8000 + 8000 = 8000 Hz, row 1 gives 16000
        // Hz. No selection counts as row 0.
        f->SetFormatAMR(std::max(0, m_c.ListView1->currentRow()) * 8000 + 8000,
                        std::max(0, m_c.ListView2->currentRow()));
        break;
    case ofWAV16: f->SetFormatGSM610(rate); break;
    case ofMPC: f->SetFormatMPC(rate, 2, float(std::max(0, m_c.ListView2->currentRow()))); break;
    default: break;
    }
    return AudioFileFormatText();
}

void TFormatClass::SetExtension()
{
    const QString e = OutputFormats::Extension(m_format, m_c.ListView1 ? m_c.ListView1->currentRow() : 0);
    // An unknown format yields an empty extension; the previous one is then kept.
    if (!e.isEmpty()) m_extension = e;
}

void TFormatClass::RefreshLists(int32_t format)
{
    if (format == ofWMA) {
        FillWmaProfiles();
    } else {
        // The rates go first because FillBitrates reads the selected rate.
        FillSampleRates(format);
        FillBitrates(format);
        FillChannels(format);
    }
    // These are the two formats that OnAdvancedClick has a dialog for.
    m_c.btnAdv->setEnabled(format == ofMP3 || format == ofOGG);
}

void TFormatClass::FillSampleRates(int32_t format)
{
    m_c.lblFrequencyHeader->setText(m_captions[kSampleRate]);
    m_c.lblFrequencyHeader->setVisible(true);
    const QSignalBlocker a(m_c.ListView1), b(m_c.ListView2);
    m_c.ListView1->clear();
    m_c.ListView1->addItems(OutputFormats::SampleRateTexts(format));
    const int pre = OutputFormats::PreselectedSampleRate(format);
    if (pre >= 0 && pre < m_c.ListView1->count()) m_c.ListView1->setCurrentRow(pre);
    m_rateIndex = m_c.ListView1->currentRow();
}

// Rebuilds the bitrate list for the current rate row and layout position, which drops the user's
// bitrate row in favour of a preselected one. Callers that want to keep a particular bitrate
// select it afterwards.
void TFormatClass::FillBitrates(int32_t format)
{
    // With signals on, clearing and refilling would run the row handlers on a half-filled list.
    const QSignalBlocker a(m_c.ListView1), b(m_c.ListView2);
    const int rate = format == ofAMR ? 0 : SelectedSampleRate();
    std::vector<int> mp3Row;
    if (format == ofMP3 && m_mp3Dialog) {
        // The dialog's row belongs to its own sample rate, so the rate is set before the entries
        // are read.
        m_mp3Dialog->SetSampleRate(rate);
        for (int i = 0; i < m_mp3Dialog->GetBitrateCount(); ++i) mp3Row.push_back(m_mp3Dialog->BitrateAt(i));
    }
    const OutputFormats::BitrateList list =
        OutputFormats::Bitrates(format, rate, m_c.ListView1->currentRow(), m_channels, mp3Row);
    if (list.caption >= 0) m_c.lblBitrateHeader->setText(m_captions[list.caption]);
    m_c.lblBitrateHeader->setVisible(true);
    if (format == ofWMA) return;
    m_c.ListView2->clear();
    m_c.ListView2->addItems(list.entries);
    if (list.preselected >= 0 && list.preselected < m_c.ListView2->count())
        m_c.ListView2->setCurrentRow(list.preselected);
    if (format == ofMP2 || format == ofAMR) m_c.pnlBitrate->setEnabled(true);
    if (format == ofMP3) {
        LONG method = -1;
        if (m_mp3) FORMATS_CHECKED(m_mp3->get_VbrCodingMethod(&method));
        // With ABR the average bitrate governs, so the list is held on its first entry and
        // disabled.
        if (method == kAbr && m_mp3Dialog) {
            m_mp3Dialog->SetBitrate(m_mp3Dialog->BitrateAt(0));
            m_c.ListView2->setCurrentRow(0);
            m_c.pnlBitrate->setEnabled(false);
        } else {
            // The fifth entry is preselected, or the last one of a shorter list: with three
            // entries, min(4, 2) gives row 2.
            m_c.ListView2->setCurrentRow(std::min(kMp3NonAbrBitrate, m_c.ListView2->count() - 1));
            m_c.pnlBitrate->setEnabled(true);
        }
    }
    m_bitrateIndex = m_c.ListView2->currentRow();
}

void TFormatClass::FillChannels(int32_t format)
{
    QComboBox* box = m_c.ChannelsBox1;
    const QSignalBlocker block(box);
    box->setEnabled(OutputFormats::LayoutsEnabled(format));
    // The position is kept across formats where possible. Clearing the box for WMA leaves no
    // current index but does not touch m_channels, so the next format takes its position from
    // there.
    const int previous = box->currentIndex() >= 0 ? box->currentIndex() : m_channels;
    box->clear();
    if (format == ofWMA) return;
    box->addItems(OutputFormats::Layouts(format));
    int position = previous;
    // A position the new list lacks becomes 0 in a list of one entry and otherwise 1; position 5
    // in a list of two turns into 1.
    if (position < 0 || position >= box->count()) position = box->count() == 1 ? 0 : 1;
    box->setCurrentIndex(position);
    m_channels = position;
}

void TFormatClass::ShowControlsForFormat(int32_t format)
{
    const bool wma = format == ofWMA;
    m_c.pnlBitrate->setEnabled(!wma);
    m_c.pnlBitrate->setVisible(!wma);
    m_c.gbChannels->setTitle(m_captions[wma ? kWmaFilter : kChannels]);
    // The channel group sits beside the lists, or below the wider WMA profile list.
    if (!m_channelsGeometry.isValid()) m_channelsGeometry = m_c.gbChannels->geometry();
    if (wma) {
        m_c.pnlFrequency->setFixedSize(242, 133);
        const int top = m_c.pnlFrequency->y() + 133 + 4;
        // The group reaches down to its recorded bottom edge but is at least 80 high.
        m_c.gbChannels->setGeometry(m_channelsGeometry.left(), top, 503,
                                    std::max(80, m_channelsGeometry.bottom() - top));
    } else {
        m_c.pnlFrequency->setFixedSize(115, 197);
        m_c.pnlBitrate->setFixedSize(115, 197);
        m_c.ChannelsBox1->setGeometry(9, 24, 233, m_c.ChannelsBox1->height());
        m_c.gbChannels->setGeometry(m_channelsGeometry.left(), m_channelsGeometry.top(), 252,
                                    m_channelsGeometry.height());
    }
    m_c.ChannelsBox1->setVisible(!wma);
    for (QWidget* w : std::initializer_list<QWidget*>{m_c.ChannelsBox, m_c.FreqBox, m_c.BitrateBox, m_c.lblChannels,
                                                      m_c.lblBit, m_c.lblFreq})
        w->setVisible(wma);
}

// Collects the profile names by making each profile current in turn, counting from 1. This also
// sets the WMA format on the audio file, so the file is left with the last profile until
// ApplyFormat or another call sets the wanted format.
void TFormatClass::ReadWmaProfiles()
{
    m_wmaProfiles.clear();
    if (!m_wma || !m_audioFile) return;
    LONG count = 0;
    for (LONG i = 1; FORMATS_CHECKED(m_wma->get_ProfileCount(&count)) && i <= count; ++i) {
        m_wma->put_Profile(i);
        m_audioFile->SetFormatWMA(m_wma);
        CComBSTR name;
        FORMATS_CHECKED(m_wma->get_ProfileName(&name));
        m_wmaProfiles.push_back(QString::fromStdString(BstrToUtf8(name)));
    }
}

void TFormatClass::FillWmaProfiles()
{
    {
        const QSignalBlocker block(m_c.ListView1);
        m_c.ListView1->clear();
        m_c.lblFrequencyHeader->setText(m_captions[kPreset]);
        for (const QString& name : m_wmaProfiles) m_c.ListView1->addItem(name);
    }
    // The blocked refill leaves no row selected and SelectRow is silent too, so the handler is
    // called by hand to apply the first profile. An empty list leaves the audio file's format
    // alone.
    if (m_c.ListView1->count() > 0 && m_c.ListView1->currentRow() < 0) {
        SelectRow(m_c.ListView1, 0);
        OnSampleRateSelect(0);
        m_rateIndex = 0;
    }
}

void TFormatClass::OnFilterChange()
{
    auto at = [](QComboBox* box, const int* table, int size) {
        const int i = box->currentIndex();
        return i >= 0 && i < size ? table[i] : 0;
    };
    const int rate = at(m_c.FreqBox, kFilterRates, 9);
    const int channels = at(m_c.ChannelsBox, kFilterChannels, 4);
    const int bitrate =
        m_c.BitrateBox->currentIndex() > 0 ? m_c.BitrateBox->currentText().section(QLatin1Char(' '), 0, 0).toInt() : 0;
    // The fields have fixed widths and are padded with spaces: 44100 Hz, 2 channels and 128 kbit/s
    // give "Query=F44100C2W 0B128", while 8000 Hz gives "F 8000". The first entry of each box
    // stands for 0.
    ApplyWmaQuery(QString::asprintf("Query=F%5dC%1dW%2dB%3d", rate, channels, 0, bitrate));
}

void TFormatClass::ApplyWmaQuery(const QString& query)
{
    // The filter is set before the names are read again, because ApplyFormat turns a list row
    // straight into a profile number.
    if (m_wma) m_wma->put_ProfileFilter(CComBSTR(query.toStdString()));
    ReadWmaProfiles();
    FillWmaProfiles();
}

// m_format is changed first, since the row handlers and ApplyFormat's callers work from it. The
// change callback runs last, when the lists, the audio file and the text already agree.
void TFormatClass::OnFormatClick(QRadioButton* button)
{
    m_format = button->property(kTagProperty).toInt();
    ShowControlsForFormat(m_format);
    RefreshLists(m_format);
    ShowFormatText(ApplyFormat(m_format));
    FillChannels(m_format);
    // FillChannels sets the enabled state as well, so this stricter choice has to follow it.
    m_c.ChannelsBox1->setEnabled(m_format != ofWMA && m_format != ofVOX && m_format != ofAMR && m_format != ofWAV16 &&
                                 m_format != ofMPC);
    ShowFormatText(ApplyFormat(m_format));
    if (m_onChange) m_onChange();
}

// LoadMp3Options lets a stored preset win over the individual settings. A choice made by hand
// therefore clears both presets, or the next start would bring the old preset back.
void TFormatClass::ResetMp3Presets()
{
    m_mp3Options->WriteInteger("Preset", 0);
    m_mp3Options->WriteInteger("AltPreset", 0);
}

void TFormatClass::OnLayoutChange()
{
    m_channels = m_c.ChannelsBox1->currentIndex();
    // The available bitrates can depend on the layout, so they are rebuilt before the format is
    // applied.
    FillBitrates(m_format);
    if (m_format == ofMP3) ResetMp3Presets();
    ShowFormatText(ApplyFormat(m_format));
    if (m_onChange) m_onChange();
}

void TFormatClass::OnBitrateSelect(int row)
{
    // A row of -1 only says that the list has no current row, so nothing is applied.
    if (row < 0) return;
    ShowFormatText(ApplyFormat(m_format));
    ResetMp3Presets();
    m_bitrateIndex = row;
    if (m_onChange) m_onChange();
}

void TFormatClass::OnSampleRateSelect(int row)
{
    if (row < 0) return;
    if (m_format != ofWMA) FillBitrates(m_format);
    ShowFormatText(ApplyFormat(m_format));
    ResetMp3Presets();
    m_rateIndex = row;
    // Only for AMR does the rate position decide the file extension (".amr" or ".awb"), so only
    // then is the owner told about a new rate.
    if (m_format == ofAMR && m_onChange) m_onChange();
}

void TFormatClass::OnAdvancedClick()
{
    // The rows change several times below; without the handlers no intermediate state is applied
    // and no preset is reset.
    DetachSelectHandlers();
    if (m_format == ofMP3 && m_mp3Dialog && m_mp3) {
        // Layout position 0 is one channel and position 1 is two.
        m_mp3->put_Channels(m_channels + 1);
        m_mp3->put_Bitrate(SelectedBitrate());
        m_mp3->put_SampleRate(SelectedSampleRate());
        m_mp3Dialog->BindSettings(m_mp3);
        const int preset = m_mp3Options->ReadIntegerOr("Preset", 0);
        const int altPreset = m_mp3Options->ReadIntegerOr("AltPreset", 0);
        if (preset != 0)
            m_mp3Dialog->SetPresetIndex(preset);
        else if (altPreset != 0)
            m_mp3Dialog->SetAltPresetIndex(altPreset);
        if (chimesmith::ExecModal(*m_mp3Dialog, {QStringLiteral("TfrmMP3AdvPW3")}) == QDialog::Accepted) {
            const int channelPosition = m_mp3Dialog->cmbChannels->currentIndex();
            const bool mono = channelPosition >= 0 && m_mp3Dialog->cmbChannels->currentText() == QLatin1String("Mono");
            if (channelPosition >= 0) {
                const QSignalBlocker block(m_c.ChannelsBox1);
                m_c.ChannelsBox1->setCurrentIndex(mono ? 0 : 1);
            }
            m_channels = mono ? 0 : 1;
            CComPtr<IAudioFormatMP3> stored;
            // Attach takes over the returned reference without adding one, so the smart pointer
            // releases it exactly once.
            stored.Attach(m_mp3Dialog->StoreSettings());
            LONG rate = 44100, bitrate = 128;
            FORMATS_CHECKED(m_mp3->get_SampleRate(&rate));
            FORMATS_CHECKED(m_mp3->get_Bitrate(&bitrate));
            // The dialog lists the rates in the opposite order to the nine rows here: index 0 is
            // row 8 and index 8 is row 0.
            SelectRow(m_c.ListView1, 8 - TfrmMP3AdvPW3::IndexOfSampleRate(rate));
            m_rateIndex = m_c.ListView1->currentRow();
            // The list is rebuilt for the new rate first; it would otherwise overwrite the bitrate
            // row selected next.
            FillBitrates(ofMP3);
            SelectRow(m_c.ListView2, m_mp3Dialog->IndexOfBitrate(bitrate));
            if (stored) m_audioFile->SetFormatMP3(stored);
            SaveMp3Options();
        }
        // The text is read without ApplyFormat, which would write the list values into the MP3
        // object again.
        ShowFormatText(AudioFileFormatText());
    } else if (m_format == ofOGG && m_oggDialog) {
        // The row first, so that the stored bitrates are found in the row they belong to.
        m_oggDialog->SetChannels(m_channels + 1);
        m_oggDialog->SetSampleRate(SelectedSampleRate());
        m_oggDialog->SetMode(m_oggOptions->ReadIntegerOr("VBRxxQuality", 2));
        m_oggDialog->SetMinBitrate(m_oggOptions->ReadIntegerOr("MinBitrate", 96));
        m_oggDialog->SetMaxBitrate(m_oggOptions->ReadIntegerOr("MaxBitrate", 192));
        m_oggDialog->SetQuality(m_oggOptions->ReadIntegerOr("Quality", 500));
        m_oggDialog->SetBitrate(SelectedBitrate());
        if (chimesmith::ExecModal(*m_oggDialog, {QStringLiteral("TfrmOggAdvGN3")}) == QDialog::Accepted) {
            m_oggOptions->WriteInteger("MinBitrate", m_oggDialog->GetMinBitrate());
            m_oggOptions->WriteInteger("MaxBitrate", m_oggDialog->GetMaxBitrate());
            m_oggOptions->WriteInteger("Quality", m_oggDialog->GetQuality());
            m_oggOptions->WriteInteger("VBRxxQuality", m_oggDialog->GetMode());
            const QString chosen = OutputFormats::BitrateText(m_oggDialog->GetBitrate());
            const auto found = m_c.ListView2->findItems(chosen, Qt::MatchExactly);
            // A bitrate that the list does not contain leaves the row as it was.
            if (!found.isEmpty()) SelectRow(m_c.ListView2, m_c.ListView2->row(found.front()));
            // This must follow the registry writes, as ApplyFormat takes mode, limits and quality
            // from there.
            ShowFormatText(ApplyFormat(m_format));
        }
    }
    m_bitrateIndex = m_c.ListView2->currentRow();
    AttachSelectHandlers();
    if (m_onChange) m_onChange();
}

// Restores the MP3 settings by one of three ways. With only one of the two presets above 0, that
// preset is applied; preset 3 with alternative 0 takes the preset. With both or neither set, or
// without the dialog, the individual properties are loaded.
void TFormatClass::LoadMp3Options()
{
    if (!m_mp3) return;
    if (m_mp3Dialog) {
        m_mp3Dialog->BindSettings(m_mp3);
        m_mp3Dialog->SetPresetIndex(m_mp3Options->ReadIntegerOr("Preset", 0));
        m_mp3Dialog->SetAltPresetIndex(m_mp3Options->ReadIntegerOr("AltPreset", 0));
    }
    const int p = m_mp3Dialog ? m_mp3Dialog->GetPresetIndex() : 0;
    const int a = m_mp3Dialog ? m_mp3Dialog->GetAltPresetIndex() : 0;
    if (a > 0 && p <= 0) {
        m_mp3->put_AltPreset(a);
    } else if (p > 0 && a <= 0) {
        m_mp3->put_Preset(p);
    } else {
        for (const TMp3Property& prop : Mp3EncoderProperties()) {
            LONG current = 0;
            prop.Read(m_mp3, &current);
            // The object's present value serves as the default, so a property that was never
            // stored keeps it.
            prop.Write(m_mp3, m_mp3Options->ReadIntegerOr(prop.name, current));
        }
    }
    if (m_audioFile) m_audioFile->SetFormatMP3(m_mp3);
}

void TFormatClass::SaveMp3Options()
{
    m_mp3Options->WriteInteger("Preset", m_mp3Dialog->GetPresetIndex());
    m_mp3Options->WriteInteger("AltPreset", m_mp3Dialog->GetAltPresetIndex());
    for (const TMp3Property& prop : Mp3EncoderProperties()) {
        LONG v = 0;
        // A property that cannot be read is skipped, which keeps its stored value instead of
        // overwriting it with 0.
        if (prop.Read(m_mp3, &v)) m_mp3Options->WriteInteger(prop.name, v);
    }
}
