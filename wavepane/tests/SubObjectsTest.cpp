/*
 * Tests the objects that hang off an editor: position, channels, file information and markers.
 * Each test makes a document, changes one object through its public interface and reads the effect
 * back there, in another object or in the internal record. Many cases concern values out of range,
 * which are limited, swapped or ignored instead of refused. The last test stands apart and checks
 * which files an undo list deletes when it is destroyed.
 */
#include "DocumentFixture.h"

#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/document/AudioEditor3Playback.h"

using namespace editortest;
using namespace doctest;

namespace {

class SubObjects : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // The four objects are fetched before any document exists and used after New, so they must
        // follow the editor's current document.
        e = NewEditor();
        e->get_Position(&pos);
        e->get_Channels(&ch);
        e->get_FileInfo(&fi);
        e->get_Markers(&mk);
    }
    void Frames(int rate, int channels, int bits, int frames)
    {
        ASSERT_EQ(e->New(rate, channels, bits, 0), S_OK);
        // The new vector is zero-filled, so the document is silence. For 1000 stereo 16-bit frames
        // it has 4000 bytes.
        SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, ULONG(frames * channels * bits / 8));
        ASSERT_EQ(e->PutAudioArray(&a), S_OK);
        SafeArrayDestroy(a);
    }
    std::pair<LONGLONG, LONGLONG> Sel()
    {
        // -1 is never an expected position, so a getter that writes nothing shows up.
        LONGLONG s = -1, t = -1;
        pos->get_StartSelect(&s);
        pos->get_EndSelect(&t);
        return {s, t};
    }
    CComPtr<IAudioEditor3> e;
    CComPtr<IAudioEditor3Position> pos;
    CComPtr<IAudioEditor3Channel> ch;
    CComPtr<IAudioEditor3FileInfo> fi;
    CComPtr<IAudioEditor3Markers> mk;
};

TEST_F(SubObjects, PositionRules)
{
    Frames(44100, 2, 16, 1000);
    // From a selection of 100 to 200, a start of 300 collapses it at 300, while an end of 50 swaps
    // to 50..100. Current moves the start when inside, but beyond the end it gives 200..250.
    // Values outside the document are limited to 0 or 1000.
    struct Case {
        const char* what;
        HRESULT (STDMETHODCALLTYPE IAudioEditor3Position::*put)(LONGLONG);
        LONGLONG value;
        LONGLONG wantStart, wantEnd;
    } cases[] = {
        {"StartSelect after the end", &IAudioEditor3Position::put_StartSelect, 300, 300, 300},
        {"EndSelect before the start", &IAudioEditor3Position::put_EndSelect, 50, 50, 100},
        {"Current after the end", &IAudioEditor3Position::put_Current, 250, 200, 250},
        {"StartSelect negative", &IAudioEditor3Position::put_StartSelect, -5, 0, 200},
        {"StartSelect inside", &IAudioEditor3Position::put_StartSelect, 150, 150, 200},
        {"EndSelect inside", &IAudioEditor3Position::put_EndSelect, 180, 100, 180},
        {"EndSelect past the end", &IAudioEditor3Position::put_EndSelect, 5000, 100, 1000},
        {"Current inside", &IAudioEditor3Position::put_Current, 120, 120, 200},
    };
    for (const Case& c : cases) {
        // Every case starts again from 100..200, whatever the one before left behind.
        pos->put_Selected(VARIANT_TRUE);
        pos->put_StartSelect(100);
        pos->put_EndSelect(200);
        ASSERT_EQ(Sel(), std::make_pair(LONGLONG(100), LONGLONG(200)));
        // Member pointers need the raw interface pointer, as the smart pointer has no ->*
        // operator.
        EXPECT_EQ((pos.p->*c.put)(c.value), S_OK);
        EXPECT_EQ(Sel(), std::make_pair(c.wantStart, c.wantEnd)) << c.what;
    }
    // Without a selection each end collapses it.
    pos->put_Selected(VARIANT_FALSE);
    pos->put_EndSelect(700);
    EXPECT_EQ(Sel(), std::make_pair(LONGLONG(700), LONGLONG(700)));
    LONGLONG total = 0;
    pos->get_TotalSamples(&total);
    EXPECT_EQ(total, 1000);
}

TEST_F(SubObjects, Conversions)
{
    ASSERT_EQ(e->New(44100, 2, 16, 3), S_OK);
    struct Case {
        LONG ms;
        // Despite the method's name the input is milliseconds. One millisecond is 44.1 samples,
        // cut to 44; the largest LONG gives a result that needs 64 bits.
        LONGLONG samples;
    } toSamples[] = {{60000, 2646000}, {-1000, -44100}, {0, 0}, {1, 44}, {0x7FFFFFFF, 94704028832LL}};
    for (const Case& c : toSamples) {
        LONGLONG s = 0;
        pos->SecToSamples(c.ms, &s);
        EXPECT_EQ(s, c.samples) << c.ms;
    }
    struct Back {
        LONGLONG samples;
        // Fractions are cut here too: 44099 samples are 999.98 ms and give 999.
        LONG ms;
    } toMs[] = {{44099, 999}, {44100, 1000}, {-44100, -1000}, {2646000, 60000}};
    for (const Back& c : toMs) {
        LONG ms = 0;
        pos->SamplesToSec(c.samples, &ms);
        EXPECT_EQ(ms, c.ms) << c.samples;
    }
}

TEST_F(SubObjects, PositionWithoutADocument)
{
    for (auto get : {&IAudioEditor3Position::get_StartSelect, &IAudioEditor3Position::get_EndSelect,
                     &IAudioEditor3Position::get_StartView, &IAudioEditor3Position::get_EndView,
                     &IAudioEditor3Position::get_TotalSamples, &IAudioEditor3Position::get_Current}) {
        LONGLONG v = -1;
        EXPECT_EQ((pos.p->*get)(&v), S_OK);
        EXPECT_EQ(v, 0);
    }
    // Puts without a document succeed but have no effect, as the Selected flag read afterwards
    // shows.
    EXPECT_EQ(pos->put_StartSelect(5), S_OK);
    EXPECT_EQ(pos->put_Selected(VARIANT_TRUE), S_OK);
    VARIANT_BOOL s = -1;
    pos->get_Selected(&s);
    EXPECT_EQ(s, 0);
    LONGLONG samples = 0;
    pos->SecToSamples(1000, &samples);
    EXPECT_EQ(samples, 8000);  // the control's rate without a document
}

TEST_F(SubObjects, ViewPutsOpenAZoomLevel)
{
    Frames(8000, 1, 16, 1000);
    // Kept across the puts below, which are expected to change this same record.
    CUndoRecord* r = Impl(e)->CurrentRecord();
    pos->put_Selected(VARIANT_TRUE);
    pos->put_StartSelect(10);
    pos->put_EndSelect(20);
    ASSERT_EQ(r->m_ZoomLevel, 0);
    pos->put_StartView(100);
    EXPECT_EQ(r->m_ZoomLevel, 1);
    // The new level takes over the old view's end, and its selection begins where the old
    // selection ended, at 20.
    EXPECT_EQ(r->m_ViewEnd[1], r->m_ViewEnd[0]);
    EXPECT_EQ(r->m_SelStart[1], 20u);
    LONGLONG vs = 0, ve = 0;
    pos->get_StartView(&vs);
    pos->get_EndView(&ve);
    EXPECT_EQ(vs, 100);
    EXPECT_EQ(ve, 1000);
    pos->put_EndView(50);  // before the start: the ends swap
    pos->get_StartView(&vs);
    pos->get_EndView(&ve);
    EXPECT_EQ(vs, 50);
    EXPECT_EQ(ve, 100);
}

TEST_F(SubObjects, FrameSizes)
{
    struct Case {
        int channels, bits, frameBytes;
    } cases[] = {{2, 8, 2}, {1, 24, 3}, {6, 32, 24}};
    for (const Case& c : cases) {
        Frames(8000, c.channels, c.bits, 100);
        // Six channels of 32 bits make 24 bytes a frame, hence 2400 bytes for 100 frames.
        EXPECT_EQ(Impl(e)->CurrentRecord()->m_DataBytes, uint64_t(100 * c.frameBytes));
        LONGLONG t = 0;
        pos->get_TotalSamples(&t);
        EXPECT_EQ(t, 100);
    }
}

TEST_F(SubObjects, GoToMarkerSelectsItsRegion)
{
    Frames(8000, 1, 16, 1000);
    mk->Insert(100, 50, nullptr, nullptr);
    mk->Insert(200, 0, nullptr, nullptr);
    mk->Insert(900, 50, nullptr, nullptr);
    // Num counts from 1 and picks the marker that put_Length changes: 900 + 500 would reach 1400
    // and is cut at 1000.
    mk->put_Num(3);
    mk->put_Length(500);  // limited at the end of the document
    struct Case {
        LONG num;
        LONGLONG start, end;
        VARIANT_BOOL selected;
    } cases[] = {{0, 100, 150, 1}, {1, 100, 150, 1}, {2, 200, 200, 0}, {99, 900, 1000, 1}};
    for (const Case& c : cases) {
        pos->GoToMarker(c.num);
        EXPECT_EQ(Sel(), std::make_pair(c.start, c.end)) << c.num;
        VARIANT_BOOL s = -1;
        pos->get_Selected(&s);
        EXPECT_EQ(s, c.selected) << c.num;
    }
}

TEST_F(SubObjects, ChannelSwitchesAndTheOperationMask)
{
    ASSERT_EQ(e->New(44100, 2, 16, 3), S_OK);
    CAudioEditor3TestAccess ed = Impl(e);
    LONG count = 0;
    ch->get_Count(&count);
    EXPECT_EQ(count, 2);
    // One bit per channel, channel 1 lowest: 3 is both, 1 is the first alone.
    EXPECT_EQ(ed->OperationMask(), 3);
    ch->put_Num(2);
    ch->put_Operation(VARIANT_FALSE);
    EXPECT_EQ(ed->OperationMask(), 1);
    EXPECT_EQ(ed->ChannelsObject()->m_OperationCount, 1);
    ch->put_Num(1);
    ch->put_Operation(VARIANT_FALSE);
    EXPECT_EQ(ed->OperationMask(), 0);
    // Stereo mode: one operation channel gives mask 1, whichever it is.
    ed->PlaybackObject()->m_StereoMode = VARIANT_TRUE;
    // Outside stereo mode, channel 2 alone would be bit 2 of the mask, so the result of 1 shows
    // the mode at work.
    ch->put_Num(2);
    ch->put_Operation(VARIANT_TRUE);
    EXPECT_EQ(ed->OperationMask(), 1);
    ed->PlaybackObject()->m_StereoMode = VARIANT_FALSE;
    // Num is stored without an upper limit and read back within the document.
    ch->put_Num(5);
    LONG num = 0;
    ch->get_Num(&num);
    EXPECT_EQ(num, 2);
    ch->put_Num(-3);
    ch->get_Num(&num);
    EXPECT_EQ(num, 1);
    // A new document keeps the switches.
    ASSERT_EQ(e->New(44100, 2, 16, 3), S_OK);
    // Channel 1 was switched off and channel 2 on before New, so one operation channel must
    // remain.
    ch->put_Num(1);
    VARIANT_BOOL op = -1;
    ch->get_Operation(&op);
    EXPECT_EQ(op, 0);
    EXPECT_EQ(ed->ChannelsObject()->m_OperationCount, 1);
}

TEST_F(SubObjects, VisibleCountsOnlyTheDocumentsChannels)
{
    ASSERT_EQ(e->New(8000, 3, 16, 0), S_OK);
    CAudioEditor3TestAccess ed = Impl(e);
    EXPECT_EQ(ed->ChannelsObject()->m_VisibleCount, 3);
    ch->put_Num(3);
    ch->put_Visible(VARIANT_FALSE);
    EXPECT_EQ(ed->ChannelsObject()->m_VisibleCount, 2);
    // Hiding a hidden channel again must not lower the count a second time.
    ch->put_Visible(VARIANT_FALSE);
    EXPECT_EQ(ed->ChannelsObject()->m_VisibleCount, 2);
}

TEST_F(SubObjects, FileInfoFormatAndTags)
{
    ASSERT_EQ(e->New(22050, 2, 24, 3), S_OK);
    LONG v = 0;
    fi->get_SampleRate(&v);
    EXPECT_EQ(v, 22050);
    fi->get_Channels(&v);
    LONG count = 0;
    ch->get_Count(&count);
    EXPECT_EQ(v, count);
    fi->get_SampleSize(&v);
    EXPECT_EQ(v, 24);
    fi->get_ChannelsMask(&v);
    EXPECT_EQ(v, 3);
    CComBSTR text;
    fi->get_FormatString(&text);
    EXPECT_EQ(text.Utf8(), "PCM 2 Channels; 22050 Hz; 24 bit");
    ASSERT_EQ(fi->put_Title(B("A title")), S_OK);
    CComBSTR title;
    fi->get_Title(&title);
    EXPECT_EQ(title.Utf8(), "A title");
    fi->put_Year(2024);
    fi->get_Year(&v);
    EXPECT_EQ(v, 2024);
}

TEST_F(SubObjects, SetAudioInformationWritesBothVersionsAndReportsFailure)
{
    const std::string path = Ffmpeg(Tone("tags.wav", 44100, 1, 16, 1), "tags.mp3", {"-c:a", "libmp3lame"});
    ASSERT_FALSE(path.empty());
    fi->put_Title(B("Written"));
    EXPECT_EQ(fi->SetAudioInformation(B(path)), S_OK);
    // The second call meets a file that already carries the tags from the first and must succeed
    // as well.
    EXPECT_EQ(fi->SetAudioInformation(B(path)), S_OK);
    SHORT version = 0;
    fi->get_Mp3TagInfoVersion(&version);
    EXPECT_EQ(version, 2);
    // The Windows code for a file that was not found.
    EXPECT_EQ(fi->SetAudioInformation(B(Path("no-folder/none.mp3"))), HRESULT(0x80070002));
}

}  // namespace

namespace {

TEST(UndoListNames, TemporaryNamesAreDeletedAsTheyAre)
{
    const std::string dir = testsupport::TempDir() + "/Mixed";
    ::mkdir(dir.c_str(), 0700);
    const std::string upper = dir + "/TRN1.TMP", lower = dir + "/trn1.tmp", other = dir + "/trn2.wav";
    for (const std::string& p : {upper, lower, other}) {
        std::FILE* f = std::fopen(p.c_str(), "wb");
        std::fputs("x", f);
        std::fclose(f);
    }
    {
        // The inner scope destroys the list, and with it the temporary files it names, before the
        // checks.
        CUndoList list;
        // The lower-case name is never given to the list, so its file disappears only if names are
        // folded to one case.
        for (const std::string& p : {upper, other}) {
            CUndoRecord r;
            r.SetFileName(p.c_str());
            list.Push(r);
        }
    }
    EXPECT_FALSE(Exists(upper));
    EXPECT_TRUE(Exists(lower));  // another file, though its name differs only in case
    EXPECT_TRUE(Exists(other));  // not a temporary name
}

}  // namespace
