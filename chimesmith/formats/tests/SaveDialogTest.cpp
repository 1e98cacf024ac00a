/*
 * These tests run the save dialog from choice to finished file. Open creates the dialog, Choose
 * and SelectRow set the format, Name sets the target, and SaveToFile writes a file that Probe then
 * reads back. The fixture collects message boxes in boxes and started programs in launched, and
 * answer is the reply given to questions. References returned by Open point into the object that
 * dialog owns, so they end with dialog.reset(). Choices pass from one dialog to the next through
 * the registry.
 */
#include <QFileInfo>

#include "FormatsFixture.h"
#include "chimesmith/shell/FreeSpace.h"
#include "chimesmith/formats/TfrmMP3AdvPW3.h"

using namespace formatstest;

namespace {

// Without a current row this gives an empty string, so a comparison with a label fails instead of
// crashing.
QString Selected(QListWidget* list) { return list->currentItem() ? list->currentItem()->text() : QString(); }

// QFileInfo gives 0 for a missing file. A new object is made for each call, so a size cached
// before an overwrite is not returned.
int64_t FileSize(const std::string& path) { return QFileInfo(QString::fromStdString(path)).size(); }

}  // namespace

TEST_F(SaveDialogTest, AFirstRunOffersMp3StereoAt44100HzAnd192Kbps)
{
    TfrmSetFormat& d = Open();
    EXPECT_TRUE(d.rbMP3->isChecked());
    EXPECT_EQ(d.Model()->Format(), ofMP3);
    EXPECT_EQ(d.ChannelsBox1->currentText(), QStringLiteral("Stereo"));
    // Row and label are both checked, since a changed list could keep one of them right and not
    // the other.
    EXPECT_EQ(d.ListView1->currentRow(), 7);
    EXPECT_EQ(Selected(d.ListView1), QStringLiteral("44100 Hz"));
    EXPECT_EQ(d.ListView2->currentRow(), 6);
    EXPECT_EQ(Selected(d.ListView2), QStringLiteral("192 Kbps"));
    EXPECT_TRUE(d.btnAdv->isEnabled());
    EXPECT_EQ(d.txtFileName->text(), TfrmSetFormat::MyMusicPath(QStringLiteral("audio.mp3")));
    EXPECT_EQ(d.SaveDialogFilterIndex(), 4);
    EXPECT_FALSE(d.lblFormat->text().isEmpty());
}

TEST_F(SaveDialogTest, TheChoicesAreStoredAndRestored)
{
    {
        TfrmSetFormat& d = Open();
        Choose(d.rbPCM);
        d.ChannelsBox1->setCurrentIndex(0);
        // The index was set from code, so the handler is called directly to make the model take
        // the new layout before rows are picked.
        d.Model()->OnLayoutChange();
        SelectRow(d.ListView1, QStringLiteral("22050 Hz"));
        SelectRow(d.ListView2, QStringLiteral("24 bit"));
        // Destroys the dialog, and d with it; the block keeps the dead reference from being used
        // below.
        dialog.reset();
    }
    chimesmith::TernRegistry stored(HKEY_CURRENT_USER,
                                    QStringLiteral("Software\\Ternsuite\\Chimesmith\\FormatOptions"));
    // The registry holds numbers, not labels: 22050 Hz is 3 and 24 bit is 2. The default of -1
    // would show that a value was not written.
    EXPECT_EQ(stored.ReadIntegerOr("FormatQZ", -1), 0);
    EXPECT_EQ(stored.ReadIntegerOr("nChannels", -1), 0);
    EXPECT_EQ(stored.ReadIntegerOr("Frequency", -1), 3);
    EXPECT_EQ(stored.ReadIntegerOr("Bitrate", -1), 2);
    TfrmSetFormat& d = Open();
    EXPECT_TRUE(d.rbPCM->isChecked());
    EXPECT_EQ(d.ChannelsBox1->currentText(), QStringLiteral("1/0 - mono"));
    EXPECT_EQ(Selected(d.ListView1), QStringLiteral("22050 Hz"));
    EXPECT_EQ(Selected(d.ListView2), QStringLiteral("24 bit"));
    EXPECT_EQ(d.txtFileName->text(), TfrmSetFormat::MyMusicPath(QStringLiteral("audio.wav")));
}

TEST_F(SaveDialogTest, StoredValuesWithoutARadioButtonFallBackToMp3)
{
    chimesmith::TernRegistry options(HKEY_CURRENT_USER,
                                     QStringLiteral("Software\\Ternsuite\\Chimesmith\\FormatOptions"));
    for (int stored : {3, 4, 6, 10, 11, 42}) {
        options.WriteInteger("FormatQZ", stored);
        // Channel index 7 is stored along with each format, so the channels have to fall back to
        // Stereo too.
        options.WriteInteger("nChannels", 7);
        TfrmSetFormat& d = Open();
        EXPECT_EQ(d.Model()->Format(), ofMP3) << stored;
        EXPECT_EQ(d.ChannelsBox1->currentText(), QStringLiteral("Stereo")) << stored;
        // Each round drops its dialog before the next value is written, so the next Open starts
        // from that value.
        dialog.reset();
    }
    // A usable pair is kept: Mono is not the default, so the dialog has really read the store and
    // not just fallen back.
    options.WriteInteger("FormatQZ", 1);
    options.WriteInteger("nChannels", 0);
    EXPECT_EQ(Open().ChannelsBox1->currentText(), QStringLiteral("Mono"));
    dialog.reset();
    // A value of another type is the default.
    options.WriteString("FormatQZ", QStringLiteral("AAC"));
    EXPECT_EQ(Open().Model()->Format(), ofMP3);
}

TEST_F(SaveDialogTest, EveryOfferedFormatWritesWhatTheDialogShows)
{
    // The button is found by its object name; the other three are what the written file must show.
    struct Case {
        const char* button;
        const char* codec;
        const char* container;
        const char* extension;
    };
    const Case cases[] = {
        {"rbPCM", "pcm_s16le", "wav", ".wav"}, {"rbMP3", "mp3", "mp3", ".mp3"}, {"rbWMA", "wmav2", "asf", ".wma"},
        {"rbAAC", "aac", "aac", ".aac"},       {"rbM4A", "aac", "mp4", ".m4a"}, {"rbAMR", "amr_wb", "amr", ".awb"},
    };
    for (const Case& c : cases) {
        TfrmSetFormat& d = Open();
        auto* button = d.findChild<QRadioButton*>(QString::fromLatin1(c.button));
        ASSERT_TRUE(button && button->isEnabled()) << c.button;
        Choose(button);
        // A WMA row is a whole profile, so a known one is picked to have fixed numbers to compare
        // with.
        if (button == d.rbWMA) SelectRow(d.ListView1, QStringLiteral("WMA2 128 kbps, 44100 Hz, Stereo"));
        // The name is given without an extension, so the ending checked below has to come from the
        // dialog.
        Name(Temp(std::string("ring-") + c.button));
        // Taken before saving, while there is no file to measure.
        const double estimate = d.EstimateSize();
        const QString saved = d.SaveToFile();
        ASSERT_FALSE(saved.isEmpty()) << c.button;
        EXPECT_TRUE(saved.endsWith(QString::fromLatin1(c.extension))) << saved.toStdString();
        const auto probe = Probe(saved.toStdString());
        // A field that the probe did not report counts as empty and fails the comparison, where
        // at() alone would throw.
        EXPECT_EQ(probe.count("codec_name") ? probe.at("codec_name") : "", c.codec) << c.button;
        EXPECT_NE((probe.count("format_name") ? probe.at("format_name") : "").find(c.container), std::string::npos)
            << c.button;
        // The case's name is compared as std::string, because two char pointers would compare
        // addresses. AMR is written in mono although the source gives two channels elsewhere.
        const int channels = c.button == std::string("rbAMR") ? 1 : 2;
        EXPECT_EQ(probe.count("channels") ? probe.at("channels") : "", std::to_string(channels)) << c.button;
        // WMA and AMR rows are not plain rates, so their expected rates are written out here.
        const int rate = c.button == std::string("rbWMA")   ? 44100
                         : c.button == std::string("rbAMR") ? 16000
                                                            : OutputFormats::EntryNumber(Selected(d.ListView1));
        EXPECT_EQ(probe.count("sample_rate") ? probe.at("sample_rate") : "", std::to_string(rate)) << c.button;
        const std::string kind = c.button;
        // The expected bits per second. PCM multiplies rate, bits and channels: 44100 * 16 * 2 =
        // 1411200. The AMR label is read as a double up to its first space, so a fractional rate
        // keeps its fraction. The rest take the number times 1000, so 192 Kbps is 192000.
        const double chosen =
            kind == "rbPCM"   ? double(rate) * OutputFormats::EntryNumber(Selected(d.ListView2)) * channels
            : kind == "rbWMA" ? 128000.0
            : kind == "rbAMR" ? Selected(d.ListView2).section(QLatin1Char(' '), 0, 0).toDouble() * 1000
                              : OutputFormats::EntryNumber(Selected(d.ListView2)) * 1000.0;
        const double bitrate = probe.count("bit_rate") ? std::stod(probe.at("bit_rate")) : 0;
        // These three must hit the chosen bitrate exactly; the AAC and AMR files may differ from
        // it by 3 percent.
        if (kind == "rbMP3" || kind == "rbPCM" || kind == "rbWMA") {
            EXPECT_EQ(bitrate, chosen) << c.button;
        } else {
            EXPECT_NEAR(bitrate, chosen, 0.03 * chosen) << c.button;
        }
        const int64_t size = FileSize(saved.toStdString());
        // The estimate may be off by a tenth of the real size, which leaves room for container
        // data and a varying bitrate.
        EXPECT_NEAR(estimate, double(size), 0.1 * double(size)) << c.button << " size " << size;
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(boxes.empty()) << boxes.front().text;
        dialog.reset();
    }
}

TEST_F(SaveDialogTest, TheFormatsWithoutARadioButtonWriteTheirCodec)
{
    struct Case {
        int32_t format;
        const char* codec;
        const char* container;
        int channels, rate, bitrate;  // bitrate 0: not checked
    };
    const Case cases[] = {
        {ofMP2, "mp2", "mp3", 2, 44100, 128000},
        {ofOGG, "vorbis", "ogg", 2, 44100, 0},
        {ofWAV4, "adpcm_ima_wav", "wav", 2, 44100, 0},
    };
    for (const Case& c : cases) {
        TfrmSetFormat& d = Open();
        // These formats have no button in the dialog, so a temporary one carries the format number
        // in the tag property, which is where the click handler gets it.
        QRadioButton button;
        button.setProperty(TFormatClass::kTagProperty, int(c.format));
        d.Model()->OnFormatClick(&button);
        Name(Temp("other-" + std::to_string(c.format)));
        const QString saved = d.SaveToFile();
        ASSERT_FALSE(saved.isEmpty()) << c.format << (boxes.empty() ? "" : boxes.front().text);
        EXPECT_TRUE(saved.endsWith(OutputFormats::Extension(c.format, 0)));
        const auto probe = Probe(saved.toStdString());
        EXPECT_EQ(probe.at("codec_name"), c.codec) << c.format;
        EXPECT_NE(probe.at("format_name").find(c.container), std::string::npos) << c.format;
        EXPECT_EQ(probe.at("channels"), std::to_string(c.channels)) << c.format;
        EXPECT_EQ(probe.at("sample_rate"), std::to_string(c.rate)) << c.format;
        // A bitrate of 0 in the table skips this check.
        if (c.bitrate) {
            EXPECT_EQ(probe.at("bit_rate"), std::to_string(c.bitrate)) << c.format;
        }
        dialog.reset();
    }
}

TEST_F(SaveDialogTest, ThirtySecondsOfMp3At128KbpsAreEstimatedAt480Kilobytes)
{
    TfrmSetFormat& d = Open();
    SelectRow(d.ListView2, QStringLiteral("128 Kbps"));
    // 128000 bits a second / 8 * 30 seconds = 480000 bytes, with nothing added for headers.
    EXPECT_DOUBLE_EQ(d.EstimateSize(), 480000.0);
}

TEST_F(SaveDialogTest, TooLittleRoomIsRefusedAndWritesNothing)
{
    TfrmSetFormat& d = Open();
    // The default 192 Kbps needs about 192000 / 8 * 30 = 720000 bytes, so 400000 free bytes are
    // too few.
    const chimesmith::FreeSpaceQuery before =
        chimesmith::SetFreeSpaceQuery([](const QString&) { return std::optional<uint64_t>(400000); });
    Name(Temp("full.mp3"));
    EXPECT_TRUE(d.SaveToFile().isEmpty());
    // Restored before the assertion below, which leaves the test at once when it fails and would
    // let the false figure reach later tests.
    chimesmith::SetFreeSpaceQuery(before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, d.m_noSpaceText.toStdString());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Temp("full.mp3"))));
}

TEST_F(SaveDialogTest, AFailedSaveIsReportedLeavesNoFileAndStartsNoUpload)
{
    // A folder no one can create files in, whoever runs the test; its free space is not asked.
    const std::string folder = "/proc";
    // 2^39 bytes are plenty, so the save gets past the room check and fails at the file itself.
    // The ull suffix is needed because the shift is wider than an int.
    const chimesmith::FreeSpaceQuery before =
        chimesmith::SetFreeSpaceQuery([](const QString&) { return std::optional<uint64_t>(1ull << 39); });
    // An uploader is configured, so an empty launched list below is due to the failed save and not
    // to a missing program.
    chimesmith::TernRegistry(HKEY_LOCAL_MACHINE, chimesmith::UploaderKey)
        .WriteString("PathToExe", QString::fromStdString(testsupport::BuildDir() + "/bin/chimesmith-uploader"));
    TfrmSetFormat& d = Open();
    Name(folder + "/ring.mp3");
    d.btnUploadClick();
    chimesmith::SetFreeSpaceQuery(before);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].kind, int(chimesmith::mtError));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "/ring.mp3")));
    EXPECT_TRUE(launched.isEmpty());
    // The controls are locked during a save; a failed one has to unlock them as well.
    EXPECT_TRUE(d.txtFileName->isEnabled());
}

TEST_F(SaveDialogTest, AMissingFolderIsMadeOnlyWhenSaving)
{
    TfrmSetFormat& d = Open();
    const std::string folder = Temp("new/sub");
    Name(folder + "/ring.mp3");
    // Changing the format rewrites the extension of a path whose folder does not exist yet, and
    // must not create that folder.
    Choose(d.rbAAC);
    EXPECT_EQ(d.txtFileName->text().toStdString(), folder + "/ring.aac");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder)));
    EXPECT_FALSE(d.SaveToFile().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder + "/ring.aac")));
}

TEST_F(SaveDialogTest, NamesThatAreFoldersOrExistingFiles)
{
    TfrmSetFormat& d = Open();
    // A folder takes the file's name, so the path exists but cannot be written as a file.
    QDir().mkpath(QString::fromStdString(Temp("taken.mp3")));
    Name(Temp("taken.mp3"));
    EXPECT_TRUE(d.SaveToFile().isEmpty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, d.m_badNameText.toStdString());

    // Emptied so that the counts below cover only the boxes of the next saves.
    boxes.clear();
    Name(Temp("again.mp3"));
    ASSERT_FALSE(d.SaveToFile().isEmpty());
    EXPECT_TRUE(boxes.empty());
    const int64_t size = FileSize(Temp("again.mp3"));
    // A lower bitrate makes an overwrite visible in the size: an unchanged size means the old file
    // stayed, a smaller one that it was replaced.
    SelectRow(d.ListView2, QStringLiteral("64 Kbps"));
    answer = 7;  // No
    Name(Temp("again.mp3"));
    EXPECT_TRUE(d.SaveToFile().isEmpty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, d.m_overwriteText.toStdString());
    EXPECT_EQ(FileSize(Temp("again.mp3")), size);
    answer = 6;  // Yes
    EXPECT_FALSE(d.SaveToFile().isEmpty());
    EXPECT_LT(FileSize(Temp("again.mp3")), size);  // 64 instead of 192 kbit/s
}

TEST_F(SaveDialogTest, TheNameFollowsTheFormat)
{
    TfrmSetFormat& d = Open(QString::fromStdString(Temp("Tone.mp3")));
    EXPECT_EQ(d.txtFileName->text().toStdString(), Temp("Tone.mp3"));
    Choose(d.rbAAC);
    EXPECT_EQ(d.txtFileName->text().toStdString(), Temp("Tone.aac"));
    EXPECT_EQ(d.SaveDialogFilterIndex(), 2);
    Choose(d.rbAMR);
    EXPECT_EQ(d.txtFileName->text().toStdString(), Temp("Tone.awb"));
    EXPECT_EQ(d.SaveDialogFilterIndex(), 7);
    // The AMR extension depends on the chosen rate as well as the format: the 16000 Hz choice
    // gives .awb and filter 7, 8000 Hz gives .amr and filter 6.
    SelectRow(d.ListView1, QStringLiteral("AMR 8000 Hz"));
    EXPECT_EQ(d.txtFileName->text().toStdString(), Temp("Tone.amr"));
    EXPECT_EQ(d.SaveDialogFilterIndex(), 6);
    Choose(d.rbPCM);
    EXPECT_EQ(d.txtFileName->text().toStdString(), Temp("Tone.wav"));
    EXPECT_EQ(d.SaveDialogDefaultExt(), QStringLiteral(".wav"));
}

TEST_F(SaveDialogTest, UploadStartsTheUploaderWithTheSavedFilesFullPath)
{
    const std::string uploader = testsupport::BuildDir() + "/bin/chimesmith-uploader";
    chimesmith::TernRegistry(HKEY_LOCAL_MACHINE, chimesmith::UploaderKey)
        .WriteString("PathToExe", QString::fromStdString(uploader));
    TfrmSetFormat& d = Open();
    // The folder "up" is not there yet, so the upload button has to go through the same save that
    // creates folders.
    Name(Temp("up/ring.mp3"));
    d.btnUploadClick();
    EXPECT_EQ(launched, (QStringList{QString::fromStdString(uploader), QString::fromStdString(Temp("up/ring.mp3"))}));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Temp("up/ring.mp3"))));
    // Without a configured uploader the save goes on and nothing starts.
    chimesmith::TernRegistry(HKEY_LOCAL_MACHINE, chimesmith::UploaderKey).WriteString("PathToExe", QString());
    // Forgets the first start, so that the list shows only what the second click does.
    launched.clear();
    d.btnUploadClick();
    EXPECT_TRUE(launched.isEmpty());
}

TEST_F(SaveDialogTest, ChangingTheBitrateClearsTheStoredMp3Presets)
{
    chimesmith::TernRegistry mp3(HKEY_CURRENT_USER, QStringLiteral("Software\\Ternsuite\\Chimesmith\\MP3Options"));
    TfrmSetFormat& d = Open();
    // Written after the dialog is open, so the zeros below come from the new bitrate and not from
    // opening. The -1 default tells a cleared value from a deleted one.
    mp3.WriteInteger("Preset", 3);
    mp3.WriteInteger("AltPreset", 2);
    SelectRow(d.ListView2, QStringLiteral("96 Kbps"));
    EXPECT_EQ(mp3.ReadIntegerOr("Preset", -1), 0);
    EXPECT_EQ(mp3.ReadIntegerOr("AltPreset", -1), 0);
}

// The same fixture under its own suite name, so a test filter can pick or skip it by that name.
class Screenshots : public SaveDialogTest {};

TEST_F(Screenshots, SaveDialog)
{
    TfrmSetFormat& d = Open(QString::fromStdString(Temp("Ringtone.mp3")));
    const QString dir = QString::fromStdString(testsupport::BuildDir()) + QStringLiteral("/artefacts/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(d.grab().save(dir + QStringLiteral("/save-dialog.png")));
    Choose(d.rbWMA);
    EXPECT_TRUE(d.grab().save(dir + QStringLiteral("/save-dialog-wma.png")));
}

TEST_F(SaveDialogTest, TheWmaFilterNarrowsTheProfiles)
{
    TfrmSetFormat& d = Open();
    Choose(d.rbWMA);
    const int all = d.ListView1->count();
    ASSERT_GT(all, 1);
    EXPECT_FALSE(d.ChannelsBox1->isVisible());
    EXPECT_TRUE(d.FreqBox->isVisible());
    // The three boxes together describe one profile. Setting them from code is followed by a
    // direct call of the filter handler, which rebuilds the list.
    d.FreqBox->setCurrentText(QStringLiteral("44100 Hz"));
    d.ChannelsBox->setCurrentText(QStringLiteral("Stereo"));
    d.BitrateBox->setCurrentText(QStringLiteral("128 kbps"));
    d.Model()->OnFilterChange();
    // Must hold before item(0) is used, which is null for an empty list.
    ASSERT_EQ(d.ListView1->count(), 1);
    EXPECT_EQ(d.ListView1->item(0)->text(), QStringLiteral("WMA2 128 kbps, 44100 Hz, Stereo"));
    EXPECT_EQ(d.ListView1->currentRow(), 0);
    // Entry 0 lifts the bitrate limit while rate and channels still apply, so the count lies
    // between one and the full list.
    d.BitrateBox->setCurrentIndex(0);
    d.Model()->OnFilterChange();
    EXPECT_GT(d.ListView1->count(), 1);
    EXPECT_LT(d.ListView1->count(), all);
}

namespace {

// Presses a button of the save dialog at the first progress event of the save, as a user does
// while the main window lets the message loop run.
struct PressDuringSave : IDispEventImpl<_IAudioEditor3EventsHandler> {
    std::function<void()> press;
    int blocks = 0;
    HRESULT BlockOperation(LONG) override
    {
        // The counter is raised on each event but only the first one presses, so later events of
        // the same save cannot click again. An empty press is skipped, as calling it would throw.
        if (blocks++ == 0 && press) press();
        return S_OK;
    }
};

}  // namespace

TEST_F(SaveDialogTest, ASecondPressDuringTheSaveStopsItAndSavesNothing)
{
    TfrmSetFormat& d = Open();
    Choose(d.rbPCM);
    Name(Temp("stopped.wav"));
    PressDuringSave sink;
    // This runs inside SaveToFile, so it sees the dialog in its locked state. The same button that
    // starts a save stops the running one.
    sink.press = [&] {
        EXPECT_FALSE(d.txtFileName->isEnabled());
        d.btnSave->click();
    };
    ASSERT_EQ(sink.DispEventAdvise(editor), S_OK);
    EXPECT_TRUE(d.SaveToFile().isEmpty());
    // Detached before the next save, and before the local sink goes out of scope while the editor
    // could still call it.
    sink.DispEventUnadvise();
    // Without at least one event the button was not pressed, and the other checks would prove
    // nothing.
    EXPECT_GE(sink.blocks, 1);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Temp("stopped.wav"))));
    EXPECT_TRUE(d.txtFileName->isEnabled());
    // A stop asked for by the user is not reported as an error.
    EXPECT_TRUE(boxes.empty());
    // The next save goes through.
    EXPECT_FALSE(d.SaveToFile().isEmpty());
}
