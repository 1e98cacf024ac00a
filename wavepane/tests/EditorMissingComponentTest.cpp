/*
 * Checks how a control depends on the components around it, from creation to release. The first
 * test removes one class registration at a time and expects creation to fail with a COM error and
 * one message box that names the component, then registers the library again. The second copies
 * state between two controls and counts the EndOperation events of the target. The last drops the
 * controls and asks each library whether it still has live objects.
 */
#include "EditorFixture.h"

#include <dlfcn.h>

using namespace editortest;

namespace {

struct Missing {
    const char* clsid;
    const char* library;  // what registers it again
    const char* text;
};

// text is the exact wording of the box, and it doesn't always follow the class name in the
// registry, so it is written out for each row.
const Missing kMissing[] = {
    {"{1EAA5751-48EE-4D17-BB26-B268069D52EC}", "libwavepane.so", "AudioEditorVisualization is not registered."},
    {"{8B4BCC06-BBA3-45E6-82F8-2FC6D6A37EC0}", "libwavepane.so", "AudioEditorScale is not registered."},
    {"{0369B91A-A2F4-4456-AB73-DBF48628A0D2}", "libwavepane.so", "AudioEditor2Colors is not registered."},
    {"{31659A38-BFF2-475B-A13E-08E54C618D47}", "libwavepane.so", "AudioEditor2FileInfo is not registered."},
    {"{9F621DB8-5D77-4171-93FD-C7EB2AF6DDBB}", "libwavepane.so", "AudioEditor2Position is not registered."},
    {"{4B44C0A7-E99B-4A66-AD92-9A42FC47B40C}", "libwavepane.so", "AudioEditor2Channels is not registered."},
    {"{34AE725E-FC14-48D5-A53E-8A05B1FFC9FA}", "libwavepane.so", "AudioEditor2Markers is not registered."},
    {"{A12E2909-C066-454F-8E40-428FC4249EFC}", "libwavepane.so", "AudioEditorRecorder is not registered."},
    {"{3EAE86C4-1B2F-40ED-A5FF-C94D75CC9D54}", "libwavepane.so", "AudioEditorPlayback is not registered."},
    {"{B294DA7E-096C-410A-84F1-FE1CE048C240}", "libwavepane.so", "AudioEditorConvertSampleType is not registered."},
    {"{175AD529-7A35-4A25-A7C5-15279E7BE080}", "libwavepane.so", "AudioEditor3Transform is not registered."},
    {"{56122D5E-DFEC-4C2F-90C7-943FA0D142DD}", "libwavepane.so", "AudioEditor3DXTransform is not registered."},
    {"{6D14D4B7-F21D-4FE0-A838-CA1290C5967D}", "libwavepane.so", "AudioEditor3VSTTransform is not registered."},
    {"{BD26C23E-925C-4B61-A340-01B1F373586A}", "libsuite.so", "Lanternby is not registered."},
    {"{81215E5B-D64E-4132-910F-73DB0A6D784E}", "libsuite.so", "Songcrate is not registered."},
    {"{28C02550-6572-401A-A2AE-5BC703C9BBA6}", "libsuite.so", "Brookvane is not registered."},
    {"{DE8BC4C0-57A5-427C-8543-45DAD94A09FF}", "libsuite.so", "Tapewell is not registered."},
};

std::string ClsidOf(const CLSID& c) { return GuidToString(c); }

TEST_F(EditorTest, EveryComponentMissingAtCreationFailsItWithItsBox)
{
    std::vector<Missing> cases(std::begin(kMissing), std::end(kMissing));
    // The rows keep raw pointers into these strings, so the strings must live as long as cases is
    // used. Two different classes share one text: losing either of them is reported as the whole
    // of Sonoforge missing.
    static std::string trim = ClsidOf(CLSID_AudioTrim3), silence = ClsidOf(CLSID_AudioDeleteSilence3);
    cases.push_back({silence.c_str(), "libsonoforge.so", "Sonoforge is not registered."});
    cases.push_back({trim.c_str(), "libsonoforge.so", "Sonoforge is not registered."});
    for (const Missing& m : cases) {
        // Just this component's class key goes. The editor's own key stays, so CoCreateInstance
        // still reaches the editor and the failure comes from inside its creation.
        ASSERT_EQ(RegDeleteTree(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + m.clsid).c_str()), ERROR_SUCCESS)
            << m.clsid;
        boxes.clear();
        // Starts as success so that the error code below must come from the creation call.
        HRESULT hr = S_OK;
        auto e = NewEditor(&hr);
        EXPECT_EQ(uint32_t(hr), 0x80040309u) << m.text;
        EXPECT_FALSE(e);
        IErrorInfo* info = nullptr;
        ASSERT_EQ(GetErrorInfo(0, &info), S_OK) << m.text;
        BSTR description = nullptr;
        info->GetDescription(&description);
        EXPECT_EQ(BstrToUtf8(description), "Control not installed.") << m.text;
        SysFreeString(description);
        info->Release();
        ASSERT_EQ(boxes.size(), 1u) << m.text;
        EXPECT_EQ(boxes[0].text, m.text);
        EXPECT_EQ(boxes[0].caption, "Wavepane");
        // The mask keeps the icon bits of the style and ignores the buttons.
        EXPECT_EQ(boxes[0].type & 0xF0, MB_ICONERROR);
        // Without this the next row would run with two components missing, and the box could name
        // the earlier one.
        ASSERT_EQ(testsupport::RegisterServer(m.library), S_OK);
    }
    // Creation works again once everything is registered, which ties the failures above to the
    // removed keys.
    HRESULT hr = E_FAIL;
    auto e = NewEditor(&hr);
    EXPECT_EQ(hr, S_OK);
}

// Type 1 copies settings and leaves the document. Type 2 brings the document over with an empty
// selection and no markers. Type 3 brings the selection and markers too. Whichever type is used,
// and even if nothing is copied, the target fires one EndOperation per call.
TEST_F(EditorTest, SynchronizePropertiesByType)
{
    auto src = NewEditor();
    auto dst = NewEditor();
    CAudioEditor3TestAccess s = Impl(src);
    CAudioEditor3TestAccess d = Impl(dst);
    EventRecorder sink;
    ASSERT_EQ(sink.DispEventAdvise(dst), S_OK);

    // Not an editor: nothing copied, one EndOperation.
    CComPtr<IAudioEditor3Scale> scale;
    src->get_ScaleX(&scale);
    EXPECT_EQ(dst->SynchronizeProperties(scale, 2, 0, 0), S_OK);
    EXPECT_EQ(dst->SynchronizeProperties(nullptr, 2, 0, 0), S_OK);
    EXPECT_EQ(sink.ends, 2);

    ASSERT_EQ(src->New(8000, 1, 16, 0), S_OK);
    CUndoRecord* r = s->CurrentRecord();
    {
        CAudioTempFile t, so;
        ASSERT_EQ(s->BeginEdit(t, so, 43), 1);
        // 400 bytes are 200 frames of 16-bit mono. The view end is later compared with 400, so it
        // counts bytes, not frames.
        std::vector<BYTE> data(400, 9);
        t.Write(data.data(), data.size());
        ASSERT_EQ(s->CommitEdit(t, so, 43), 1);
    }
    // The committed edit has its own record, so the pointer is fetched again before the selection
    // and markers are set on it.
    r = s->CurrentRecord();
    r->m_SelStart[0] = 100;
    r->m_SelEnd[0] = 200;
    r->m_Selected = 1;
    r->m_Markers.assign(2, CMarkerRecord());
    r->m_MarkerCount = 2;
    s.SetSmoothTime(33);
    // The target starts in stereo, so reading one channel after type 2 proves that the document
    // was replaced.
    ASSERT_EQ(dst->New(8000, 2, 16, 3), S_OK);
    // Kept as a copy, because a later call may replace the record that holds the name.
    const std::string dstFile = d->CurrentRecord()->m_FileName;

    sink.ends = 0;
    EXPECT_EQ(dst->SynchronizeProperties(src, 1, 0, 0), S_OK);
    EXPECT_EQ(d->SmoothTime(), 33);
    EXPECT_EQ(std::string(d->CurrentRecord()->m_FileName), dstFile) << "Type 1 leaves the document";
    EXPECT_EQ(sink.ends, 1);

    sink.ends = 0;
    EXPECT_EQ(dst->SynchronizeProperties(src, 2, 0, 0), S_OK);
    EXPECT_EQ(sink.ends, 1);
    ASSERT_TRUE(d->HasDocument());
    EXPECT_EQ(d->DataBytes(), 400u);
    EXPECT_EQ(d->Channels(), 1);
    EXPECT_EQ(d->CurrentRecord()->m_SelStart[0], d->CurrentRecord()->m_SelEnd[0]);
    EXPECT_EQ(d->CurrentRecord()->m_ViewEnd[0], 400u);
    EXPECT_EQ(d->CurrentRecord()->m_MarkerCount, 0);

    sink.ends = 0;
    EXPECT_EQ(dst->SynchronizeProperties(src, 3, 0, 0), S_OK);
    EXPECT_EQ(sink.ends, 1);
    EXPECT_EQ(d->CurrentRecord()->m_SelStart[0], 100u);
    EXPECT_EQ(d->CurrentRecord()->m_SelEnd[0], 200u);
    EXPECT_EQ(d->CurrentRecord()->m_MarkerCount, 2);

    // A source without a document leaves the target without one.
    ASSERT_EQ(src->Close(), S_OK);
    sink.ends = 0;
    EXPECT_EQ(dst->SynchronizeProperties(src, 2, 0, 0), S_OK);
    EXPECT_FALSE(d->HasDocument());
    EXPECT_EQ(sink.ends, 1);
    // sink is destroyed before dst is released, so the connection must be cut first or the control
    // would be left with a dead sink.
    sink.DispEventUnadvise();
}

// The inner block ends every reference the test took, including the file object fetched from the
// control, before the libraries are asked. Enabling the player first brings its objects into the
// count.
TEST_F(EditorTest, ReleasingEveryControlReleasesEveryComponent)
{
    {
        auto a = NewEditor();
        auto b = NewEditor();
        ASSERT_EQ(a->New(44100, 2, 16, 3), S_OK);
        a->put_PlayerEnabled(VARIANT_TRUE);
        CComPtr<IUnknown> file;
        a->GetIAudioFile(&file);
    }
    for (const char* lib : {"libsuite.so", "libsonoforge.so", "libwavepane.so"}) {
        // RTLD_NOLOAD returns a handle only for a library already in the process, so the object
        // count read is that of the instance the controls used.
        void* h = dlopen(testsupport::LibraryPath(lib).c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(h, nullptr) << lib;
        auto canUnload = reinterpret_cast<HRESULT (*)()>(dlsym(h, "DllCanUnloadNow"));
        ASSERT_NE(canUnload, nullptr);
        EXPECT_EQ(canUnload(), S_OK) << lib << " still has live objects";
        // Balances the reference that dlopen adds even with RTLD_NOLOAD.
        dlclose(h);
    }
}

}  // namespace
