// The view tests' fixture: a GUI application on the offscreen platform with the fixed test font
// (DejaVu Sans for the control's "Arial", 96 DPI), and controls in virtual windows showing
// documents made from a sample function.
#pragma once

#include "EditorFixture.h"

#include "platform/ui/WindowVirtual.h"

#include <QApplication>
#include <QFont>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace viewtest {

using editortest::EditorTest;
using platform::ui::WindowVirtual;

inline QApplication* GuiApplication()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return app;
    if (QCoreApplication::instance()) return nullptr;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_FONT_DPI", "96");
    static int argc = 1;
    static char name[] = "wavepane_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    QFont::insertSubstitution("Arial", "DejaVu Sans");
    return app;
}

// Sample value of channel `ch` at frame `f`, in the document's sample size (8-bit: value - 128).
using SampleFunction = std::function<int32_t(int64_t f, int ch)>;

class ViewTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_NE(GuiApplication(), nullptr);
    }
    void TearDown() override
    {
        for (const auto& f : files) unlink(f.c_str());
        EditorTest::TearDown();
    }

    struct View {
        CComPtr<IAudioEditor3> e;
        CAudioEditor3TestAccess ed;
        WindowVirtual* w = nullptr;
    };

    // A control in a width x height virtual window, painted once.
    View MakeView(int width, int height)
    {
        View v;
        v.e = NewEditor();
        if (!v.e) return v;
        v.ed = Impl(v.e);
        CComPtr<IWindowControl> control;
        v.e->QueryInterface(IID_IWindowControl, reinterpret_cast<void**>(&control));
        if (!control || FAILED(control->CreateVirtualWindow(width, height))) return v;
        v.w = dynamic_cast<WindowVirtual*>(control->ControlWindow());
        if (v.w) v.w->PaintPending();
        return v;
    }

    // A document of `frames` frames made from `sample`, adopted by the control.
    bool Open(View& v, int rate, int channels, int bits, int64_t frames, const SampleFunction& sample)
    {
        char name[64];
        std::snprintf(name, sizeof name, "/view-doc-%zu.tmp", files.size());
        const std::string path = testsupport::TempDir() + name;
        {
            CAudioTempFile f;
            if (!f.Create(path.c_str(), rate, channels, bits, 0)) return false;
            const int bps = bits / 8;
            std::vector<BYTE> block;
            const int64_t chunk = 65536;
            for (int64_t at = 0; at < frames; at += chunk) {
                const int64_t n = std::min(chunk, frames - at);
                block.assign(size_t(n * channels * bps), 0);
                for (int64_t i = 0; i < n; ++i)
                    for (int c = 0; c < channels; ++c) {
                        int64_t s = sample(at + i, c);
                        if (bits == 8) s += 128;
                        BYTE* p = &block[size_t((i * channels + c) * bps)];
                        for (int b = 0; b < bps; ++b) p[b] = BYTE(uint64_t(s) >> (8 * b));
                    }
                if (!f.Write(block.data(), block.size())) return false;
            }
        }
        files.push_back(path);
        return v.e->OpenFileFromTmp(CComBSTR(path), rate, bits, channels, channels == 1 ? 1 : (1 << channels) - 1) ==
               S_OK;
    }

    static void Repaint(View& v)
    {
        v.w->Invalidate();
        v.w->PaintPending();
    }

    std::vector<std::string> files;
};

}  // namespace viewtest
