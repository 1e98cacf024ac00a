/*
 * Runs the editor's copy and paste through the real Qt clipboard inside the test process. The
 * fixture ensures a GUI application exists and clears the clipboard before each test, since all of
 * them share it. Copies are checked through the bytes offered on the clipboard, with outside tools
 * reading them as wave files; pastes are checked through the document's samples. Several tests
 * also count the files in the user's work folder, which must be empty again after success, refusal
 * or cancellation.
 */
#include "PasteFixture.h"

#include "platform/ui/Clipboard.h"
#include "wavepane/document/TempFileNames.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>

#include <dirent.h>

using namespace pastetest;

namespace {

// The process's GUI application on the offscreen platform (its clipboard works in the process).
bool GuiApplication()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
    // Qt allows one application object per process, so a plain one without a GUI cannot be
    // replaced here.
    if (QCoreApplication::instance()) return false;
    // A platform already chosen in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps references to argc and argv, so they must live as long as it does; the
    // application is never deleted and serves the later tests too.
    static int argc = 1;
    static char name[] = "wavepane_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app != nullptr;
}

std::vector<uint8_t> ClipboardBytes(const char* type)
{
    // A type that is not on the clipboard gives an empty array.
    const QByteArray b = QGuiApplication::clipboard()->mimeData()->data(type);
    return std::vector<uint8_t>(b.begin(), b.end());
}

void PutOnClipboard(const char* type, const QByteArray& bytes)
{
    auto* data = new QMimeData;
    data->setData(type, bytes);
    // The clipboard takes ownership of data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

// The work files left in this user's clipboard folder.
size_t WorkFiles()
{
    // Names starting with a dot are skipped, which covers . and .., and a missing folder counts as
    // 0 files.
    size_t n = 0;
    const std::string folder = wavepane::SystemTempFolder() + "wavepane-" + std::to_string(geteuid());
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

class SystemClipboard : public PasteTest {
protected:
    void SetUp() override
    {
        PasteTest::SetUp();
        ASSERT_TRUE(GuiApplication());
        QGuiApplication::clipboard()->clear();
    }
};

}  // namespace

TEST_F(SystemClipboard, ACopiedSelectionIsAWaveFileThatPastesBack)
{
    auto e = NewEditor();
    std::vector<int32_t> v(2 * 30000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = int32_t(std::lrint(12000 * std::sin(double(i) * 0.01)));
    Make(e, 44100, 2, 16, 3, v);
    // The range is in frames: 20000 of them, at 4 bytes each for two 16-bit channels.
    Select(e, 1000, 21000);
    EventRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    ASSERT_EQ(e->CopyToClipboard(), S_OK);
    sink.DispEventUnadvise();
    EXPECT_EQ(sink.ends, 1);
    EXPECT_EQ(WorkFiles(), 0u);
    const std::vector<uint8_t> wav = ClipboardBytes("audio/wav");
    // The same bytes must be offered under both type names, as receivers may ask for either.
    EXPECT_EQ(ClipboardBytes("audio/x-wav"), wav);
    const std::string file = Path("clip.wav");
    {
        FILE* f = std::fopen(file.c_str(), "wb");
        std::fwrite(wav.data(), 1, wav.size(), f);
        std::fclose(f);
    }
    const std::map<std::string, std::string> probe = Probe(file);
    EXPECT_EQ(probe.at("codec_name"), "pcm_s16le");
    EXPECT_EQ(probe.at("channels"), "2");
    const std::string raw = Path("clip.raw");
    // Decoding to raw samples leaves the wave header out of the comparison, so the result must
    // equal the document's bytes for the selected frames.
    ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-y", "-i", file, "-f", "s16le", raw}), 0);
    const std::vector<uint8_t> all = DocumentBytes(e);
    EXPECT_EQ(ReadAll(raw), std::vector<uint8_t>(all.begin() + 1000 * 4, all.begin() + 21000 * 4));

    // Into another control, in place of its selection.
    auto other = NewEditor();
    Make(other, 44100, 2, 16, 3, Repeat(2 * 100, 1));
    Select(other, 10, 20);
    ASSERT_EQ(other->PasteFromClipboard(), S_OK);
    // The 10 selected frames of 100 are replaced, leaving 90 plus the 20000 pasted.
    EXPECT_EQ(Frames(other), 90 + 20000);
    const std::vector<uint8_t> pasted = DocumentBytes(other);
    EXPECT_TRUE(std::equal(all.begin() + 1000 * 4, all.begin() + 21000 * 4, pasted.begin() + 10 * 4));
    EXPECT_EQ(WorkFiles(), 0u);
}

TEST_F(SystemClipboard, SixChannelsGoOutWithTheExtensibleHeader)
{
    auto e = NewEditor();
    Make(e, 48000, 6, 16, 0x3F, Repeat(6 * 4800, 100));
    // The spy keeps the first block handed to the audio file object, so the format header can be
    // examined apart from the finished wave file.
    FaultyAudioFile* spy = nullptr;
    ASSERT_EQ(e->SetIAudioFile(Faulty(&spy)), S_OK);
    Select(e, 0, 4800);
    ASSERT_EQ(e->CopyToClipboard(), S_OK);
    ASSERT_GE(spy->firstBlock.size(), 40u);
    WAVEFORMATEXTENSIBLE ext{};
    ASSERT_TRUE(ReadWaveFormatExtensible(spy->firstBlock.data(), spy->firstBlock.size(), &ext));
    EXPECT_EQ(ext.Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
    EXPECT_EQ(ext.Format.cbSize, 22);
    EXPECT_EQ(ext.dwChannelMask, 0x3Fu);
    // Six channels of 16 bits make 12-byte frames, and the samples follow the 40-byte header
    // directly.
    EXPECT_EQ(spy->firstBlock.size(), 40u + 4800u * 12u);
    EXPECT_EQ(Probe([&] {
                  const std::string f = Path("six.wav");
                  const std::vector<uint8_t> w = ClipboardBytes("audio/wav");
                  FILE* out = std::fopen(f.c_str(), "wb");
                  std::fwrite(w.data(), 1, w.size(), out);
                  std::fclose(out);
                  return f;
              }())
                  .at("channels"),
              "6");
}

TEST_F(SystemClipboard, WhatIsNotAWaveFileChangesNothing)
{
    auto e = NewEditor();
    Make(e, 44100, 1, 16, 0, Repeat(1000, 77));
    Select(e, 100, 200);
    const std::vector<uint8_t> before = DocumentBytes(e);
    // Text: nothing to paste.
    QGuiApplication::clipboard()->setText("not audio");
    EXPECT_EQ(e->PasteFromClipboard(), S_OK);
    EXPECT_EQ(DocumentBytes(e), before);
    // Garbage offered as a wave file, and a RIFF header whose chunks run past its end.
    PutOnClipboard("audio/wav", QByteArray(5000, '\x5A'));
    EXPECT_EQ(e->PasteFromClipboard(), wavepane::kHrFileFormat);
    // The length is given because the text contains zero bytes. The fmt chunk claims 0xFFFF =
    // 65535 bytes, yet the data ends right after that size field.
    QByteArray bad("RIFF\x10\0\0\0WAVEfmt \xFF\xFF\0\0", 20);
    PutOnClipboard("audio/x-wav", bad);
    EXPECT_EQ(e->PasteFromClipboard(), wavepane::kHrFileFormat);
    EXPECT_EQ(DocumentBytes(e), before);
    EXPECT_EQ(WorkFiles(), 0u);
    // Without a selection CopyToClipboard leaves the clipboard as it was.
    QGuiApplication::clipboard()->setText("kept");
    // Setting a cursor replaces the selection made above.
    Cursor(e, 10);
    EXPECT_EQ(e->CopyToClipboard(), S_OK);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
}

TEST_F(SystemClipboard, AFileNamedOnTheClipboardIsPasted)
{
    const std::string src = Path("named.wav");
    ASSERT_TRUE(testsupport::SoxSynth(src, 8000, 1, 16, 0.5, {"sine", "300"}, "0.5"));
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(QString::fromStdString(src))});
    QGuiApplication::clipboard()->setMimeData(data);
    auto e = NewEditor();
    Make(e, 8000, 1, 16, 0, Repeat(100, 1));
    Cursor(e, 50);
    ASSERT_EQ(e->PasteFromClipboard(), S_OK);
    // Half a second at 8000 Hz is 4000 frames, added to the 100 already there.
    EXPECT_EQ(Frames(e), 4100);
    const std::vector<int32_t> v = Samples(DocumentBytes(e), 16);
    // Pasting at frame 50 puts the file's samples at 50 to 4050, between the two halves of the old
    // content.
    EXPECT_EQ(std::vector<int32_t>(v.begin() + 50, v.begin() + 4050), Samples(WavData(src), 16));
}

TEST_F(SystemClipboard, ACancelledCopyPutsNothingThere)
{
    auto e = NewEditor();
    Make(e, 44100, 2, 16, 3, Repeat(2 * 44100 * 3, 5));
    Select(e, 0, 44100 * 3);
    QGuiApplication::clipboard()->setText("before");
    EventRecorder sink;
    sink.editor = e;
    // The sink stops the editor at the first block, so the copy begins but does not finish.
    sink.stopAtBlock = 0;
    ASSERT_EQ(sink.DispEventAdvise(e), S_OK);
    // Cancelling is not an error: the call still returns S_OK, so only the clipboard's content
    // shows that nothing was copied.
    EXPECT_EQ(e->CopyToClipboard(), S_OK);
    sink.DispEventUnadvise();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat("audio/wav"));
    EXPECT_EQ(WorkFiles(), 0u);
}
