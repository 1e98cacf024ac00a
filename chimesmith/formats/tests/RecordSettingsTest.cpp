/*
 * These tests drive the recording settings dialog against a fake sound device that plays a known
 * signal. The fixture registers the suite server once, then builds and shows a fresh dialog for
 * each test. The tests act on widgets and read the result back through the recorder object, or the
 * other way round, so both directions of the link are checked. Level values arrive through the UI
 * message queue, so a test that waits for them has to pump it.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QSlider>

#include "FormatsFixture.h"
#include "chimesmith/formats/TLumAmpBarS.h"
#include "chimesmith/formats/TfrmAdv.h"
#include "chimesmith/formats/TfrmSetRecord.h"
#include "suite/tests/DeviceTestEnv.h"

namespace {

// One second of stereo 16-bit PCM whose left channel peaks at 8192 and right at 16384.
std::vector<uint8_t> KnownPeaks()
{
    // Four bytes a frame: two channels of two bytes each.
    std::vector<uint8_t> pcm(44100 * 4);
    for (size_t i = 0; i < 44100; ++i) {
        // Left changes sign on each frame; right is negative on every third frame only, so the two
        // channels differ in pattern as well as in peak.
        const int16_t l = (i % 2) ? 8192 : -8192, r = (i % 3) ? 16384 : -16384;
        // Samples are stored low byte first. -8192 is 0xE000 and becomes 00 E0; the cast to
        // uint16_t keeps the sign out of the shift.
        pcm[4 * i] = uint8_t(l), pcm[4 * i + 1] = uint8_t(uint16_t(l) >> 8);
        pcm[4 * i + 2] = uint8_t(r), pcm[4 * i + 3] = uint8_t(uint16_t(r) >> 8);
    }
    return pcm;
}

class RecordSettingsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        formatstest::App();
        ASSERT_EQ(testsupport::RegisterServer("libsuite.so"), S_OK);
    }
    void SetUp() override
    {
        // The test device has to be in place before the dialog is built, so that the dialog meets
        // this one.
        devicetest::UseTestAlsa(KnownPeaks());
        dialog = std::make_unique<TfrmSetRecord>();
        // The tests call through Recorder() and Devices() without checking for null, so setup ends
        // here if either is absent. Devices() is checked after show().
        ASSERT_TRUE(dialog->Recorder());
        dialog->show();
        ASSERT_TRUE(dialog->Devices());
    }
    void TearDown() override
    {
        // The dialog goes first, then the messages still queued are handled, so none of them runs
        // into the next test.
        dialog.reset();
        devicetest::UiApartment().PumpPending();
    }
    // Returns the position of the input box with exactly this text, or -1, which callers must rule
    // out before using it as an index.
    int InputIndex(const QString& name)
    {
        const auto& boxes = dialog->Devices()->InputBoxes();
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i]->text() == name) return int(i);
        return -1;
    }
    // Asks the recorder, not the dialog, so a choice that only changed the widgets would be
    // noticed.
    QString CurrentInputName()
    {
        CComBSTR name;
        dialog->Recorder()->get_srcInputName(&name);
        return QString::fromStdString(BstrToUtf8(name));
    }
    std::unique_ptr<TfrmSetRecord> dialog;
};

}  // namespace

TEST_F(RecordSettingsTest, DevicesAndInputsAreListedAndAnInputIsSelectedAndReadBack)
{
    EXPECT_GE(dialog->Device->count(), 1);
    EXPECT_TRUE(dialog->btnTest->isEnabled());
    ASSERT_GE(InputIndex(QStringLiteral("Capture")), 0);
    const int mic = InputIndex(QStringLiteral("Mic"));
    ASSERT_GE(mic, 0);
    dialog->Devices()->CheckInput(mic);
    EXPECT_EQ(dialog->CurrentInput(), mic);
    EXPECT_EQ(CurrentInputName(), QStringLiteral("Mic"));
    // Starts at the failing value, so a call that writes nothing cannot pass the check below.
    VARIANT_BOOL selected = VARIANT_FALSE;
    dialog->Recorder()->get_srcSelect(&selected);
    EXPECT_NE(selected, VARIANT_FALSE);
    EXPECT_TRUE(dialog->btnAdvanced->isEnabled());  // two advanced controls
    EXPECT_FALSE(dialog->tbBalance->isEnabled());  // a mono input

    const int capture = InputIndex(QStringLiteral("Capture"));
    dialog->Devices()->CheckInput(capture);
    EXPECT_EQ(CurrentInputName(), QStringLiteral("Capture"));
    EXPECT_FALSE(dialog->btnAdvanced->isEnabled());  // no advanced controls
    EXPECT_TRUE(dialog->tbBalance->isEnabled());
    // Balance: the mixer's 0..100 shown in tenths.
    dialog->Recorder()->put_srcVolumeBalance(80);
    // The balance was changed behind the dialog's back; selecting the input again makes the slider
    // take it over, 80 becoming 8.
    dialog->Devices()->SelectInput();
    EXPECT_EQ(dialog->tbBalance->value(), 8);
    // The way back multiplies by ten: slider 3 gives mixer balance 30. Volume, further down, is
    // passed on unscaled.
    dialog->tbBalance->setValue(3);
    LONG balance = -1;
    dialog->Recorder()->get_srcVolumeBalance(&balance);
    EXPECT_EQ(balance, 30);
    dialog->tbVolume->setValue(65535);
    LONG volume = -1;
    dialog->Recorder()->get_srcVolume(&volume);
    EXPECT_EQ(volume, 65535);
}

TEST_F(RecordSettingsTest, TheTestCaptureMovesTheLevelBarsToThePeaks)
{
    dialog->btnTest->click();
    EXPECT_TRUE(dialog->Devices()->Testing());
    EXPECT_EQ(dialog->btnTest->text(), QStringLiteral("Stop test"));
    EXPECT_FALSE(dialog->Device->isEnabled());
    EXPECT_TRUE(dialog->AmpBar1->isVisible());
    // The bars are fed while messages are pumped. Waiting for exact equality works because a bar
    // keeps its peak after the level drops.
    ASSERT_TRUE(devicetest::UiApartment().PumpUntil(
        [&] { return dialog->AmpBar1->Peak() == 8192 && dialog->AmpBar2->Peak() == 16384; }, std::chrono::seconds(20)));
    dialog->btnTest->click();
    EXPECT_FALSE(dialog->Devices()->Testing());
    EXPECT_EQ(dialog->btnTest->text(), QStringLiteral("Test device"));
    EXPECT_FALSE(dialog->AmpBar1->isVisible());
    EXPECT_TRUE(dialog->Device->isEnabled());
}

TEST_F(RecordSettingsTest, CancelStopsTheTestAndReturnsToTheInputOfTheShow)
{
    const int shown = dialog->CurrentInput();
    // Picks an input that differs from the shown one: 0 gives 1, anything else gives 0. This needs
    // at least two inputs.
    const int other = shown == 0 ? 1 : 0;
    dialog->Devices()->CheckInput(other);
    // The test capture is left running on purpose, so that Cancel has to stop it as well as
    // restore the input.
    dialog->btnTest->click();
    dialog->btnCancel->click();
    EXPECT_FALSE(dialog->Devices()->Testing());
    EXPECT_EQ(dialog->CurrentInput(), shown);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(RecordSettingsTest, AdvancedControlsAreBuiltAndReachTheMixer)
{
    dialog->Devices()->CheckInput(InputIndex(QStringLiteral("Mic")));
    QStringList rows;
    // The answerer is called for the advanced dialog, works its controls and returns its result.
    // It captures the local rows by reference, so the previous answerer must be put back before
    // this test ends.
    const chimesmith::Answerer previous =
        chimesmith::SetAnswerer([&](const chimesmith::ModalRequest& r) -> std::optional<int> {
            auto& adv = static_cast<TfrmAdv&>(*r.dialog);
            adv.show();
            for (QCheckBox* box : adv.PanelOther->findChildren<QCheckBox*>()) {
                rows << QStringLiteral("check ") + box->text();
                box->setChecked(true);
            }
            for (QSlider* slider : adv.PanelOther->findChildren<QSlider*>()) {
                rows << QStringLiteral("slider ") + slider->objectName();
                slider->setValue(65535);
            }
            // One row height for each of the two controls, plus a fixed part.
            EXPECT_EQ(adv.PanelOther->height(), 2 * TfrmAdv::kRowHeight + 113);
            EXPECT_EQ(adv.windowTitle(), QStringLiteral("Advanced properties for Mic"));
            adv.btnClose->click();
            return adv.result();
        });
    dialog->btnAdvanced->click();
    chimesmith::SetAnswerer(previous);
    rows.sort();
    ASSERT_EQ(rows.size(), 2);
    for (int id = 0; id < 2; ++id) {
        CComVariant value;
        CComBSTR name;
        dialog->Recorder()->get_srcAdvancedValue(id, &value);
        dialog->Recorder()->get_srcAdvancedName(id, &name);
        // The value's type tells which widget was built. A boolean has a check box labelled with
        // the number from 1 and the name, so id 0 gives "check 1 ..."; other values have a slider
        // named from 0, so id 1 gives "slider tb1".
        if (value.vt == VT_BOOL) {
            EXPECT_NE(value.boolVal, VARIANT_FALSE) << BstrToUtf8(name);
            EXPECT_TRUE(
                rows.contains(QStringLiteral("check %1 %2").arg(id + 1).arg(QString::fromStdString(BstrToUtf8(name)))));
        } else {
            EXPECT_EQ(value.lVal, 65535) << BstrToUtf8(name);
            EXPECT_TRUE(rows.contains(QStringLiteral("slider tb%1").arg(id)));
        }
    }
}

TEST(LevelBar, ValuesAreClampedAndThePeakHolds)
{
    formatstest::App();
    TLumAmpBarS bar;
    bar.SetMin(0);
    bar.SetMax(1000);
    // 5000 is cut to 1000 before it reaches the peak, and the later -3, shown as 0, does not lower
    // that peak.
    bar.SetValue(5000);
    EXPECT_EQ(bar.Value(), 1000);
    bar.SetValue(-3);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_EQ(bar.Peak(), 1000);
}

TEST_F(RecordSettingsTest, Screenshot)
{
    dialog->btnTest->click();
    // Waits for a level so that the picture shows a moving bar. The outcome is not checked: after
    // ten seconds the picture is taken anyway.
    devicetest::UiApartment().PumpUntil([&] { return dialog->AmpBar2->Peak() > 0; }, std::chrono::seconds(10));
    const QString dir = QString::fromStdString(testsupport::BuildDir()) + QStringLiteral("/artefacts/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(dialog->grab().save(dir + QStringLiteral("/record-settings.png")));
    dialog->btnTest->click();
}
