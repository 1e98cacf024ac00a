/*
 * Puts pasting, mixing, the clipboards and the streams into situations where they must do nothing,
 * fail or stop early, and checks what is left of the document. The causes are a missing document,
 * a call from inside another operation, unreadable files, a cancel and a process without an
 * application object. Several tests compare the document's bytes before and after or use Undo to
 * show which steps exist. The event sinks act while an operation runs, so they are advised before
 * it starts.
 */
#include "PasteFixture.h"

#include <QCoreApplication>

#include <fstream>

using namespace pastetest;

namespace {

class PasteFaults : public PasteTest {};

// Calls each member of the issue while it is told to (the host's BlockOperation handler).
class Reentrant : public EventRecorder {
public:
    HRESULT BlockOperation(LONG Percent) override
    {
        EventRecorder::BlockOperation(Percent);
        // The flag is set before the calls, so a block event raised by one of them cannot start
        // the round again.
        if (editor && !done) {
            done = true;
            results.push_back(editor->Paste());
            results.push_back(editor->PasteFromFile(CComBSTR(file.c_str())));
            results.push_back(editor->Mix(100, 100));
            results.push_back(editor->MixFromFile(100, CComBSTR(file.c_str()), 100));
            results.push_back(editor->PasteFromClipboard());
            results.push_back(editor->CopyToClipboard());
            results.push_back(editor->OpenWriteStream(20, 0));
            results.push_back(editor->OpenReadStream(8000, 1, 16, 0));
            CComPtr<IAudioEditor3ConvertSampleType> c;
            editor->get_ConvertSampleType(&c);
            results.push_back(c->Process(8000, 1, 8, 0));
        }
        return S_OK;
    }
    std::string file;
    bool done = false;
    std::vector<HRESULT> results;
};

// Stops the operation once, at its second block.
class StopOnce : public EventRecorder {
public:
    HRESULT BlockOperation(LONG Percent) override
    {
        EventRecorder::BlockOperation(Percent);
        // The base class has to record the block first, since its list is what is counted here.
        // The size is 2 at one event only, which keeps Stop to a single call.
        if (blocks.size() == 2 && editor) editor->Stop();
        return S_OK;
    }
};

}  // namespace

TEST_F(PasteFaults, WithoutADocumentEveryMemberDoesNothing)
{
    auto e = NewEditor();
    const std::string src = Tone("faults-src.wav", 8000, 1, 16, 0.2);
    EXPECT_EQ(e->Paste(), S_OK);
    EXPECT_EQ(e->PasteFromFile(B(src)), S_OK);
    EXPECT_EQ(e->Mix(100, 100), S_OK);
    EXPECT_EQ(e->MixFromFile(100, B(src), 100), S_OK);
    EXPECT_EQ(e->PasteFromClipboard(), S_OK);
    EXPECT_EQ(e->CopyToClipboard(), S_OK);
    EXPECT_EQ(e->OpenWriteStream(20, 0), S_OK);
    SAFEARRAY* a = nullptr;
    EXPECT_EQ(e->WriteStream(&a), S_OK);
    EXPECT_EQ(e->ReadStream(&a), S_OK);
    EXPECT_EQ(e->CloseStream(), S_OK);
    EXPECT_FALSE(Impl(e)->HasDocument());
}

TEST_F(PasteFaults, DuringAnotherOperationEveryMemberDoesNothing)
{
    const std::string src = Tone("busy-src.wav", 8000, 1, 16, 0.2);
    auto e = NewEditor();
    // The clipboard is filled, so the ignored Paste and Mix calls would have had audio to insert.
    Clip(e, 8000, 1, 16, 0, Repeat(8000, 3));
    Make(e, 8000, 1, 16, 0, Repeat(8000 * 3, 1));
    Select(e, 8000, 8000 * 2);
    const std::vector<uint8_t> before = DocumentBytes(e);
    Reentrant sink;
    sink.editor = e;
    sink.file = src;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    ASSERT_EQ(e->DeleteSelect(), S_OK);
    sink.DispEventUnadvise();
    // An empty list would pass the loop below; the count proves that the handler ran during the
    // deletion.
    ASSERT_EQ(sink.results.size(), 9u);
    for (HRESULT hr : sink.results) EXPECT_EQ(hr, S_OK);
    // Only the deletion happened.
    EXPECT_EQ(Frames(e), 8000 * 2);
    // A single Undo restores the bytes, so the nested calls added no step of their own.
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_EQ(DocumentBytes(e), before);
}

TEST_F(PasteFaults, FilesThatCannotBeReadLeaveTheDocument)
{
    const std::string good = Tone("good.wav", 8000, 1, 16, 1.0);
    const std::vector<uint8_t> bytes = ReadAll(good);
    const std::string truncated = Path("truncated.wav"), text = Path("text.mp3"), folder = Path("");
    {
        // A RIFF file needs 12 + 8 + 16 = 36 bytes up to the end of its format chunk, so 30 bytes
        // stop inside it. Both temporary streams close at the end of their statement, which
        // completes the files before they are opened.
        std::ofstream(truncated, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 30);
        std::ofstream(text) << "this is not an MP3 file at all\n";
    }
    const std::string missing = Path("missing.wav");
    auto e = NewEditor();
    Make(e, 8000, 1, 16, 0, Repeat(1000, 9));
    Select(e, 100, 300);
    const std::vector<uint8_t> before = DocumentBytes(e);
    const HRESULT notFound = HRESULT(0x80070002), unreadable = HRESULT(0x80040602);
    // The missing file has a code of its own; a folder counts as unreadable.
    for (const auto& [f, code] : {std::pair{missing, notFound}, std::pair{truncated, unreadable},
                                  std::pair{text, unreadable}, std::pair{folder, unreadable}}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(e->PasteFromFile(B(f)), code);
        EXPECT_EQ(e->MixFromFile(100, B(f), 100), code);
        EXPECT_EQ(DocumentBytes(e), before);
        LONG status = -1;
        e->get_Status(&status);
        EXPECT_EQ(status, 0);
    }
    // The internal clipboard file missing or a folder: code 3; unreadable: code 2.
    const std::string clip = BstrToUtf8(Impl(e).ClipboardFile());
    ::unlink(clip.c_str());
    EXPECT_EQ(e->Paste(), HRESULT(0x80040303));
    EXPECT_EQ(e->Mix(100, 100), HRESULT(0x80040303));
    {
        // This file exists but is too short to be used, which gives another code than a missing
        // one.
        std::ofstream(clip, std::ios::binary) << "short";
    }
    EXPECT_EQ(e->Paste(), wavepane::kHrMemory);
    EXPECT_EQ(e->Mix(100, 100), wavepane::kHrMemory);
    EXPECT_EQ(DocumentBytes(e), before);
    ::unlink(clip.c_str());
}

TEST_F(PasteFaults, ACancelBeforeAnythingIsWrittenLeavesNoStep)
{
    auto e = NewEditor();
    Clip(e, 8000, 1, 16, 0, Repeat(8000 * 2, 3));
    Make(e, 8000, 1, 16, 0, Repeat(8000 * 3, 1));
    Select(e, 8000 * 2, 8000 * 2 + 10);
    const std::vector<uint8_t> before = DocumentBytes(e);
    EventRecorder sink;
    sink.editor = e;
    // Stops at the very first block, while the document is still unchanged.
    sink.stopAtBlock = 0;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    ASSERT_EQ(e->Paste(), S_OK);
    sink.DispEventUnadvise();
    EXPECT_EQ(DocumentBytes(e), before);
    // As the cancelled paste added no step, this Undo takes back the audio that Make put in.
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_EQ(Frames(e), 0);  // the step before was the empty New
}

TEST_F(PasteFaults, ACancelledPasteKeepsWhatWasPastedAsOneStep)
{
    auto e = NewEditor();
    Clip(e, 8000, 1, 16, 0, Repeat(8000 * 4, 3));
    Make(e, 8000, 1, 16, 0, Repeat(100, 1));
    Cursor(e, 0);
    StopOnce sink;
    sink.editor = e;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    // A stopped Paste still returns S_OK and raises its end event once. With the cursor at 0, the
    // two finished seconds stand before the 100 old frames.
    ASSERT_EQ(e->Paste(), S_OK);
    sink.DispEventUnadvise();
    EXPECT_EQ(sink.ends, 1);
    // Two of the four one-second blocks, then the old audio.
    EXPECT_EQ(Frames(e), 8000 * 2 + 100);
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_EQ(Frames(e), 100);
}

TEST_F(PasteFaults, WithoutAGuiApplicationTheSystemClipboardFailsCleanly)
{
    // An application object made by another test can live on in this process, and this case needs
    // a process without one.
    if (QCoreApplication::instance()) GTEST_SKIP() << "this process has an application object";
    auto e = NewEditor();
    Make(e, 8000, 1, 16, 0, Repeat(800, 4));
    Select(e, 0, 400);
    const std::vector<uint8_t> before = DocumentBytes(e);
    EXPECT_EQ(e->CopyToClipboard(), wavepane::kHrMemory);
    // Copying reports the failure, whereas pasting acts as if there were nothing to paste and
    // returns S_OK.
    EXPECT_EQ(e->PasteFromClipboard(), S_OK);
    EXPECT_EQ(DocumentBytes(e), before);
    LONG status = -1;
    e->get_Status(&status);
    EXPECT_EQ(status, 0);
}
