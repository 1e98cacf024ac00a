// BatchProcess through the suite's batch components: a chain against the same operations of the
// effects host, refused lists, and mutated lists.
#include "TransformFixture.h"

#include <random>

namespace {

using editortest::EventRecorder;
using namespace transformtest;

// Runs effect lists given as XML through BatchProcess and compares the document with what the
// effects host makes of the same samples. The fixture builds a stereo noise document with a fixed
// selection. One test processes it by a chain and by separate host calls, another feeds it lists
// that must be refused. The last two use documents of their own, for an empty selection and for
// some 300 damaged or extreme lists. Tests that expect no change compare the document's bytes with
// the samples it was built from.
constexpr int kRate = 44100;

// The chain has to state the fade's length itself: 2500 ms is the 2.5 s that the fixture selects,
// while the host's Fade call takes just the two levels. Smoothing is switched off here to match
// the host's SmoothEnabled setting.
const char* const kAmplifyThenFade =
    "<effects>"
    "<effect name=\"Amplify\"><param name=\"SmoothEnabled\" value=\"false\"/><param name=\"pcAmplify\" "
    "value=\"200\"/></effect>"
    "<effect name=\"Fade\"><param name=\"pcAmplifyLeft\" value=\"100\"/><param name=\"pcAmplifyRight\" value=\"0\"/>"
    "<param name=\"Duration\" value=\"2500\"/></effect>"
    "</effects>";

class BatchTest : public TransformTest {
protected:
    void SetUp() override
    {
        TransformTest::SetUp();
        std::mt19937 rng(5);
        // Doubled by the chain's first effect, a sample reaches 24000 at most, so clipping plays
        // no part in the comparison.
        std::uniform_int_distribution<int> any(-12000, 12000);
        for (size_t i = 0; i < size_t(2 * 3 * kRate); ++i) values.push_back(any(rng));
        original = Pcm16(values);
    }
    // 2.5 s selected from 0.25 s on.
    CComPtr<IAudioEditor3> Stereo()
    {
        CComPtr<IAudioEditor3> e = Document(kRate, 2, 16, original, 3);
        // Frames 11025 to 121275, which leaves 0.25 s before and after the selection untouched.
        Select(e, kRate / 4, kRate / 4 + 5 * kRate / 2);
        return e;
    }
    std::vector<int> values;
    std::vector<BYTE> original;
};

TEST_F(BatchTest, AChainGivesWhatTheOperationsGiveOneAfterTheOther)
{
    CComPtr<IAudioEditor3> host = Stereo();
    CComPtr<IAudioEditor3Transform> ht = Transform(host);
    ASSERT_EQ(ht->put_SmoothEnabled(VARIANT_FALSE), S_OK);
    ASSERT_EQ(ht->Amplify(200.0f), S_OK);
    // Selecting again makes Fade cover the same frames as Amplify, whatever selection the first
    // operation leaves.
    Select(host, kRate / 4, kRate / 4 + 5 * kRate / 2);
    ASSERT_EQ(ht->Fade(100.0f, 0.0f), S_OK);
    const std::vector<BYTE> expected = DocumentBytes(host);

    CComPtr<IAudioEditor3> e = Stereo();
    EventRecorder events;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    ASSERT_EQ(Transform(e)->BatchProcess(CComBSTR(kAmplifyThenFade)), S_OK);
    events.DispEventUnadvise();
    const std::vector<BYTE> after = DocumentBytes(e);
    ASSERT_EQ(after.size(), expected.size());
    int worst = 0;
    for (size_t i = 0; i < after.size() / 2; ++i)
        worst = std::max(worst, std::abs(Sample16(after, i) - Sample16(expected, i)));
    EXPECT_LE(worst, 1);  // the host rounds between its two operations, the chain does not
    // One end event for the whole chain, not one for each of its two effects.
    EXPECT_EQ(events.ends, 1);
    // Progress must not fall back when the second effect starts.
    EXPECT_TRUE(std::is_sorted(events.blocks.begin(), events.blocks.end()));
    EXPECT_LE(events.blocks.back(), 100);
    // One undo step.
    ASSERT_EQ(e->Undo(), S_OK);
    // Nothing is left to undo after a single step, so both effects were recorded together.
    EXPECT_FALSE(UndoEnabled(e));
    EXPECT_TRUE(DocumentBytes(e) == original);
}

TEST_F(BatchTest, RefusedListsChangeNothing)
{
    // Each list has one defect. The entity would expand to 200, a value the chain above uses, so
    // that list is refused for its DOCTYPE or entity and not for the number.
    const std::vector<std::pair<const char*, const char*>> lists = {
        {"malformed", "<effects><effect name=\"Amplify\"><param name=\"pcAmplify\" value=\"150\"></effect>"},
        {"unknown effect", "<effects><effect name=\"Teleport\"/></effects>"},
        {"unknown param",
         "<effects><effect name=\"Amplify\"><param name=\"Loudness\" value=\"150\"/></effect></effects>"},
        {"out of range", "<effects><effect name=\"Delay\"><param name=\"MixDepth\" value=\"150\"/></effect></effects>"},
        {"not a number",
         "<effects><effect name=\"Amplify\"><param name=\"pcAmplify\" value=\"loud\"/></effect></effects>"},
        {"entity",
         "<!DOCTYPE effects [<!ENTITY a \"200\">]><effects><effect name=\"Amplify\"><param name=\"pcAmplify\" "
         "value=\"&a;\"/></effect></effects>"},
        {"empty", "<effects/>"},
    };
    // All lists share this document, so a change made by any of them would show in the comparison
    // after the loop.
    CComPtr<IAudioEditor3> e = Stereo();
    for (const auto& [name, xml] : lists) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Transform(e)->BatchProcess(CComBSTR(xml)), kInvalidArgument);
        EXPECT_EQ(Status(e), 0);
    }
    EXPECT_TRUE(DocumentBytes(e) == original);
    EXPECT_FALSE(UndoEnabled(e));
}

TEST_F(BatchTest, NothingSelectedMakesNoComponent)
{
    CComPtr<IAudioEditor3> e = Document(kRate, 2, 16, original, 3);
    // The list is a valid one, so S_OK together with the missing components shows that the empty
    // selection ended the call early.
    Select(e, 0, 0);
    EXPECT_EQ(Transform(e)->BatchProcess(CComBSTR(kAmplifyThenFade)), S_OK);
    EXPECT_FALSE(Impl(e).BatchTransform());
    EXPECT_FALSE(Impl(e).BatchMediaBuffer());
}

TEST_F(BatchTest, MutatedListsAreRefusedOrRun)
{
    const std::string base = kAmplifyThenFade;
    std::mt19937 rng(17);
    // Cut lists, changed lists and hand-written ones come to 211, and padding brings them to 300.
    // The fixed seed repeats the same lists on every run.
    std::vector<std::string> lists;
    for (int i = 0; i < 100; ++i)
        lists.push_back(base.substr(0, std::uniform_int_distribution<size_t>(0, base.size())(rng)));
    // Three bytes are replaced at random places. Zero is left out of the range because the list is
    // passed on as a C string and would end there.
    for (int i = 0; i < 100; ++i) {
        std::string s = base;
        for (int k = 0; k < 3; ++k)
            s[std::uniform_int_distribution<size_t>(0, s.size() - 1)(rng)] =
                char(std::uniform_int_distribution<int>(1, 255)(rng));
        lists.push_back(s);
    }
    for (const char* v : {"1e308", "-1e308", "1e999", "nan", "inf", "0x7fffffff", "-0", "99999999999999999999"})
        lists.push_back("<effects><effect name=\"Amplify\"><param name=\"pcAmplify\" value=\"" + std::string(v) +
                        "\"/></effect></effects>");
    // 20000 open elements and no closing tag, to try the parser's nesting depth.
    std::string deep;
    for (int i = 0; i < 20000; ++i) deep += "<effects>";
    lists.push_back(deep);
    lists.push_back(
        "<effects><effect name=\"Amplify\"><param name=\"pcAmplify\" "
        "value=\"200\"><param/></param></effect></effects>");
    lists.push_back(
        "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><effects>&b;</effects>");
    while (lists.size() < 300) lists.push_back(base + std::string(lists.size() % 7, ' ') + "<");
    CComPtr<IAudioEditor3> e = Document(8000, 1, 16, Pcm16(std::vector<int>(8000, 1000)));
    for (const std::string& xml : lists) {
        // A list that is accepted edits the document and the next one works on the result, so the
        // selection is set anew in each pass.
        Select(e, 0, 4000);
        const HRESULT hr = Transform(e)->BatchProcess(CComBSTR(xml.c_str()));
        EXPECT_TRUE(hr == S_OK || hr == kInvalidArgument) << xml.substr(0, 80);
        EXPECT_EQ(Status(e), 0);
    }
}

}  // namespace
