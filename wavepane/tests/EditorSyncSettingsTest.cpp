// SynchronizeProperties' settings: the conversion options, the spectrum analysis, the playback and
// recording settings (only from a source that has the component switched on) and the devices'
// settings device by device and line by line.
#include "EditorFixture.h"

#include "wavepane/document/AudioEditor3ConvertSampleType.h"
#include "wavepane/document/AudioEditor3Playback.h"
#include "wavepane/document/DeviceSettingsCopy.h"

using namespace editortest;

namespace {

// Each option set on the source differs from the target's starting value where that is checked, so
// a field the synchronization skipped shows up as a leftover default.
TEST_F(EditorTest, SynchronizePropertiesCopiesTheConversionOptionsAndTheSpectrumAnalysis)
{
    auto src = NewEditor();
    auto dst = NewEditor();
    CComPtr<IAudioEditor3ConvertSampleType> cst;
    ASSERT_EQ(src->get_ConvertSampleType(&cst), S_OK);
    cst->SetHighQualityResampling(VARIANT_TRUE);
    // 5 stands for any nonzero flag: it arrives in the target as 1, like VARIANT_TRUE (-1) in the
    // calls around it.
    cst->SetMixerAsIsEnabled(5);
    cst->SetMixerDelayPreset(3);
    cst->SetMixerLFEEnabled(VARIANT_FALSE);
    // A negative frequency has to arrive unchanged, so the copy may not clamp it or fall back to
    // 200.
    cst->SetMixerLFEFrequency(-5);
    cst->SetMixerDbGainPreset(2);
    cst->SetMixerReverbPreset(4);
    cst->SetDitheringEnabled(VARIANT_TRUE);
    cst->SetDitheringNoiseShapingEnabled(VARIANT_TRUE);
    cst->SetDitheringType(2);
    cst->SetDitheringNoiseShapingType(3);
    cst->SetMixerCalibratePosition(-7, 9);
    cst->SetMixerRoomWidthHeight(6, 8);
    CAudioEditor3TestAccess s = Impl(src);
    CAudioEditor3TestAccess d = Impl(dst);
    float window[256];
    // The ramp runs from 0 to 255/256 and is unlike the sin^2 curve the target starts with, so
    // equal windows afterwards mean the values were copied and not computed anew for 256 points.
    for (int j = 0; j < 256; ++j) window[j] = float(j) / 256.0f;
    s.SetSpectrumWindow(256, window);

    const CAudioEditor3ConvertSampleType& before = *d.ConvertSampleTypeObj();
    EXPECT_EQ(before.m_MixerLFEEnabled, 1);
    EXPECT_EQ(before.m_MixerLFEFrequency, 200);
    // The target starts with 64 points, so the transform size has to change along with the window.
    // Entry 16 is sin^2(pi/4) = 0.5.
    EXPECT_EQ(d.FftSize(), 64);
    EXPECT_FLOAT_EQ(d.SpectrumWindow()[16], 0.5f) << "sin^2(pi 16/64)";

    ASSERT_EQ(dst->SynchronizeProperties(src, 1, 0, 0), S_OK);
    // Both objects are fetched after the call, so the checks read what the editors hold now, even
    // if the call replaced an object.
    const CAudioEditor3ConvertSampleType& a = *s.ConvertSampleTypeObj();
    const CAudioEditor3ConvertSampleType& b = *d.ConvertSampleTypeObj();
    EXPECT_EQ(b.m_HighQualityResampling, 1);
    EXPECT_EQ(b.m_MixerAsIsEnabled, 1);
    EXPECT_EQ(b.m_MixerDelayPreset, 3);
    EXPECT_EQ(b.m_MixerLFEEnabled, 0);
    EXPECT_EQ(b.m_MixerLFEFrequency, -5);
    EXPECT_EQ(b.m_MixerDbGainPreset, 2);
    EXPECT_EQ(b.m_MixerReverbPreset, 4);
    EXPECT_EQ(b.m_DitheringEnabled, 1);
    EXPECT_EQ(b.m_DitheringNoiseShapingEnabled, 1);
    EXPECT_EQ(b.m_DitheringType, 2);
    EXPECT_EQ(b.m_DitheringNoiseShapingType, 3);
    EXPECT_EQ(b.m_MixerOffsetX, -7);
    EXPECT_EQ(b.m_MixerOffsetY, 9);
    EXPECT_EQ(b.m_MixerRoomWidth, 6);
    EXPECT_EQ(b.m_MixerRoomHeight, 8);
    // The values are copied, the object is not shared. With one common object, a later change in
    // one editor would show in the other.
    EXPECT_NE(&a, &b);
    EXPECT_EQ(d.FftSize(), 256);
    // The target's window sets how many values are compared, so the source's has to be at least as
    // long.
    EXPECT_TRUE(std::equal(std::begin(d.SpectrumWindow()), std::end(d.SpectrumWindow()), s.SpectrumWindow()));
}

TEST_F(EditorTest, SynchronizePropertiesTakesPlaybackSettingsOnlyFromASourceWithItsPlayer)
{
    auto src = NewEditor();
    CComPtr<IAudioEditor3Playback> pb;
    ASSERT_EQ(src->get_Playback(&pb), S_OK);
    // These values are stored while the source's player switch is still untouched. They remain in
    // the source through both passes below, so the passes differ in the switch and the player
    // type.
    pb->put_SpeedPercent(150.0);
    pb->put_SpeedEnabled(VARIANT_TRUE);
    pb->put_Direction(2);
    pb->put_StereoMode(VARIANT_TRUE);
    CComPtr<IAudioEditor3Device> dev;
    ASSERT_EQ(pb->get_Device(&dev), S_OK);
    dev->put_BufferCount(5);

    for (bool enabled : {false, true}) {
        ASSERT_EQ(src->put_PlayerEnabled(enabled ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        if (enabled) {
            ASSERT_EQ(pb->put_PlayerType(1), S_OK);
        }
        // A fresh target for each pass keeps the values of one pass from being taken for those of
        // the other.
        auto dst = NewEditor();
        ASSERT_EQ(dst->SynchronizeProperties(src, 0, 0, 0), S_OK);
        CAudioEditor3TestAccess d = Impl(dst);
        const CAudioEditor3Playback& p = *d->PlaybackObject();
        EXPECT_EQ(d.PlayerEnabled(), enabled ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_EQ(p.m_SpeedPercent, enabled ? 150.0 : 100.0);
        // The flag arrives as VARIANT_TRUE (-1), not as 1 like the conversion flags.
        EXPECT_EQ(p.m_SpeedEnabled, enabled ? VARIANT_TRUE : 0);
        EXPECT_EQ(p.m_Direction, enabled ? 2 : 1);
        EXPECT_EQ(p.m_StereoMode, enabled ? VARIANT_TRUE : 0);
        // The source gets type 1 in the enabled pass alone; 2 is what a new target holds by
        // itself.
        EXPECT_EQ(p.m_Output.m_Type, enabled ? 1 : 2);
        LONG count = 0;
        CComPtr<IAudioEditor3Device> dd;
        d->PlaybackObject()->get_Device(&dd);
        dd->get_BufferCount(&count);
        EXPECT_EQ(count, enabled ? 5 : 2);
    }
}

// A device side of two or three devices with mixer lines, as a player or recorder offers it.
struct Line {
    // The defaults are zero, so a line that was never written is told apart from the nonzero test
    // values.
    LONG volume = 0, balance = 0;
    VARIANT_BOOL select = 0;
    std::vector<LONG> advanced;
};
struct Device {
    LONG dynamicRange = 0, timeRange = 0;
    std::vector<Line> lines;
    // Each device remembers its own line, so selecting another device also changes which line is
    // current.
    LONG currentLine = 0;
};
struct Side {
    std::vector<Device> devices;
    LONG current = 1;  // numbered from 1, lines from 0
    // The buffer values belong to the side as a whole, not to a device, and can be copied even
    // when there are no devices.
    LONG bufferSize = 0, bufferCount = 0, timerInterval = 0;
    // Needs at least one device and current within 1 to the device count; device 2 is devices[1].
    Device& Cur() { return devices[size_t(current - 1)]; }
    Line& CurLine() { return Cur().lines[size_t(Cur().currentLine)]; }
};

// Holds no values of its own: each call acts on the current line of the current device in the
// shared Side. After FakeDevice::put_Num the same line object therefore speaks for another device.
class FakeLine : public CComObjectRootEx, public IAudioEditor3DeviceLinePending {
public:
    BEGIN_COM_MAP(FakeLine)
    COM_INTERFACE_ENTRY(IAudioEditor3DeviceLine)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioEditor3DeviceLine)
    END_COM_MAP()
    STDMETHOD(get_Count)(LONG* v) override { return *v = LONG(side->Cur().lines.size()), S_OK; }
    STDMETHOD(get_Num)(LONG* v) override { return *v = side->Cur().currentLine, S_OK; }
    STDMETHOD(put_Num)(LONG v) override
    {
        // A number out of range leaves the selection alone and still gives S_OK, so the result
        // does not tell whether the line changed.
        if (v >= 0 && v < LONG(side->Cur().lines.size())) side->Cur().currentLine = v;
        return S_OK;
    }
    STDMETHOD(get_AdvancedCount)(LONG* v) override { return *v = LONG(side->CurLine().advanced.size()), S_OK; }
    STDMETHOD(get_VolumeBalance)(LONG* v) override { return *v = side->CurLine().balance, S_OK; }
    STDMETHOD(put_VolumeBalance)(LONG v) override { return side->CurLine().balance = v, S_OK; }
    STDMETHOD(get_Volume)(LONG* v) override { return *v = side->CurLine().volume, S_OK; }
    STDMETHOD(put_Volume)(LONG v) override { return side->CurLine().volume = v, S_OK; }
    STDMETHOD(get_AdvancedValue)(LONG k, VARIANT* v) override
    {
        v->vt = VT_I4;
        // at() throws for an index past the end, so a copy that runs beyond get_AdvancedCount
        // fails the test.
        v->lVal = side->CurLine().advanced.at(size_t(k));
        return S_OK;
    }
    STDMETHOD(put_AdvancedValue)(LONG k, VARIANT v) override
    {
        // Takes lVal without looking at vt, so it relies on the VT_I4 that get_AdvancedValue hands
        // out.
        return side->CurLine().advanced.at(size_t(k)) = v.lVal, S_OK;
    }
    STDMETHOD(get_Select)(VARIANT_BOOL* v) override { return *v = side->CurLine().select, S_OK; }
    STDMETHOD(put_Select)(VARIANT_BOOL v) override { return side->CurLine().select = v, S_OK; }
    // Not owned. MakeDevice sets it after creation, and the Side has to outlive the object.
    Side* side = nullptr;
};

class FakeDevice : public CComObjectRootEx, public IAudioEditor3DevicePending {
public:
    BEGIN_COM_MAP(FakeDevice)
    COM_INTERFACE_ENTRY(IAudioEditor3Device)
    COM_INTERFACE_ENTRY2(IDispatch, IAudioEditor3Device)
    END_COM_MAP()
    STDMETHOD(get_Count)(LONG* v) override { return *v = LONG(side->devices.size()), S_OK; }
    STDMETHOD(get_Num)(LONG* v) override { return *v = side->current, S_OK; }
    STDMETHOD(put_Num)(LONG v) override
    {
        if (v >= 1 && v <= LONG(side->devices.size())) side->current = v;
        return S_OK;
    }
    // Gives out the same line object each time, with a reference for the caller to release.
    STDMETHOD(get_DeviceLines)(IAudioEditor3DeviceLine** v) override { return line.CopyTo(v); }
    STDMETHOD(get_BufferSize)(LONG* v) override { return *v = side->bufferSize, S_OK; }
    STDMETHOD(put_BufferSize)(LONG v) override { return side->bufferSize = v, S_OK; }
    STDMETHOD(get_TimerInterval)(LONG* v) override { return *v = side->timerInterval, S_OK; }
    STDMETHOD(put_TimerInterval)(LONG v) override { return side->timerInterval = v, S_OK; }
    STDMETHOD(get_BufferCount)(LONG* v) override { return *v = side->bufferCount, S_OK; }
    STDMETHOD(put_BufferCount)(LONG v) override { return side->bufferCount = v, S_OK; }
    STDMETHOD(get_LevelDynamicRange)(LONG* v) override { return *v = side->Cur().dynamicRange, S_OK; }
    STDMETHOD(put_LevelDynamicRange)(LONG v) override { return side->Cur().dynamicRange = v, S_OK; }
    STDMETHOD(get_LevelTimeRange)(LONG* v) override { return *v = side->Cur().timeRange, S_OK; }
    STDMETHOD(put_LevelTimeRange)(LONG v) override { return side->Cur().timeRange = v, S_OK; }
    Side* side = nullptr;
    CComPtr<IAudioEditor3DeviceLine> line;
};

// Wires a device and its line to one Side, so a selection made through either is seen by both. The
// caller keeps the Side alive.
CComPtr<IAudioEditor3Device> MakeDevice(Side& side)
{
    CComObject<FakeDevice>* d = nullptr;
    CComObject<FakeLine>* l = nullptr;
    EXPECT_EQ(CComObject<FakeDevice>::CreateInstance(&d), S_OK);
    EXPECT_EQ(CComObject<FakeLine>::CreateInstance(&l), S_OK);
    d->side = &side;
    l->side = &side;
    // As in ATL, CreateInstance returns an object without a reference; this assignment takes the
    // line's first one, and the returned CComPtr takes the device's.
    d->line = l;
    return CComPtr<IAudioEditor3Device>(d);
}

TEST(DeviceSettingsCopy, EveryDeviceAndEveryLineIsCopiedAndTheSourcesChoiceComesBack)
{
    Side from, to;
    from.devices = {Device{11, 12, {Line{1, 2, -1, {3}}, Line{4, 5, 0, {6, 7}}}, 1},
                    Device{21, 22, {Line{8, 9, 0, {}}, Line{10, 11, -1, {12}}, Line{13, 14, -1, {15, 16, 17}}}, 1}};
    from.current = 2;
    from.bufferSize = 300;
    from.bufferCount = 4;
    from.timerInterval = 25;
    // Same shape as the source but zeroed: the fakes do not grow, so each line needs as many
    // advanced places as its counterpart.
    to.devices = {Device{0, 0, {Line{0, 0, 0, {0}}, Line{0, 0, 0, {0, 0}}}, 0},
                  Device{0, 0, {Line{0, 0, 0, {}}, Line{0, 0, 0, {0}}, Line{0, 0, 0, {0, 0, 0}}}, 0}};
    to.current = 1;
    auto a = MakeDevice(from);
    auto b = MakeDevice(to);
    wavepane::CopyDeviceSettings(a, b);

    EXPECT_EQ(to.bufferSize, 300);
    EXPECT_EQ(to.bufferCount, 4);
    EXPECT_EQ(to.timerInterval, 25);
    for (size_t d = 0; d < from.devices.size(); ++d) {
        const Device& x = from.devices[d];
        const Device& y = to.devices[d];
        EXPECT_EQ(y.dynamicRange, x.dynamicRange) << "device " << d + 1;
        EXPECT_EQ(y.timeRange, x.timeRange) << "device " << d + 1;
        EXPECT_EQ(y.currentLine, x.currentLine) << "device " << d + 1 << " ends on the source's line";
        for (size_t l = 0; l < x.lines.size(); ++l) {
            EXPECT_EQ(y.lines[l].volume, x.lines[l].volume) << d + 1 << "/" << l;
            EXPECT_EQ(y.lines[l].balance, x.lines[l].balance) << d + 1 << "/" << l;
            EXPECT_EQ(y.lines[l].select, x.lines[l].select) << d + 1 << "/" << l;
            EXPECT_EQ(y.lines[l].advanced, x.lines[l].advanced) << d + 1 << "/" << l;
        }
    }
    // Reaching each device means selecting it in the source too, so the copy has to put the
    // selection back when it ends.
    EXPECT_EQ(from.current, 2) << "the source is left on its device";
    EXPECT_EQ(to.current, 2) << "the target selects the source's device again";
    EXPECT_EQ(from.devices[1].currentLine, 1);
}

// With no devices Cur() has nothing to return, so the copy must not ask for levels or lines.
TEST(DeviceSettingsCopy, ASideWithoutDevicesCopiesOnlyTheStoredValues)
{
    Side from, to;
    from.bufferSize = 100;
    from.bufferCount = 3;
    from.timerInterval = 10;
    auto a = MakeDevice(from);
    auto b = MakeDevice(to);
    wavepane::CopyDeviceSettings(a, b);
    EXPECT_EQ(to.bufferSize, 100);
    EXPECT_EQ(to.bufferCount, 3);
    EXPECT_EQ(to.timerInterval, 10);
    EXPECT_EQ(to.current, 1);
    // A null on either side must simply return; there is no value to check afterwards.
    wavepane::CopyDeviceSettings(nullptr, b);
    wavepane::CopyDeviceSettings(a, nullptr);
}

}  // namespace
