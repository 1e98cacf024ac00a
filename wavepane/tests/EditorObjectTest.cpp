/*
 * Exercises a whole editor control through its COM interface and, by way of Impl, through its
 * inner state. Tests that change audio create or adopt a document and call Edit, which sets the
 * selection, begins an edit, writes the new bytes, fires a block event and commits. The outcome is
 * read from CurrentRecord, and Undo and Redo step along the chain of records. FileBytes and Folder
 * look at the disk, so a test can tell which temporary files an operation made, kept or deleted.
 */
#include "EditorFixture.h"

#include "wavepane/document/TempFileNames.h"
#include "wavepane/view/AudioEditor3Scale.h"

#include <dirent.h>
#include <fstream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace editortest;

namespace {

// A file that can't be opened gives an empty vector, so a comparison with expected bytes fails
// instead of stopping the test.
std::vector<BYTE> FileBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Keeps only names that IsTempFileLeaf accepts, so other files in the folder don't disturb a
// comparison. A folder that can't be opened gives an empty set.
std::set<std::string> Folder(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (wavepane::IsTempFileLeaf(e->d_name)) names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// Replaces the selection with `bytes` bytes of `fill` through the edit protocol.
int Edit(CAudioEditor3TestAccess ed, uint64_t selStart, uint64_t selEnd, uint64_t bytes, BYTE fill, int code = 43)
{
    // Offsets are in bytes. The selection is stored per zoom level, so it goes into the slot of
    // the current level. Equal ends mean an insertion with nothing selected.
    CUndoRecord* r = ed->CurrentRecord();
    r->m_SelStart[r->m_ZoomLevel] = selStart;
    r->m_SelEnd[r->m_ZoomLevel] = selEnd;
    r->m_Selected = selStart != selEnd;
    CAudioTempFile target, source;
    if (!ed->BeginEdit(target, source, code)) return 0;
    // A nonzero status marks an operation as running. An event handler that stops it shows up as 0
    // in the check below.
    ed.SetStatus(code);
    std::vector<BYTE> data(size_t(bytes), fill);
    if (bytes) target.Write(data.data(), bytes);
    // Handlers run inside this call, so the status has to be read again after it and not assumed
    // to be code.
    ed->Fire_BlockOperation(50);
    if (ed->Status() == 0) {
        // Both files are closed before the unfinished target is deleted. The source is left on
        // disk because the current record still needs it.
        target.Close();
        source.Close();
        wavepane::DeleteOwnFile(target.m_FileName);
        return 0;
    }
    // Skips the replaced range, so what follows selEnd is carried over behind the new bytes. With
    // 10 bytes in the document and 2 inserted at 0, all 10 follow and the result has 12.
    source.Seek(selEnd);
    return ed->CommitEdit(target, source, code);
}

TEST_F(EditorTest, FreshControlReportsItsDefaults)
{
    auto e = NewEditor();
    ASSERT_TRUE(e);
    EXPECT_TRUE(boxes.empty());
    CAudioEditor3TestAccess ed = Impl(e);
    ASSERT_NE(ed.Editor(), nullptr);
    EXPECT_EQ(ed->SampleRate(), 8000);
    EXPECT_EQ(ed->Channels(), 1);
    EXPECT_EQ(ed->SampleSize(), 16);
    EXPECT_EQ(ed->ChannelsMask(), 0);
    // Starts at -1 so that the 0 below must have been written by the getter.
    LONG status = -1;
    EXPECT_EQ(e->get_Status(&status), S_OK);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(ed->HasDocument());
    const std::string temp = testsupport::TempDir() + "/";
    BSTR s = nullptr;
    EXPECT_EQ(e->get_TempDirectory(&s), S_OK);
    EXPECT_EQ(Str(s), temp);
    EXPECT_EQ(e->get_TempFileName(&s), S_OK);
    EXPECT_EQ(Str(s), temp + "TernClipBoard.wav");
    LONG n = 0;
    e->get_UndoRedoCount(&n);
    // The default lies inside the range of 1 to 10000 to which the setter holds the count.
    EXPECT_EQ(n, 999);
    VARIANT_BOOL b = 1;
    e->get_UndoEnabled(&b);
    EXPECT_EQ(b, 0);
    e->get_SampleTypeChanged(&b);
    EXPECT_EQ(b, 0);
    float rate = 0;
    e->get_FrameRate(&rate);
    EXPECT_EQ(rate, 25.0f);
    EXPECT_EQ(ed->SmoothTime(), 10);
    EXPECT_EQ(ed->SmoothEnabled(), VARIANT_TRUE);
}

TEST_F(EditorTest, NewWritesByteExactHeaders)
{
    auto e = NewEditor();
    CAudioEditor3TestAccess ed = Impl(e);
    ASSERT_EQ(e->New(44100, 4, 16, 0x33), S_OK);
    // The whole file is compared, so a new document consists of its header and no audio. Four
    // channels with a mask give 40 bytes, the stereo document below 18.
    const std::vector<BYTE> ext = {0xfe, 0xff, 0x04, 0x00, 0x44, 0xac, 0x00, 0x00, 0x20, 0x62, 0x05, 0x00, 0x08, 0x00,
                                   0x10, 0x00, 0x16, 0x00, 0x00, 0x00, 0x33, 0x00, 0x00, 0x00, 0,    0,    0,    0,
                                   0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0};
    EXPECT_EQ(FileBytes(ed->CurrentRecord()->m_FileName), ext);
    BSTR fmt = nullptr;
    EXPECT_EQ(Str(ed.FormatString().Copy()), "PCM 4 Channels; 44100 Hz; 16 bit");
    (void)fmt;
    // A second New on the same control replaces the document, and this must not count as a change
    // of sample type.
    ASSERT_EQ(e->New(44100, 2, 16, 3), S_OK);
    const std::vector<BYTE> pcm = {0x01, 0x00, 0x02, 0x00, 0x44, 0xac, 0x00, 0x00, 0x10,
                                   0xb1, 0x02, 0x00, 0x04, 0x00, 0x10, 0x00, 0x00, 0x00};
    EXPECT_EQ(FileBytes(ed->CurrentRecord()->m_FileName), pcm);
    VARIANT_BOOL changed = 1;
    e->get_SampleTypeChanged(&changed);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(ed.EffectChannels(), 4) << "effect objects stay for the most channels a document had";

    // Formats outside what the control holds are refused with error 8.
    const LONG bad[][3] = {{0, 2, 16}, {44100, 0, 16}, {44100, 19, 16}, {44100, 2, 12}, {-1, 1, 8}};
    for (auto& f : bad)
        EXPECT_EQ(e->New(f[0], f[1], f[2], 0), wavepane::kHrInvalidArgument) << f[0] << " " << f[1] << " " << f[2];
}

TEST_F(EditorTest, UndoRedoCountBoundsAndDroppedFiles)
{
    auto e = NewEditor();
    // The count is held to 1 through 10000, so an unusable value is replaced and not ignored: -3
    // reads back as 1 and 20000 as 10000.
    const std::pair<LONG, LONG> puts[] = {{0, 1}, {20000, 10000}, {5, 5}, {-3, 1}, {10000, 10000}};
    for (auto [put, want] : puts) {
        e->put_UndoRedoCount(put);
        LONG got = 0;
        e->get_UndoRedoCount(&got);
        EXPECT_EQ(got, want) << put;
    }
    CAudioEditor3TestAccess ed = Impl(e);
    e->put_UndoRedoCount(1);
    ASSERT_EQ(e->New(8000, 1, 16, 0), S_OK);
    // A copy, because the record that owns the name goes away when the undo limit drops it.
    const std::string first = ed->CurrentRecord()->m_FileName;
    ASSERT_EQ(Edit(ed, 0, 0, 100, 1), 1);
    // With room for one undo step, this second edit pushes out the oldest record, the empty one
    // from New, and its file goes with it. The 100-byte record remains as the single step back.
    ASSERT_EQ(Edit(ed, 0, 100, 50, 2), 1);
    EXPECT_NE(access(first.c_str(), F_OK), 0) << "the dropped record's file is gone";
    ASSERT_EQ(e->Undo(), S_OK);
    VARIANT_BOOL can = 1;
    e->get_UndoEnabled(&can);
    EXPECT_EQ(can, 0) << "one undo step only";
    EXPECT_EQ(ed->DataBytes(), 100u);
}

TEST_F(EditorTest, BatchUndoesAsOneAndTheNextUndoStepsOneEdit)
{
    auto e = NewEditor();
    CAudioEditor3TestAccess ed = Impl(e);
    ASSERT_EQ(e->New(8000, 1, 16, 0), S_OK);
    ASSERT_EQ(Edit(ed, 0, 0, 10, 1), 1);  // 10 bytes
    // The three edits up to EndOperations form one step for Undo and Redo: 16 goes back to 10, not
    // to 14. The edit made before the batch keeps its own step.
    ASSERT_EQ(e->BeginOperations(), S_OK);
    ASSERT_EQ(Edit(ed, 0, 0, 2, 2), 1);  // 12
    ASSERT_EQ(Edit(ed, 0, 0, 2, 3), 1);  // 14
    ASSERT_EQ(Edit(ed, 0, 0, 2, 4), 1);  // 16
    ASSERT_EQ(e->EndOperations(), S_OK);
    EXPECT_EQ(ed->DataBytes(), 16u);
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_EQ(ed->DataBytes(), 10u) << "the batch undoes as one";
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_EQ(ed->DataBytes(), 0u) << "the next Undo steps exactly one edit";
    ASSERT_EQ(e->Redo(), S_OK);
    EXPECT_EQ(ed->DataBytes(), 10u);
    ASSERT_EQ(e->Redo(), S_OK);
    EXPECT_EQ(ed->DataBytes(), 16u) << "Redo steps the whole batch";
    ASSERT_EQ(e->Undo(), S_OK);
    // The new record follows the 10-byte one, where the batch stood, but must not inherit its
    // grouping: Undo goes from 14 to 10 and doesn't run on to 0.
    ASSERT_EQ(Edit(ed, 0, 0, 4, 5), 1);  // 14, a single edit after the batch was undone
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_EQ(ed->DataBytes(), 10u);
}

TEST_F(EditorTest, CancelInAnyBlockLeavesEverythingAsItWas)
{
    // The values let the first, second or third block event stop the edit, each with a new control
    // so that no state carries over.
    for (int stopAt : {0, 1, 2}) {
        auto e = NewEditor();
        CAudioEditor3TestAccess ed = Impl(e);
        ASSERT_EQ(e->New(8000, 1, 16, 0), S_OK);
        // 8000 frames a second at 2 bytes each make 160 bytes in 10 milliseconds. Blocks this
        // small split the 1000-byte document, so later events still fall within the edit.
        ed.SetBlockMilliseconds(10);  // 160-byte blocks
        ASSERT_EQ(Edit(ed, 0, 0, 1000, 7), 1);
        // Attached after the first edit, so that edit's events count neither toward stopAtBlock
        // nor toward ends.
        EventRecorder sink;
        sink.editor = e;
        ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
        CUndoRecord* before = ed->CurrentRecord();
        // Both snapshots are taken before the cancelled edit: the document's bytes and the names
        // of the temporary files. A leftover target file would show as a difference between the
        // two sets.
        const std::vector<BYTE> bytes = FileBytes(before->m_FileName);
        const auto files = Folder(testsupport::TempDir());
        sink.stopAtBlock = stopAt;
        EXPECT_EQ(Edit(ed, 400, 600, 50, 9), 0);
        // The same record must still be current with nothing linked after it, which shows that the
        // cancelled edit never entered the undo chain.
        EXPECT_EQ(ed->CurrentRecord(), before);
        EXPECT_EQ(before->m_pNext, nullptr);
        EXPECT_EQ(FileBytes(before->m_FileName), bytes);
        EXPECT_EQ(Folder(testsupport::TempDir()), files) << "stop at block " << stopAt;
        EXPECT_EQ(ed->Status(), 0);
        // A cancelled edit still fires exactly one EndOperation, so a host can rely on it to
        // finish, and it isn't counted as a failed edit.
        EXPECT_EQ(sink.ends, 1);
        EXPECT_FALSE(ed->LastEditFailed());
        sink.DispEventUnadvise();
    }
}

TEST_F(EditorTest, TemporaryFilesBelongToTheirControl)
{
    const std::string dir = testsupport::TempDir();
    auto a = NewEditor();
    auto b = NewEditor();
    ASSERT_EQ(a->New(8000, 1, 16, 0), S_OK);
    ASSERT_EQ(b->New(8000, 1, 16, 0), S_OK);
    ASSERT_EQ(Edit(Impl(a), 0, 0, 100, 1), 1);
    ASSERT_EQ(Edit(Impl(b), 0, 0, 100, 1), 1);
    ASSERT_EQ(Edit(Impl(b), 0, 100, 10, 2), 1);
    const auto before = Folder(dir);
    std::set<std::string> bFiles;
    // Walks back from the newest record: New and two edits make three files. The substr call drops
    // the folder and its separator, which leaves names in the form Folder returns.
    for (CUndoRecord* r = Impl(b)->CurrentRecord(); r; r = r->m_pPrev)
        bFiles.insert(std::string(r->m_FileName).substr(dir.size() + 1));
    ASSERT_EQ(bFiles.size(), 3u);
    // a goes first while b still has a document in the same folder, so a cleanup that went by
    // folder or name pattern alone would take b's files too.
    a.Release();
    // A new control while b lives deletes none of b's files either.
    auto c = NewEditor();
    const auto after = Folder(dir);
    for (const auto& f : bFiles) EXPECT_TRUE(after.count(f)) << f;
    // Three also shows that c, which has no document, made no file of its own.
    EXPECT_EQ(after.size(), 3u) << "a's files are gone, b's remain";
    b.Release();
    EXPECT_TRUE(Folder(dir).empty()) << "releasing a control with a document deletes every file it made";
}

TEST_F(EditorTest, AdoptedHostFileIsNeverDeleted)
{
    // The name ends in .tmp and the file lies in the control's own temporary folder, so neither
    // its place nor its ending may decide whether it is deleted.
    const std::string host = testsupport::TempDir() + "/host-document.tmp";
    {
        CAudioTempFile f;
        ASSERT_EQ(f.Create(host.c_str(), 8000, 1, 16, 0), 1);
        std::vector<BYTE> d(100, 3);
        f.Write(d.data(), d.size());
    }
    auto e = NewEditor();
    CComBSTR name(host);
    // The sample size comes before the channel count here, the reverse of New.
    ASSERT_EQ(e->OpenFileFromTmp(name, 8000, 16, 1, 0), S_OK);
    EXPECT_EQ(Impl(e)->DataBytes(), 100u);
    // With one undo step kept, the second edit drops the record of the host's file, which for a
    // file of the control's own means deletion. Close and the release follow as further chances to
    // delete it, and the file must outlast all three.
    e->put_UndoRedoCount(1);
    ASSERT_EQ(Edit(Impl(e), 0, 0, 10, 1), 1);
    ASSERT_EQ(Edit(Impl(e), 0, 0, 10, 1), 1);
    ASSERT_EQ(e->Close(), S_OK);
    e.Release();
    EXPECT_EQ(access(host.c_str(), F_OK), 0);
    unlink(host.c_str());
}

TEST_F(EditorTest, MarkersFollowBothEndsThroughAnEdit)
{
    auto e = NewEditor();
    CAudioEditor3TestAccess ed = Impl(e);
    ASSERT_EQ(e->New(8000, 1, 16, 0), S_OK);
    ASSERT_EQ(Edit(ed, 0, 0, 2000, 1), 1);  // 1000 frames
    struct Case {
        int64_t P, N;  // marker before
        int64_t a, b, w;  // selection [a, b) in frames replaced by w frames
        int64_t wantP, wantN;
    };
    // Both ends of a marker follow one mapping. A point before a stays, a point at or past b moves
    // by w - (b - a), and a point in between is scaled to the new length. In the last row the end,
    // 250, is halfway through 200 to 300, so it lands halfway through the 200 new frames, at 300,
    // and the length becomes 300 - 150 = 150.
    const Case cases[] = {
        {100, 50, 200, 300, 0, 100, 50},  // before the range
        {400, 50, 200, 300, 0, 300, 50},  // after it: shifted
        {150, 100, 200, 300, 0, 150, 50},  // ends inside a deleted range
        {150, 150, 200, 300, 0, 150, 50},  // ends at its end
        {200, 150, 200, 300, 0, 200, 50},  // starts at its start
        {220, 50, 200, 300, 0, 200, 0},  // lies inside it
        {250, 100, 200, 300, 0, 200, 50},  // starts inside, ends after
        {150, 100, 200, 200, 40, 150, 140},  // spans an insertion point
        {200, 10, 200, 200, 40, 240, 10},  // at the insertion point: moves right
        {150, 100, 200, 300, 200, 150, 150},  // ends inside a range replaced by twice its length
    };
    for (const Case& c : cases) {
        CUndoRecord* r = ed->CurrentRecord();
        r->m_Markers.assign(1, CMarkerRecord());
        r->m_Markers[0].Position = c.P;
        r->m_Markers[0].Length = c.N;
        r->m_MarkerCount = 1;
        // Markers count frames and Edit takes bytes, hence the factor of 2 for 16-bit mono.
        ASSERT_EQ(Edit(ed, uint64_t(c.a * 2), uint64_t(c.b * 2), uint64_t(c.w * 2), 5), 1);
        const CMarkerRecord& m = ed->CurrentRecord()->m_Markers[0];
        EXPECT_EQ(m.Position, c.wantP) << c.P << "+" << c.N << " through [" << c.a << "," << c.b << ")->" << c.w;
        EXPECT_EQ(m.Length, c.wantN) << c.P << "+" << c.N << " through [" << c.a << "," << c.b << ")->" << c.w;
        // Returns to the 1000-frame document so that each row starts alike. It also shows that the
        // edit adjusted a copy of the markers and left those of the earlier record alone.
        ASSERT_EQ(e->Undo(), S_OK);
        EXPECT_EQ(ed->CurrentRecord()->m_Markers[0].Position, c.P) << "undo brings the old marker back";
    }
}

TEST_F(EditorTest, PreviewModeAndSmallMembers)
{
    auto e = NewEditor();
    CAudioEditor3TestAccess ed = Impl(e);
    // Makes the control look busy although no operation is running, which lets the refusals be
    // tested without an event handler.
    ed.SetStatus(3);
    e->put_PreviewMode(0);
    LONG v = -1;
    e->get_PreviewMode(&v);
    EXPECT_EQ(v, 0);
    // A nonzero mode is accepted while busy, unlike the 0 that follows.
    e->put_PreviewMode(2);
    e->get_PreviewMode(&v);
    EXPECT_EQ(v, 2);
    e->put_PreviewMode(0);
    e->get_PreviewMode(&v);
    EXPECT_EQ(v, 2) << "0 while an operation runs is ignored";
    // Members that would replace the document refuse while busy.
    EXPECT_EQ(e->New(8000, 1, 16, 0), wavepane::kHrBusy);
    EXPECT_EQ(e->Close(), wavepane::kHrBusy);
    // Busy is returned in spite of the null name, so the status counts before the arguments do.
    EXPECT_EQ(e->SaveFile(nullptr, 0, 0, 0), wavepane::kHrBusy);
    EXPECT_EQ(e->SynchronizeProperties(e, 2, 0, 0), wavepane::kHrBusy);
    // Undo answers S_OK while busy, where the calls above report an error.
    EXPECT_EQ(e->Undo(), S_OK);
    ed.SetStatus(0);
    e->put_PreviewMode(0);
    e->get_PreviewMode(&v);
    EXPECT_EQ(v, 0);

    // Filled with a number first, so that VT_EMPTY afterwards must have been written by the call.
    VARIANT out;
    out.vt = VT_I4;
    out.lVal = 77;
    EXPECT_EQ(e->GetAdditionalParam(CComBSTR("x"), &out), S_OK);
    EXPECT_EQ(out.vt, VT_EMPTY) << "the out value is initialised";
    // Cut without a document succeeds and does not report an error.
    EXPECT_EQ(e->Cut(), S_OK);
}

TEST_F(EditorTest, ScaleAndColorsSettersTakeOnlyThisServersObjects)
{
    auto e = NewEditor();
    auto other = NewEditor();
    EXPECT_EQ(e->put_ScaleX(nullptr), E_POINTER);
    EXPECT_EQ(e->put_Colors(nullptr), E_POINTER);
    CComPtr<IAudioEditor3Scale> otherScale;
    other->get_ScaleY(&otherScale);
    EXPECT_EQ(e->put_ScaleX(otherScale), S_OK);
    CComPtr<IAudioEditor3Scale> now;
    e->get_ScaleX(&now);
    // The same pointer comes back, so the setter shares the object instead of copying its values.
    // The other control's vertical scale now also serves as this one's horizontal scale.
    EXPECT_EQ(now.p, otherScale.p);
    // A foreign object that answers the interface is refused.
    struct Fake : CAudioEditor3Scale {
        // Answers just the public interfaces and refuses the rest. A setter that relied on
        // IAudioEditor3Scale alone would accept this object.
        STDMETHODIMP QueryInterface(REFIID iid, void** ppv) override
        {
            if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAudioEditor3Scale) {
                *ppv = this;
                return S_OK;
            }
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        // The object lives on the stack, so the counts are constants: Release never reaches 0 and
        // nothing tries to delete it.
        STDMETHODIMP_(ULONG) AddRef() override { return 2; }
        STDMETHODIMP_(ULONG) Release() override { return 1; }
    } fake;
    EXPECT_EQ(e->put_ScaleY(&fake), E_INVALIDARG);
    // The pointer isn't a real colors object, and just the IUnknown methods at the start of its
    // table fit the cast. The fake refuses the colors interface, so the setter has to give up
    // before it calls anything else.
    EXPECT_EQ(e->put_Colors(reinterpret_cast<IAudioEditor3Colors*>(static_cast<IAudioEditor3Scale*>(&fake))),
              E_INVALIDARG);
}

TEST_F(EditorTest, SettingsOfTheEnvironment)
{
    auto e = NewEditor();
    const std::string dir = testsupport::TempDir() + "/inner";
    mkdir(dir.c_str(), 0700);
    EXPECT_EQ(e->put_TempDirectory(CComBSTR(dir + "/")), S_OK);
    BSTR s = nullptr;
    e->get_TempDirectory(&s);
    EXPECT_EQ(Str(s), dir + "/");
    // The text after the last separator is cut off as if it were a file name, so the call succeeds
    // but selects a different folder from the one above.
    EXPECT_EQ(e->put_TempDirectory(CComBSTR(dir)), S_OK);
    e->get_TempDirectory(&s);
    EXPECT_EQ(Str(s), testsupport::TempDir() + "/") << "without the separator the parent is taken";
    EXPECT_EQ(e->put_TempDirectory(CComBSTR(testsupport::TempDir() + "/missing/")), wavepane::kHrInvalidArgument);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);

    const std::pair<const char*, bool> names[] = {
        {"/x/a.WAV", false}, {"/x/b.tmp", true}, {"/x/nodot", false}, {"/x/c.", false}};
    for (auto [name, stored] : names) {
        // Read anew for each row, because a refused name must leave the latest stored one: after
        // /x/b.tmp is taken, the two rows behind it still read back /x/b.tmp.
        e->get_TempFileName(&s);
        const std::string before = Str(s);
        e->put_TempFileName(CComBSTR(name));
        e->get_TempFileName(&s);
        EXPECT_EQ(Str(s), stored ? std::string(name) : before) << name;
    }
    CAudioEditor3TestAccess ed = Impl(e);
    CComVariant text("kHz");
    // The name selects a slot in the label table: dB writes slot 4 and Hz slot 0.
    e->SetAdditionalParam(CComBSTR("dB"), text);
    EXPECT_EQ(std::u16string(ed->UnitLabels()[4]), u"kHz");
    CComVariant other("x");
    e->SetAdditionalParam(CComBSTR("DB"), other);
    EXPECT_EQ(std::u16string(ed->UnitLabels()[4]), u"kHz") << "names are compared exactly";
    // A label keeps nine characters, so the 13 given here are cut after the 8.
    CComVariant longText("0123456789ABC");
    e->SetAdditionalParam(CComBSTR("Hz"), longText);
    EXPECT_EQ(std::u16string(ed->UnitLabels()[0]), u"012345678");
    e->SetAdditionalParam(CComBSTR("RAWCompressType"), CComVariant(LONG(6)));
    EXPECT_EQ(ed.RawCompressType(), 6);

    // Starts as a nonnull dummy address that must not be used, so that null afterwards proves the
    // method cleared it even though it returns an error.
    IUnknown* compress = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(e->GetIAudioCompress(&compress), E_POINTER);
    EXPECT_EQ(compress, nullptr);
    CComPtr<IUnknown> file;
    EXPECT_EQ(e->GetIAudioFile(&file), S_OK);
    EXPECT_TRUE(file);
}

TEST_F(EditorTest, SubObjectsOfPlaybackAndRecorder)
{
    auto e = NewEditor();
    CComPtr<IAudioEditor3Playback> pb;
    ASSERT_EQ(e->get_Playback(&pb), S_OK);
    LONG t = 0;
    // Type 1 is not taken while the player is disabled, and 7 is no known type. Both leave the
    // reading at 2.
    pb->put_PlayerType(1);
    pb->get_PlayerType(&t);
    EXPECT_EQ(t, 2) << "the standard player is not enabled";
    pb->put_PlayerType(7);
    pb->get_PlayerType(&t);
    EXPECT_EQ(t, 2);
    CComPtr<IAudioEditor3Recorder> rec;
    ASSERT_EQ(e->get_Recorder(&rec), S_OK);
    // The recorder type reads back as 1 although 2 was put.
    rec->put_RecorderType(2);
    rec->get_RecorderType(&t);
    EXPECT_EQ(t, 1);
    CComPtr<IAudioEditor3Device> dev;
    pb->get_Device(&dev);
    dev->get_TimerInterval(&t);
    EXPECT_EQ(t, 10);
    dev->get_BufferSize(&t);
    EXPECT_EQ(t, 100);
    CComPtr<IAudioEditor3DeviceLine> line;
    dev->get_DeviceLines(&line);
    VARIANT_BOOL sel = 0;
    line->get_Select(&sel);
    // The getter gives plain 1, not VARIANT_TRUE, which is -1, so a comparison with VARIANT_TRUE
    // would fail.
    EXPECT_EQ(sel, 1) << "Select reads 1 while PlayerType is 2";
    line->get_Count(&t);
    EXPECT_EQ(t, 0);
    // The Recorder answers only for its interface and IDispatch.
    CComPtr<IObjectWithSite> site;
    EXPECT_EQ(rec.QueryInterface(&site), E_NOINTERFACE);
    EXPECT_EQ(pb.QueryInterface(&site), S_OK);

    e->put_PlayerEnabled(VARIANT_TRUE);
    VARIANT_BOOL on = 0;
    e->get_PlayerEnabled(&on);
    EXPECT_EQ(on, VARIANT_TRUE);
    e->put_PlayerEnabled(VARIANT_FALSE);
    e->get_PlayerEnabled(&on);
    EXPECT_EQ(on, VARIANT_TRUE) << "an enabled feature stays on";
    // With the player enabled, putting 0 reads back as 1. Before that, even putting 1 gave 2.
    pb->put_PlayerType(0);
    pb->get_PlayerType(&t);
    EXPECT_EQ(t, 1);

    // Pipwright is registered: its two objects bind without a message.
    const size_t shown = boxes.size();
    e->put_DTMFEnabled(VARIANT_TRUE);
    e->get_DTMFEnabled(&on);
    EXPECT_EQ(on, VARIANT_TRUE);
    EXPECT_EQ(boxes.size(), shown);
}

}  // namespace
