// The presets file: its first start, the conversion of the older registry presets, stable bytes,
// and damaged files that never stop the start.
#include "EffectsFixture.h"

#include "chimesmith/effects/LegacyPresets.h"
#include "chimesmith/effects/PresetsStartup.h"
#include "chimesmith/effects/TPresetsDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>
#include <sys/stat.h>
#include <tuple>

using namespace effects;
using namespace effectstest;

namespace {

// Drives the presets document and the start routine against a private data folder and the user's
// registry tree, then reopens the file to see what was really written. Older presets go into the
// registry as numbered DWORD values, StartAndClose converts and saves them, and a second document
// reads the result. The QZXmlFirst option decides whether a start converts, so the tests set it to
// repeat or skip that step. The remaining tests cover files that cannot be read, name lookup, and
// two documents that share one file.
const std::string kPresets = "Software\\Ternsuite\\Chimesmith\\Presets";
const std::string kOptions = "Software\\Ternsuite\\Chimesmith\\Options";

class PresetsFile : public ::testing::Test {
protected:
    // The counter gives each test its own home folder, and the registry tree is deleted, so
    // neither files nor options leak from one test into the next. The variable must be set before
    // a test asks for the default file name, which lies below it.
    void SetUp() override
    {
        App();
        static int n = 0;
        m_home = QString::fromStdString(Path("home" + std::to_string(++n)));
        QDir().mkpath(m_home);
        qputenv("XDG_DATA_HOME", m_home.toUtf8());
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Ternsuite");
    }
    QString FileName() const { return m_home + "/Ternsuite/Chimesmith/QZEffect_presets.xml"; }

    // The value names are passed through unchanged, so a test can leave gaps in the numbering. A
    // failed ASSERT returns from this helper only, not from the test that called it.
    static void Legacy(const std::string& key, std::initializer_list<std::pair<const char*, DWORD>> values)
    {
        for (const auto& [name, v] : values)
            ASSERT_TRUE(RegWriteDword(HKEY_CURRENT_USER, kPresets + "\\" + key, name, v));
    }

    // A start and a close of the program, as far as the presets go.
    void StartAndClose()
    {
        // Starts at 1 so that a missing option counts as a first start. After one full run the
        // option is 0, and the next start converts nothing unless a test sets it back.
        DWORD pending = 1;
        RegReadDword(HKEY_CURRENT_USER, kOptions, "QZXmlFirst", &pending);
        TPresetsDocument doc(TPresetsDocument::DefaultFileName());
        TfrmEffectForm form;
        StartEffectPresets(doc, form, {}, pending != 0);
        RegWriteDword(HKEY_CURRENT_USER, kOptions, "QZXmlFirst", 0);
    }

    static QStringList ProfileNames(TXMLprofilesetType set)
    {
        QStringList names;
        for (int i = 0; i < set.Count(); ++i) names << set.Item(i).Name();
        return names;
    }
    // A missing preset gives the single value -999, which keeps it apart from a preset that exists
    // with no parameters. The profile itself has to exist, because the lookup does not create it.
    static std::vector<int> Values(TXMLprofilesetType set, const char* profile, const char* preset)
    {
        TXMLPresetsType presets = set.FindByName(profile, false).Presets();
        const int at = presets.FindByName(preset);
        return at < 0 ? std::vector<int>{-999} : presets.Item(at).Params().Values();
    }

    QString m_home;
};

// Compared as a whole list, so both the names and their order in the file are fixed: a new or
// moved profile must be changed here too.
const QStringList kCatalogueProfiles = {"Amplify",     "FadeInOut",    "Normalize",  "Compressor",   "Expander",
                                        "Flanger",     "Chorus",       "Delay",      "Phaser",       "Vibrato",
                                        "Reverb",      "TimeStretch",  "PitchShift", "NoiseRemover", "Notch",
                                        "PassFilters", "ShelfFilters", "PeakEQ"};

TEST_F(PresetsFile, TheFileIsInTheDataFolder) { EXPECT_EQ(TPresetsDocument::DefaultFileName(), FileName()); }

TEST_F(PresetsFile, AFirstStartWritesTheEighteenProfilesAndImportsTheOlderPresets)
{
    Legacy("Amplify\\Loud", {{"Param1", 51}});
    StartAndClose();

    TPresetsDocument doc(FileName());
    ASSERT_TRUE(doc.Open());
    EXPECT_TRUE(doc.MovedAside().isEmpty());
    EXPECT_EQ(ProfileNames(doc.ProfileSet()), kCatalogueProfiles);
    TXMLPresetsType amplify = doc.ProfileSet().Item(0).Presets();
    ASSERT_EQ(amplify.Count(), 1);
    EXPECT_EQ(amplify.Item(0).Name(), "Loud");
    // The older value carries an offset of 48, so 51 becomes 3.
    EXPECT_EQ(amplify.Item(0).Params().Values(), std::vector<int>{3});
    DWORD first = 1;
    ASSERT_TRUE(RegReadDword(HKEY_CURRENT_USER, kOptions, "QZXmlFirst", &first));
    EXPECT_EQ(first, 0u);
    // A profile bound on a first run is saved with an empty Presets element.
    EXPECT_NE(doc.Text().find("<profile Name=\"PeakEQ\">\n\t\t<Presets />"), std::string::npos) << doc.Text();
}

TEST_F(PresetsFile, TheConversionTable)
{
    {
        // The file already holds two of the profiles before the conversion. PeakEQ is left out on
        // purpose, so its preset can only arrive if the start creates the profile before it
        // converts.
        TPresetsDocument doc(FileName());
        ASSERT_TRUE(doc.Open());
        doc.ProfileSet().FindByName("Amplify", true);
        doc.ProfileSet().FindByName("ShelfFilters", true);
        ASSERT_TRUE(doc.Save());
    }
    RegWriteDword(HKEY_CURRENT_USER, kOptions, "QZXmlFirst", 1);
    // lParamCount says how many extra values follow: Param1 gives 51 - 48 = 3, then 5 and 7 are
    // appended, which makes 3, 5, 7.
    Legacy("Amplify\\Loud", {{"Param1", 51}, {"lParamCount", 2}, {"lParam0", 5}, {"lParam1", 7}});
    // This name is rewritten on import and is looked up below as HallSurround; its value 48 is the
    // zero point of the offset.
    Legacy("Amplify\\HallDolbyProLogicIIx", {{"Param1", 48}});
    Legacy("ShelfFilters\\Bright", {{"Param1", 2}, {"Param2", 60}, {"Param3", 10000}, {"Param4", 50}});
    Legacy("PeakEQ\\X", {{"Param1", 60}});

    // The second pass finds the presets of the first already in the file. The counts checked below
    // show that converting again replaces them and does not add duplicates.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        RegWriteDword(HKEY_CURRENT_USER, kOptions, "QZXmlFirst", 1);  // the start did not end normally
        StartAndClose();
        TPresetsDocument doc(FileName());
        ASSERT_TRUE(doc.Open());
        TXMLprofilesetType set = doc.ProfileSet();
        EXPECT_EQ(Values(set, "Amplify", "Loud"), (std::vector<int>{3, 5, 7}));
        EXPECT_EQ(Values(set, "Amplify", "HallSurround"), std::vector<int>{0});
        TXMLPresetsType amplify = set.FindByName("Amplify", false).Presets();
        EXPECT_EQ(amplify.Count(), 2);
        // An imported preset carries no Checked attribute at all, which is different from one that
        // says false.
        EXPECT_FALSE(amplify.Item(amplify.FindByName("HallSurround")).HasChecked());
        // Only the second value is shifted, 60 - 48 = 12; the other three are taken as they are.
        EXPECT_EQ(Values(set, "ShelfFilters", "Bright"), (std::vector<int>{2, 12, 10000, 50}));
        // Only Param1 was stored, so the two missing values are filled with 0 and the preset still
        // has its full three parameters.
        EXPECT_EQ(Values(set, "PeakEQ", "X"), (std::vector<int>{12, 0, 0}));
        EXPECT_EQ(set.FindByName("PeakEQ", false).Presets().Count(), 1);
    }

    // Two saves of the same content write the same bytes.
    TPresetsDocument doc(FileName());
    ASSERT_TRUE(doc.Open());
    // The lambda lets the file object close before the save that follows, and keeps the bytes for
    // the comparison.
    const QByteArray before = [&] {
        QFile f(FileName());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    ASSERT_TRUE(doc.Save());
    QFile f(FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(PresetsFile, LegacyValuesAreClampedAndTheExtraCountIsBounded)
{
    TPresetsDocument doc(FileName());
    ASSERT_TRUE(doc.Open());
    // The profiles must exist before the conversion, which fills profiles but does not create
    // them. Both handles stay valid while the document grows.
    TXMLprofileType amplify = doc.ProfileSet().FindByName("Amplify", true);
    TXMLprofileType compressor = doc.ProfileSet().FindByName("Compressor", true);
    // The count is far beyond what is stored and lParam2 is missing. The import has to end at the
    // gap instead of running through two thousand million names, so the 4 in lParam3 is not taken.
    Legacy("Amplify\\Huge",
           {{"Param1", 500}, {"lParamCount", 0x7fffffff}, {"lParam0", 1}, {"lParam1", 2}, {"lParam3", 4}});
    Legacy("Compressor\\Low", {{"Param1", 0}, {"Param2", 50}, {"Param3", 2000}});
    MigrateRegistryPresets(kPresets, doc);
    // 500 - 48 = 452 lies above the range and is cut to 48; the extra values 1 and 2 follow
    // unchanged.
    EXPECT_EQ(amplify.Presets().Item(0).Params().Values(), (std::vector<int>{48, 1, 2}));
    // The middle value is in range and passes through, while 2000 is cut to 1000 and the first
    // value ends at -96.
    EXPECT_EQ(compressor.Presets().Item(0).Params().Values(), (std::vector<int>{-96, 50, 1000}));
}

TEST_F(PresetsFile, LegacyNamesAndKeys)
{
    EXPECT_EQ(LegacyPresetName("ConcertDolbyProLogicIIx"), "ConcertSurround");
    EXPECT_EQ(LegacyPresetName("DolbyProLogicIIHall"), "SurroundHall");
    EXPECT_EQ(LegacyPresetName("Plain"), "Plain");
    // The preset's name is the part after the last backslash; a key without one is the name
    // itself.
    EXPECT_EQ(StructPreSetsItem::NameFromKey("A\\B\\Name"), "Name");
    EXPECT_EQ(StructPreSetsItem::NameFromKey("Name"), "Name");
}

TEST_F(PresetsFile, AFirstStartWithoutProfilesConvertsNothingBeforeBinding)
{
    // The order of the original start (convert, then bind) imports nothing on a first start;
    // the start converts after binding.
    Legacy("Vibrato\\Wobble", {{"Param1", 7}, {"Param2", 3}, {"Param3", 90}});
    TPresetsDocument doc(FileName());
    ASSERT_TRUE(doc.Open());
    MigrateRegistryPresets(kPresets, doc);
    // With no profile to fill, the conversion adds nothing and must leave the registry values in
    // place, because the start below still has to find them.
    EXPECT_EQ(doc.ProfileSet().Count(), 0);
    StartAndClose();
    TPresetsDocument again(FileName());
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(Values(again.ProfileSet(), "Vibrato", "Wobble"), (std::vector<int>{7, 3, 90}));
}

TEST_F(PresetsFile, NamesAreFoundAsThePresetsFileSays)
{
    TPresetsDocument doc(FileName());
    ASSERT_TRUE(doc.Open());
    TXMLprofilesetType set = doc.ProfileSet();
    set.FindByName("amplify", true);
    EXPECT_FALSE(set.FindByName("Amplify", false));  // profiles: exact case
    // The lower-case profile does not match, so this call creates a second profile, which is why
    // the count at the end is 2.
    TXMLPresetsType presets = set.FindByName("Amplify", true).Presets();
    TXMLPresetType p = presets.Add();
    p.SetName("Straße");
    // Case is ignored letter by letter: ß is not expanded to SS, so the two names have different
    // lengths and do not match.
    EXPECT_EQ(presets.FindByName("STRASSE"), -1);
    EXPECT_EQ(presets.FindByName("STRAßE"), 0);  // presets: case ignored
    EXPECT_FALSE(p.Checked());
    EXPECT_EQ(set.Count(), 2);
}

// A valid file with two presets, the base of the mutations.
std::string SampleFile()
{
    // The two presets carry different optional attributes, Checked on one and IDs on the other, so
    // the random changes can hit either kind as well as names, tags and numbers.
    return "<?xml version=\"1.0\"?>\n<profileset>\n\t<profile Name=\"Amplify\">\n\t\t<Presets>\n"
           "\t\t\t<Preset Name=\"Loud\" Checked=\"true\">\n\t\t\t\t<Params>\n\t\t\t\t\t<Param>3</Param>\n"
           "\t\t\t\t</Params>\n\t\t\t</Preset>\n\t\t\t<Preset Name=\"Soft\" IDs=\"2\">\n\t\t\t\t<Params>\n"
           "\t\t\t\t\t<Param>-6</Param>\n\t\t\t\t</Params>\n\t\t\t</Preset>\n\t\t</Presets>\n\t</profile>\n"
           "</profileset>\n";
}

TEST_F(PresetsFile, DamagedFilesAreMovedAsideAndTheStartGoesOn)
{
    const std::string base = SampleFile();
    // The fixed seed repeats the same damaged files on each run of a build, so an index shown by a
    // failure can be looked at again.
    std::mt19937 random(23);
    std::vector<std::string> files = {
        "",
        "not xml at all",
        "<profileset><profile Name=\"Amplify\"><Presets><Preset><Params><Param>abc</Param></Params></Preset>"
        "</Presets></profile></profileset>",
        "<profileset><profile Name=\"Amplify\"><Presets><Preset><Params><Param>99999999999</Param></Params>"
        "</Preset></Presets></profile></profileset>",
        "<profileset><profile Name=\"A\" IDs=\"x\"/></profileset>",
        "<presets/>",
        "<profileset/><profileset/>",
    };
    // A hundred thousand nested elements that are never closed: code that walks the tree by
    // recursion could exhaust the stack here.
    std::string deep = "<profileset>";
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    files.push_back(deep);
    // This one is well formed and only very large, so it tests size and not syntax.
    std::string huge = "<profileset><profile Name=\"Amplify\"><Presets><Preset Name=\"Many\"><Params>";
    for (int i = 0; i < 200000; ++i) huge += "<Param>1</Param>";
    files.push_back(huge + "</Params></Preset></Presets></profile></profileset>");
    // Nine files are written by hand, so 191 mutations of the sample fill the list up to 200.
    while (files.size() < 200) {
        // The new length is between 0 and one less than the old, so at least one byte is lost. The
        // erase below removes 1 to 8 bytes and stops at the end of the string.
        std::string m = base;
        switch (random() % 4) {
        case 0: m.resize(random() % m.size()); break;  // truncated
        case 1: m[random() % m.size()] = char(random() % 256); break;  // a byte changed
        case 2: m.insert(random() % m.size(), "<Param>x</Param>"); break;  // a wrong type
        case 3: m.erase(random() % m.size(), 1 + random() % 8); break;  // bytes lost
        }
        files.push_back(m);
    }
    // An unrelated option, read back after the loop to show that a damaged presets file does not
    // reset the user's other settings.
    RegWriteString(HKEY_CURRENT_USER, kOptions, "LastPath", "/music");

    int movedAside = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        // The folder is emptied for each file. Otherwise an older .bad file would still be there
        // and the next one would get a numbered name.
        QDir(m_home + "/Ternsuite/Chimesmith").removeRecursively();
        QDir().mkpath(m_home + "/Ternsuite/Chimesmith");
        {
            QFile f(FileName());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(files[i].data(), qint64(files[i].size()));
        }
        Answerer answers;
        // Prepared for the one message that a moved file causes; when the file is accepted, no
        // message may appear and the answer stays unused.
        answers.Answer(mrOk);
        TPresetsDocument doc(FileName());
        TfrmEffectForm form;
        StartEffectPresets(doc, form, {}, false);
        // Whatever the file was, the program now has a sound one with the catalogue's profiles.
        TPresetsDocument reread(FileName());
        ASSERT_TRUE(reread.Open());
        ASSERT_TRUE(reread.MovedAside().isEmpty());
        EXPECT_GE(reread.ProfileSet().Count(), 18);
        // A mutation can leave a valid file, for example by changing a letter inside a name, so
        // both outcomes are allowed. A moved file must keep its exact bytes, and the message must
        // say where it went.
        if (!doc.MovedAside().isEmpty()) {
            ++movedAside;
            EXPECT_EQ(doc.MovedAside(), FileName() + ".bad");
            QFile bad(doc.MovedAside());
            ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
            EXPECT_EQ(bad.readAll().toStdString(), files[i]);
            ASSERT_EQ(answers.messages.size(), 1u);
            EXPECT_TRUE(answers.messages[0].contains(doc.MovedAside()));
        } else {
            EXPECT_TRUE(answers.messages.empty());
        }
    }
    // Keeps the test from passing when nearly all the files are accepted: at least half of the 200
    // must really be found bad.
    EXPECT_GE(movedAside, 100);
    std::string lastPath;
    EXPECT_TRUE(RegReadString(HKEY_CURRENT_USER, kOptions, "LastPath", &lastPath));
    EXPECT_EQ(lastPath, "/music");
}

TEST_F(PresetsFile, ASecondBadFileDoesNotOverwriteTheFirst)
{
    for (int i = 0; i < 2; ++i) {
        QDir().mkpath(QFileInfo(FileName()).absolutePath());
        QFile f(FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("bad ") + QByteArray::number(i));
        // Closing writes out the buffered bytes before the document opens the same file.
        f.close();
        TPresetsDocument doc(FileName());
        EXPECT_TRUE(doc.Open());
        EXPECT_EQ(doc.MovedAside(), FileName() + (i == 0 ? ".bad" : ".bad.1"));
    }
}

TEST_F(PresetsFile, ASaveWithNothingNewLeavesTheFileAndAChangeOrAReplacedFileIsWritten)
{
    StartAndClose();
    // The file's inode and change time: a save replaces the file with a new one.
    const auto stamp = [this] {
        struct stat st {};
        ::stat(QFile::encodeName(FileName()).constData(), &st);
        // Size and bytes would not show a rewrite with equal content; the inode and the change
        // time in nanoseconds do.
        return std::tuple(st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    };
    // This file stays open to the end of the test, so its inode cannot be given to a new file and
    // a replacement is sure to show a different number.
    QFile before(FileName());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = before.readAll();
    const auto firstStamp = stamp();
    StartAndClose();  // binds the same eighteen profiles
    EXPECT_EQ(stamp(), firstStamp);

    TPresetsDocument mine(FileName());
    ASSERT_TRUE(mine.Open());
    TPresetsDocument other(FileName());
    ASSERT_TRUE(other.Open());
    // Written through a second document while the first still holds the older content in memory.
    other.ProfileSet().FindByName("Amplify", false).Presets().Add().SetName("Theirs");
    ASSERT_TRUE(other.Save());
    // Another program's file is replaced by this document's text, as any save replaces it.
    ASSERT_TRUE(mine.Save());
    QFile after(FileName());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), firstBytes);
    mine.ProfileSet().FindByName("Amplify", false).Presets().Add().SetName("Mine");
    ASSERT_TRUE(mine.Save());
    TPresetsDocument reread(FileName());
    ASSERT_TRUE(reread.Open());
    // Index 0 shows that the other document's preset is gone: had it survived, this one would come
    // second.
    EXPECT_EQ(reread.ProfileSet().FindByName("Amplify", false).Presets().FindByName("Mine"), 0);
}

TEST_F(PresetsFile, ChangesOfAnotherProgramAreTakenUpBeforeAChange)
{
    TPresetsDocument mine(FileName());
    ASSERT_TRUE(mine.Open());
    mine.ProfileSet().FindByName("Amplify", true);
    ASSERT_TRUE(mine.Save());
    // The document's own save does not count as a change from outside.
    EXPECT_FALSE(mine.ReloadIfChanged());

    TPresetsDocument other(FileName());
    ASSERT_TRUE(other.Open());
    TXMLPresetType p = other.ProfileSet().FindByName("Amplify", false).Presets().Add();
    p.SetName("Theirs");
    p.Params().Add(5);
    ASSERT_TRUE(other.Save());

    EXPECT_TRUE(mine.ReloadIfChanged());
    // The profile set is fetched again after the reload, so the values come from the content just
    // read.
    EXPECT_EQ(Values(mine.ProfileSet(), "Amplify", "Theirs"), std::vector<int>{5});
}

}  // namespace
