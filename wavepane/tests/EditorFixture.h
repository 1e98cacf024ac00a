// A registry store with Sonoforge, the suite's components and Wavepane, controls made through
// CoCreateInstance, and a recorder of message boxes.
#pragma once

#include "platform/testsupport/testsupport.h"
#include "wavepane/document/AudioEditor3TestAccess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editortest {

struct Box {
    std::string text, caption;
    UINT type;
};

class EditorTest : public ::testing::Test {
protected:
    // Runs once per suite and not before each test, so a test that removes registry entries has to
    // register them again before it ends.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(testsupport::RegisterServer("libsonoforge.so"), S_OK);
        ASSERT_EQ(testsupport::RegisterServer("libsuite.so"), S_OK);
        ASSERT_EQ(testsupport::RegisterServer("libwavepane.so"), S_OK);
    }
    void SetUp() override
    {
        boxes.clear();
        // The handler captures this, so TearDown must put the previous one back before the fixture
        // is destroyed. IDOK lets the code that raised the box continue without a user.
        previous = SetMessageBoxHandler([this](HWND, const std::string& t, const std::string& c, UINT type) {
            boxes.push_back({t, c, type});
            return IDOK;
        });
    }
    void TearDown() override { SetMessageBoxHandler(previous); }

    static CComPtr<IAudioEditor3> NewEditor(HRESULT* result = nullptr)
    {
        CComPtr<IAudioEditor3> e;
        HRESULT hr =
            CoCreateInstance(CLSID_AudioEditor3, nullptr, CLSCTX_ALL, IID_IAudioEditor3, reinterpret_cast<void**>(&e));
        if (result) *result = hr;
        return e;
    }
    // i gives up its reference on return, so the caller keeps e alive while it uses the result. An
    // object without the internal interface yields a null editor.
    static CAudioEditor3TestAccess Impl(IAudioEditor3* e)
    {
        CComPtr<IAudioEditor3Internal> i;
        e->QueryInterface(IID_IAudioEditor3Internal, reinterpret_cast<void**>(&i));
        return i ? i->Editor() : nullptr;
    }
    static std::string Str(BSTR s)
    {
        std::string t = BstrToUtf8(s);
        SysFreeString(s);
        return t;
    }

    std::vector<Box> boxes;
    MessageBoxHandler previous;
};

// Records every event of _IAudioEditor3Events and can call Stop inside BlockOperation.
class EventRecorder : public IDispEventImpl<_IAudioEditor3EventsHandler> {
public:
    HRESULT BlockOperation(LONG Percent) override
    {
        blocks.push_back(Percent);
        // The percentage is stored before the comparison, so stopAtBlock 0 stops in the first
        // block, 1 in the second, and -1 never does. Stop runs inside the event, before the code
        // that fired it has continued.
        if (stopAtBlock >= 0 && int(blocks.size()) > stopAtBlock && editor) editor->Stop();
        return S_OK;
    }
    HRESULT EndOperation() override
    {
        ++ends;
        return S_OK;
    }
    HRESULT ChangeMarker(LONG Num) override
    {
        changed.push_back(Num);
        return S_OK;
    }
    std::vector<LONG> blocks;
    std::vector<LONG> changed;
    int ends = 0;
    int stopAtBlock = -1;
    // A plain pointer without a reference: the test must keep the control alive while events can
    // arrive.
    IAudioEditor3* editor = nullptr;
};

}  // namespace editortest
