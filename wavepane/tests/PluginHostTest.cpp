// The plug-in host through DXTransform: Glimmerfold's LADSPA plug-ins (swh-plugins and a failing
// plug-in of the tests), their parameters, their page, and runs over the selection.
#include "GuiApplication.h"
#include "TransformFixture.h"
#include "interfaces/suite_plugins.h"

#include <QSlider>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <fstream>

namespace {

using editortest::EventRecorder;
using namespace transformtest;

// Process is expected to return this when a plug-in fails partway through a run.
constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80040307);

// An event sink that notes the Cancel value of each load notification as it arrives. It never
// writes to Cancel, so whatever the host put there stays in force.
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
    // Interleaved, left before right, with the right channel one radian ahead so that the two
    // differ. The peak of 6000 leaves room for a 6 dB gain: about 11972, well inside 16 bits.
    std::vector<int> v;
    for (size_t j = 0; j < frames; ++j)
        for (int c = 0; c < 2; ++c) v.push_back(int(6000 * std::sin(double(j) * 0.02 + c)));
    return v;
}

// The plug-ins of a DXTransform or VSTTransform: how many, how many have a name and a vendor.
template <class Sub>
std::pair<LONG, LONG> NamedPlugins(Sub* sub)
{
    LONG count = 0, named = 0;
    sub->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        // Declared inside the loop so that every getter is handed the address of an empty string,
        // not one still holding the previous plug-in's text.
        CComBSTR name, vendor;
        sub->get_Name(i, &name);
        sub->get_Vendor(i, &vendor);
        // The condition adds 1 or 0, so a plug-in lacking either text leaves named behind count.
        named += name.Length() > 0 && vendor.Length() > 0;
    }
    return {count, named};
}

// The number of the plug-in of that name, or -1.
template <class Sub>
LONG FindPlugin(Sub* sub, const std::string& name)
{
    LONG count = 0;
    sub->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        CComBSTR n;
        sub->get_Name(i, &n);
        // The match is exact and the first one wins. Numbers start at 0, which is why callers test
        // the result with >= 0 before using it.
        if (n.Utf8() == name) return i;
    }
    return -1;
}

// The level of `after` over the samples of `values`, in dB.
double GainDb(const std::vector<int>& values, const std::vector<BYTE>& after)
{
    // Both sums run over the same number of samples, so the ratio of energies needs no averaging.
    // Doubled samples give four times the energy, and 10 * log10(4) is about 6.02 dB. The input
    // must not be silent, and `after` must hold at least as many 16-bit samples as `values`.
    double in = 0, out = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        in += double(values[i]) * values[i];
        // One factor is widened first so that the square is computed in floating point.
        out += double(Sample16(after, i)) * Sample16(after, i);
    }
    return 10 * std::log10(out / in);
}

// Fixture for the LADSPA side. Loaded builds an editor ready to run, and the static helpers fetch
// the interfaces again from the editor, so state set through one pointer has to show through the
// next.
class PluginHostTest : public TransformTest {
protected:
    void TearDown() override
    {
        // The environment belongs to the whole process; left set, the folder of one test would
        // steer the loads of the next.
        unsetenv("LADSPA_PATH");
        TransformTest::TearDown();
    }
    // A stereo 16-bit document of `frames` frames with the plug-in host on and loaded from `folder`.
    CComPtr<IAudioEditor3> Loaded(const std::string& folder, const std::vector<BYTE>& pcm, int64_t frames)
    {
        // Set before the editor exists and before the host is switched on, so that whichever step
        // reads the variable sees this folder.
        setenv("LADSPA_PATH", folder.c_str(), 1);
        CComPtr<IAudioEditor3> e = Document(44100, 2, 16, pcm, 3);
        Select(e, 0, frames);
        // The host is switched on before LoadLibraries is called. These are EXPECTs because the
        // function returns a value, which the ASSERT macros do not allow.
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
        // Without a host object the result stays null; otherwise QueryInterface hands over a
        // reference that the smart pointer releases.
        if (Impl(e).DXHost()) Impl(e).DXHost()->QueryInterface(IID_IDXHost3, reinterpret_cast<void**>(&h));
        return h;
    }
    static LONG Find(IAudioEditor3* e, const std::string& name) { return FindPlugin(Dx(e).p, name); }
};

TEST_F(PluginHostTest, SwhPluginsAreListedWithNamesAndVendors)
{
    CComPtr<IAudioEditor3> e = Loaded("/usr/lib/ladspa", {}, 0);
    const auto [count, named] = NamedPlugins(Dx(e).p);
    // Needs the swh plug-ins installed in the system folder; the bound is loose, so the exact
    // number does not matter.
    EXPECT_GT(count, 50);
    EXPECT_EQ(named, count);
    EXPECT_GE(Find(e, "Simple amplifier"), 0);
}

TEST_F(PluginHostTest, SimpleAmplifierAtSixDecibelsDoublesTheSelection)
{
    const std::vector<int> values = [] {
        std::vector<int> v;
        // i counts samples, not frames: 132300 values are 66150 stereo frames, or 1.5 seconds at
        // 44100 Hz. The peak of 8000 becomes about 15962 at +6 dB, so clipping cannot distort the
        // measured gain.
        for (int i = 0; i < 2 * 66150; ++i) v.push_back(int(8000 * std::sin(i * 0.01)));
        return v;
    }();
    const std::vector<BYTE> pcm = Pcm16(values);
    CComPtr<IAudioEditor3> e = Loaded("/usr/lib/ladspa", pcm, 66150);
    const LONG amp = Find(e, "Simple amplifier");
    ASSERT_GE(amp, 0);
    ASSERT_EQ(Dx(e)->put_Active(amp, 1), S_OK);
    EXPECT_EQ(Impl(e).DXActiveCount(), 1);
    CComPtr<IDXHost3> host = Host(e);
    // The parameter calls below take only a parameter number; put_Num chooses the plug-in they
    // refer to.
    ASSERT_EQ(host->put_Num(amp), S_OK);
    LONG params = 0;
    ASSERT_EQ(host->GetParamCount(&params), S_OK);
    ASSERT_EQ(params, 1);
    // fallback starts at 1 so that the expected default of 0 must come from the call.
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
    // Switches off the second channel, counted from 0. The run must change it all the same and
    // leave the switch as it was, which the flags checked after the run confirm.
    SetOperation(e, 1, false);
    ASSERT_EQ(Dx(e)->Process(), S_OK);
    // Both channels (a plug-in run takes every channel), at +6 dB within 0.1 dB.
    const std::vector<BYTE> after = DocumentBytes(e);
    ASSERT_EQ(after.size(), pcm.size());
    EXPECT_NEAR(GainDb(values, after), 6.0, 0.1);
    EXPECT_EQ(OperationFlags(e), (std::vector<bool>{true, false}));
    // A single Undo has to bring back every byte, so the whole run counts as one step.
    ASSERT_EQ(e->Undo(), S_OK);
    EXPECT_TRUE(DocumentBytes(e) == pcm);
}

TEST_F(PluginHostTest, AMissingFolderGivesNoPlugins)
{
    CComPtr<IAudioEditor3> e = Loaded(testsupport::TempDir() + "/no-such-folder", {}, 0);
    // Starts at -1 so that a count of 0 must have been written by the getter.
    LONG count = -1;
    ASSERT_EQ(Dx(e)->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Impl(e).DXPluginCount(), 0);
}

TEST_F(PluginHostTest, APluginFailingOnTheSecondBlockKeepsTheFirstAndTheRest)
{
    // Three seconds of stereo, 264600 values, so that there is data both before and after the
    // failure.
    const std::vector<int> values = Tone(3 * 44100);
    const std::vector<BYTE> pcm = Pcm16(values);
    CComPtr<IAudioEditor3> e = Loaded(TEST_LADSPA_DIR, pcm, 3 * 44100);
    LONG count = 0;
    Dx(e)->get_Count(&count);
    // The test folder holds exactly one plug-in, which is why number 0 is used below without a
    // search by name.
    ASSERT_EQ(count, 1);
    ASSERT_EQ(Dx(e)->put_Active(0, 1), S_OK);
    // The run reports the error, yet the part already processed stays in the document.
    EXPECT_EQ(Dx(e)->Process(), kInvalidOperation);
    const std::vector<BYTE> after = DocumentBytes(e);
    ASSERT_EQ(after.size(), pcm.size());
    bool halved = true, kept = true;
    for (size_t i = 0; i < values.size(); ++i) {
        // The first second is 2 * 44100 interleaved samples and should be halved: 5999 * 0.5 is
        // 2999.5, truncated to 2999. One step of difference is accepted for rounding. Later
        // samples are compared with their input.
        const int want = i < 2 * 44100 ? int(std::trunc(values[i] * 0.5f)) : values[i];
        (i < 2 * 44100 ? halved : kept) &= std::abs(Sample16(after, i) - want) <= 1;
    }
    EXPECT_TRUE(halved) << "the first second through the plug-in";
    EXPECT_TRUE(kept) << "the rest as it was";
    // The failure must not leave the editor busy, and the kept first second must be undoable.
    EXPECT_EQ(Status(e), 0);
    EXPECT_TRUE(UndoEnabled(e));
}

TEST_F(PluginHostTest, LoadNotificationsAreOfferedToTheHostWithCancelOff)
{
    setenv("LADSPA_PATH", TEST_LADSPA_DIR, 1);
    CComPtr<IAudioEditor3> e = Document(44100, 1, 16, {});
    ASSERT_EQ(e->put_DXTransformEnabled(VARIANT_TRUE), S_OK);
    DXLoadRecorder events;
    // Connected before the first load, since notifications sent earlier would be missed.
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    ASSERT_EQ(Dx(e)->LoadLibraries(), S_OK);
    // While idle the host's own loads are refused.
    ASSERT_EQ(Host(e)->LoadPlugins(1), S_OK);
    // The sink lives on the stack, so it is disconnected before it goes out of scope.
    events.DispEventUnadvise();
    // One entry per load: 0 from LoadLibraries, then 1 from the direct LoadPlugins call, which
    // arrives already cancelled although it returned S_OK.
    EXPECT_EQ(events.cancels, (std::vector<SHORT>{0, 1}));
}

TEST_F(PluginHostTest, ThePageHasASliderPerControlAndMovesTheParameter)
{
    // The page is made of Qt widgets, which cannot exist without an application object.
    ASSERT_TRUE(guitest::GuiApplication());
    CComPtr<IAudioEditor3> e = Loaded("/usr/lib/ladspa", {}, 0);
    const LONG amp = Find(e, "Simple amplifier");
    ASSERT_GE(amp, 0);
    // Stays at -1 if the callback never runs or finds no page, which tells that apart from a page
    // without sliders.
    int sliders = -1;
    // PropertyPage blocks until the page closes, so the work on the page is queued beforehand and
    // runs once the modal loop processes events.
    QTimer::singleShot(0, [&] {
        QWidget* page = QApplication::activeModalWidget();
        ASSERT_TRUE(page);
        const QList<QSlider*> found = page->findChildren<QSlider*>();
        sliders = int(found.size());
        if (!found.isEmpty()) found.front()->setValue(found.front()->maximum());
        // Closes the page by calling its slot by name; without this PropertyPage would go on
        // waiting.
        QMetaObject::invokeMethod(page, "accept");
    });
    ASSERT_EQ(Dx(e)->PropertyPage(amp), S_OK);
    EXPECT_EQ(sliders, 1);
    CComPtr<IDXHost3> host = Host(e);
    host->put_Num(amp);
    double value = 0;
    host->GetParameter(0, &value);
    // The slider's maximum stands for the top of the parameter's range, so moving the slider must
    // have reached the plug-in's parameter.
    EXPECT_EQ(value, 70.0);
}

// ---- LV2 through VSTTransform ---------------------------------------------------------------------

class Lv2HostTest : public PluginHostTest {
protected:
    // Clears the LV2 path first, then lets the base fixture clear its own variable and finish.
    void TearDown() override
    {
        unsetenv("LV2_PATH");
        PluginHostTest::TearDown();
    }
    // The same sequence as Loaded, but through VSTTransform and LV2_PATH: path, document,
    // selection, switch, load.
    CComPtr<IAudioEditor3> LoadedLv2(const std::string& path, const std::vector<BYTE>& pcm, int64_t frames)
    {
        setenv("LV2_PATH", path.c_str(), 1);
        CComPtr<IAudioEditor3> e = Document(44100, 2, 16, pcm, 3);
        Select(e, 0, frames);
        EXPECT_EQ(e->put_VSTTransformEnabled(VARIANT_TRUE), S_OK);
        EXPECT_EQ(Vst(e)->LoadLibraries(), S_OK);
        return e;
    }
    static CComPtr<IAudioEditor3VSTTransform> Vst(IAudioEditor3* e)
    {
        CComPtr<IAudioEditor3VSTTransform> v;
        EXPECT_EQ(e->get_VSTTransform(&v), S_OK);
        return v;
    }
    static LONG FindLv2(IAudioEditor3* e, const std::string& name) { return FindPlugin(Vst(e).p, name); }
};

TEST_F(Lv2HostTest, SwhLv2PluginsAreListedWithNamesAndVendors)
{
    CComPtr<IAudioEditor3> e = LoadedLv2("/usr/lib/lv2", {}, 0);
    const auto [count, named] = NamedPlugins(Vst(e).p);
    EXPECT_GT(count, 50);
    EXPECT_EQ(named, count);
}

TEST_F(Lv2HostTest, SimpleAmplifierParametersAndPresets)
{
    // A preset bundle of our own for the swh amplifier, beside the system's plug-ins.
    const std::string bundle = testsupport::TempDir() + "/presets/loud.lv2";
    ASSERT_EQ(system(("mkdir -p " + bundle).c_str()), 0);
    {
        // The manifest ties the preset to the amplifier's URI and names the file with its values.
        // The unnamed stream is destroyed at the end of the statement, so the file is complete
        // before anything loads it.
        std::ofstream(bundle + "/manifest.ttl")
            << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
               "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
               "<urn:test:loud> a pset:Preset ; lv2:appliesTo <http://plugin.org.uk/swh-plugins/amp> ; rdfs:seeAlso "
               "<loud.ttl> .\n";
        std::ofstream(bundle + "/loud.ttl")
            << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
               "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
               "<urn:test:loud> a pset:Preset ; lv2:appliesTo <http://plugin.org.uk/swh-plugins/amp> ;\n"
               "  rdfs:label \"Loud\" ; lv2:port [ lv2:symbol \"gain\" ; pset:value 6.0 ] .\n";
    }
    const std::vector<int> values = Tone(66150);
    const std::vector<BYTE> pcm = Pcm16(values);
    // The path is a colon-separated list of folders that contain bundles, hence the parent folder
    // "presets" and not the bundle itself.
    CComPtr<IAudioEditor3> e = LoadedLv2("/usr/lib/lv2:" + testsupport::TempDir() + "/presets", pcm, 66150);
    const LONG amp = FindLv2(e, "Simple amplifier");
    ASSERT_GE(amp, 0);
    CComPtr<IAudioEditor3VSTTransform> v = Vst(e);
    ASSERT_EQ(v->put_Num(amp), S_OK);
    LONG params = 0;
    ASSERT_EQ(v->GetParamCount(&params), S_OK);
    ASSERT_EQ(params, 1);
    CComBSTR name;
    v->GetParamName(0, &name);
    EXPECT_EQ(name.Utf8(), "Amps gain (dB)");
    LONG presets = 0;
    ASSERT_EQ(v->GetPresetCount(&presets), S_OK);
    // Exactly one, so the test also relies on no installed bundle offering a preset for this
    // amplifier.
    ASSERT_EQ(presets, 1);
    CComBSTR preset;
    v->GetPresetName(0, &preset);
    EXPECT_EQ(preset.Utf8(), "Loud");
    double gain = -1;
    v->GetParameter(0, &gain);
    // The default must still be in force here; merely listing presets may not apply one.
    EXPECT_EQ(gain, 0.0);
    ASSERT_EQ(v->SetPreset(0), S_OK);
    v->GetParameter(0, &gain);
    EXPECT_EQ(gain, 6.0);
    ASSERT_EQ(v->SetParameter(0, 200.0), S_OK);
    v->GetParameter(0, &gain);
    EXPECT_EQ(gain, 70.0) << "clamped to the port's range";
    // Sets the gain back after the clamping check; otherwise the run would be made at 70 dB.
    ASSERT_EQ(v->SetParameter(0, 6.0), S_OK);
    ASSERT_EQ(v->put_Active(amp, 1), S_OK);
    ASSERT_EQ(v->Process(), S_OK);
    const std::vector<BYTE> after = DocumentBytes(e);
    ASSERT_EQ(after.size(), pcm.size());
    EXPECT_NEAR(GainDb(values, after), 6.0, 0.1);
}

TEST_F(Lv2HostTest, RelativeFoldersAreNotSearched)
{
    // Only the configured absolute folders count: a relative path finds nothing.
    CComPtr<IAudioEditor3> e = LoadedLv2("usr/lib/lv2", {}, 0);
    LONG count = -1;
    ASSERT_EQ(Vst(e)->get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

}  // namespace
