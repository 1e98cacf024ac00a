// The whole road through the real window, by mouse and keyboard: a spoken MP3 opened from the
// command line, a selection dragged on the waveform, Amplify +6 dB from its button, the save
// dialog saving AMR, Undo, and a restart that remembers the folder and the format. The levels
// are checked against the ffmpeg tool's decoding of the source and of the saved file.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <cmath>

#include "TestApp.h"
#include "chimesmith/effects/TfrmEffectForm.h"
#include "chimesmith/formats/TfrmSetFormat.h"
#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/FileListView.h"
#include "chimesmith/shell/MainQZ.h"
#include "chimesmith/shell/TernRegistry.h"
#include "platform/testsupport/Tools.h"
#include "platform/testsupport/testsupport.h"

using namespace chimesmith;

namespace {

constexpr int kDecodeRate = 8000;  // the AMR's rate; the source is decoded at it too

// Mono 16-bit samples of `path` decoded by the ffmpeg tool at 8 kHz.
std::vector<int16_t> Decoded(const std::string& path)
{
    const std::string raw = path + ".s16";
    if (testsupport::RunTool({"ffmpeg", "-v", "error", "-y", "-i", path, "-ac", "1", "-ar", std::to_string(kDecodeRate),
                              "-f", "s16le", raw}) != 0)
        return {};
    const std::vector<uint8_t> bytes = testsupport::ReadAll(raw);
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return samples;
}

// The RMS level in dB of full scale between two times.
double LevelDb(const std::vector<int16_t>& s, double from, double to)
{
    const size_t a = size_t(from * kDecodeRate), b = std::min(s.size(), size_t(to * kDecodeRate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
    return b > a ? 10 * std::log10(sum / double(b - a) / (32768.0 * 32768.0) + 1e-20) : -400;
}

QString Artefact(const QString& name)
{
    const QString folder = QStringLiteral(CHIMESMITH_ARTEFACTS);
    QDir().mkpath(folder);
    return folder + "/" + QGuiApplication::platformName() + "-e2e-" + name;
}

// Runs `act` on the dialog once it is shown, inside its modal loop.
void WhenShown(QDialog* dialog, std::function<void(QDialog*)> act)
{
    QTimer::singleShot(100, dialog, [dialog, act] { act(dialog); });
}

class EndToEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        test::App();
        for (const char* server : {"libsonoforge.so", "libsuite.so", "libwavepane.so"})
            ASSERT_EQ(testsupport::RegisterServer(server), S_OK);
    }
    void SetUp() override
    {
        m_home = QString::fromStdString(testsupport::TempDir()) + "/e2e-home";
        QDir(m_home).removeRecursively();
        QDir().mkpath(m_home);
        qputenv("HOME", m_home.toUtf8());
        qunsetenv("XDG_MUSIC_DIR");
        qputenv("XDG_CONFIG_HOME", (m_home + "/.config").toUtf8());
        RegDeleteTree(HKEY_CURRENT_USER, (ProductKey + "Options").toUtf8().constData());
        RegDeleteTree(HKEY_CURRENT_USER, (ProductKey + "FormatOptions").toUtf8().constData());
        m_previous = SetAnswerer([this](const ModalRequest& r) -> std::optional<int> {
            m_asked << r.form + ": " + r.text;
            if (m_dialogs.contains(r.form)) {
                WhenShown(r.dialog, m_dialogs.value(r.form));
                return std::nullopt;
            }
            return 1;
        });
    }
    void TearDown() override { SetAnswerer(m_previous); }

    std::unique_ptr<TfrmMainVX> Started(const QStringList& arguments = {})
    {
        auto window = std::make_unique<TfrmMainVX>(arguments);
        window->show();
        QApplication::setActiveWindow(window.get());
        QElapsedTimer clock;
        clock.start();
        while (QGuiApplication::overrideCursor() && clock.elapsed() < 20000) QTest::qWait(10);
        window->showNormal();
        window->resize(1100, 700);
        QTest::qWait(100);
        return window;
    }
    static CComPtr<IAudioEditor3Position> Position(TfrmMainVX& w)
    {
        CComPtr<IAudioEditor3Position> p;
        w.Editor()->get_Position(&p);
        return p;
    }
    static LONGLONG Get(TfrmMainVX& w, HRESULT (STDMETHODCALLTYPE IAudioEditor3Position::*getter)(LONGLONG*))
    {
        LONGLONG v = -1;
        (Position(w).p->*getter)(&v);
        return v;
    }
    // The document's samples, through a save as WAV.
    std::vector<uint8_t> Samples(TfrmMainVX& w, const QString& name)
    {
        const QString path = m_home + "/" + name;
        w.Editor()->SaveFile(CComBSTR(path.toStdString()), VARIANT_FALSE, 0, TFormatClass::EditorFormatType(ofWAV));
        return testsupport::WavData(path.toStdString());
    }

    QString m_home;
    QStringList m_asked;
    QMap<QString, std::function<void(QDialog*)>> m_dialogs;  // forms shown and acted on by the test
    Answerer m_previous;
};

TEST_F(EndToEndTest, SelectAmplifySaveAsAmrUndoAndRestart)
{
    // Two spoken words of the sound card check, one after the other, as an MP3.
    const QString folder = m_home + "/ringtones";
    QDir().mkpath(folder);
    const std::string mp3 = (folder + "/speech.mp3").toStdString();
    ASSERT_EQ(testsupport::RunTool({"ffmpeg", "-v", "error", "-y", "-i", "/usr/share/sounds/alsa/Front_Center.wav",
                                    "-i", "/usr/share/sounds/alsa/Rear_Center.wav", "-filter_complex",
                                    "[0:a][1:a]concat=n=2:v=0:a=1", "-c:a", "libmp3lame", "-b:a", "128k", mp3}),
              0);
    const QString amr = folder + "/ringtone.amr";

    auto w = Started({QString::fromStdString(mp3)});
    ASSERT_EQ(w->FileList()->CurrentFolder(), folder);
    CComPtr<IAudioEditor3FileInfo> info;
    w->Editor()->get_FileInfo(&info);
    LONG rate = 0;
    info->get_SampleRate(&rate);
    ASSERT_EQ(rate, 48000);
    const std::vector<uint8_t> original = Samples(*w, "original.wav");
    ASSERT_GT(original.size(), size_t(2 * rate * 2));

    // The waveform's columns from two clicks that place the cursor, then a drag of 0.5 s .. 1.5 s.
    QWidget* wave = w->EditorWidget();
    ASSERT_TRUE(wave);
    const int y = wave->height() / 2;
    auto cursorAt = [&](int x) {
        QTest::mouseClick(wave, Qt::LeftButton, {}, QPoint(x, y));
        return double(Get(*w, &IAudioEditor3Position::get_StartSelect));
    };
    const int x1 = wave->width() / 4, x2 = wave->width() * 3 / 4;
    const double p1 = cursorAt(x1), p2 = cursorAt(x2);
    ASSERT_GT(p2, p1);
    const double perPixel = (p2 - p1) / (x2 - x1);
    auto column = [&](double seconds) { return x1 + int(std::lround((seconds * rate - p1) / perPixel)); };
    const QPoint from(column(0.5), y), to(column(1.5), y);
    QTest::mousePress(wave, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 8; ++step) QTest::mouseMove(wave, from + (to - from) * step / 8);
    QTest::mouseRelease(wave, Qt::LeftButton, {}, to);
    QTest::qWait(50);
    VARIANT_BOOL selected = VARIANT_FALSE;
    Position(*w)->get_Selected(&selected);
    ASSERT_NE(selected, VARIANT_FALSE);
    const LONGLONG start = Get(*w, &IAudioEditor3Position::get_StartSelect);
    const LONGLONG end = Get(*w, &IAudioEditor3Position::get_EndSelect);
    EXPECT_NEAR(double(start), 0.5 * rate, perPixel + 1);
    EXPECT_NEAR(double(end), 1.5 * rate, perPixel + 1);
    EXPECT_TRUE(w->grab().save(Artefact("1-selection.png")));

    // Amplify from its button: +6 dB on the dialog's slider, OK.
    m_dialogs["TfrmEffectForm"] = [](QDialog* d) {
        auto* level = d->findChild<QSlider*>("tbAmplifyLevel");
        auto* ok = d->findChild<QPushButton*>("btnOk");
        if (!level || !ok) return d->reject();
        level->setFocus();
        level->setValue(6);
        d->grab().save(Artefact("2-amplify.png"));
        QTest::mouseClick(ok, Qt::LeftButton);
    };
    QToolButton* amplify = w->findChild<QToolButton*>("btnAmpInc");
    ASSERT_TRUE(amplify);
    QTest::mouseClick(amplify, Qt::LeftButton);
    ASSERT_TRUE(m_asked.contains("TfrmEffectForm: ")) << m_asked.join("\n").toStdString();
    ASSERT_NE(Samples(*w, "amplified.wav"), original);

    // "Save and Upload": AMR 8000 Hz, the name typed into the field, Save.
    bool saveShown = false;
    QString formatText;
    m_dialogs["TfrmSetFormat"] = [&](QDialog* d) {
        saveShown = true;
        auto* dialog = static_cast<TfrmSetFormat*>(d);
        QTest::mouseClick(dialog->rbAMR, Qt::LeftButton, {}, QPoint(8, dialog->rbAMR->height() / 2));
        if (QListWidgetItem* item = dialog->ListView1->item(0))
            QTest::mouseClick(dialog->ListView1->viewport(), Qt::LeftButton, {},
                              dialog->ListView1->visualItemRect(item).center());
        dialog->txtFileName->selectAll();
        QTest::keyClick(dialog->txtFileName, Qt::Key_Delete);
        QTest::keyClicks(dialog->txtFileName, amr);
        formatText = dialog->lblFormat->text();
        d->grab().save(Artefact("3-save.png"));
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
        d->reject();
    };
    auto* upload = w->findChild<QPushButton*>("btnUpload");
    ASSERT_TRUE(upload);
    QTest::mouseClick(upload, Qt::LeftButton);
    ASSERT_TRUE(saveShown);
    ASSERT_TRUE(QFileInfo::exists(amr)) << m_asked.join("\n").toStdString();
    EXPECT_EQ(m_asked, (QStringList{"TfrmEffectForm: ", "TfrmSetFormat: "}));
    EXPECT_TRUE(formatText.startsWith("AMR ")) << formatText.toStdString();
    const std::vector<uint8_t> amrBytes = testsupport::ReadAll(amr.toStdString());
    EXPECT_EQ(std::string(amrBytes.begin(), amrBytes.begin() + std::min<size_t>(6, amrBytes.size())), "#!AMR\n");

    // The saved AMR against the source: the selection 6 dB louder, the rest as it was.
    const std::vector<int16_t> source = Decoded(mp3), saved = Decoded(amr.toStdString());
    ASSERT_GT(source.size(), size_t(2.5 * kDecodeRate));
    EXPECT_NEAR(double(saved.size()), double(source.size()), 0.05 * kDecodeRate);
    const struct {
        double from, to, gainDb;
    } spans[] = {{0.6, 1.4, 20 * std::log10(2.0)}, {1.6, 2.6, 0.0}};
    for (const auto& s : spans)
        EXPECT_NEAR(LevelDb(saved, s.from, s.to), LevelDb(source, s.from, s.to) + s.gainDb, 1.5) << s.from << " s";

    // Undo from its button gives the original samples back.
    auto* undo = w->findChild<QToolButton*>("btnUndo");
    ASSERT_TRUE(undo && undo->isEnabled());
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(Samples(*w, "undone.wav"), original);
    EXPECT_TRUE(w->grab().save(Artefact("4-undone.png")));
    w->close();
    w.reset();

    // A restart: the list shows the folder again, with the ringtone in it; a double click on the
    // MP3 there opens it, and the save dialog comes back with AMR.
    m_asked.clear();
    w = Started();
    EXPECT_EQ(w->FileList()->CurrentFolder(), folder);
    QAbstractItemView* list = w->FileList()->ActiveView();
    ASSERT_TRUE(list);
    auto shown = [&](const QString& path) {  // the list is filled in the background
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000) {
            if (w->FileList()->Select(path) && !list->visualRect(list->currentIndex()).isEmpty()) return true;
            QTest::qWait(20);
        }
        return false;
    };
    EXPECT_TRUE(shown(amr));
    ASSERT_TRUE(shown(QString::fromStdString(mp3)));
    const QPoint item = list->visualRect(list->currentIndex()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);  // a double click's first click
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item);
    QTest::qWait(50);
    EXPECT_EQ(Samples(*w, "reopened.wav"), original);
    bool amrChecked = false;
    QString name, formatAfter;
    m_dialogs["TfrmSetFormat"] = [&](QDialog* d) {
        auto* dialog = static_cast<TfrmSetFormat*>(d);
        amrChecked = dialog->rbAMR->isChecked();
        name = dialog->txtFileName->text();
        formatAfter = dialog->lblFormat->text();
        d->grab().save(Artefact("5-save-after-restart.png"));
        d->reject();
    };
    QTest::mouseClick(w->findChild<QPushButton*>("btnUpload"), Qt::LeftButton);
    EXPECT_TRUE(amrChecked);
    EXPECT_EQ(name, folder + "/speech.amr");
    EXPECT_EQ(formatAfter, formatText);
    EXPECT_TRUE(w->grab().save(Artefact("6-restarted.png")));
    w->close();
}

}  // namespace
