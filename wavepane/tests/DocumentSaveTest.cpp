/*
 * Saves documents and checks the outcome from outside: WAV data is compared byte for byte, encoded
 * files go through ffprobe, and markers are read back by a second editor. Most tests open a
 * generated tone, set a selection, markers or output format, then call Save or SaveFile.
 * FaultyAudioFile stands in for the audio component where a write has to fail or the first block
 * has to be seen. Cancelled, failed and refused saves must leave existing files alone and no
 * dot-named siblings behind.
 */
#include "DocumentFixture.h"

#include "wavepane/document/AudioEditor3Markers.h"

using namespace editortest;
using namespace doctest;

namespace {

class DocumentSave : public EditorTest {
protected:
    // Frames from up to but not including to. The selection matters to a save only when its second
    // argument is VARIANT_TRUE.
    static void Select(IAudioEditor3* e, LONGLONG from, LONGLONG to)
    {
        CComPtr<IAudioEditor3Position> pos;
        e->get_Position(&pos);
        pos->put_Selected(VARIANT_TRUE);
        pos->put_StartSelect(from);
        pos->put_EndSelect(to);
    }
    static std::vector<uint8_t> DocumentBytes(IAudioEditor3* e)
    {
        CAudioTempFile t;
        if (!t.Open(Impl(e)->CurrentRecord()->m_FileName, CAudioTempFile::kRead)) return {};
        std::vector<uint8_t> pcm(size_t(t.m_DataSize));
        t.Read(pcm.data(), pcm.size());
        return pcm;
    }
    // The leaves of the folder that a save may have left behind: its sibling files.
    static std::vector<std::string> Siblings(const std::string& dir)
    {
        std::vector<std::string> r;
        for (const std::string& n : Folder(dir))
            if (!n.empty() && n[0] == '.') r.push_back(n);
        return r;
    }
};

TEST_F(DocumentSave, SaveKeepsTheBytesAndTheSelection)
{
    const std::string src = Tone("save24.wav", 48000, 2, 24, 2.5);
    auto e = NewEditor();
    ASSERT_EQ(e->OpenFile(B(src)), S_OK);
    const std::string whole = Path("save24-copy.wav");
    EventRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    ASSERT_EQ(e->Save(B(whole), VARIANT_FALSE, 0), S_OK);
    EXPECT_EQ(sink.ends, 1);
    ASSERT_FALSE(sink.blocks.empty());
    // Progress has to finish at exactly 100, however the blocks were divided.
    EXPECT_EQ(sink.blocks.back(), 100);
    sink.DispEventUnadvise();
    EXPECT_EQ(WavData(whole), WavData(src));

    Select(e, 48000, 96000);
    const std::string part = Path("save24-part.wav");
    ASSERT_EQ(e->Save(B(part), VARIANT_TRUE, 0), S_OK);
    const std::vector<uint8_t> all = WavData(src);
    // A 24-bit stereo frame takes 6 bytes, so the second from 48000 to 96000 is bytes 288000 to
    // 576000 of the source.
    const std::vector<uint8_t> want(all.begin() + 48000 * 6, all.begin() + 96000 * 6);
    EXPECT_EQ(WavData(part), want);
    EXPECT_TRUE(Siblings(testsupport::TempDir()).empty());
}

TEST_F(DocumentSave, SaveFileWritesEveryOfferedFormat)
{
    const std::string src = Tone("formats.wav", 44100, 2, 16, 3);
    struct Case {
        const char* name;
        LONG type;
        const char* codec;
        const char* container;  // a part of ffprobe's format_name
        int rate, channels;
    } cases[] = {
        {"out.wav", 1, "pcm_s16le", "wav", 44100, 2},  {"out.mp3", 2, "mp3", "mp3", 44100, 2},
        {"out.wma", 40, "wmav2", "asf", 44100, 2},     {"out.aac", 22, "aac", "aac", 44100, 2},
        {"out.m4a", 22, "aac", "mp4", 44100, 2},       {"out-nb.amr", 23, "amr_nb", "amr", 8000, 1},
        {"out-wb.amr", 23, "amr_wb", "amr", 16000, 1},
    };
    for (const Case& c : cases) {
        auto e = NewEditor();
        ASSERT_EQ(e->OpenFile(B(src)), S_OK);
        CComPtr<IUnknown> unk;
        // This is the component the editor saves through, so a format set on it applies to the
        // SaveFile call that follows.
        ASSERT_EQ(e->GetIAudioFile(&unk), S_OK);
        CComPtr<IAudioFile3> file;
        unk->QueryInterface(IID_IAudioFile3, reinterpret_cast<void**>(&file));
        ASSERT_TRUE(file);
        // AMR needs its rate chosen beforehand. The stereo 44.1 kHz document is then expected to
        // come out as mono at 8000 or 16000 Hz.
        if (c.type == 23) file->SetFormatAMR(c.rate, 4);
        const std::string out = Path(c.name);
        ASSERT_EQ(e->SaveFile(B(out), VARIANT_FALSE, 0, c.type), S_OK) << c.name;
        const auto probe = Probe(out);
        EXPECT_EQ(probe.count("codec_name") ? probe.at("codec_name") : "", c.codec) << c.name;
        // ffprobe may list several names for one container, so the expected name is searched for
        // within the text.
        EXPECT_NE((probe.count("format_name") ? probe.at("format_name") : "").find(c.container), std::string::npos)
            << c.name;
        EXPECT_EQ(probe.count("sample_rate") ? probe.at("sample_rate") : "", std::to_string(c.rate)) << c.name;
        EXPECT_EQ(probe.count("channels") ? probe.at("channels") : "", std::to_string(c.channels)) << c.name;
    }
    EXPECT_TRUE(Siblings(testsupport::TempDir()).empty());
}

TEST_F(DocumentSave, ACancelledSaveLeavesNothingAtThePath)
{
    const std::string src = Tone("cancel.wav", 44100, 2, 16, 5);
    const std::string out = Path("cancelled.wav");
    const std::string keep = Path("kept.wav");
    std::FILE* f = std::fopen(keep.c_str(), "wb");
    std::fputs("the user's own file", f);
    std::fclose(f);
    // The first target does not exist and the second holds other content, so both the clean-up and
    // the protection of an existing file are tested.
    for (const std::string& target : {out, keep}) {
        auto e = NewEditor();
        ASSERT_EQ(e->OpenFile(B(src)), S_OK);
        const std::vector<uint8_t> before = ReadAll(target);
        EventRecorder sink;
        sink.editor = e;
        // Stopping at the second block event means output is already under way when the cancel
        // arrives.
        sink.stopAtBlock = 1;
        ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
        // Unlike a cancelled Cut, a cancelled save reports E_ABORT, since the caller would
        // otherwise expect a file at the path.
        EXPECT_EQ(e->SaveFile(B(target), VARIANT_FALSE, 0, 1), E_ABORT);
        sink.DispEventUnadvise();
        EXPECT_EQ(sink.ends, 1);
        EXPECT_EQ(ReadAll(target), before) << target;
        LONG status = -1;
        e->get_Status(&status);
        EXPECT_EQ(status, 0);
    }
    // Comparing contents cannot tell a missing file from an empty one, so its absence is checked
    // separately.
    EXPECT_FALSE(Exists(out));
    EXPECT_TRUE(Siblings(testsupport::TempDir()).empty());
}

TEST_F(DocumentSave, AFailedWriteIsAnErrorAndLeavesNothing)
{
    const std::string src = Tone("full.wav", 44100, 2, 16, 5);
    auto e = NewEditor();
    ASSERT_EQ(e->OpenFile(B(src)), S_OK);
    FaultyAudioFile* faulty = nullptr;
    CComPtr<IAudioFile3> file = Faulty(&faulty);
    // Two blocks succeed and the third fails, so part of the output exists when the error arises.
    faulty->failWritesAfter = 2;
    ASSERT_EQ(e->SetIAudioFile(file), S_OK);
    const std::string out = Path("full-out.wav");
    EventRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    // The component's own error code has to reach the caller unchanged.
    EXPECT_EQ(e->SaveFile(B(out), VARIANT_FALSE, 0, 1), HRESULT(0x80070070));
    sink.DispEventUnadvise();
    EXPECT_EQ(sink.ends, 1);
    EXPECT_FALSE(Exists(out));
    // The name given to the component may differ from the target, so the partly written file is
    // looked for there as well.
    EXPECT_FALSE(Exists(faulty->lastOutput));
    EXPECT_TRUE(Siblings(testsupport::TempDir()).empty());
}

TEST_F(DocumentSave, SavingThroughALinkKeepsTheLinkAndFillsItsTarget)
{
    const std::string src = Tone("linked-src.wav", 8000, 1, 16, 1);
    auto e = NewEditor();
    ASSERT_EQ(e->OpenFile(B(src)), S_OK);
    const std::string real = Path("linked-real.wav");
    {
        FILE* f = std::fopen(real.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("old", f);
        std::fclose(f);
    }
    const std::string link = Path("linked.wav");
    // The link's target is relative and is resolved from the link's own folder, not from the
    // current directory.
    ASSERT_EQ(::symlink("linked-real.wav", link.c_str()), 0);
    ASSERT_EQ(e->SaveFile(B(link), VARIANT_FALSE, 0, 1), S_OK);
    struct stat st {};
    // lstat describes the link itself. A save that simply put a new file over the name would leave
    // a regular file here and the old text in the target.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(WavData(real), WavData(src));
}

TEST_F(DocumentSave, RefusesTheControlsOwnFiles)
{
    const std::string src = Tone("own.wav", 8000, 1, 16, 1);
    auto e = NewEditor();
    ASSERT_EQ(e->OpenFile(B(src)), S_OK);
    CAudioEditor3TestAccess ed = Impl(e);
    const std::string own = ed->CurrentRecord()->m_FileName;
    const std::vector<uint8_t> before = ReadAll(own);
    const std::string dir = testsupport::TempDir();
    const std::string leaf = own.substr(own.find_last_of('/') + 1);
    // The second and third spellings name the record's file by other text, so comparing plain
    // strings would miss them. Writing there would overwrite the samples being read; the clipboard
    // file is protected in the same way.
    for (const std::string& name : {own, dir + "/./" + leaf, dir + "//" + leaf, BstrToUtf8(ed.ClipboardFile())}) {
        EXPECT_EQ(e->SaveFile(B(name), VARIANT_FALSE, 0, 1), HRESULT(0x80040308)) << name;
        EXPECT_EQ(e->Save(B(name), VARIANT_FALSE, 0), HRESULT(0x80040308)) << name;
    }
    EXPECT_EQ(ReadAll(own), before);
}

TEST_F(DocumentSave, NothingToSaveAndRawPaths)
{
    auto e = NewEditor();
    EventRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    // Without a document a save succeeds with no file and no event. An existing document without
    // samples, below, is an error and does raise an end event.
    EXPECT_EQ(e->SaveFile(B(Path("none.wav")), VARIANT_FALSE, 0, 1), S_OK);
    EXPECT_EQ(sink.ends, 0);
    EXPECT_FALSE(Exists(Path("none.wav")));
    ASSERT_EQ(e->New(8000, 1, 16, 0), S_OK);
    // Clears the count so that only the end of the following save is measured.
    sink.ends = 0;
    EXPECT_EQ(e->SaveFile(B(Path("none.raw")), VARIANT_FALSE, 0, 1), HRESULT(0x80040306));
    EXPECT_EQ(sink.ends, 1);
    EXPECT_FALSE(Exists(Path("none.raw")));
    sink.DispEventUnadvise();
}

TEST_F(DocumentSave, FiveMarkersSurviveSaveAndReopen)
{
    const std::string src = Tone("marked.wav", 44100, 2, 16, 6);
    for (const char* name : {"marked-out.wav", "marked-out.mp3"}) {
        auto e = NewEditor();
        ASSERT_EQ(e->OpenFile(B(src)), S_OK);
        CComPtr<IAudioEditor3Markers> m;
        e->get_Markers(&m);
        for (int i = 0; i < 5; ++i) {
            // The third marker has length 0 and so marks a point, which must not come back as a
            // range or be lost.
            ASSERT_EQ(m->Insert(44100 * i + 1000, i == 2 ? 0 : 22050, B("label " + std::to_string(i)),
                                B("note " + std::to_string(i))),
                      S_OK);
            // Selects the marker just inserted; the colour and play list that follow apply to the
            // selected one.
            m->put_Num(i + 1);
            // Even the fifth colour, 0x50A0F0, fits without a carry between its bytes, so the
            // values stay distinct in each component.
            m->put_Color(OLE_COLOR(0x102030 * (i + 1)));
            m->put_PlayList(i);
        }
        const std::string out = Path(name);
        ASSERT_EQ(e->SaveFile(B(out), VARIANT_FALSE, 0, std::string(name).find(".mp3") != std::string::npos ? 2 : 1),
                  S_OK);
        auto f = NewEditor();
        ASSERT_EQ(f->OpenFile(B(out)), S_OK);
        CComPtr<IAudioEditor3Markers> g;
        f->get_Markers(&g);
        LONG count = 0;
        g->get_Count(&count);
        ASSERT_EQ(count, 5) << name;
        for (int i = 0; i < 5; ++i) {
            g->put_Num(i + 1);
            LONG p = 0, l = 0, list = 0;
            OLE_COLOR colour = 0;
            CComBSTR label, note;
            g->get_Position(&p);
            g->get_Length(&l);
            g->get_Label(&label);
            g->get_Note(&note);
            g->get_Color(&colour);
            g->get_PlayList(&list);
            // Positions must match exactly in the MP3 too, although its audio is re-encoded in
            // frames.
            EXPECT_EQ(p, 44100 * i + 1000) << name << " " << i;
            EXPECT_EQ(l, i == 2 ? 0 : 22050) << name << " " << i;
            EXPECT_EQ(label.Utf8(), "label " + std::to_string(i));
            EXPECT_EQ(note.Utf8(), "note " + std::to_string(i));
            EXPECT_EQ(colour, OLE_COLOR(0x102030 * (i + 1)));
            EXPECT_EQ(list, i);
        }
    }
}

TEST_F(DocumentSave, MarkersOfASavedRangeAreCutToIt)
{
    const std::string src = Tone("ranged.wav", 8000, 1, 16, 1);
    auto e = NewEditor();
    ASSERT_EQ(e->OpenFile(B(src)), S_OK);
    CComPtr<IAudioEditor3Markers> m;
    e->get_Markers(&m);
    m->Insert(1500, 1000, nullptr, nullptr);
    m->Insert(500, 800, nullptr, nullptr);  // added later, but earlier in the document
    m->Insert(100, 100, nullptr, nullptr);
    Select(e, 1000, 2000);
    const std::string out = Path("ranged-out.wav");
    ASSERT_EQ(e->SaveFile(B(out), VARIANT_TRUE, 0, 1), S_OK);
    auto f = NewEditor();
    ASSERT_EQ(f->OpenFile(B(out)), S_OK);
    CComPtr<IAudioEditor3Markers> g;
    f->get_Markers(&g);
    LONG count = 0;
    g->get_Count(&count);
    ASSERT_EQ(count, 2);
    // Positions are relative to the start of the saved range. The marker 500 to 1300 keeps 1000 to
    // 1300, giving {0, 300}; 1500 to 2500 is cut at 2000, giving {500, 500}; 100 to 200 lies
    // outside and is dropped. They come back sorted by position.
    const LONG want[2][2] = {{0, 300}, {500, 500}};
    for (int i = 0; i < 2; ++i) {
        g->put_Num(i + 1);
        LONG p = -1, l = -1;
        g->get_Position(&p);
        g->get_Length(&l);
        EXPECT_EQ(p, want[i][0]) << i;
        EXPECT_EQ(l, want[i][1]) << i;
    }
}

TEST_F(DocumentSave, WithoutExtraInfoTheFileGetsNoMarkers)
{
    const std::string src = Tone("plain.wav", 8000, 1, 16, 1);
    auto e = NewEditor();
    ASSERT_EQ(e->OpenFile(B(src)), S_OK);
    CComPtr<IAudioEditor3Markers> m;
    e->get_Markers(&m);
    m->Insert(100, 100, B("x"), nullptr);
    CComPtr<IAudioEditor3FileInfo> fi;
    e->get_FileInfo(&fi);
    VARIANT_BOOL on = 0;
    fi->get_SaveExtraInfoEnabled(&on);
    // Saving extra information is on by default, so a marker is lost only after it is switched
    // off.
    EXPECT_EQ(on, 1);
    fi->put_SaveExtraInfoEnabled(VARIANT_FALSE);
    const std::string out = Path("plain-out.wav");
    ASSERT_EQ(e->SaveFile(B(out), VARIANT_FALSE, 0, 1), S_OK);
    auto f = NewEditor();
    ASSERT_EQ(f->OpenFile(B(out)), S_OK);
    CComPtr<IAudioEditor3Markers> g;
    f->get_Markers(&g);
    LONG count = -1;
    g->get_Count(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(DocumentSave, PlayListRegionsOnly)
{
    const std::string src = Tone("lists.wav", 8000, 1, 16, 4);
    auto e = NewEditor();
    ASSERT_EQ(e->OpenFile(B(src)), S_OK);
    CComPtr<IAudioEditor3Markers> m;
    e->get_Markers(&m);
    // Columns are position, length and play list. Saving with list 2 takes the region of list 2
    // and the one with list 0, and leaves out the one of list 1.
    const LONG regions[3][3] = {{16000, 12000, 1}, {2000, 4000, 2}, {10000, 2000, 0}};
    for (int i = 0; i < 3; ++i) {
        m->Insert(regions[i][0], regions[i][1], nullptr, nullptr);
        m->put_Num(i + 1);
        m->put_PlayList(regions[i][2]);
    }
    const std::string out = Path("lists-out.wav");
    ASSERT_EQ(e->SaveFile(B(out), VARIANT_FALSE, 2, 1), S_OK);
    const std::vector<uint8_t> all = WavData(src);
    // Mono 16-bit frames take 2 bytes. Frames 2000 to 6000 and 10000 to 12000 are joined without a
    // gap, 12000 bytes in all.
    std::vector<uint8_t> want(all.begin() + 2000 * 2, all.begin() + 6000 * 2);
    want.insert(want.end(), all.begin() + 10000 * 2, all.begin() + 12000 * 2);
    EXPECT_EQ(WavData(out), want);
}

}  // namespace

namespace {

TEST_F(DocumentSave, BlockHeadersFollowTheChannelMask)
{
    // Only the four-channel case expects the 40-byte extensible header with its mask. Mono and
    // stereo, with the masks used here or none, keep the plain 18 bytes.
    struct Case {
        LONG channels, mask;
        size_t header;
        WORD tag;
    } cases[] = {{2, 3, 18, 1}, {4, 0x33, 40, 0xFFFE}, {1, 4, 18, 1}, {2, 0, 18, 1}};
    for (const Case& c : cases) {
        auto e = NewEditor();
        ASSERT_EQ(e->New(44100, c.channels, 16, c.mask), S_OK);
        SAFEARRAY* a = SafeArrayCreateVector(VT_UI1, 0, ULONG(100 * c.channels * 2));
        ASSERT_EQ(e->PutAudioArray(&a), S_OK);
        SafeArrayDestroy(a);
        FaultyAudioFile* faulty = nullptr;
        CComPtr<IAudioFile3> file = Faulty(&faulty);
        ASSERT_EQ(e->SetIAudioFile(file), S_OK);
        ASSERT_EQ(e->SaveFile(B(Path("header.wav")), VARIANT_FALSE, 0, 1), S_OK) << c.mask;
        // The document's 100 frames fit into one block, so the first block holds the header and
        // all the samples. The exact size also bounds the header reads below.
        ASSERT_EQ(faulty->firstBlock.size(), c.header + size_t(100 * c.channels * 2)) << c.mask;
        const BYTE* h = faulty->firstBlock.data();
        EXPECT_EQ(WORD(h[0] | h[1] << 8), c.tag) << c.mask;
        // The field at offset 16 gives the bytes that follow the basic header: 22 for the 40-byte
        // form and 0 for the plain one.
        EXPECT_EQ(WORD(h[16] | h[17] << 8), c.header - 18) << c.mask;
        if (c.header == 40) {
            EXPECT_EQ(WORD(h[18] | h[19] << 8), 16);  // valid bits: the sample size
            // The top byte is widened to an unsigned type before the shift, so a high bit cannot
            // run into the sign of an int.
            EXPECT_EQ(DWORD(h[20] | h[21] << 8 | h[22] << 16 | DWORD(h[23]) << 24), DWORD(c.mask));
            GUID sub;
            std::memcpy(&sub, h + 24, 16);
            EXPECT_EQ(sub, KSDATAFORMAT_SUBTYPE_PCM);
        }
    }
}

TEST_F(DocumentSave, MarkersFollowTheOutputRate)
{
    const std::string src = Tone("halfrate.wav", 44100, 2, 16, 3);
    auto e = NewEditor();
    ASSERT_EQ(e->OpenFile(B(src)), S_OK);
    CComPtr<IAudioEditor3Markers> m;
    e->get_Markers(&m);
    m->Insert(44100, 22050, B("one"), nullptr);
    CComPtr<IUnknown> unk;
    ASSERT_EQ(e->GetIAudioFile(&unk), S_OK);
    CComPtr<IAudioFile3> file;
    unk->QueryInterface(IID_IAudioFile3, reinterpret_cast<void**>(&file));
    CComPtr<IAudioFormatMP3> mp3;
    ASSERT_EQ(CoCreateInstance(CLSID_AudioFormatMP3, nullptr, CLSCTX_ALL, IID_IAudioFormatMP3,
                               reinterpret_cast<void**>(&mp3)),
              S_OK);
    // Half the document's rate, so the marker's position and length must halve too: 44100 becomes
    // 22050 and 22050 becomes 11025, still 1 s and 0.5 s.
    mp3->put_SampleRate(22050);
    ASSERT_EQ(file->SetFormatMP3(mp3), S_OK);
    const std::string out = Path("halfrate.mp3");
    ASSERT_EQ(e->SaveFile(B(out), VARIANT_FALSE, 0, 2), S_OK);
    // Confirms that the chosen rate really took effect before the marker values are judged against
    // it.
    ASSERT_EQ(Probe(out)["sample_rate"], "22050");
    auto f = NewEditor();
    ASSERT_EQ(f->OpenFile(B(out)), S_OK);
    CComPtr<IAudioEditor3Markers> g;
    f->get_Markers(&g);
    g->put_Num(1);
    LONG p = 0, l = 0;
    g->get_Position(&p);
    g->get_Length(&l);
    EXPECT_EQ(p, 22050);
    EXPECT_EQ(l, 11025);
}

TEST_F(DocumentSave, SavingDuringAnotherOperationIsBusy)
{
    const std::string src = Tone("busy.wav", 44100, 2, 16, 10);
    auto e = NewEditor();
    // Calls back into the editor from inside a block event, while OpenFile is still running on the
    // same control.
    struct Saver : EventRecorder {
        HRESULT BlockOperation(LONG Percent) override
        {
            // Runs at the first block only; later events find results filled and just go on
            // recording.
            if (results.empty()) {
                results.push_back(editor->SaveFile(B(Path("busy-out.wav")), VARIANT_FALSE, 0, 1));
                results.push_back(editor->Save(B(Path("busy-out.wav")), VARIANT_FALSE, 0));
                results.push_back(editor->OpenFile(B(Path("busy.wav"))));
                results.push_back(editor->Close());
            }
            return EventRecorder::BlockOperation(Percent);
        }
        std::vector<HRESULT> results;
    } sink;
    sink.editor = e;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    ASSERT_EQ(e->OpenFile(B(src)), S_OK);
    sink.DispEventUnadvise();
    // Both saves, the open and the close must get the busy code, not start or wait.
    EXPECT_EQ(sink.results, std::vector<HRESULT>(4, HRESULT(0x80040301)));
    // The refused calls add no end event of their own; the one counted belongs to the outer open.
    EXPECT_EQ(sink.ends, 1);
    EXPECT_FALSE(Exists(Path("busy-out.wav")));
    LONGLONG total = 0;
    CComPtr<IAudioEditor3Position> pos;
    e->get_Position(&pos);
    pos->get_TotalSamples(&total);
    // The interrupted-looking open still completes: 10 s at 44100 Hz are all there, so the refused
    // Close did not take the document away.
    EXPECT_EQ(total, 10 * 44100);
}

}  // namespace
