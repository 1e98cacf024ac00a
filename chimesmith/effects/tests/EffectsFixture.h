// Fixtures of the effect-dialog tests: the offscreen application with the fixed font, a scripted
// answerer that records every question, a private presets file, and the real editor control
// (made through the COM layer) with a tone document.
#pragma once

#include "chimesmith/effects/EffectsShell.h"

#include "interfaces/wavepane.h"
#include "platform/com/com.h"
#include "platform/testsupport/Tools.h"
#include "platform/testsupport/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

// gtest prints Qt strings as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace effectstest {

inline QApplication* App()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QT_FONT_DPI", "96");
    static int argc = 1;
    static char name[] = "chimesmith_effects_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    QApplication::setFont(QFont("DejaVu Sans", 8));
    return app;
}

inline std::string Path(const std::string& name) { return testsupport::TempDir() + "/" + name; }

// Answers questions in order from `answers` (a message's answer, or a function that fills a
// dialog and returns its result); records each message text. Unscripted questions get Cancel.
class Answerer {
public:
    using DialogStep = std::function<int(QDialog&)>;
    Answerer()
    {
        m_previous = effects::SetAnswerer([this](const effects::TQuestion& q) {
            if (!q.dialog) messages.push_back(q.text);
            if (steps.empty()) return int(effects::mrCancel);
            const Step step = steps.front();
            steps.pop_front();
            if (!step.dialog) return step.answer;
            if (!q.dialog) {
                ADD_FAILURE() << "a message came where a dialog was expected: " << q.text.toStdString();
                return int(effects::mrCancel);
            }
            return step.dialog(*q.dialog);
        });
    }
    ~Answerer() { effects::SetAnswerer(m_previous); }
    // The next question (a message or a dialog) gets `result`.
    void Answer(int result) { steps.push_back({nullptr, result}); }
    // The next question is a dialog, which `step` fills and answers.
    void Dialog(DialogStep step) { steps.push_back({std::move(step), 0}); }

    QStringList messages;

private:
    struct Step {
        DialogStep dialog;
        int answer;
    };
    std::deque<Step> steps;
    effects::TAnswerer m_previous;
};

// Selects the whole document of the control.
inline void SelectAll(IAudioEditor3* e)
{
    CComPtr<IAudioEditor3Position> position;
    e->get_Position(&position);
    LONGLONG frames = 0;
    position->get_TotalSamples(&frames);
    position->put_Selected(VARIANT_TRUE);
    position->put_StartSelect(0);
    position->put_EndSelect(frames);
}

class EditorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        App();
        ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK);
        ASSERT_EQ(testsupport::RegisterServer("libsuite.so"), S_OK);
        ASSERT_EQ(testsupport::RegisterServer("libwavepane.so"), S_OK);
    }
    void SetUp() override
    {
        m_previousBox = SetMessageBoxHandler([](HWND, const std::string&, const std::string&, UINT) { return IDOK; });
    }
    void TearDown() override { SetMessageBoxHandler(m_previousBox); }

    // A stereo 16-bit tone of `seconds` at 44100 Hz (made once per name).
    static std::string Tone(const std::string& name, double seconds = 1.0)
    {
        const std::string p = Path(name);
        if (!testsupport::ReadAll(p).empty()) return p;
        return testsupport::SoxSynth(p, 44100, 2, 16, seconds, {"sine", "440", "sine", "660"}, "0.4") ? p
                                                                                                      : std::string();
    }

public:
    static CComPtr<IAudioEditor3> OpenEditorFor(const std::string& file) { return OpenEditor(file); }
    static std::vector<uint8_t> SamplesOf(IAudioEditor3* e, const std::string& name) { return Samples(e, name); }

protected:
    // A control holding `file`, everything selected.
    static CComPtr<IAudioEditor3> OpenEditor(const std::string& file)
    {
        CComPtr<IAudioEditor3> e;
        if (FAILED(CoCreateInstance(CLSID_AudioEditor3, nullptr, CLSCTX_ALL, IID_IAudioEditor3,
                                    reinterpret_cast<void**>(&e))))
            return nullptr;
        if (FAILED(e->OpenFile(CComBSTR(file)))) return nullptr;
        SelectAll(e);
        return e;
    }

    // The document's samples as a WAV data chunk.
    static std::vector<uint8_t> Samples(IAudioEditor3* e, const std::string& name)
    {
        const std::string p = Path(name);
        if (FAILED(e->Save(CComBSTR(p), VARIANT_FALSE, 0))) return {};
        return testsupport::WavData(p);
    }
    static CComPtr<IAudioEditor3Transform> Transform(IAudioEditor3* e)
    {
        CComPtr<IAudioEditor3Transform> t;
        e->get_Transform(&t);
        return t;
    }

private:
    MessageBoxHandler m_previousBox;
};

}  // namespace effectstest
