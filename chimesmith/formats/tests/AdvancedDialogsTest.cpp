/*
 * Drives the MP3 and Ogg settings dialogs and checks that their choices reach the model, the
 * registry and the encoded file. In the tests that save, a click on btnAdv opens the modal dialog,
 * and the fixture's answerer passes it to dialogStep, which sets the controls and clicks a button.
 * The saved file is then read back, MP3 by a small frame parser here and Ogg through ffprobe. The
 * remaining tests build a dialog directly and check its tables, limits and the links between its
 * controls.
 */
#include <QFileInfo>

#include "FormatsFixture.h"
#include "chimesmith/formats/Mp3Properties.h"
#include "chimesmith/formats/TfrmMP3AdvPW3.h"
#include "chimesmith/formats/TfrmOggAdvGN3.h"

using namespace formatstest;

namespace {

// What the first MPEG audio frame of a file says: its header fields and its Xing/Info and LAME tag.
struct Mp3Frame {
    int channelMode = -1;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    bool crc = false;
    int bitrateIndex = -1;
    std::string tag;  // "Xing" (variable bitrate) or "Info" (constant)
    int vbrMethod = -1;  // the LAME tag's: 1 CBR, 2 ABR, 3 VBR old, 4 VBR new
    int quality = -1;  // the Xing tag's quality indicator: 100 - 10 x VBR quality - encoder quality
};

// Without a frame header the result keeps its defaults, so the -1 fields match no expected value.
Mp3Frame ReadFirstFrame(const std::string& path)
{
    const std::vector<uint8_t> d = testsupport::ReadAll(path);
    size_t at = 0;
    // An ID3v2 tag stores its size in four bytes of seven bits each, without its own 10-byte
    // header. Size bytes 0, 0, 2, 1 mean 2 x 128 + 1 = 257, so the search for the eleven set sync
    // bits starts at 267.
    if (d.size() > 10 && d[0] == 'I' && d[1] == 'D' && d[2] == '3')
        at = 10 + ((d[6] & 0x7F) << 21 | (d[7] & 0x7F) << 14 | (d[8] & 0x7F) << 7 | (d[9] & 0x7F));
    while (at + 4 < d.size() && !(d[at] == 0xFF && (d[at + 1] & 0xE0) == 0xE0)) ++at;
    Mp3Frame f;
    if (at + 4 >= d.size()) return f;
    // The protection bit is inverted: 0 means that a CRC follows the header.
    f.crc = (d[at + 1] & 1) == 0;
    f.bitrateIndex = d[at + 2] >> 4;
    f.channelMode = d[at + 3] >> 6;
    // The tag is searched for by its text because its offset depends on the MPEG version and
    // channel mode. The 1500 bytes are a search limit, not the frame's length.
    const std::string frame(d.begin() + long(at), d.begin() + long(std::min(d.size(), at + 1500)));
    for (const char* t : {"Xing", "Info"}) {
        const size_t x = frame.find(t);
        if (x == std::string::npos) continue;
        f.tag = t;
        auto be32 = [&](size_t i) {
            return uint8_t(frame[i]) << 24 | uint8_t(frame[i + 1]) << 16 | uint8_t(frame[i + 2]) << 8 |
                   uint8_t(frame[i + 3]);
        };
        const uint32_t flags = be32(x + 4);
        // Each flag announces an optional field before the quality: frame count (4 bytes), byte
        // count (4) and seek table (100). With all of them present the quality lies at x + 116.
        size_t q = x + 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0);
        if ((flags & 8) && q + 4 <= frame.size()) f.quality = int(be32(q));
    }
    const size_t lame = frame.find("LAME");
    // The encoder's version text takes nine bytes, as in LAME3.100; the low half of the next byte
    // is the method.
    if (lame != std::string::npos && lame + 9 < frame.size()) f.vbrMethod = uint8_t(frame[lame + 9]) & 0x0F;
    return f;
}

// Reads the properties in table order, so two snapshots can be compared position by position.
std::vector<LONG> Values(IAudioFormatMP3* s)
{
    std::vector<LONG> v;
    for (const TMp3Property& p : Mp3AllProperties()) {
        LONG x = 0;
        p.Read(s, &x);
        v.push_back(x);
    }
    return v;
}

class AdvancedDialogsTest : public SaveDialogTest {};

}  // namespace

TEST_F(AdvancedDialogsTest, Mp3SettingsReachTheEncoder)
{
    struct Case {
        const char* name;
        int coding;  // cmbCodingMethod position
        int channels;  // cmbChannels position
        bool crc;
        int expectedMode;
        const char* expectedTag;
        int expectedMethod;
    };
    const Case cases[] = {
        {"cbr-stereo.mp3", 0, 0, false, 0, "Info", 1},
        {"vbr-joint.mp3", 3, 1, true, 1, "Xing", 4},
        {"abr-dual.mp3", 5, 3, false, 2, "Xing", 2},
        {"vbr-old-mono.mp3", 2, 4, false, 3, "Xing", 3},
    };
    // The registry is cleared once per test, not per case, so settings stored by one case are
    // there for the next. The step sets each control the checks depend on.
    for (const Case& c : cases) {
        TfrmSetFormat& d = Open();
        // Must be in place before btnAdv is clicked, as the click returns only after the dialog
        // has been answered.
        dialogStep = [&](QDialog& dialog) {
            auto& mp3 = static_cast<TfrmMP3AdvPW3&>(dialog);
            mp3.cmbCodingMethod->setCurrentIndex(c.coding);
            mp3.cmbChannels->setCurrentIndex(c.channels);
            mp3.udVbrQ->setValue(2);
            mp3.slEncoderQuality->setValue(5);
            mp3.chWriteVBRHeader->setChecked(true);
            mp3.chCRCChecksums->setChecked(c.crc);
            mp3.btnOk->click();
            return dialog.result();
        };
        d.btnAdv->click();
        // Dual channel, position 3, still counts as stereo here; of the positions tried, only 4
        // gives mono.
        EXPECT_EQ(d.ChannelsBox1->currentText(), c.channels == 4 ? QStringLiteral("Mono") : QStringLiteral("Stereo"))
            << c.name;
        Name(Temp(c.name));
        const QString saved = d.SaveToFile();
        ASSERT_FALSE(saved.isEmpty()) << c.name;
        const Mp3Frame f = ReadFirstFrame(saved.toStdString());
        EXPECT_EQ(f.channelMode, c.expectedMode) << c.name;
        EXPECT_EQ(f.crc, c.crc) << c.name;
        EXPECT_EQ(f.tag, c.expectedTag) << c.name;
        EXPECT_EQ(f.vbrMethod, c.expectedMethod) << c.name;
        // For the two variable codings tried, quality 2 and encoder quality 5 give 100 - 20 - 5 =
        // 75.
        if (c.coding == 2 || c.coding == 3) {
            EXPECT_EQ(f.quality, 100 - 10 * 2 - 5) << c.name;
        }
        if (c.coding == 0) {
            EXPECT_EQ(f.bitrateIndex, 11) << c.name;  // 192 kbit/s
        }
        // The choices are stored for the next start.
        chimesmith::TernRegistry mp3(HKEY_CURRENT_USER, QStringLiteral("Software\\Ternsuite\\Chimesmith\\MP3Options"));
        // The stored number is one below the list position, so constant bitrate at position 0 is
        // stored as -1. The default -9 is no expected value, which makes a missing entry fail.
        EXPECT_EQ(mp3.ReadIntegerOr("VbrCodingMethod", -9), c.coding - 1) << c.name;
        EXPECT_EQ(mp3.ReadIntegerOr("ErrorProtection", -9), c.crc ? -1 : 0) << c.name;
        // Open builds the new dialog before it releases the old one; the reset keeps the two from
        // overlapping.
        dialog.reset();
    }
}

TEST_F(AdvancedDialogsTest, CancelAfterAPresetChangeRestoresTheSettings)
{
    TfrmSetFormat& d = Open();
    IAudioFormatMP3* settings = d.Model()->Mp3Settings();
    std::vector<LONG> opened, inside;
    dialogStep = [&](QDialog& dialog) {
        auto& mp3 = static_cast<TfrmMP3AdvPW3&>(dialog);
        dialog.show();  // the values as the dialog opens
        opened = Values(settings);
        mp3.PresetCombo->setCurrentIndex(1);  // "Phone" fills the object's values
        inside = Values(settings);
        mp3.btnCancel->click();
        return dialog.result();
    };
    d.btnAdv->click();
    EXPECT_EQ(d.Mp3Dialog()->Settings(), settings);  // the dialog edits the model's object
    // Without this check the next one would also pass if the preset had changed nothing.
    EXPECT_NE(inside, opened);
    EXPECT_EQ(Values(settings), opened);
}

TEST_F(AdvancedDialogsTest, Mp3DialogTables)
{
    TfrmMP3AdvPW3 mp3;
    mp3.SetSampleRate(32000);
    EXPECT_EQ(mp3.GetBitrateCount(), 13);
    EXPECT_EQ(mp3.IndexOfBitrate(100), 8);  // not in the full row: position 8 (128)
    mp3.SetSampleRate(44100);
    EXPECT_EQ(mp3.IndexOfBitrate(999), 9);  // the row's highest
    EXPECT_EQ(mp3.IndexOfBitrate(192), 6);
    EXPECT_EQ(mp3.IndexOfBitrate(0), 9);  // the terminating 0 is not a bitrate
    // A rate outside the table reads back as 44100.
    mp3.SetSampleRate(7000);
    EXPECT_EQ(mp3.GetSampleRate(), 44100);
    mp3.SetSampleRate(8000);
    EXPECT_EQ(mp3.BitrateAt(8), 112);
    // Going through 7 makes the step to 6 a real change, even if the control started at 6.
    mp3.udVbrQ->setValue(7);
    mp3.udVbrQ->setValue(6);
    EXPECT_EQ(mp3.lbVbrQ->text(), QStringLiteral("VBR Quality: 6"));
    mp3.PresetCombo->setCurrentIndex(3);
    EXPECT_EQ(mp3.AltPresetCombo->currentIndex(), 0);
    // Inverting the box is a change whatever its state was, and a manual change puts the preset
    // list back to position 0.
    mp3.chHFilt->setChecked(!mp3.chHFilt->isChecked());
    EXPECT_EQ(mp3.PresetCombo->currentIndex(), 0);
}

TEST_F(AdvancedDialogsTest, OggNominalBitrateInTheFileIsTheChosenRow)
{
    struct Case {
        bool vbr;
        int kbps;
    };
    for (const Case& c : {Case{false, 96}, Case{true, 160}}) {
        TfrmSetFormat& d = Open();
        QRadioButton ogg;
        // The save dialog has no Ogg radio button, so a local one carries the format in the tag
        // property that OnFormatClick reads.
        ogg.setProperty(TFormatClass::kTagProperty, int(ofOGG));
        d.Model()->OnFormatClick(&ogg);
        EXPECT_TRUE(d.btnAdv->isEnabled());
        dialogStep = [&](QDialog& dialog) {
            auto& o = static_cast<TfrmOggAdvGN3&>(dialog);
            o.chQuality->setChecked(false);
            o.chVbr->setChecked(c.vbr);
            if (c.vbr) {
                o.SetMinBitrate(64);
                o.SetMaxBitrate(256);
            }
            o.SetBitrate(c.kbps);
            o.btnOk->click();
            return dialog.result();
        };
        d.btnAdv->click();
        EXPECT_EQ(d.ListView2->currentItem()->text(), OutputFormats::BitrateText(c.kbps));
        Name(Temp("ring-" + std::to_string(c.kbps) + ".ogg"));
        const QString saved = d.SaveToFile();
        ASSERT_FALSE(saved.isEmpty()) << (boxes.empty() ? "" : boxes.front().text);
        const auto probe = Probe(saved.toStdString());
        EXPECT_EQ(probe.at("codec_name"), "vorbis");
        // ffprobe reports bits per second: row 96 must give 96000.
        EXPECT_EQ(probe.at("bit_rate"), std::to_string(c.kbps * 1000));
        chimesmith::TernRegistry stored(HKEY_CURRENT_USER,
                                        QStringLiteral("Software\\Ternsuite\\Chimesmith\\OGGOptions"));
        // 9 stands for nominal bitrate alone and 1 for variable; the default 0 matches neither.
        EXPECT_EQ(stored.ReadIntegerOr("VBRxxQuality", 0), c.vbr ? 1 : 9);
        dialog.reset();
    }
}

TEST_F(AdvancedDialogsTest, OggDialogRowsAndLimits)
{
    TfrmOggAdvGN3 o;
    for (int rate : {12000, 11025, 8000}) {
        o.SetChannels(1);
        o.SetSampleRate(rate);
        o.show();
        // isVisible is true only inside a shown window, so the dialog is shown before each check.
        EXPECT_FALSE(o.gbVBR->isVisible()) << rate;
        EXPECT_EQ(o.height(), 136) << rate;
        o.hide();
    }
    o.SetSampleRate(24000);
    o.show();
    EXPECT_TRUE(o.gbVBR->isVisible());
    EXPECT_EQ(o.height(), 256);
}

TEST_F(AdvancedDialogsTest, OggDialogKeepsMinimumNominalAndMaximumInOrder)
{
    TfrmOggAdvGN3 o;
    o.SetChannels(2);
    o.SetSampleRate(44100);
    o.SetBitrate(999);
    EXPECT_EQ(o.GetBitrate(), 256);
    o.SetMode(TfrmOggAdvGN3::kModeVbr);
    o.SetMinBitrate(48);
    o.SetMaxBitrate(64);
    EXPECT_EQ(o.GetBitrate(), 64);  // the nominal follows the maximum down
    // Raising the minimum above the maximum pushes both others up: 64 becomes 192 for the maximum
    // and the nominal.
    o.SetMinBitrate(192);
    EXPECT_EQ(o.GetMaxBitrate(), 192);
    EXPECT_EQ(o.GetBitrate(), 192);
    o.chQuality->setChecked(true);
    EXPECT_FALSE(o.chVbr->isChecked());
    EXPECT_FALSE(o.sldrBitrate->isEnabled());
    EXPECT_EQ(o.GetMode(), TfrmOggAdvGN3::kModeQuality);
    // Leaving quality mode gives nominal mode, not the variable mode that was on before it.
    o.chQuality->setChecked(false);
    EXPECT_EQ(o.GetMode(), TfrmOggAdvGN3::kModeNominal);
    EXPECT_TRUE(o.sldrBitrate->isEnabled());
    // Quality is held in hundredths, so 250 is shown as 2.5.
    o.SetQuality(250);
    EXPECT_EQ(o.sldrQuality->toolTip(), QStringLiteral("2.5"));
}
