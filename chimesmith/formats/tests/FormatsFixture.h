// The formats tests' fixture: the application (offscreen, the fixed test font, HOME in the test
// folder so that My Music is private), the registered servers, an editor with a tone opened, the
// message boxes recorded and answered, and ffprobe's view of a written file.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <map>
#include <sstream>

#include "chimesmith/controls/tests/GuiTest.h"
#include "chimesmith/shell/Answerer.h"
#include "chimesmith/shell/Constants.h"
#include "chimesmith/shell/FreeSpace.h"
#include "chimesmith/shell/MessageDlg.h"
#include "chimesmith/shell/TernRegistry.h"
#include "chimesmith/formats/TfrmSetFormat.h"
#include "platform/testsupport/Tools.h"
#include "platform/testsupport/testsupport.h"

namespace formatstest {

// The test application, with HOME in the test folder so that My Music is private.
inline QApplication* App()
{
    if (!QCoreApplication::instance()) {
        const QString home = QString::fromStdString(testsupport::TempDir()) + QStringLiteral("/home");
        QDir().mkpath(home + QStringLiteral("/Music"));
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    }
    return guitest::App();
}

inline std::string Temp(const std::string& name) { return testsupport::TempDir() + "/" + name; }

// ffprobe's first audio stream and container.
inline std::map<std::string, std::string> Probe(const std::string& path)
{
    const std::string out = Temp("probe.txt");
    std::map<std::string, std::string> r;
    if (testsupport::RunTool({"ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                              "stream=codec_name,sample_rate,channels,bit_rate:format=format_name,bit_rate", "-of",
                              "default=nw=1", path},
                             out) != 0)
        return r;
    const auto bytes = testsupport::ReadAll(out);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && !r.count(line.substr(0, eq))) r[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return r;
}

struct Box {
    std::string text;
    int kind;
};

class SaveDialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        App();
        ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK);
        ASSERT_EQ(testsupport::RegisterServer("libsuite.so"), S_OK);
        ASSERT_EQ(testsupport::RegisterServer("libwavepane.so"), S_OK);
        const std::string tone = Temp("tone30.wav");
        ASSERT_TRUE(testsupport::SoxSynth(tone, 44100, 2, 16, 30, {"pinknoise", "pinknoise"}, "0.5"));
    }
    void SetUp() override
    {
        // Every message and modal dialog comes here: messages are recorded and answered with
        // `answer` (a checked call's box with No: go on), dialogs are handed to `dialogStep`
        // (Cancel without one).
        previous = chimesmith::SetAnswerer([this](const chimesmith::ModalRequest& r) -> std::optional<int> {
            if (r.form == QLatin1String("TFormMessageDlg") || r.form == QLatin1String("StandardBox")) {
                boxes.push_back({r.text.toStdString(), r.kind});
                return r.form == QLatin1String("StandardBox") ? 7 : answer;
            }
            return r.dialog && dialogStep ? dialogStep(*r.dialog) : 2;
        });
        previousLauncher = chimesmith::SetProcessLauncher([this](const QString& program, const QStringList& args) {
            launched.push_back(program);
            for (const QString& a : args) launched.push_back(a);
            return true;
        });
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Ternsuite");
        ASSERT_EQ(CoCreateInstance(CLSID_AudioEditor3, nullptr, CLSCTX_ALL, IID_IAudioEditor3,
                                   reinterpret_cast<void**>(&editor)),
                  S_OK);
        ASSERT_EQ(editor->OpenFile(CComBSTR(Temp("tone30.wav"))), S_OK);
        CComPtr<IUnknown> unk;
        ASSERT_EQ(editor->GetIAudioFile(&unk), S_OK);
        unk->QueryInterface(IID_IAudioFile3, reinterpret_cast<void**>(&audioFile));
        ASSERT_TRUE(audioFile);
    }
    void TearDown() override
    {
        dialog.reset();
        chimesmith::SetAnswerer(previous);
        chimesmith::SetProcessLauncher(previousLauncher);
    }
    // A dialog bound to the editor, shown with the initial name.
    TfrmSetFormat& Open(const QString& initialName = QString())
    {
        dialog = std::make_unique<TfrmSetFormat>();
        dialog->Prepare(39, audioFile);
        dialog->SetEditor(editor);
        dialog->SetInitialName(initialName);
        launched.clear();
        dialog->show();
        return *dialog;
    }
    void Choose(QRadioButton* button) { button->click(); }
    void SelectRow(QListWidget* list, const QString& text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty()) << text.toStdString();
        list->setCurrentItem(items.front());
    }
    void Name(const std::string& path)
    {
        dialog->txtFileName->setText(QString::fromStdString(path));
        dialog->txtFileNameChange();
    }

    CComPtr<IAudioEditor3> editor;
    CComPtr<IAudioFile3> audioFile;
    std::unique_ptr<TfrmSetFormat> dialog;
    std::vector<Box> boxes;
    int answer = 1;  // OK
    std::function<int(QDialog&)> dialogStep;
    chimesmith::Answerer previous;
    chimesmith::ProcessLauncher previousLauncher;
    QStringList launched;
};

}  // namespace formatstest
