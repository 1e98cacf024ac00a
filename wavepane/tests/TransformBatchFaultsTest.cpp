// BatchProcess against a batch component of the tests: the blocks the media frame carries to it,
// and the results it must refuse (another format, shorter than a header).
#include "TransformFixture.h"
#include "interfaces/suite_batch.h"
#include "platform/registry/registry.h"

#include <dlfcn.h>

#include <random>

namespace {

using namespace transformtest;

constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x80040307);
constexpr int kRate = 8000;
constexpr int64_t kFirst = kRate / 4;  // the selection starts at 0.25 s
constexpr int64_t kEnd = kFirst + 5 * kRate / 2;  // and lasts 2.5 s
const char* const kList =
    "<effects><effect name=\"Amplify\"><param name=\"pcAmplify\" value=\"150\"/></effect></effects>";

// The fake's modes.
enum { kNegate = 0, kOtherRate = 1, kShortSecond = 2 };

class BatchFaultsTest : public TransformTest {
protected:
    void SetUp() override
    {
        TransformTest::SetUp();
        const std::string path = testsupport::LibraryPath("libwavepane_test_batch.so");
        const std::string key = "Software\\Classes\\CLSID\\" + GuidToString(CLSID_BatchTransform3) + "\\InprocServer32";
        ASSERT_TRUE(RegWriteString(HKEY_CURRENT_USER, key, "", path));
        m_Lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(m_Lib) << dlerror();
        m_Frames = reinterpret_cast<FramesFn>(dlsym(m_Lib, "FakeBatchFrames"))();
        m_Reset = reinterpret_cast<ResetFn>(dlsym(m_Lib, "FakeBatchReset"));
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> any(-20000, 20000);
        for (int64_t i = 0; i < 2 * 3 * kRate; ++i) values.push_back(any(rng));
        original = Pcm16(values);
    }
    void TearDown() override
    {
        if (m_Lib) dlclose(m_Lib);
        ASSERT_EQ(testsupport::RegisterServer("libsuite.so"), S_OK);
        TransformTest::TearDown();
    }
    // A stereo 16-bit document of 3 s with 2.5 s selected, run through the fake in that mode.
    HRESULT Run(int mode, CComPtr<IAudioEditor3>& e)
    {
        m_Reset(mode);
        e = Document(kRate, 2, 16, original, 3);
        Select(e, kFirst, kEnd);
        return Transform(e)->BatchProcess(CComBSTR(kList));
    }
    // The original samples with frames [from, to) negated.
    std::vector<BYTE> NegatedBetween(int64_t from, int64_t to) const
    {
        std::vector<int> v = values;
        for (int64_t i = 2 * from; i < 2 * to; ++i) v[size_t(i)] = -v[size_t(i)];
        return Pcm16(v);
    }

    using FramesFn = const std::vector<std::string>* (*)();
    using ResetFn = void (*)(int);
    void* m_Lib = nullptr;
    const std::vector<std::string>* m_Frames = nullptr;
    ResetFn m_Reset = nullptr;
    std::vector<int> values;
    std::vector<BYTE> original;
};

TEST_F(BatchFaultsTest, TheFrameCarriesOneSecondBlocksWithTheirStartTimes)
{
    CComPtr<IAudioEditor3> e;
    ASSERT_EQ(Run(kNegate, e), S_OK);
    // 1 s of stereo 16-bit at 8 kHz is 32000 bytes, behind an 18-byte header.
    EXPECT_EQ(*m_Frames, (std::vector<std::string>{
                             "start=0 duration=1000 size=32018 rate=8000 channels=2 bits=16",
                             "start=1000 duration=1000 size=32018 rate=8000 channels=2 bits=16",
                             "start=2000 duration=500 size=16018 rate=8000 channels=2 bits=16",
                         }));
    EXPECT_TRUE(DocumentBytes(e) == NegatedBetween(kFirst, kEnd));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(BatchFaultsTest, AResultOfAnotherFormatIsRefusedAndTheDocumentKept)
{
    CComPtr<IAudioEditor3> e;
    EXPECT_EQ(Run(kOtherRate, e), kInvalidOperation);
    EXPECT_EQ(m_Frames->size(), 1u);
    EXPECT_TRUE(DocumentBytes(e) == original);
    EXPECT_EQ(Impl(e)->SampleRate(), kRate);
    EXPECT_FALSE(UndoEnabled(e));
}

TEST_F(BatchFaultsTest, AResultShorterThanItsHeaderEndsTheRunKeepingTheRest)
{
    CComPtr<IAudioEditor3> e;
    ASSERT_EQ(Run(kShortSecond, e), S_OK);
    EXPECT_EQ(m_Frames->size(), 2u);
    // The first block processed, everything after it as it was: no frame lost or added.
    const std::vector<BYTE> after = DocumentBytes(e);
    ASSERT_EQ(after.size(), original.size());
    EXPECT_TRUE(after == NegatedBetween(kFirst, kFirst + kRate));
}

}  // namespace
