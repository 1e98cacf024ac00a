/*
 * Checks that the editor's COM interfaces can be called both by vtable slot and by DISPID. A table
 * of expected slots, DISPIDs and kinds is compared with the dispatch information the control uses.
 * A shared helper then walks the dispatch table of the editor and of the objects its getters
 * return, calling Invoke with a wrong argument count to show that an entry is wired up without
 * running it. The last test mixes both routes on one editor: values written through raw slots are
 * read back by DISPID, so the two must reach the same state.
 */
#include "EditorFixture.h"

using namespace editortest;

namespace {

// One expected entry. The slot is the index in the vtable; the editor's own members start at 7,
// because IUnknown takes slots 0 to 2 and IDispatch 3 to 6. A property's getter and putter share a
// DISPID and a name, so the slot and the kind tell them apart.
struct Member {
    UINT slot;
    DISPID dispid;
    WORD kind;
    const char* name;
};

// Slots, DISPIDs and kinds of IAudioEditor3 in slot order.
const Member kEditorMembers[] = {
    {7, 1, DISPATCH_METHOD, "New"},
    {8, 2, DISPATCH_METHOD, "OpenFile"},
    {9, 3, DISPATCH_METHOD, "SaveFile"},
    {10, 100, DISPATCH_METHOD, "GetReadStreamName"},
    {11, 4, DISPATCH_METHOD, "OpenReadStream"},
    {12, 5, DISPATCH_METHOD, "OpenWriteStream"},
    {13, 6, DISPATCH_METHOD, "CloseStream"},
    {14, 7, DISPATCH_METHOD, "ReadStream"},
    {15, 8, DISPATCH_METHOD, "WriteStream"},
    {16, 9, DISPATCH_METHOD, "Close"},
    {17, 10, DISPATCH_METHOD, "Play"},
    {18, 11, DISPATCH_METHOD, "Record"},
    {19, 12, DISPATCH_METHOD, "Stop"},
    {20, 13, DISPATCH_METHOD, "Pause"},
    {21, 14, DISPATCH_METHOD, "Continue"},
    {22, 15, DISPATCH_METHOD, "GetAudioArray"},
    {23, 16, DISPATCH_METHOD, "PutAudioArray"},
    {24, 17, DISPATCH_METHOD, "RecognizeDTMFSignal"},
    {25, 18, DISPATCH_METHOD, "GetRecognizedSymbols"},
    {26, 20, DISPATCH_METHOD, "ZoomIn"},
    {27, 21, DISPATCH_METHOD, "ZoomOut"},
    {28, 22, DISPATCH_METHOD, "ZoomFull"},
    {29, 23, DISPATCH_METHOD, "Zoom"},
    {30, 24, DISPATCH_METHOD, "Refresh"},
    {31, 25, DISPATCH_METHOD, "ZoomVertical"},
    {32, 30, DISPATCH_METHOD, "Undo"},
    {33, 31, DISPATCH_METHOD, "Redo"},
    {34, 40, DISPATCH_METHOD, "Copy"},
    {35, 41, DISPATCH_METHOD, "Cut"},
    {36, 42, DISPATCH_METHOD, "Paste"},
    {37, 43, DISPATCH_METHOD, "PasteFromFile"},
    {38, 44, DISPATCH_METHOD, "Mix"},
    {39, 45, DISPATCH_METHOD, "MixFromFile"},
    {40, 46, DISPATCH_METHOD, "PasteFromClipboard"},
    {41, 47, DISPATCH_METHOD, "CopyToClipboard"},
    {42, 48, DISPATCH_METHOD, "DeleteSelect"},
    {43, 50, DISPATCH_METHOD, "GetIAudioFile"},
    {44, 51, DISPATCH_METHOD, "GetIAudioCompress"},
    {45, 130, DISPATCH_METHOD, "BeginOperations"},
    {46, 131, DISPATCH_METHOD, "EndOperations"},
    {47, 132, DISPATCH_METHOD, "SynchronizeProperties"},
    {48, 150, DISPATCH_PROPERTYGET, "TempDirectory"},
    {49, 150, DISPATCH_PROPERTYPUT, "TempDirectory"},
    {50, 151, DISPATCH_PROPERTYGET, "TempFileName"},
    {51, 151, DISPATCH_PROPERTYPUT, "TempFileName"},
    {52, 155, DISPATCH_PROPERTYGET, "MarkerMouseEventsEnabled"},
    {53, 155, DISPATCH_PROPERTYPUT, "MarkerMouseEventsEnabled"},
    {54, 156, DISPATCH_PROPERTYGET, "MouseEventsEnabled"},
    {55, 156, DISPATCH_PROPERTYPUT, "MouseEventsEnabled"},
    {56, 157, DISPATCH_PROPERTYGET, "UndoRedoCount"},
    {57, 157, DISPATCH_PROPERTYPUT, "UndoRedoCount"},
    {58, 158, DISPATCH_PROPERTYGET, "UndoEnabled"},
    {59, 159, DISPATCH_PROPERTYGET, "RedoEnabled"},
    {60, 164, DISPATCH_PROPERTYGET, "DXTransformEnabled"},
    {61, 164, DISPATCH_PROPERTYPUT, "DXTransformEnabled"},
    {62, 165, DISPATCH_PROPERTYGET, "VSTTransformEnabled"},
    {63, 165, DISPATCH_PROPERTYPUT, "VSTTransformEnabled"},
    {64, 166, DISPATCH_PROPERTYGET, "DXRecordEnabled"},
    {65, 166, DISPATCH_PROPERTYPUT, "DXRecordEnabled"},
    {66, 167, DISPATCH_PROPERTYGET, "PlayerEnabled"},
    {67, 167, DISPATCH_PROPERTYPUT, "PlayerEnabled"},
    {68, 168, DISPATCH_PROPERTYGET, "DTMFEnabled"},
    {69, 168, DISPATCH_PROPERTYPUT, "DTMFEnabled"},
    {70, 170, DISPATCH_PROPERTYGET, "PreviewMode"},
    {71, 170, DISPATCH_PROPERTYPUT, "PreviewMode"},
    {72, 200, DISPATCH_PROPERTYGET, "ScaleX"},
    {73, 200, DISPATCH_PROPERTYPUT, "ScaleX"},
    {74, 201, DISPATCH_PROPERTYGET, "ScaleY"},
    {75, 201, DISPATCH_PROPERTYPUT, "ScaleY"},
    {76, 202, DISPATCH_PROPERTYGET, "Colors"},
    {77, 202, DISPATCH_PROPERTYPUT, "Colors"},
    {78, 203, DISPATCH_PROPERTYGET, "FileInfo"},
    {79, 206, DISPATCH_PROPERTYGET, "Recorder"},
    {80, 207, DISPATCH_PROPERTYGET, "Playback"},
    {81, 208, DISPATCH_PROPERTYGET, "Transform"},
    {82, 209, DISPATCH_PROPERTYGET, "Position"},
    {83, 210, DISPATCH_PROPERTYGET, "Channels"},
    {84, 211, DISPATCH_PROPERTYGET, "Markers"},
    {85, 212, DISPATCH_PROPERTYGET, "ConvertSampleType"},
    {86, 213, DISPATCH_PROPERTYGET, "DXTransform"},
    {87, 214, DISPATCH_PROPERTYGET, "VSTTransform"},
    {88, 215, DISPATCH_PROPERTYGET, "Visualization"},
    {89, 222, DISPATCH_PROPERTYGET, "Status"},
    {90, 230, DISPATCH_PROPERTYGET, "FrameRate"},
    {91, 230, DISPATCH_PROPERTYPUT, "FrameRate"},
    {92, 231, DISPATCH_PROPERTYPUT, "SpectralResolution"},
    {93, 180, DISPATCH_METHOD, "SetAdditionalParam"},
    {94, 181, DISPATCH_METHOD, "GetAdditionalParam"},
    {95, 501, DISPATCH_METHOD, "Save"},
    {96, 502, DISPATCH_METHOD, "SetSpectralBitmap"},
    {97, 503, DISPATCH_METHOD, "SetDarkBitmap"},
    {98, 504, DISPATCH_METHOD, "SetIAudioFile"},
    {99, 505, DISPATCH_METHOD, "OpenFileAs"},
    {100, 506, DISPATCH_PROPERTYGET, "SampleTypeChanged"},
    {101, 507, DISPATCH_METHOD, "OpenFileFromTmp"},
};

// Every member is in the dispatch table; Invoke with a wrong argument count reaches its thunk
// (a bad count, not an unknown member).
template <class I>
void ExpectReachable(IDispatch* d, const char* what)
{
    const DispInterfaceInfo& info = DispatchInfo<I>::Get();
    // A failed assertion here leaves only this helper, not the calling test. Without it an empty
    // table would pass, as the loop would check nothing.
    ASSERT_GT(info.count, 0u) << what;
    for (size_t i = 0; i < info.count; ++i) {
        const DispMember& m = info.members[i];
        VARIANT junk[8];
        for (auto& v : junk) VariantInit(&v);
        // Seven empty arguments are passed, a count each member is expected to reject. The error
        // then comes before the member itself could run and change the editor.
        DISPPARAMS dp = {junk, nullptr, 7, 0};
        DISPID putId = DISPID_PROPERTYPUT;
        // Automation expects the new value of a property put to be named DISPID_PROPERTYPUT.
        // Leaving the name out could make the call fail for that reason and not for its argument
        // count. The named argument is included in the seven.
        if (m.kind & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            dp.rgdispidNamedArgs = &putId;
            dp.cNamedArgs = 1;
        }
        VARIANT result;
        VariantInit(&result);
        HRESULT hr = d->Invoke(m.dispid, IID_NULL, 0, m.kind, &dp, &result, nullptr, nullptr);
        EXPECT_EQ(hr, DISP_E_BADPARAMCOUNT) << what << "." << m.name << " (DISPID " << m.dispid << ")";
        VariantClear(&result);
    }
}

TEST_F(EditorTest, EveryMemberSitsAtItsSlotAndDispid)
{
    const DispInterfaceInfo& info = DispatchInfo<IAudioEditor3>::Get();
    // The expected slots are all different, so equal counts plus a match for each expected slot
    // leave no room for an extra or doubled entry.
    ASSERT_EQ(info.count, std::size(kEditorMembers));
    for (const Member& want : kEditorMembers) {
        bool found = false;
        for (size_t i = 0; i < info.count; ++i) {
            const DispMember& m = info.members[i];
            // Matching goes by slot because a DISPID can be ambiguous: 150 belongs to both slot 48
            // (get) and slot 49 (put).
            if (m.slot != want.slot) continue;
            found = true;
            EXPECT_EQ(m.dispid, want.dispid) << want.name;
            EXPECT_EQ(m.kind, want.kind) << want.name;
            EXPECT_STREQ(m.name, want.name);
        }
        EXPECT_TRUE(found) << want.name << " at slot " << want.slot;
    }
}

// Fetches a sub-object through the given getter, walks its dispatch table and returns it, so the
// caller can go on to objects below it. The interface has to be named by the caller, while the
// getter's type is deduced. If the getter yields nothing, the walk is skipped and a null pointer
// is returned.
template <class I, class Getter>
CComPtr<I> Sub(IAudioEditor3* e, Getter getter, const char* what)
{
    CComPtr<I> p;
    EXPECT_EQ((e->*getter)(&p), S_OK) << what;
    if (p) ExpectReachable<I>(p, what);
    return p;
}

TEST_F(EditorTest, EveryInterfaceIsReachedThroughInvoke)
{
    auto e = NewEditor();
    ASSERT_TRUE(e);
    ExpectReachable<IAudioEditor3>(e, "IAudioEditor3");
    Sub<IAudioEditor3Scale>(e, &IAudioEditor3::get_ScaleX, "IAudioEditor3Scale");
    Sub<IAudioEditor3Colors>(e, &IAudioEditor3::get_Colors, "IAudioEditor3Colors");
    Sub<IAudioEditor3FileInfo>(e, &IAudioEditor3::get_FileInfo, "IAudioEditor3FileInfo");
    Sub<IAudioEditor3Recorder>(e, &IAudioEditor3::get_Recorder, "IAudioEditor3Recorder");
    auto pb = Sub<IAudioEditor3Playback>(e, &IAudioEditor3::get_Playback, "IAudioEditor3Playback");
    Sub<IAudioEditor3Transform>(e, &IAudioEditor3::get_Transform, "IAudioEditor3Transform");
    Sub<IAudioEditor3Position>(e, &IAudioEditor3::get_Position, "IAudioEditor3Position");
    Sub<IAudioEditor3Channel>(e, &IAudioEditor3::get_Channels, "IAudioEditor3Channel");
    Sub<IAudioEditor3Markers>(e, &IAudioEditor3::get_Markers, "IAudioEditor3Markers");
    Sub<IAudioEditor3ConvertSampleType>(e, &IAudioEditor3::get_ConvertSampleType, "IAudioEditor3ConvertSampleType");
    Sub<IAudioEditor3DXTransform>(e, &IAudioEditor3::get_DXTransform, "IAudioEditor3DXTransform");
    Sub<IAudioEditor3VSTTransform>(e, &IAudioEditor3::get_VSTTransform, "IAudioEditor3VSTTransform");
    Sub<IAudioEditor3Visualization>(e, &IAudioEditor3::get_Visualization, "IAudioEditor3Visualization");
    // The device is reached only through the playback object and the line only through the device,
    // so each step must succeed before the next one dereferences its result.
    ASSERT_TRUE(pb);
    CComPtr<IAudioEditor3Device> dev;
    ASSERT_EQ(pb->get_Device(&dev), S_OK);
    ExpectReachable<IAudioEditor3Device>(dev, "IAudioEditor3Device");
    CComPtr<IAudioEditor3DeviceLine> line;
    ASSERT_EQ(dev->get_DeviceLines(&line), S_OK);
    ExpectReachable<IAudioEditor3DeviceLine>(line, "IAudioEditor3DeviceLine");
}

TEST_F(EditorTest, MembersAnswerThroughDispidAndSlot)
{
    auto e = NewEditor();
    // The first pointer in a COM object leads to its vtable. The function types below take the
    // object as an explicit first argument, which relies on the platform passing it as it would
    // for a member call.
    auto* vtbl = *reinterpret_cast<void***>(e.p);
    using GetLong = HRESULT (*)(IAudioEditor3*, LONG*);
    using PutLong = HRESULT (*)(IAudioEditor3*, LONG);
    using GetFloat = HRESULT (*)(IAudioEditor3*, float*);
    // Slot 57 is the putter of UndoRedoCount and 56 its getter. The putter's result is not looked
    // at; reading 5 back is the proof.
    reinterpret_cast<PutLong>(vtbl[57])(e, 5);
    LONG v = 0;
    EXPECT_EQ(reinterpret_cast<GetLong>(vtbl[56])(e, &v), S_OK);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(reinterpret_cast<GetLong>(vtbl[89])(e, &v), S_OK);
    EXPECT_EQ(v, 0);
    float rate = 0;
    // Slot 90 is the FrameRate getter, and nothing has set the rate yet, so 25 is the starting
    // value.
    EXPECT_EQ(reinterpret_cast<GetFloat>(vtbl[90])(e, &rate), S_OK);
    EXPECT_EQ(rate, 25.0f);
    reinterpret_cast<PutLong>(vtbl[71])(e, 2);
    // Reads a property by DISPID with no arguments. The VARIANT is handed over as it is, so the
    // caller must clear it when it holds a reference; the plain numbers read below need no
    // clearing.
    auto get = [&](DISPID id) {
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        VARIANT r;
        VariantInit(&r);
        EXPECT_EQ(e->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr), S_OK) << id;
        return r;
    };
    // 5 and 2 were stored through slots 57 and 71 and now come back through Invoke.
    EXPECT_EQ(get(157).lVal, 5);
    EXPECT_EQ(get(170).lVal, 2);
    EXPECT_EQ(get(222).lVal, 0);
    EXPECT_EQ(get(230).fltVal, 25.0f);
    VARIANT pos = get(209);
    EXPECT_EQ(pos.vt, VT_DISPATCH);
    // The returned VARIANT owns a reference to the position object; clearing it releases that
    // reference.
    VariantClear(&pos);
    VARIANT args[4];
    for (auto& a : args) {
        VariantInit(&a);
        a.vt = VT_I4;
    }
    // Invoke takes positional arguments last to first, so args[3] is the first parameter and this
    // call amounts to New(22050, 1, 8, 0). Filled in the other order, the sample rate would arrive
    // as 0.
    args[3].lVal = 22050;  // reversed: SampleRate first
    args[2].lVal = 1;
    args[1].lVal = 8;
    args[0].lVal = 0;
    DISPPARAMS dp = {args, nullptr, 4, 0};
    EXPECT_EQ(e->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr), S_OK);
    // The rate and the sample size come from the first and third arguments, so both checks fail if
    // the order is not reversed on the way in.
    EXPECT_EQ(Impl(e)->SampleRate(), 22050);
    EXPECT_EQ(Impl(e)->SampleSize(), 8);
}

}  // namespace
