// The main window's effect buttons, preset menus and presets file with the real editor control.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <cmath>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QToolButton>
#include <QtTest/QTest>

#include "TestApp.h"
#include "chimesmith/effects/TPresetsDocument.h"
#include "chimesmith/effects/TfrmEffectForm.h"
#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/FreeSpace.h"
#include "chimesmith/shell/LanguageData.h"
#include "chimesmith/shell/MainQZ.h"
#include "chimesmith/shell/TernRegistry.h"
#include "platform/testsupport/Tools.h"
#include "platform/testsupport/testsupport.h"

using namespace chimesmith;

namespace {

// Gives each test its own home directory and a cleared user registry key, and answers dialogs from
// code. m_asked collects the form names in the order they were asked; m_answer, when set, supplies
// the replies.
class EffectEntryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::App();
        for (const char* server : {"libsonoforge.so", "libsuite.so", "libwavepane.so"})
            ASSERT_EQ(testsupport::RegisterServer(server), S_OK);
    }
    void SetUp() override
    {
        // The counter outlives the single test, so each test gets a new folder, effects-home0,
        // effects-home1 and so on, with no presets file from an earlier one.
        static int n = 0;
        m_home = QString::fromStdString(testsupport::TempDir()) + QStringLiteral("/effects-home%1").arg(n++);
        QDir().mkpath(m_home);
        qputenv("HOME", m_home.toUtf8());
        // Without this variable the data directory falls back to .local/share under HOME, which is
        // where PresetsFile looks.
        qunsetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", (m_home + "/.config").toUtf8());
        // Registry values can outlast a test, so the key is removed to make the next window start
        // as if for the first time.
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Ternsuite\\Chimesmith");
        m_previousAnswerer = SetAnswerer([this](const ModalRequest& r) -> std::optional<int> {
            m_asked << r.form;
            // Without an m_answer every request gets 1, so no dialog waits for a user.
            return m_answer ? m_answer(r) : 1;
        });
        // Reports 2 to the power of 40 bytes for any path, which keeps the real disk's free space
        // out of the results.
        m_previousSpace = SetFreeSpaceQuery([](const QString&) -> std::optional<uint64_t> { return uint64_t(1) << 40; });
    }
    void TearDown() override
    {
        // The installed answerer captures this fixture, so it must be gone before the fixture is
        // destroyed.
        SetAnswerer(m_previousAnswerer);
        SetFreeSpaceQuery(m_previousSpace);
    }
    std::unique_ptr<TfrmMainVX> Started()
    {
        auto window = std::make_unique<TfrmMainVX>(QStringList{});
        window->show();
        // The wait runs the event loop, which lets events queued by showing the window be handled
        // before the test goes on.
        QTest::qWait(120);
        return window;
    }
    QString PresetsFile() const { return m_home + "/.local/share/Ternsuite/Chimesmith/QZEffect_presets.xml"; }
    // Saves the editor's current sound under the given name and returns its sample data, so tests
    // can compare sounds before and after an effect.
    static std::vector<uint8_t> Saved(TfrmMainVX& w, const std::string& name)
    {
        const std::string path = testsupport::TempDir() + "/" + name;
        w.Editor()->Save(CComBSTR(path), VARIANT_FALSE, 0);
        return testsupport::WavData(path);
    }

    QString m_home;
    QStringList m_asked;
    std::function<int(const ModalRequest&)> m_answer;
    Answerer m_previousAnswerer;
    FreeSpaceQuery m_previousSpace;
};

TEST_F(EffectEntryTest, AFirstStartWritesTheProfilesAndImportsTheOlderPresets)
{
    // The older preset has to be in the registry before the window starts, because the import is
    // part of that first start.
    ASSERT_TRUE(RegWriteDword(HKEY_CURRENT_USER, "Software\\Ternsuite\\Chimesmith\\Presets\\Amplify\\Loud", "Param1", 51));
    {
        auto w = Started();
        // The window is closed and destroyed in this inner scope before the presets file is read.
        w->close();
    }
    effects::TPresetsDocument doc(PresetsFile());
    ASSERT_TRUE(doc.Open());
    effects::TXMLprofilesetType set = doc.ProfileSet();
    QStringList names;
    for (int i = 0; i < set.Count(); ++i) names << set.Item(i).Name();
    // The comparison covers the order too, and the Item(0) used below relies on Amplify being
    // first.
    EXPECT_EQ(names, (QStringList{"Amplify", "FadeInOut", "Normalize", "Compressor", "Expander", "Flanger", "Chorus",
                                  "Delay", "Phaser", "Vibrato", "Reverb", "TimeStretch", "PitchShift",
                                  "NoiseRemover", "Notch", "PassFilters", "ShelfFilters", "PeakEQ"}));
    effects::TXMLPresetsType amplify = set.Item(0).Presets();
    ASSERT_EQ(amplify.Count(), 1);
    EXPECT_EQ(amplify.Item(0).Name(), "Loud");
    // The registry held 51 and the file must hold 3, so the import converts the number and does
    // not just copy it.
    EXPECT_EQ(amplify.Item(0).Params().Values(), std::vector<int>{3});
    // The default of -1 tells a missing value apart from the 0 that the first start has to write.
    EXPECT_EQ(TernRegistry(HKEY_CURRENT_USER, ProductKey + "Options").ReadInteger("QZXmlFirst", -1), 0);
}

TEST_F(EffectEntryTest, AnEffectButtonOpensTheDialogAndItsMenuAppliesAPreset)
{
    const std::string tone = testsupport::TempDir() + "/effects-tone.wav";
    ASSERT_TRUE(testsupport::SoxSynth(tone, 22050, 1, 16, 1.0, {"sine", "440"}, "0.3"));
    auto w = Started();
    w->OpenFileInEditor(QString::fromStdString(tone));
    const std::vector<uint8_t> original = Saved(*w, "effects-original.wav");
    ASSERT_FALSE(original.empty());

    // The Amplify button: the dialog is asked, a preset of -6 dB is added in it, then OK.
    m_answer = [&](const ModalRequest& r) {
        // The name dialog comes up while the effect form is still being answered, so this handler
        // is entered a second time from btnAddPresetClick below.
        if (r.form == "TfrmNewPreset") {
            r.dialog->findChild<QLineEdit*>("txtPresetName")->setText("Quieter");
            return 1;
        }
        if (r.form == "TfrmEffectForm") {
            auto* form = static_cast<effects::TfrmEffectForm*>(r.dialog);
            EXPECT_EQ(form->windowTitle(), "Amplify");
            form->findChild<QSlider*>("tbAmplifyLevel")->setValue(-6);
            form->btnAddPresetClick();
            // The slider moves on after the preset is stored, so the sound gets +6 while the
            // preset keeps -6. The two steps can then be told apart.
            form->findChild<QSlider*>("tbAmplifyLevel")->setValue(6);
            return 1;
        }
        return 1;
    };
    QToolButton* amplify = w->findChild<QToolButton*>("btnAmpInc");
    ASSERT_TRUE(amplify);
    amplify->click();
    EXPECT_TRUE(m_asked.contains("TfrmEffectForm"));
    const std::vector<uint8_t> louder = Saved(*w, "effects-louder.wav");
    EXPECT_NE(louder, original);

    // Its menu now lists the preset; choosing it applies -6 dB without a dialog: back to the start.
    QMenu* menu = w->findChild<QMenu*>("m_pmAmplify");
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Quieter");
    // Emptied so that the check after the trigger sees only what the menu entry asked.
    m_asked.clear();
    menu->actions()[0]->trigger();
    EXPECT_TRUE(m_asked.isEmpty());
    const std::vector<uint8_t> back = Saved(*w, "effects-back.wav");
    ASSERT_EQ(back.size(), original.size());
    // Peaks of the middle half (an effect blends into the untouched sound at both ends).
    auto peak = [](const std::vector<uint8_t>& pcm) {
        int p = 0;
        // Eighths of the size mark the range: 1000 bytes give 250 to 750. Multiplying by an even
        // number keeps the start on a whole 16-bit sample, whose low byte comes first. The sample
        // is widened to int before abs, so -32768 has a positive counterpart.
        for (size_t i = pcm.size() / 8 * 2; i + 1 < pcm.size() / 8 * 6; i += 2) p = std::max(p, std::abs(int(int16_t(pcm[i] | (pcm[i + 1] << 8)))));
        return double(p);
    };
    // A gain of 6 dB is a factor of 10^(6/20), about 1.995.
    EXPECT_NEAR(peak(louder) / peak(original), std::pow(10.0, 6 / 20.0), 0.01);
    EXPECT_NEAR(peak(back) / peak(original), 1.0, 0.01);  // +6 dB, then the preset's -6 dB

    // The file keeps the preset.
    effects::TPresetsDocument doc(PresetsFile());
    ASSERT_TRUE(doc.Open());
    EXPECT_EQ(doc.ProfileSet().FindByName("Amplify", false).Presets().Item(0).Params().Values(), std::vector<int>{-6});
    w->close();
}

TEST_F(EffectEntryTest, TheEffectDialogsSpeakTheProgramsLanguage)
{
    const QString folder = QString::fromStdString(testsupport::TempDir()) + "/effects-lang";
    QDir().mkpath(folder);
    // QFile::copy does not overwrite, so a copy left by an earlier run would make it fail.
    QFile::remove(folder + "/chimesmith.sib");
    ASSERT_TRUE(QFile::copy(QStringLiteral(CHIMESMITH_SOURCE_DIR "/chimesmith/shell/lang/chimesmith.sib"), folder + "/chimesmith.sib"));
    // This goes to the machine store, which SetUp does not clear, so the test deletes the value
    // itself at the end.
    TernRegistry(HKEY_LOCAL_MACHINE, ProductKey).WriteInteger("CurLang", 2);  // German
    TLanguageData german(folder + "/chimesmith");
    TLanguageData::SetInstance(&german);
    auto w = Started();  // routes the effect module's texts to the language data
    // Built after the window, because its texts come from the language data only once the window
    // has set up the routing.
    effects::TfrmEffectForm form;
    EXPECT_EQ(form.texts[47], "Die ausgewählte Voreinstellung löschen?");
    EXPECT_EQ(form.texts[2], "Amplify");  // no translation: the built-in English
    // The instance points to a local object, so it is reset before that object goes out of scope.
    TLanguageData::SetInstance(nullptr);
    TernRegistry(HKEY_LOCAL_MACHINE, ProductKey).DeleteValue("CurLang");
    w->close();
}

}  // namespace
