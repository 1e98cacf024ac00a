// The effects host through IAudioEditor3Transform: conversions, the block frame, progress, cancel,
// undo, the level and dynamics operations and their refusals.
#include "TransformFixture.h"
#include "suite/tests/DeviceTestEnv.h"
#include "platform/registry/registry.h"
#include "wavepane/document/AudioEditor3Channel.h"
#include "wavepane/transform/ChannelEffects.h"

#include <dirent.h>
#include <sys/resource.h>
#include <dlfcn.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <random>
#include <set>

namespace {

using editortest::EditorTest;
using editortest::EventRecorder;
using namespace transformtest;

// ---- Conversions through the whole frame ---------------------------------------------------------

struct RoundTrip {
    int bits;
    // Little-endian samples of a single channel; the test duplicates them into a stereo document.
    std::vector<BYTE> in;
    std::vector<BYTE> out;
};

// A gain of 100 percent still sends each sample through the conversion to the effect's format and
// back. The lowest 16-bit and 32-bit values come back one step higher (-32768 as -32767), while
// the 8-bit and 24-bit extremes are expected unchanged.
TEST_F(TransformTest, UnityAmplifyRoundTripsEverySampleSize)
{
    const std::vector<RoundTrip> cases = {
        {8, {0, 128, 255}, {0, 128, 255}},
        {16, Pcm16({-32768, -1, 0, 32767}), Pcm16({-32767, -1, 0, 32767})},
        {24,
         {0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x7F},
         {0x00, 0x00, 0x80, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x7F}},
        {32,
         {0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0x05, 0x00, 0x00, 0x00},
         {0x01, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0x05, 0x00, 0x00, 0x00}},
    };
    for (const RoundTrip& rt : cases) {
        SCOPED_TRACE(rt.bits);
        // The same frames in both channels of a stereo document, both channels operated on.
        std::vector<BYTE> pcm, expected;
        const size_t bps = size_t(rt.bits / 8);
        // Steps one whole sample at a time and appends it twice, once per channel, which gives the
        // interleaved order left, right, left, right.
        for (size_t i = 0; i < rt.in.size(); i += bps)
            for (int c = 0; c < 2; ++c) {
                pcm.insert(pcm.end(), rt.in.begin() + long(i), rt.in.begin() + long(i + bps));
                expected.insert(expected.end(), rt.out.begin() + long(i), rt.out.begin() + long(i + bps));
            }
        CComPtr<IAudioEditor3> e = Document(8000, 2, rt.bits, pcm);
        // The input holds one channel, so its samples are the document's frames: 8 bytes of 16-bit
        // input are 4 frames.
        const int64_t frames = int64_t(rt.in.size() / bps);
        Select(e, 0, frames);
        CComPtr<IAudioEditor3Transform> t = Transform(e);
        ASSERT_EQ(t->put_SmoothEnabled(VARIANT_FALSE), S_OK);
        ASSERT_EQ(t->Amplify(100.0f), S_OK);
        EXPECT_EQ(DocumentBytes(e), expected);
        EXPECT_EQ(Status(e), 0);
    }
}

// ---- Operations on the real effects ---------------------------------------------------------------

TEST_F(TransformTest, AmplifyDoublesTheOperationChannelThroughVtableAndDispatch)
{
    // The fixed seed gives the same samples on each run. The range leaves out -32768, which would
    // not survive the 16-bit round trip unchanged.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> any(-32767, 32767);
    const int frames = 3000;
    std::vector<int> values;
    for (int i = 0; i < 2 * frames; ++i) values.push_back(any(rng));
    const std::vector<BYTE> original = Pcm16(values);

    // Each pass takes a fresh document, so both ways of calling start from the same bytes and an
    // empty undo list.
    for (bool viaDispatch : {false, true}) {
        SCOPED_TRACE(viaDispatch ? "Invoke" : "vtable");
        CComPtr<IAudioEditor3> e = Document(44100, 2, 16, original, 3);
        Select(e, 0, frames);
        // With channel 1 unmarked, the odd samples must come back untouched while the even ones
        // are doubled.
        SetOperation(e, 1, false);
        CComPtr<IAudioEditor3Transform> t = Transform(e);
        ASSERT_EQ(t->put_SmoothEnabled(VARIANT_FALSE), S_OK);
        if (viaDispatch) {
            VARIANT arg;
            VariantInit(&arg);
            arg.vt = VT_R4;
            arg.fltVal = 200.0f;
            // One positional argument and no named ones. The 13 passed to Invoke is the dispatch
            // id that must reach Amplify, and the VT_R4 variant carries the same float as the
            // direct call.
            DISPPARAMS params = {&arg, nullptr, 1, 0};
            ASSERT_EQ(t->Invoke(13, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr), S_OK);
        } else {
            // Amplify sits in slot 18 of the interface (the 12th member after IDispatch).
            using Fn = HRESULT (*)(IAudioEditor3Transform*, float);
            // The object begins with its table pointer. IUnknown and IDispatch take slots 0 to 6,
            // so the 12th member after them is 7 + 11 = 18. Adding or moving an interface member
            // before Amplify breaks this call.
            Fn amplify = reinterpret_cast<Fn>((*reinterpret_cast<void***>(t.p))[18]);
            ASSERT_EQ(amplify(t, 200.0f), S_OK);
        }
        const std::vector<BYTE> after = DocumentBytes(e);
        ASSERT_EQ(after.size(), original.size());
        for (int i = 0; i < frames; ++i) {
            // Doubling saturates symmetrically: 20000 gives 40000, clipped to 32767, and -20000
            // gives -32767 rather than -32768.
            ASSERT_EQ(Sample16(after, size_t(2 * i)), std::clamp(2 * values[size_t(2 * i)], -32767, 32767)) << i;
            ASSERT_EQ(Sample16(after, size_t(2 * i + 1)), values[size_t(2 * i + 1)]) << i;
        }
        // The operation must leave exactly one undo step: a single Undo restores the bytes and
        // uses the list up. The channel marking is not part of what is undone.
        EXPECT_TRUE(UndoEnabled(e));
        ASSERT_EQ(e->Undo(), S_OK);
        EXPECT_FALSE(UndoEnabled(e));
        EXPECT_EQ(DocumentBytes(e), original);
        EXPECT_EQ(OperationFlags(e), (std::vector<bool>{true, false}));
    }
}

TEST_F(TransformTest, RefusedValueEndsTheOperationWithInvalidArgument)
{
    const std::vector<BYTE> original = Pcm16(std::vector<int>(2 * 8000, 1000));
    CComPtr<IAudioEditor3> e = Document(8000, 2, 16, original, 3);
    Select(e, 0, 8000);
    SetOperation(e, 1, false);
    // Taken once the document exists, so its own file is in both sets and a leftover of the
    // refused edit would show as a difference.
    const std::set<std::string> folder = TempFolder();
    CComPtr<IAudioEditor3Transform> t = Transform(e);
    // A negative rate or RMS time is refused by the compressor objects.
    EXPECT_EQ(t->Compressor(-20.0f, -50.0f, 10.0f), kInvalidArgument);
    // Here the rate is acceptable and the RMS time of -1 is what gets refused, so the two calls
    // cover both values.
    EXPECT_EQ(t->Expander(-20.0f, 50.0f, -1.0f), kInvalidArgument);
    EXPECT_EQ(DocumentBytes(e), original);
    EXPECT_FALSE(UndoEnabled(e));
    EXPECT_EQ(Status(e), 0);
    EXPECT_EQ(TempFolder(), folder);
    // Compressor and Expander run on every channel whatever the marking, so a refusal too must put
    // back the caller's marking, here channel 0 alone.
    EXPECT_EQ(OperationFlags(e), (std::vector<bool>{true, false}));
    // Accepted values run.
    EXPECT_EQ(t->Compressor(-20.0f, 50.0f, 10.0f), S_OK);
    EXPECT_TRUE(UndoEnabled(e));
    EXPECT_EQ(OperationFlags(e), (std::vector<bool>{true, false}));
}

TEST_F(TransformTest, EnvelopeTakesOnlyMatchingVectorsOfFloats)
{
    CComPtr<IAudioEditor3> e = Document(8000, 1, 16, Pcm16(std::vector<int>(8000, 1000)));
    Select(e, 0, 8000);
    CComPtr<IAudioEditor3Transform> t = Transform(e);
    // Builds a one-dimensional VT_R4 array with lower bound 0, copying 4 bytes per value. The
    // caller owns the result and destroys it.
    auto floats = [](std::vector<float> v) {
        SAFEARRAY* a = SafeArrayCreateVector(VT_R4, 0, ULONG(v.size()));
        if (!v.empty()) std::memcpy(a->pvData, v.data(), 4 * v.size());
        return a;
    };
    SAFEARRAY* times = floats({0, 500, 1000});
    SAFEARRAY* gains = floats({100, 50, 100});
    SAFEARRAY* shorter = floats({100, 50});
    SAFEARRAY* ints = SafeArrayCreateVector(VT_I4, 0, 3);
    // Three elements by one: the total matches the three gains, so it is the second dimension that
    // makes this array unacceptable.
    SAFEARRAYBOUND bounds[2] = {{3, 0}, {1, 0}};
    SAFEARRAY* twoD = SafeArrayCreate(VT_R4, 2, bounds);
    SAFEARRAY* none = nullptr;
    // Two levels of pointer let the cases tell a null array (&none) from a null pointer to an
    // array (nullptr). Both must be refused.
    struct Case {
        SAFEARRAY** times;
        SAFEARRAY** gains;
    };
    for (Case c : {Case{&times, &shorter}, Case{&times, &ints}, Case{&twoD, &gains}, Case{&none, &gains},
                   Case{&times, nullptr}}) {
        EXPECT_EQ(t->Envelope(c.times, c.gains, 1, 10), kInvalidArgument);
        EXPECT_FALSE(UndoEnabled(e));
    }
    // The times and gains that were refused with bad partners are accepted together, which shows
    // that the refusals came from the partners.
    EXPECT_EQ(t->Envelope(&times, &gains, 1, 10), S_OK);
    EXPECT_TRUE(UndoEnabled(e));
    for (SAFEARRAY* a : {times, gains, shorter, ints, twoD}) SafeArrayDestroy(a);
}

TEST_F(TransformTest, CancelInsideTheCopyBeforeTheSelectionChangesNothing)
{
    // Three seconds before the selection: BeginEdit copies them in blocks of one second.
    const std::vector<BYTE> original = Pcm16(std::vector<int>(4 * 8000, 1000));
    CComPtr<IAudioEditor3> e = Document(8000, 1, 16, original);
    // The selection starts at frame 24000, so the edit has three seconds to copy before the effect
    // gets its first block.
    Select(e, 3 * 8000, 4 * 8000);
    EventRecorder events;
    events.editor = e;
    // Event numbers count from 0, so the stop comes from inside the very first BlockOperation.
    events.stopAtBlock = 0;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    const std::set<std::string> folder = TempFolder();
    // A cancelled operation reports S_OK, not an error; the cancel shows in the undo state and the
    // unchanged bytes.
    EXPECT_EQ(Transform(e)->Fade(100.0f, 0.0f), S_OK);
    // The recorder lives on the stack, so it is disconnected before it goes out of scope.
    events.DispEventUnadvise();
    // No further block event follows the stop, yet the end event still comes once, so a listener
    // can close its progress display.
    EXPECT_EQ(events.blocks.size(), 1u);
    EXPECT_EQ(events.ends, 1);
    EXPECT_EQ(Status(e), 0);
    EXPECT_FALSE(UndoEnabled(e));
    EXPECT_EQ(DocumentBytes(e), original);
    EXPECT_EQ(TempFolder(), folder);
}

TEST_F(TransformTest, EditThatCannotBeginReportsMemoryError)
{
    CComPtr<IAudioEditor3> e = Document(8000, 1, 16, Pcm16(std::vector<int>(8000, 1000)));
    Select(e, 0, 8000);
    // The document's file is gone: the edit cannot read it.
    ASSERT_EQ(std::remove(Impl(e)->CurrentRecord()->m_FileName), 0);
    CComPtr<IAudioEditor3Transform> t = Transform(e);
    // Three kinds of operation must fail with the same code, and after each the status has to be
    // idle again, or the next call would return S_OK as busy.
    EXPECT_EQ(t->Fade(100.0f, 0.0f), kMemoryError);
    EXPECT_EQ(t->Amplify(50.0f), kMemoryError);
    EXPECT_EQ(t->Compressor(-10.0f, 50.0f, 10.0f), kMemoryError);
    EXPECT_FALSE(UndoEnabled(e));
    EXPECT_EQ(Status(e), 0);
}

TEST_F(TransformTest, CompressorGivesTheMarkingBackWhenTheEditCannotBegin)
{
    CComPtr<IAudioEditor3> e = Document(8000, 2, 16, Pcm16(std::vector<int>(2 * 8000, 1000)), 3);
    Select(e, 0, 8000);
    // Leaves channel 1 marked alone. The compressor marks both channels for its run, so it has
    // something to restore even though the edit fails at its start.
    SetOperation(e, 0, false);
    ASSERT_EQ(std::remove(Impl(e)->CurrentRecord()->m_FileName), 0);
    EXPECT_EQ(Transform(e)->Compressor(-10.0f, 50.0f, 10.0f), kMemoryError);
    EXPECT_EQ(OperationFlags(e), (std::vector<bool>{false, true}));
    // The count is stored beside the flags, so restoring one without the other would leave them
    // disagreeing.
    EXPECT_EQ(Impl(e)->ChannelsObject()->m_OperationCount, 1);
}

TEST_F(TransformTest, FailedWriteEndsTheEditWithMemoryError)
{
    // Twenty seconds of mono audio; the process may write files of 64 KB at most.
    const std::vector<BYTE> original = Pcm16(std::vector<int>(20 * 8000, 1000));
    CComPtr<IAudioEditor3> e = Document(8000, 1, 16, original);
    Select(e, 0, 20 * 8000);
    const std::set<std::string> folder = TempFolder();
    EventRecorder events;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    // The old limit is kept because it applies to the whole process, including the tests that run
    // later.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, whose default action ends the process. Ignored, the
    // signal lets the write fail with an error that the edit can report.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // The 160000 samples take 320000 bytes, well over 65536, so the copy cannot be completed.
    // Lowering just the soft limit lets the process raise it again without privileges.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked later, so the limit and the signal handler are restored
    // before any expectation can print.
    const HRESULT hr = Transform(e)->Amplify(50.0f);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    events.DispEventUnadvise();
    EXPECT_EQ(hr, kMemoryError);
    EXPECT_EQ(events.ends, 1);
    EXPECT_EQ(Status(e), 0);
    EXPECT_FALSE(UndoEnabled(e));
    EXPECT_EQ(DocumentBytes(e), original);
    EXPECT_EQ(TempFolder(), folder);
}

// Puts PreviewMode 2 from inside the edit's first BlockOperation.
class PreviewSwitcher : public EventRecorder {
public:
    HRESULT BlockOperation(LONG Percent) override
    {
        // The base class records the event, so the list is still empty during the first one and
        // the mode is put just once. Without an editor this is a plain recorder.
        if (blocks.empty() && editor) editor->put_PreviewMode(2);
        return EventRecorder::BlockOperation(Percent);
    }
};

TEST_F(TransformTest, PreviewModePutDuringAnEditDoesNotChangeIt)
{
    std::vector<int> values(2 * 3 * 8000);
    // Values run from 1 to 300, so doubling gives 600 at most and no sample is clipped.
    for (size_t i = 0; i < values.size(); ++i) values[i] = int(i % 300) + 1;
    CComPtr<IAudioEditor3> e = Document(8000, 2, 16, Pcm16(values), 3);
    Select(e, 0, 3 * 8000);
    SetOperation(e, 1, false);
    CComPtr<IAudioEditor3Transform> t = Transform(e);
    ASSERT_EQ(t->put_SmoothEnabled(VARIANT_FALSE), S_OK);
    PreviewSwitcher events;
    events.editor = e;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    // The handler asks for preview mode while the edit is running. The edit must go on under the
    // mode it started with and write its result to the document.
    ASSERT_EQ(t->Amplify(200.0f), S_OK);
    events.DispEventUnadvise();
    const std::vector<BYTE> after = DocumentBytes(e);
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(Sample16(after, i), i % 2 == 0 ? 2 * values[i] : values[i]) << i;
    // An undo step shows that the operation finished as an edit, not as a preview.
    EXPECT_TRUE(UndoEnabled(e));
    Impl(e).SetPreviewMode(0);
}

TEST_F(TransformTest, NothingToDoReturnsOkWithoutEvents)
{
    CComPtr<IAudioEditor3> e = Document(8000, 2, 16, Pcm16(std::vector<int>(2 * 800, 1000)), 3);
    EventRecorder events;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    CComPtr<IAudioEditor3Transform> t = Transform(e);
    // No selection; an empty one; no operation channel; another operation running.
    EXPECT_EQ(t->Amplify(50.0f), S_OK);
    Select(e, 100, 100);
    // Select clears the flag for an empty range. Setting it again gives a selection that is marked
    // as present but has no frames, a different case from no selection at all.
    Impl(e)->CurrentRecord()->m_Selected = 1;
    EXPECT_EQ(t->Normalize(90.0f, VARIANT_FALSE), S_OK);
    Select(e, 0, 800);
    SetOperation(e, 0, false);
    SetOperation(e, 1, false);
    EXPECT_EQ(t->Fade(0.0f, 100.0f), S_OK);
    // Marks a channel again, so that the busy status is the one remaining reason to do nothing.
    SetOperation(e, 0, true);
    // Any running operation blocks the next one; the status is set directly, so no real operation
    // has to be held open.
    Impl(e).SetStatus(45);
    EXPECT_EQ(t->Amplify(50.0f), S_OK);
    EXPECT_EQ(t->Compressor(-10.0f, 50.0f, 10.0f), S_OK);
    Impl(e).SetStatus(0);
    events.DispEventUnadvise();
    EXPECT_TRUE(events.blocks.empty());
    // A call that does nothing must send no end event either, since a listener was never told of a
    // start.
    EXPECT_EQ(events.ends, 0);
    EXPECT_FALSE(UndoEnabled(e));

    // Without a document at all.
    CComPtr<IAudioEditor3> empty = NewEditor();
    // The sub-object exists before any document does, and its operations then return S_OK without
    // touching anything.
    EXPECT_EQ(Transform(empty)->Amplify(50.0f), S_OK);
}

TEST_F(TransformTest, SmoothingPropertiesBelongToTheControl)
{
    CComPtr<IAudioEditor3> e = NewEditor();
    CComPtr<IAudioEditor3Transform> t = Transform(e);
    VARIANT_BOOL on = 0;
    LONG ms = 0;
    ASSERT_EQ(t->get_SmoothEnabled(&on), S_OK);
    ASSERT_EQ(t->get_SmoothTime(&ms), S_OK);
    // A new control starts with smoothing on and a time of 10 ms.
    EXPECT_NE(on, 0);
    EXPECT_EQ(ms, 10);
    // The setters store what they are given: 5 is not turned into VARIANT_TRUE, and the negative
    // time is neither refused nor clamped here.
    ASSERT_EQ(t->put_SmoothEnabled(5), S_OK);
    ASSERT_EQ(t->put_SmoothTime(-7), S_OK);
    ASSERT_EQ(t->get_SmoothEnabled(&on), S_OK);
    ASSERT_EQ(t->get_SmoothTime(&ms), S_OK);
    EXPECT_EQ(on, 5);
    EXPECT_EQ(ms, -7);
    // The value is read back from the control itself, which shows that the Transform object passes
    // it on rather than keeping a copy of its own.
    EXPECT_EQ(Impl(e)->SmoothTime(), -7);
    EXPECT_EQ(t->get_SmoothTime(nullptr), E_POINTER);
}

TEST_F(TransformTest, TransformMadeWithoutAControlFailsEveryMember)
{
    CComPtr<IAudioEditor3Transform> t;
    // Made by class id, the object is never given a control to work on, unlike the one from
    // get_Transform.
    ASSERT_EQ(CoCreateInstance(CLSID_AudioEditor3Transform, nullptr, CLSCTX_ALL, IID_IAudioEditor3Transform,
                               reinterpret_cast<void**>(&t)),
              S_OK);
    VARIANT_BOOL on = 0;
    LONG ms = 0;
    SAFEARRAY* none = nullptr;
    EXPECT_EQ(t->Amplify(50.0f), E_UNEXPECTED);
    EXPECT_EQ(t->Fade(0.0f, 100.0f), E_UNEXPECTED);
    EXPECT_EQ(t->Normalize(90.0f, VARIANT_TRUE), E_UNEXPECTED);
    // The lack of a control is checked before the arguments: null arrays give E_UNEXPECTED here,
    // where an attached object answers with the invalid-argument code.
    EXPECT_EQ(t->Envelope(&none, &none, 1, 10), E_UNEXPECTED);
    EXPECT_EQ(t->Compressor(-10.0f, 50.0f, 10.0f), E_UNEXPECTED);
    EXPECT_EQ(t->Expander(-10.0f, 50.0f, 10.0f), E_UNEXPECTED);
    EXPECT_EQ(t->get_SmoothEnabled(&on), E_UNEXPECTED);
    EXPECT_EQ(t->put_SmoothEnabled(VARIANT_TRUE), E_UNEXPECTED);
    EXPECT_EQ(t->get_SmoothTime(&ms), E_UNEXPECTED);
    EXPECT_EQ(t->put_SmoothTime(5), E_UNEXPECTED);
}

TEST_F(TransformTest, ChannelObjectsGrowWithTheLargestDocument)
{
    CComPtr<IAudioEditor3> e = NewEditor();
    CAudioEditor3TestAccess impl = Impl(e);
    // Counts the filled slots over every effect kind and channel, so it shows how many objects the
    // control holds.
    auto made = [&] {
        int n = 0;
        for (auto& kind : impl.Effects())
            for (auto& slot : kind) n += slot ? 1 : 0;
        return n;
    };
    ASSERT_EQ(e->New(8000, 1, 16, 4), S_OK);
    // One channel needs one object of each kind, 22 in all; a second channel doubles that to 44.
    EXPECT_EQ(made(), 22);
    ASSERT_EQ(e->New(8000, 2, 16, 3), S_OK);
    EXPECT_EQ(made(), 44);
    CComPtr<IAudioAmplify3> second = impl.Effect<IAudioAmplify3>(1);
    ASSERT_EQ(e->New(8000, 1, 16, 4), S_OK);
    // Going back to mono frees nothing. The second channel's objects stay for the next wider
    // document, and the pointer comparison below shows they are the same ones, not replacements.
    EXPECT_EQ(made(), 44);
    EXPECT_EQ(impl.Effect<IAudioAmplify3>(1).p, second.p);
}

TEST_F(TransformTest, MissingEffectClassLeavesNoObjectOfTheFailedCall)
{
    CComPtr<IAudioEditor3> e = NewEditor();
    CAudioEditor3TestAccess impl = Impl(e);
    ASSERT_EQ(e->New(8000, 1, 16, 4), S_OK);
    CComPtr<IAudioAmplify3> first = impl.Effect<IAudioAmplify3>(0);
    const std::string key = "Software\\Classes\\CLSID\\" + GuidToString(CLSID_AudioReverb3);
    // Deletes the registration of a single class, so creation fails part of the way through the
    // set of effects.
    ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, key.c_str()), ERROR_SUCCESS);
    boxes.clear();
    // EXPECT rather than ASSERT: the test must reach the registration that follows, or later tests
    // would not find the class.
    EXPECT_EQ(e->New(8000, 3, 16, 7), HRESULT(0x80040309));
    ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Sonoforge is not registered.");
    EXPECT_EQ(boxes[0].caption, "Wavepane");
    for (int k = 0; k < wavepane::kEffectKindCount; ++k) {
        // Objects from the earlier mono document survive in slot 0, while whatever the failed call
        // had made for channels 1 and 2 is gone again. A half-filled channel would otherwise be
        // taken for complete.
        EXPECT_TRUE(impl.Effects()[k][0]) << k;
        for (int c = 1; c < 18; ++c) EXPECT_FALSE(impl.Effects()[k][c]) << k << " " << c;
    }
    EXPECT_EQ(impl.Effect<IAudioAmplify3>(0).p, first.p);
    // The next document retries; releasing the control releases every object.
    ASSERT_EQ(e->New(8000, 3, 16, 7), S_OK);
    CComPtr<IAudioEnvelope3> last = impl.Effect<IAudioEnvelope3>(2);
    ASSERT_TRUE(last);
    e.Release();
    // Release returns the remaining count, so AddRef followed by Release reads it without changing
    // it. 1 means that the test's own pointer is the last holder.
    first.p->AddRef();
    EXPECT_EQ(first.p->Release(), 1u);
    last.p->AddRef();
    EXPECT_EQ(last.p->Release(), 1u);
}

// ---- The frame with a recording effect -------------------------------------------------------------

class RecordingTest : public TransformTest {
protected:
    void SetUp() override
    {
        TransformTest::SetUp();
        const std::string path = testsupport::LibraryPath("libwavepane_test_effect.so");
        // Points five effect classes at the recording library before any editor exists, so the
        // control's own creation code loads the recorders. Expander needs no entry, as it runs on
        // the compressor class.
        for (const CLSID* clsid : {&CLSID_AudioAmplify3, &CLSID_AudioFade3, &CLSID_AudioEnvelope3,
                                   &CLSID_AudioNormalize3, &CLSID_AudioCompressor3}) {
            const std::string key = "Software\\Classes\\CLSID\\" + GuidToString(*clsid) + "\\InprocServer32";
            ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, key, "", path));
        }
        // The library is loaded once per process, so this handle reaches the same log that the
        // objects created through the registry write to.
        m_Lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(m_Lib) << dlerror();
        m_Log = reinterpret_cast<LogFn>(dlsym(m_Lib, "RecordingEffectLog"))();
        m_Blocks = reinterpret_cast<LogFn>(dlsym(m_Lib, "RecordingEffectBlocks"))();
        m_Reset = reinterpret_cast<ResetFn>(dlsym(m_Lib, "RecordingEffectReset"));
        // The argument selects how the recorder behaves: 0 processes normally, 1 holds samples
        // back until LastArray, 2 makes Process fail. Each call also empties the log.
        m_Reset(0);
    }
    void TearDown() override
    {
        // SetUp may have stopped before the library was opened, in which case there is nothing to
        // close.
        if (m_Lib) dlclose(m_Lib);
        // Registering the real library again overwrites the five redirected paths, so the tests
        // that follow get the real effects.
        ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK);
        TransformTest::TearDown();
    }

    // The log lines of one object.
    std::vector<std::string> Calls(const std::string& who) const
    {
        // The space after the name is part of the match, so "Amplify1" does not pick up
        // "Amplify10". "Amplify0 Process 1" is returned as "Process 1".
        std::vector<std::string> calls;
        for (const std::string& line : *m_Log)
            if (line.compare(0, who.size() + 1, who + " ") == 0) calls.push_back(line.substr(who.size() + 1));
        return calls;
    }
    // Works like Calls, but on the second log, which holds the wave header and the first sample of
    // the arrays an object received.
    std::vector<std::string> Blocks(const std::string& who) const
    {
        std::vector<std::string> lines;
        for (const std::string& line : *m_Blocks)
            if (line.compare(0, who.size() + 1, who + " ") == 0) lines.push_back(line.substr(who.size() + 1));
        return lines;
    }

    using LogFn = const std::vector<std::string>* (*)();
    using ResetFn = void (*)(int);
    void* m_Lib = nullptr;
    // Both logs live inside the library, so these pointers are valid only while m_Lib is open.
    const std::vector<std::string>* m_Log = nullptr;
    const std::vector<std::string>* m_Blocks = nullptr;
    ResetFn m_Reset = nullptr;
};

struct BlockCase {
    int64_t frames;
    // What the effect must see after its set-up calls, which are the same for every length.
    std::vector<std::string> calls;
};

TEST_F(RecordingTest, BlocksOfOneSecondWithLastArrayBeforeTheBlockThatEnds)
{
    // The settings come before Init, so the effect starts its run with its values in place.
    const std::vector<std::string> setup = {"SmoothEnabled=-1", "SmoothTime=10", "pcAmplify=50", "Init"};
    // LastArray has to precede the final Process, because the effect flushes within that call. An
    // exact multiple such as 88200 therefore ends with a full block and gets no empty third one.
    const std::vector<BlockCase> cases = {
        {44101, {"Process 44100", "LastArray=-1", "Process 1"}},
        {88200, {"Process 44100", "LastArray=-1", "Process 44100"}},
        {44100, {"LastArray=-1", "Process 44100"}},
        {1, {"LastArray=-1", "Process 1"}},
    };
    for (const BlockCase& bc : cases) {
        SCOPED_TRACE(bc.frames);
        std::vector<BYTE> pcm = Pcm16(std::vector<int>(size_t(bc.frames + 10), 1000));
        CComPtr<IAudioEditor3> e = Document(44100, 1, 16, pcm);
        // The log is shared by the passes, so it is emptied before each one; otherwise Amplify0
        // would still show the calls of the previous length.
        m_Reset(0);
        // Five frames on either side stay outside the selection, so a result written one frame off
        // would show.
        Select(e, 5, 5 + bc.frames);
        EventRecorder events;
        ASSERT_EQ(events.DispEventAdvise(e), S_OK);
        ASSERT_EQ(Transform(e)->Amplify(50.0f), S_OK);
        events.DispEventUnadvise();
        std::vector<std::string> expected = setup;
        expected.insert(expected.end(), bc.calls.begin(), bc.calls.end());
        EXPECT_EQ(Calls("Amplify0"), expected);
        ASSERT_FALSE(events.blocks.empty());
        // Progress must not go backwards, and the block events stop at 70 percent or below.
        EXPECT_TRUE(std::is_sorted(events.blocks.begin(), events.blocks.end()));
        EXPECT_LE(events.blocks.back(), 70);
        EXPECT_GE(events.blocks.front(), 0);
        EXPECT_EQ(events.ends, 1);
        // The selected frames are halved, the rest is untouched; one undo step.
        const std::vector<BYTE> after = DocumentBytes(e);
        ASSERT_EQ(after.size(), pcm.size());
        for (int64_t i = 0; i < bc.frames + 10; ++i) {
            const bool selected = i >= 5 && i < 5 + bc.frames;
            ASSERT_EQ(Sample16(after, size_t(i)), selected ? 500 : 1000) << i;
        }
        EXPECT_TRUE(UndoEnabled(e));
        EXPECT_EQ(Status(e), 0);
    }
}

TEST_F(RecordingTest, ArraysCarryTheFrameHeaderAndFadeTheFileHeader)
{
    CComPtr<IAudioEditor3> e = Document(22050, 2, 16, std::vector<BYTE>(4 * 100, 0), 3);
    // 100 frames fit in one block, so each object logs a single line.
    Select(e, 0, 100);
    ASSERT_EQ(Transform(e)->Amplify(50.0f), S_OK);
    // Amplify gets each channel as an array of its own, hence one channel in the header. Fade is
    // told the document's two channels instead, though each channel still has its own object.
    EXPECT_EQ(Blocks("Amplify0"), (std::vector<std::string>{"tag=39321 channels=1 rate=22050 first=0"}));
    ASSERT_EQ(Transform(e)->Fade(50.0f, 10.0f), S_OK);
    EXPECT_EQ(Blocks("Fade1"), (std::vector<std::string>{"tag=1 channels=2 rate=22050 first=0"}));
}

TEST_F(RecordingTest, FadeGainsFollowOneLineAcrossTheBlocks)
{
    CComPtr<IAudioEditor3> e = Document(44100, 1, 16, Pcm16(std::vector<int>(110250, 1000)));
    Select(e, 0, 110250);
    m_Reset(0);
    ASSERT_EQ(Transform(e)->Fade(100.0f, 0.0f), S_OK);
    // The 110250 frames are 2.5 blocks, so a full block takes 100 / 2.5 = 40 off the gain: 100 to
    // 60, 60 to 20, then 20 to 0 over the half block. Each block starts at the gain where the last
    // one ended, so no step is heard. Fade also runs with smoothing off, although the control has
    // it on.
    EXPECT_EQ(Calls("Fade0"), (std::vector<std::string>{"SmoothEnabled=0", "SmoothTime=10", "Init", "pcAmplifyLeft=100",
                                                        "pcAmplifyRight=60", "Process 44100", "pcAmplifyLeft=60",
                                                        "pcAmplifyRight=20", "Process 44100", "pcAmplifyLeft=20",
                                                        "pcAmplifyRight=0", "LastArray=-1", "Process 22050"}));

    // A selection shorter than a block: the two gains and LastArray in its only block.
    m_Reset(0);
    Select(e, 0, 1000);
    ASSERT_EQ(Transform(e)->Fade(30.0f, 30.0f), S_OK);
    EXPECT_EQ(Calls("Fade0"), (std::vector<std::string>{"SmoothEnabled=0", "SmoothTime=10", "Init", "pcAmplifyLeft=30",
                                                        "pcAmplifyRight=30", "LastArray=-1", "Process 1000"}));
}

TEST_F(RecordingTest, EnvelopeGetsItsArraysAndTheSelectionDuration)
{
    CComPtr<IAudioEditor3> e = Document(44100, 2, 16, std::vector<BYTE>(4 * 110250, 0), 3);
    Select(e, 0, 110250);
    const float t[] = {0, 1250, 2500}, g[] = {100, 20, 100};
    SAFEARRAY* times = SafeArrayCreateVector(VT_R4, 0, 3);
    SAFEARRAY* gains = SafeArrayCreateVector(VT_R4, 0, 3);
    std::memcpy(times->pvData, t, sizeof t);
    std::memcpy(gains->pvData, g, sizeof g);
    m_Reset(0);
    // The control keeps -4 as given, but the effect must receive 0, as the expected SmoothTime
    // line shows. The second Transform call still sees the setting, since it is stored in the
    // control.
    ASSERT_EQ(Transform(e)->put_SmoothTime(-4), S_OK);
    ASSERT_EQ(Transform(e)->Envelope(&times, &gains, 3, 40), S_OK);
    // The duration is in milliseconds: 110250 / 44100 * 1000 = 2500, the same unit as the times in
    // the array.
    const std::vector<std::string> head = {
        "TimeArray=0,1250,2500", "pcAmplifyArray=100,20,100", "SplineType=3", "Steepness=40",
        "Duration=2500",         "SmoothEnabled=-1",          "SmoothTime=0", "Init"};
    for (const char* who : {"Envelope0", "Envelope1"}) {
        const std::vector<std::string> calls = Calls(who);
        // Checked first, because the range below would run past the end of a shorter list. Only
        // the set-up is compared; the Process lines after it are left out.
        ASSERT_GE(calls.size(), head.size()) << who;
        EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + long(head.size())), head) << who;
    }
    SafeArrayDestroy(times);
    SafeArrayDestroy(gains);

    // One second gives 1000 ms.
    m_Reset(0);
    Select(e, 0, 44100);
    // Two empty arrays match in length and are accepted. They are passed on to the effect, not
    // refused by the host.
    times = SafeArrayCreateVector(VT_R4, 0, 0);
    gains = SafeArrayCreateVector(VT_R4, 0, 0);
    ASSERT_EQ(Transform(e)->Envelope(&times, &gains, 1, 2), S_OK);
    // The divisor is formed in single precision: within a float step of 1000.
    const std::string duration = Calls("Envelope0").at(4);
    ASSERT_EQ(duration.compare(0, 9, "Duration="), 0);
    EXPECT_FLOAT_EQ(std::stof(duration.substr(9)), 1000.0f);
    SafeArrayDestroy(times);
    SafeArrayDestroy(gains);
}

TEST_F(RecordingTest, StopInsideTheThirdBlockEventLeavesEverythingAsItWas)
{
    const std::vector<BYTE> original = Pcm16(std::vector<int>(2 * 3 * 8000, 1000));
    CComPtr<IAudioEditor3> e = Document(8000, 2, 16, original, 3);
    Select(e, 0, 3 * 8000);
    EventRecorder events;
    events.editor = e;
    // Events come once per channel and block: 0 and 1 belong to the first block, so event 2 is
    // channel 0 of the second block. The stop takes effect after event 3, when that block is
    // complete in both channels.
    events.stopAtBlock = 2;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    const std::set<std::string> folder = TempFolder();
    EXPECT_EQ(Transform(e)->Amplify(50.0f), S_OK);
    events.DispEventUnadvise();
    EXPECT_EQ(events.blocks.size(), 4u);  // the block in hand ends with its second channel
    EXPECT_EQ(events.ends, 1);
    EXPECT_EQ(Status(e), 0);
    EXPECT_FALSE(UndoEnabled(e));
    EXPECT_EQ(DocumentBytes(e), original);
    EXPECT_EQ(TempFolder(), folder);
    EXPECT_EQ(Calls("Amplify0").back(), "Process 8000");
    EXPECT_EQ(Calls("Amplify0").size(), 6u);  // four set-up calls and two blocks
}

TEST_F(RecordingTest, HeldBackSamplesComeOutAtTheLastBlock)
{
    std::vector<int> values(2 * 20000);
    // Values from -1000 to 999 can be doubled without clipping, and neighbouring samples differ,
    // so swapped channels would show.
    for (size_t i = 0; i < values.size(); ++i) values[i] = int(i % 2000) - 1000;
    const std::vector<BYTE> original = Pcm16(values);
    CComPtr<IAudioEditor3> e = Document(8000, 2, 16, original, 3);
    Select(e, 100, 19900);
    m_Reset(1);  // every sample held until LastArray
    EventRecorder events;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    ASSERT_EQ(Transform(e)->Amplify(200.0f), S_OK);
    events.DispEventUnadvise();
    // The 19800 selected frames split into 8000, 8000 and 3800. The first two calls give nothing
    // back, so the host must write as many samples as it receives, not as many as it sent.
    EXPECT_EQ(Calls("Amplify0"),
              (std::vector<std::string>{"SmoothEnabled=-1", "SmoothTime=10", "pcAmplify=200", "Init", "Process 8000",
                                        "Process 8000", "LastArray=-1", "Process 3800"}));
    const std::vector<BYTE> after = DocumentBytes(e);
    ASSERT_EQ(after.size(), original.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t frame = i / 2;
        // The frames after the selection must still follow at their old place, which fails if the
        // held samples are lost or written twice.
        const int expected = frame >= 100 && frame < 19900 ? 2 * values[i] : values[i];
        ASSERT_EQ(Sample16(after, i), expected) << i;
    }
    EXPECT_EQ(events.ends, 1);
    EXPECT_TRUE(UndoEnabled(e));
}

TEST_F(RecordingTest, FailedProcessLeavesTheDocumentUnchanged)
{
    const std::vector<BYTE> original = Pcm16(std::vector<int>(2 * 20000, 1000));
    CComPtr<IAudioEditor3> e = Document(8000, 2, 16, original, 3);
    Select(e, 0, 20000);
    m_Reset(2);
    EventRecorder events;
    ASSERT_EQ(events.DispEventAdvise(e), S_OK);
    const std::set<std::string> folder = TempFolder();
    // A failing effect does not turn into an error code: the call returns S_OK and the edit is
    // dropped.
    EXPECT_EQ(Transform(e)->Amplify(200.0f), S_OK);
    events.DispEventUnadvise();
    EXPECT_EQ(Calls("Amplify0").back(), "Process 8000");
    // Channel 1 may have been set up or not, but it must not have processed anything after channel
    // 0 failed.
    EXPECT_TRUE(Calls("Amplify1").empty() || Calls("Amplify1").back() == "Init");
    EXPECT_EQ(events.ends, 1);
    EXPECT_EQ(DocumentBytes(e), original);
    EXPECT_FALSE(UndoEnabled(e));
    EXPECT_EQ(TempFolder(), folder);
}

TEST_F(RecordingTest, CompressorRunsEveryChannelAndGivesTheMarkingBack)
{
    CComPtr<IAudioEditor3> e = Document(8000, 3, 16, Pcm16(std::vector<int>(3 * 1000, 1000)), 7);
    Select(e, 0, 1000);
    // Channel 0 alone stays marked, yet three objects are expected to run below.
    SetOperation(e, 1, false);
    SetOperation(e, 2, false);
    m_Reset(0);
    ASSERT_EQ(Transform(e)->Expander(-30.0f, 40.0f, 25.0f), S_OK);
    // TypeEffect=2 is what tells the shared compressor object to work as the expander.
    const std::vector<std::string> expected = {"SmoothEnabled=-1", "SmoothTime=10", "TypeEffect=2", "dbThreshold=-30",
                                               "Rate=40",          "RMSTime=25",    "Init",         "LastArray=-1",
                                               "Process 1000"};
    for (const char* who : {"Compressor0", "Compressor1", "Compressor2"}) EXPECT_EQ(Calls(who), expected) << who;
    // The wider marking was temporary: afterwards both the flags and the count are what the caller
    // had set.
    EXPECT_EQ(OperationFlags(e), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(Impl(e)->ChannelsObject()->m_OperationCount, 1);
}

TEST_F(RecordingTest, TwentyFourBitLevelsFollowTheSampleScale)
{
    // The sample 1 (bytes 01 00 00): 1.0 at 24-bit scale, 256.0 left-justified.
    CComPtr<IAudioEditor3> e = Document(8000, 1, 24, {0x01, 0x00, 0x00, 0x01, 0x00, 0x00});
    Select(e, 0, 2);
    ASSERT_EQ(Transform(e)->Normalize(90.0f, VARIANT_FALSE), S_OK);
    ASSERT_EQ(Transform(e)->Compressor(-10.0f, 50.0f, 10.0f), S_OK);
    ASSERT_EQ(Transform(e)->Amplify(100.0f), S_OK);
    // Normalize and Compressor receive the sample as 1, while Amplify receives it shifted up by 8
    // bits, 1 * 256 = 256. Mixing up the two scales would put levels off by a factor of 256.
    EXPECT_EQ(Blocks("Normalize0"), (std::vector<std::string>{"tag=39321 channels=1 rate=8000 first=1"}));
    EXPECT_EQ(Blocks("Compressor0"), (std::vector<std::string>{"tag=39321 channels=1 rate=8000 first=1"}));
    EXPECT_EQ(Blocks("Amplify0"), (std::vector<std::string>{"tag=39321 channels=1 rate=8000 first=256"}));
    // Each way back undoes its own scaling, so the three edits in a row leave the bytes as they
    // were.
    EXPECT_EQ(DocumentBytes(e), (std::vector<BYTE>{0x01, 0x00, 0x00, 0x01, 0x00, 0x00}));
}

TEST_F(RecordingTest, PreviewTakesLiveValuesOnlyForItsOwnOperation)
{
    // The preview plays: a device that takes the blocks.
    devicetest::UiApartment();
    // The preview needs an output device, so the test's own one is put in place before playback
    // starts.
    devicetest::UseTestAlsa();
    CComPtr<IAudioEditor3> e = Document(8000, 2, 16, Pcm16(std::vector<int>(2 * 1000, 1000)), 3);
    Select(e, 0, 1000);
    CComPtr<IAudioEditor3Transform> t = Transform(e);
    ASSERT_EQ(e->put_PreviewMode(1), S_OK);
    m_Reset(0);
    t->Amplify(150.0f);
    // The preview keeps running after the call returns, so the status stays at 43 instead of going
    // back to 0.
    EXPECT_EQ(Status(e), 43);
    // Playback starts with two blocks of 100 ms of the 125 ms selection.
    EXPECT_EQ(Calls("Amplify0"), (std::vector<std::string>{"SmoothEnabled=-1", "SmoothTime=10", "pcAmplify=150", "Init",
                                                           "Process 800", "LastArray=-1", "Process 200"}));
    m_Reset(0);
    // During its own preview, Amplify just hands the new gain to both channel objects, with no
    // Init and no Process. The Fade that follows belongs to another operation, so it returns S_OK
    // and leaves no line in the log.
    EXPECT_EQ(t->Amplify(75.0f), S_OK);
    EXPECT_EQ(t->Fade(0.0f, 100.0f), S_OK);
    EXPECT_EQ(*m_Log, (std::vector<std::string>{"Amplify0 pcAmplify=75", "Amplify1 pcAmplify=75"}));
    Impl(e).SetStatus(48);  // a compressor preview: the expander finds it busy
    m_Reset(0);
    EXPECT_EQ(t->Expander(-10.0f, 50.0f, 10.0f), S_OK);
    EXPECT_EQ(t->Compressor(-12.0f, 60.0f, 20.0f), S_OK);
    // The whole log is compared, so it also shows that Expander wrote nothing. Compressor sends
    // its three values channel by channel and does not send TypeEffect again.
    EXPECT_EQ(*m_Log, (std::vector<std::string>{"Compressor0 dbThreshold=-12", "Compressor0 Rate=60",
                                                "Compressor0 RMSTime=20", "Compressor1 dbThreshold=-12",
                                                "Compressor1 Rate=60", "Compressor1 RMSTime=20"}));
    // The status was set by hand, so it is cleared by hand, along with the preview mode, before
    // the control is released.
    Impl(e).SetStatus(0);
    Impl(e).SetPreviewMode(0);
    // A preview leaves no undo step, whatever values were changed while it ran.
    EXPECT_FALSE(UndoEnabled(e));
}

}  // namespace
