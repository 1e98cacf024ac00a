/*
 * Exercises clipboard copies, cuts, deletions and audio arrays by comparing the raw PCM of the
 * current record before and after an edit. Counting or OpenFile builds the document, Select places
 * a range or a cursor, and DocumentBytes reads the record's temp file directly. Positions are
 * frames while the comparisons are in bytes, so offsets are multiplied by the frame size. Event
 * sinks check the progress percentages and that an operation ends once or, when there is nothing
 * to do, raises no end.
 */
#include "DocumentFixture.h"

using namespace editortest;
using namespace doctest;

namespace {

class DocumentEdit : public EditorTest {
protected:
    // The range is half-open: from is included, to is not. Equal values make an empty selection,
    // which the array tests use as a cursor.
    static void Select(IAudioEditor3* e, LONGLONG from, LONGLONG to)
    {
        CComPtr<IAudioEditor3Position> pos;
        e->get_Position(&pos);
        pos->put_Selected(VARIANT_TRUE);
        pos->put_StartSelect(from);
        pos->put_EndSelect(to);
    }
    // Follows the current record, so it shows the state after the latest edit or undo. An
    // unopenable file gives an empty vector, just like a document without samples.
    static std::vector<uint8_t> DocumentBytes(IAudioEditor3* e)
    {
        CAudioTempFile t;
        if (!t.Open(Impl(e)->CurrentRecord()->m_FileName, CAudioTempFile::kRead)) return {};
        std::vector<uint8_t> pcm(size_t(t.m_DataSize));
        if (!pcm.empty()) t.Read(pcm.data(), pcm.size());
        return pcm;
    }
    // The caller owns the array and has to destroy it. The copy is skipped for an empty vector,
    // whose data pointer may be null.
    static SAFEARRAY* Bytes(const std::vector<uint8_t>& v)
    {
        SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, ULONG(v.size()));
        if (!v.empty()) std::memcpy(a->pvData, v.data(), v.size());
        return a;
    }
    // A document whose frames carry their own index.
    static void Counting(IAudioEditor3* e, int rate, int channels, int frames)
    {
        // The assertions in this helper end only the helper itself, not the test that called it.
        ASSERT_EQ(e->New(rate, channels, 16, channels == 2 ? 3 : 0), S_OK);
        std::vector<uint8_t> pcm(size_t(frames) * channels * 2);
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c) {
                // Frame 990 starts with 990 * 7 = 6930, so a sample tells where it came from.
                // Values stay distinct per frame for the 1000 frames used here and would wrap in
                // 16 bits from frame 4682 on.
                const int16_t v = int16_t(f * 7 + c);
                std::memcpy(&pcm[size_t(f * channels + c) * 2], &v, 2);
            }
        SAFEARRAY* a = Bytes(pcm);
        ASSERT_EQ(e->PutAudioArray(&a), S_OK);
        SafeArrayDestroy(a);
    }
};

TEST_F(DocumentEdit, CopyWritesTheClipboardInTenSecondBlocks)
{
    const std::string src = Tone("copy30.wav", 44100, 2, 16, 30);
    auto e = NewEditor();
    ASSERT_EQ(e->OpenFile(B(src)), S_OK);
    Select(e, 44100 * 2, 44100 * 27);
    EventRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    ASSERT_EQ(e->Copy(), S_OK);
    sink.DispEventUnadvise();
    // The 25 s selection goes out as 10 s, 10 s and a rest of 5 s, so progress is 10/25, 20/25 and
    // 25/25.
    EXPECT_EQ(sink.blocks, (std::vector<LONG>{40, 80, 100}));
    EXPECT_EQ(sink.ends, 1);
    const std::vector<uint8_t> clip = ReadAll(BstrToUtf8(Impl(e).ClipboardFile()));
    // An 18-byte format header comes first, then 25 s at 44100 * 4 = 176400 bytes per second.
    // Being an assertion, it also keeps the range comparisons below within the file.
    ASSERT_EQ(clip.size(), 18u + 25u * 176400u);
    const uint8_t header[18] = {1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 2, 0, 4, 0, 16, 0, 0, 0};
    EXPECT_TRUE(std::equal(header, header + 18, clip.begin()));
    const std::vector<uint8_t> all = WavData(src);
    EXPECT_TRUE(std::equal(clip.begin() + 18, clip.end(), all.begin() + 2 * 176400));
}

TEST_F(DocumentEdit, ShortSelectionsCopyInOneSecondBlocks)
{
    const std::string src = Tone("copy3.wav", 44100, 2, 16, 4);
    auto e = NewEditor();
    ASSERT_EQ(e->OpenFile(B(src)), S_OK);
    Select(e, 0, 3 * 44100);
    EventRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    ASSERT_EQ(e->Copy(), S_OK);
    sink.DispEventUnadvise();
    // One, two and three seconds of three: 33.3 and 66.7 percent are cut down, not rounded, and
    // the last block reports exactly 100.
    EXPECT_EQ(sink.blocks, (std::vector<LONG>{33, 66, 100}));
}

TEST_F(DocumentEdit, DeleteThenUndoRestoresTheBytes)
{
    const std::string src = Tone("delete.wav", 44100, 2, 16, 30);
    auto e = NewEditor();
    ASSERT_EQ(e->OpenFile(B(src)), S_OK);
    const std::vector<uint8_t> before = DocumentBytes(e);
    Select(e, 44100 * 5, 44100 * 20);
    EventRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    ASSERT_EQ(e->DeleteSelect(), S_OK);
    sink.DispEventUnadvise();
    EXPECT_EQ(sink.ends, 1);
    // Keeps seconds 0 to 5 and 20 to 30, so 15 s remain and the join falls on a whole frame.
    std::vector<uint8_t> want(before.begin(), before.begin() + 5 * 176400);
    want.insert(want.end(), before.begin() + 20 * 176400, before.end());
    EXPECT_EQ(DocumentBytes(e), want);
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_EQ(DocumentBytes(e), before);
}

TEST_F(DocumentEdit, EmptySelectionsEditNothing)
{
    auto e = NewEditor();
    Counting(e, 8000, 1, 1000);
    const std::vector<uint8_t> before = DocumentBytes(e);
    Select(e, 300, 300);
    // The clipboard file is removed first. Otherwise one left by an earlier copy would hide
    // whether this empty copy wrote anything.
    const std::string clip = BstrToUtf8(Impl(e).ClipboardFile());
    ::unlink(clip.c_str());
    EventRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    EXPECT_EQ(e->Copy(), S_OK);
    EXPECT_EQ(e->Cut(), S_OK);
    EXPECT_EQ(e->DeleteSelect(), S_OK);
    sink.DispEventUnadvise();
    EXPECT_EQ(sink.ends, 0);
    EXPECT_FALSE(Exists(clip));
    EXPECT_EQ(DocumentBytes(e), before);
    // Starts at -1, the usual VARIANT_TRUE, so a value that was not filled in cannot pass for the
    // expected 1.
    VARIANT_BOOL undo = -1;
    e->get_UndoEnabled(&undo);
    EXPECT_EQ(undo, 1);  // only the insert of the test data
}

TEST_F(DocumentEdit, CutAfterAFailedCopyDeletesNothing)
{
    auto e = NewEditor();
    Counting(e, 8000, 1, 1000);
    const std::vector<uint8_t> before = DocumentBytes(e);
    Select(e, 100, 200);
    // The folder does not exist, so the clipboard file cannot be created. Cut copies before it
    // deletes and must stop at that error, or the samples would be lost from both places.
    Impl(e).SetClipboardFile(CComBSTR(Path("no-such-folder/clip.wav")));
    EXPECT_EQ(e->Cut(), HRESULT(0x80040302));
    EXPECT_EQ(DocumentBytes(e), before);

    // A cancelled copy keeps the document too.
    Impl(e).SetClipboardFile(CComBSTR(Path("clip.wav")));
    // The selection lasts 12.5 ms, so 1 ms blocks spread the copy over several events and the
    // cancel comes well before its end.
    Impl(e).SetBlockMilliseconds(1);
    EventRecorder sink;
    sink.editor = e;
    sink.stopAtBlock = 0;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    // A cancel is not an error here: Cut returns S_OK although nothing was removed.
    EXPECT_EQ(e->Cut(), S_OK);
    sink.DispEventUnadvise();
    EXPECT_EQ(DocumentBytes(e), before);

    Impl(e).SetBlockMilliseconds(10001);
    EXPECT_EQ(e->Cut(), S_OK);
    // The selection from frame 100 to 200 has survived both stopped attempts, so this cut takes
    // 100 mono frames, or 200 bytes.
    EXPECT_EQ(DocumentBytes(e).size(), before.size() - 200);
}

TEST_F(DocumentEdit, AudioArraysInAndOut)
{
    auto e = NewEditor();
    Counting(e, 8000, 2, 1000);
    SAFEARRAY* out = nullptr;
    Select(e, 990, 990);
    // Only 10 frames follow position 990, so the request is clipped to them: an 18-byte header and
    // 10 * 4 bytes.
    ASSERT_EQ(e->GetAudioArray(1000, &out), S_OK);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->rgsabound[0].cElements, 18u + 10u * 4u);
    int16_t first = 0;
    std::memcpy(&first, static_cast<BYTE*>(out->pvData) + 18, 2);
    EXPECT_EQ(first, int16_t(990 * 7));
    SafeArrayDestroy(out);
    out = nullptr;
    // A negative size is refused and the output pointer stays null, so there is nothing to free.
    EXPECT_EQ(e->GetAudioArray(-1, &out), HRESULT(0x80040308));
    EXPECT_EQ(out, nullptr);
    // The largest LONG is clipped in the same way. Getting the same 10 frames again also shows
    // that reading does not move the cursor.
    ASSERT_EQ(e->GetAudioArray(0x7FFFFFFF, &out), S_OK);
    EXPECT_EQ(out->rgsabound[0].cElements, 18u + 10u * 4u);
    SafeArrayDestroy(out);

    // 400 bytes without a selection are inserted at the cursor; with one they replace it.
    const std::vector<uint8_t> before = DocumentBytes(e);
    Select(e, 100, 100);
    std::vector<uint8_t> block(400, 0x11);
    SAFEARRAY* in = Bytes(block);
    ASSERT_EQ(e->PutAudioArray(&in), S_OK);
    // Frame 100 of a 16-bit stereo document is byte 400, so the new block lands between two whole
    // frames.
    std::vector<uint8_t> want(before.begin(), before.begin() + 400);
    want.insert(want.end(), block.begin(), block.end());
    want.insert(want.end(), before.begin() + 400, before.end());
    EXPECT_EQ(DocumentBytes(e), want);
    Select(e, 0, 500);
    // The array is used a second time, since PutAudioArray leaves it with the caller. The document
    // now has 1100 frames; the first 500, 2000 bytes, give way to 400 bytes.
    ASSERT_EQ(e->PutAudioArray(&in), S_OK);
    std::vector<uint8_t> replaced(block);
    replaced.insert(replaced.end(), want.begin() + 2000, want.end());
    EXPECT_EQ(DocumentBytes(e), replaced);
    SafeArrayDestroy(in);
}

TEST_F(DocumentEdit, PutAudioArrayRefusesWhatIsNotWholeFrames)
{
    auto e = NewEditor();
    Counting(e, 8000, 2, 100);
    const std::vector<uint8_t> before = DocumentBytes(e);
    // Six bytes are one and a half frames of 4 bytes. The array of shorts holds 8 bytes, two whole
    // frames, so it is refused for its element type. An empty array is valid and changes nothing.
    SAFEARRAY* odd = Bytes(std::vector<uint8_t>(6));
    SAFEARRAY* shorts = SafeArrayCreateVector(VT_I2, 0, 4);
    SAFEARRAY* empty = Bytes({});
    EXPECT_EQ(e->PutAudioArray(&odd), HRESULT(0x80040308));
    EXPECT_EQ(e->PutAudioArray(&shorts), HRESULT(0x80040308));
    EXPECT_EQ(e->PutAudioArray(nullptr), HRESULT(0x80040308));
    EXPECT_EQ(e->PutAudioArray(&empty), S_OK);
    EXPECT_EQ(DocumentBytes(e), before);
    // A lower bound other than 0: the element count is what counts.
    SAFEARRAY* shifted = SafeArrayCreateVector(VT_UI1, 5, 8);
    Select(e, 0, 0);
    EXPECT_EQ(e->PutAudioArray(&shifted), S_OK);
    EXPECT_EQ(DocumentBytes(e).size(), before.size() + 8);
    for (SAFEARRAY* a : {odd, shorts, empty, shifted}) SafeArrayDestroy(a);
}

TEST_F(DocumentEdit, AFailedBeginEditIsReported)
{
    auto e = NewEditor();
    Counting(e, 8000, 1, 100);
    // Changed only after Counting, whose own insert needs a working temp folder. From here on an
    // edit cannot create its new file.
    Impl(e).SetTempDirectory(CComBSTR(Path("gone-folder")));
    SAFEARRAY* in = Bytes(std::vector<uint8_t>(20));
    EXPECT_EQ(e->PutAudioArray(&in), HRESULT(0x80040302));
    Select(e, 10, 20);
    EXPECT_EQ(e->DeleteSelect(), HRESULT(0x80040302));
    SafeArrayDestroy(in);
    LONG status = -1;
    e->get_Status(&status);
    // The failed edits must leave the control idle, or later calls would be turned away as busy.
    EXPECT_EQ(status, 0);
}

}  // namespace
