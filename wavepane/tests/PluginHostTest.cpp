// The plug-in host through DXTransform: Glimmerfold's LADSPA plug-ins (swh-plugins and a failing
// plug-in of the tests), their parameters, their page, and runs over the selection.
#include "GuiApplication.h"
#include "TransformFixture.h"
#include "interfaces/suite_plugins.h"

#include <QSlider>
#include <QTimer>

#include <cmath>
#include <cstdlib>

namespace {

using editortest::EventRecorder;
using namespace transformtest;

constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80040307);

class DXLoadRecorder : public IDispEventImpl<_IAudioEditor3EventsHandler> {
public:
    HRESULT DXLoad(LONG, BSTR, SHORT* Cancel) override
    {
        cancels.push_back(*Cancel);
        return S_OK;
    }
    std::vector<SHORT> cancels;
};

// Stereo samples of two slow sines.
std::vector<int> Tone(size_t frames)
{
    std::vector<int> v;
    for (size_t j = 0; j < frames; ++j)
        for (int c = 0; c < 2; ++c) v.push_back(int(6000 * std::sin(double(j) * 0.02 + c)));
    return v;
}

class PluginHostTest : public TransformTest {
protected:
    void TearDown() override
    {
        unsetenv("LADSPA_PATH");
        TransformTest::TearDown();
    }
    // A stereo 16-bit document of `frames` frames with the plug-in host on and loaded from `folder`.
    CComPtr<IAudioEditor3> Loaded(const std::string& folder, const std::vector<BYTE>& pcm, int64_t frames)
    {
        setenv("LADSPA_PATH", folder.c_str(), 1);
        CComPtr<IAudioEditor3> e = Document(44100, 2, 16, pcm, 3);
        Select(e, 0, frames);
        EXPECT_EQ(e->put_DXTransformEnabled(VARIANT_TRUE), S_OK);
        EXPECT_EQ(Dx(e)->LoadLibraries(), S_OK);
        return e;
    }
    static CComPtr<IAudioEditor3DXTransform> Dx(IAudioEditor3* e)
    {
        CComPtr<IAudioEditor3DXTransform> d;
        EXPECT_EQ(e->get_DXTransform(&d), S_OK);
        return d;
    }
    static CComPtr<IDXHost3> Host(IAudioEditor3* e)
    {
        CComPtr<IDXHost3> h;
        if (Impl(e)->m_pDXHost) Impl(e)->m_pDXHost->QueryInterface(IID_IDXHost3, reinterpret_cast<void**>(&h));
        return h;
    }
    static LONG Find(IAudioEditor3* e, const std::string& name)
    {
        LONG count = 0;
        Dx(e)->get_Count(&count);
        for (LONG i = 0; i < count; ++i) {
            CComBSTR n;
            Dx(e)->get_Name(i, &n);
            if (n.Utf8() == name) return i;
        }
        return -1;
    }
};

TEST_F(PluginHostTest, SwhPluginsAreListedWithNamesAndVendors)
{
    CComPtr<IAudioEditor3> e = Loaded("/usr/lib/ladspa", {}, 0);
    LONG count = 0;
    ASSERT_EQ(Dx(e)->get_Count(&count), S_OK);
    EXPECT_GT(count, 50);
    int named = 0;
    for (LONG i = 0; i < count; ++i) {
        CComBSTR name, vendor;
        Dx(e)->get_Name(i, &name);
        Dx(e)->get_Vendor(i, &vendor);
        named += name.Length() > 0 && vendor.Length() > 0;
    }
    EXPECT_EQ(named, count);
    EXPECT_GE(Find(e, "Simple amplifier"), 0);
}

TEST_F(PluginHostTest, SimpleAmplifierAtSixDecibelsDoublesTheSelection)
{
    const std::vector<int> values = [] {
        std::vector<int> v;
        for (int i = 0; i < 2 * 66150; ++i) v.push_back(int(8000 * std::sin(i * 0.01)));
        return v;
    }();
    const std::vector<BYTE> pcm = Pcm16(values);
    CComPtr<IAudioEditor3> e = Loaded("/usr/lib/ladspa", pcm, 66150);
    const LONG amp = Find(e, "Simple amplifier");
    ASSERT_GE(amp, 0);
    ASSERT_EQ(Dx(e)->put_Active(amp, 1), S_OK);
    EXPECT_EQ(Impl(e)->m_DXActiveCount, 1);
    CComPtr<IDXHost3> host = Host(e);
    ASSERT_EQ(host->put_Num(amp), S_OK);
    LONG params = 0;
    ASSERT_EQ(host->GetParamCount(&params), S_OK);
    ASSERT_EQ(params, 1);
    double lo = 0, hi = 0, fallback = 1;
    ASSERT_EQ(host->GetParamRange(0, &lo, &hi, &fallback), S_OK);
    EXPECT_EQ(lo, -70);
    EXPECT_EQ(hi, 70);
    EXPECT_EQ(fallback, 0);
    CComBSTR label;
    host->GetParamLabel(0, &label);
    EXPECT_EQ(label.Utf8(), "dB");
    ASSERT_EQ(host->SetParameter(0, 6.0), S_OK);
    double back = 0;
    host->GetParameter(0, &back);
    EXPECT_EQ(back, 6.0);
    SetOperation(e, 1, false);
    ASSERT_EQ(Dx(e)->Process(), S_OK);
    // Both channels (a plug-in run takes every channel), at +6 dB within 0.1 dB.
    const std::vector<BYTE> after = DocumentBytes(e);
    ASSERT_EQ(after.size(), pcm.size());
    double in = 0, out = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        in += double(values[i]) * values[i];
        out += double(Sample16(after, i)) * Sample16(after, i);
    }
    EXPECT_NEAR(10 * std::log10(out / in), 6.0, 0.1);
    EXPECT_EQ(OperationFlags(e), (std::vector<bool>{true, false}));
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_TRUE(DocumentBytes(e) == pcm);
}

TEST_F(PluginHostTest, AMissingFolderGivesNoPlugins)
{
    CComPtr<IAudioEditor3> e = Loaded(testsupport::TempDir() + "/no-such-folder", {}, 0);
    LONG count = -1;
    ASSERT_EQ(Dx(e)->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Impl(e)->m_DXPluginCount, 0);
}

TEST_F(PluginHostTest, APluginFailingOnTheSecondBlockKeepsTheFirstAndTheRest)
{
    const std::vector<int> values = Tone(3 * 44100);
    const std::vector<BYTE> pcm = Pcm16(values);
    CComPtr<IAudioEditor3> e = Loaded(TEST_LADSPA_DIR, pcm, 3 * 44100);
    LONG count = 0;
    Dx(e)->get_Count(&count);
    ASSERT_EQ(count, 1);
    ASSERT_EQ(Dx(e)->put_Active(0, 1), S_OK);
    EXPECT_EQ(Dx(e)->Process(), kInvalidOperation);
    const std::vector<BYTE> after = DocumentBytes(e);
    ASSERT_EQ(after.size(), pcm.size());
    bool halved = true, kept = true;
    for (size_t i = 0; i < values.size(); ++i) {
        const int want = i < 2 * 44100 ? int(std::trunc(values[i] * 0.5f)) : values[i];
        (i < 2 * 44100 ? halved : kept) &= std::abs(Sample16(after, i) - want) <= 1;
    }
    EXPECT_TRUE(halved) << "the first second through the plug-in";
    EXPECT_TRUE(kept) << "the rest as it was";
    EXPECT_EQ(Status(e), 0);
    EXPECT_TRUE(UndoEnabled(e));
}

TEST_F(PluginHostTest, LoadNotificationsAreOfferedToTheHostWithCancelOff)
{
    setenv("LADSPA_PATH", TEST_LADSPA_DIR, 1);
    CComPtr<IAudioEditor3> e = Document(44100, 1, 16, {});
    ASSERT_EQ(e->put_DXTransformEnabled(VARIANT_TRUE), S_OK);
    DXLoadRecorder events;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    ASSERT_EQ(Dx(e)->LoadLibraries(), S_OK);
    // While idle the host's own loads are refused.
    ASSERT_EQ(Host(e)->LoadPlugins(1), S_OK);
    events.DispEventUnadvise();
    EXPECT_EQ(events.cancels, (std::vector<SHORT>{0, 1}));
}

TEST_F(PluginHostTest, ThePageHasASliderPerControlAndMovesTheParameter)
{
    ASSERT_TRUE(guitest::GuiApplication());
    CComPtr<IAudioEditor3> e = Loaded("/usr/lib/ladspa", {}, 0);
    const LONG amp = Find(e, "Simple amplifier");
    ASSERT_GE(amp, 0);
    int sliders = -1;
    QTimer::singleShot(0, [&] {
        QWidget* page = QApplication::activeModalWidget();
        ASSERT_TRUE(page);
        const QList<QSlider*> found = page->findChildren<QSlider*>();
        sliders = int(found.size());
        if (!found.isEmpty()) found.front()->setValue(found.front()->maximum());
        QMetaObject::invokeMethod(page, "accept");
    });
    ASSERT_EQ(Dx(e)->PropertyPage(amp), S_OK);
    EXPECT_EQ(sliders, 1);
    CComPtr<IDXHost3> host = Host(e);
    host->put_Num(amp);
    double value = 0;
    host->GetParameter(0, &value);
    EXPECT_EQ(value, 70.0);
}

}  // namespace
