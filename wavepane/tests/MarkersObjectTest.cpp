/*
 * Runs the editor's markers interface against documents, from inserting and numbering to edits,
 * splitting and rate conversion. Each test starts with a new editor that has no document yet. The
 * getters and setters act on the current marker, so put_Num has to pick one before its values are
 * read. Splitting writes the pieces to files, announces their names by events and keeps them for
 * later queries.
 */
#include "DocumentFixture.h"

#include "wavepane/document/AudioEditor3Markers.h"

using namespace editortest;
using namespace doctest;

namespace {

class MarkersObject : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        e = NewEditor();
        e->get_Markers(&mk);
        e->get_Position(&pos);
    }
    // Gives the editor a mono 16-bit document in which sample i holds i cut to 16 bits.
    // PutAudioArray leaves the array with the caller, so it is destroyed here.
    void Frames(int rate, int frames)
    {
        ASSERT_EQ(e->New(rate, 1, 16, 0), S_OK);
        std::vector<int16_t> pcm(static_cast<size_t>(frames));
        for (int i = 0; i < frames; ++i) pcm[size_t(i)] = int16_t(i);
        SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, ULONG(frames * 2));
        std::memcpy(a->pvData, pcm.data(), size_t(frames) * 2);
        ASSERT_EQ(e->PutAudioArray(&a), S_OK);
        SafeArrayDestroy(a);
    }
    // Calls a getter through a member pointer, which needs the raw pointer because ->* does not go
    // through CComPtr's own arrow. A result of -1 means that the getter wrote nothing.
    LONG Get(HRESULT (STDMETHODCALLTYPE IAudioEditor3Markers::*get)(LONG*))
    {
        LONG v = -1;
        (mk.p->*get)(&v);
        return v;
    }
    CComPtr<IAudioEditor3> e;
    CComPtr<IAudioEditor3Markers> mk;
    CComPtr<IAudioEditor3Position> pos;
};

TEST_F(MarkersObject, WithoutADocumentEverythingIsEmpty)
{
    EXPECT_EQ(mk->Insert(10, 10, B("x"), B("y")), S_OK);
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_Count), 0);
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_Num), 0);
    CComBSTR label;
    mk->get_Label(&label);
    // Without a marker the label is an empty string, not a null one; a note never set on an
    // existing marker is null.
    ASSERT_NE(label.m_str, nullptr);
    EXPECT_EQ(label.Length(), 0u);
    EXPECT_EQ(mk->SplitFile(), S_OK);
}

TEST_F(MarkersObject, InsertNumAndDelete)
{
    Frames(8000, 1000);
    mk->Insert(-5, 10, B("first"), nullptr);
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_Num), 1);
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_Position), 0);
    CComBSTR note;
    mk->get_Note(&note);
    EXPECT_EQ(note.m_str, nullptr);  // never set: a null string
    mk->Insert(999, 50, nullptr, nullptr);
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_Num), 1);
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_Count), 2);
    mk->put_Num(2);
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_Length), 1);
    OLE_COLOR colour = 0;
    mk->get_Color(&colour);
    EXPECT_EQ(colour, OLE_COLOR(0x7D7DFF));
    mk->put_PlayList(-4);
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_PlayList), 0);
    // A number beyond the count is limited to it, so the first Delete removes marker 2 and the
    // second marker 1.
    mk->put_Num(40);
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_Num), 2);
    mk->Delete();
    mk->Delete();
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_Count), 0);
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_Num), 0);
}

TEST_F(MarkersObject, SortAndCacheFollowPositions)
{
    Frames(8000, 1000);
    for (LONG p : {500, 100, 300}) mk->Insert(p, 0, nullptr, nullptr);
    CAudioEditor3TestAccess ed = Impl(e);
    // Inserting and sorting refresh the cache unasked, so this reference can be read again after
    // the sort. The marker at 100 starts at byte 100 * 2 = 200.
    const CMarkerCache& cache = ed->MarkersObject()->m_Cache;
    ASSERT_EQ(cache.Count(), 3);
    EXPECT_EQ(cache[0].number, 2);
    EXPECT_EQ(cache[0].start, 200);  // bytes
    mk->SortByPosition();
    mk->put_Num(1);
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_Position), 100);
    EXPECT_EQ(cache[0].number, 1);
}

TEST_F(MarkersObject, MarkersMoveAcrossAReplaceEdit)
{
    Frames(8000, 1000);
    mk->Insert(50, 20, nullptr, nullptr);  // before the edit
    mk->Insert(600, 100, nullptr, nullptr);  // after it
    mk->Insert(150, 100, nullptr, nullptr);  // from before into it
    pos->put_Selected(VARIANT_TRUE);
    pos->put_StartSelect(200);
    pos->put_EndSelect(400);
    // 200 frames become 100.
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, 200);
    ASSERT_EQ(e->PutAudioArray(&a), S_OK);
    SafeArrayDestroy(a);
    // Marker 2 lies behind the edit and moves back by 100 frames. Marker 3 covers 150..250: its 50
    // frames before the selection stay, and the 50 inside shrink by 100/200 to 25, giving 75.
    const LONG want[3][2] = {{50, 20}, {500, 100}, {150, 75}};
    for (int i = 0; i < 3; ++i) {
        mk->put_Num(i + 1);
        EXPECT_EQ(Get(&IAudioEditor3Markers::get_Position), want[i][0]) << i;
        EXPECT_EQ(Get(&IAudioEditor3Markers::get_Length), want[i][1]) << i;
    }
    // Undo moves the markers back together with the audio.
    ASSERT_EQ(e->Undo(), S_OK);
    mk->put_Num(2);
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_Position), 600);
}

TEST_F(MarkersObject, SplitGivesThePiecesInOrder)
{
    ASSERT_EQ(e->New(8000, 1, 16, 0), S_OK);
    SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, 80000);
    // Each second, 16000 bytes, holds its own value from 0 to 4, so the first byte of a piece
    // tells where it was cut.
    for (ULONG i = 0; i < 80000; ++i) static_cast<BYTE*>(a->pvData)[i] = BYTE(i / 16000);
    ASSERT_EQ(e->PutAudioArray(&a), S_OK);
    SafeArrayDestroy(a);
    // The later marker goes in first, yet the pieces follow the positions. At two bytes per frame
    // the cuts fall at bytes 16000, 32000 and 64000: the region's start, its end and the cue.
    mk->Insert(32000, 0, B("cue"), nullptr);
    mk->Insert(8000, 8000, B("region"), nullptr);
    struct Announced : EventRecorder {
        HRESULT SplitFileCreated(BSTR name) override
        {
            names.push_back(BstrToUtf8(name));
            return S_OK;
        }
        std::vector<std::string> names;
    } sink;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    ASSERT_EQ(mk->SplitFile(), S_OK);
    sink.DispEventUnadvise();
    EXPECT_EQ(sink.ends, 1);
    ASSERT_EQ(sink.names.size(), 4u);
    const size_t sizes[4] = {16000, 16000, 32000, 16000};
    const BYTE firsts[4] = {0, 1, 2, 4};
    for (size_t i = 0; i < 4; ++i) {
        CAudioTempFile t;
        ASSERT_TRUE(t.Open(sink.names[i].c_str(), CAudioTempFile::kRead)) << i;
        EXPECT_EQ(t.m_DataSize, sizes[i]) << i;
        // No piece starts with 0xFF, so a read that delivers nothing is noticed.
        BYTE b = 0xFF;
        t.Read(&b, 1);
        EXPECT_EQ(b, firsts[i]) << i;
        CComBSTR name;
        ASSERT_EQ(mk->get_SplitFilesName(LONG(i), &name), S_OK);
        EXPECT_EQ(name.Utf8(), sink.names[i]);
    }
    LONG n = 0;
    mk->get_SplitFilesCount(&n);
    EXPECT_EQ(n, 4);
    CComBSTR none;
    // Indices run from 0, so 4 is one past the last piece.
    EXPECT_EQ(mk->get_SplitFilesName(4, &none), HRESULT(0x80040308));
    EXPECT_EQ(none.m_str, nullptr);
    // Saving over a piece is refused: it belongs to the control.
    EXPECT_EQ(e->SaveFile(B(sink.names[0]), VARIANT_FALSE, 0, 1), HRESULT(0x80040308));
}

TEST_F(MarkersObject, SplitStopsAtAFailureAndReturnsIt)
{
    Frames(8000, 4000);
    mk->Insert(1000, 1000, nullptr, nullptr);
    // This test does not create that folder, and the split fails before it has finished a piece.
    Impl(e).SetTempDirectory(CComBSTR(Path("vanished")));
    EXPECT_EQ(mk->SplitFile(), HRESULT(0x80040303));
    LONG n = -1;
    mk->get_SplitFilesCount(&n);
    EXPECT_EQ(n, 0);
}

TEST_F(MarkersObject, ACancelledSplitDeletesThePieceInHand)
{
    Frames(8000, 40000);
    mk->Insert(8000, 8000, nullptr, nullptr);
    // A block of 100 ms is 800 frames here. The first piece has 8000 frames and takes 10 blocks,
    // so block 12 falls into the second.
    Impl(e).SetBlockMilliseconds(100);
    EventRecorder sink;
    sink.editor = e;
    sink.stopAtBlock = 12;  // inside the second piece
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    // Listed after the document was made, so the difference is only what the split leaves behind.
    const auto before = Folder(testsupport::TempDir());
    EXPECT_EQ(mk->SplitFile(), S_OK);
    sink.DispEventUnadvise();
    LONG n = -1;
    mk->get_SplitFilesCount(&n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(Folder(testsupport::TempDir()).size(), before.size() + 1);
}

TEST_F(MarkersObject, MarkersOfAConvertedFileFollowTheRate)
{
    const std::string src = Tone("rescale.wav", 44100, 1, 16, 2);
    {
        // The inner scope releases this editor before another one opens the file it saved.
        auto w = NewEditor();
        ASSERT_EQ(w->OpenFile(B(src)), S_OK);
        CComPtr<IAudioEditor3Markers> m;
        w->get_Markers(&m);
        m->Insert(44100, 22050, nullptr, nullptr);
        m->Insert(88000, 10000, nullptr, nullptr);  // reaches past the end
        ASSERT_EQ(w->SaveFile(B(Path("rescale-m.wav")), VARIANT_FALSE, 0, 1), S_OK);
    }
    ASSERT_EQ(e->OpenFileAs(B(Path("rescale-m.wav")), 22050, 16, 1, 0), S_OK);
    ASSERT_EQ(Get(&IAudioEditor3Markers::get_Count), 2);
    mk->put_Num(1);
    // Half the rate halves both values: 44100 becomes 22050 and 22050 becomes 11025.
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_Position), 22050);
    EXPECT_EQ(Get(&IAudioEditor3Markers::get_Length), 11025);
    mk->put_Num(2);
    LONGLONG total = 0;
    pos->get_TotalSamples(&total);
    EXPECT_LE(Get(&IAudioEditor3Markers::get_Position) + Get(&IAudioEditor3Markers::get_Length), total);
}

}  // namespace
