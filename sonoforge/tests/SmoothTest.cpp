// Edge cross-fades counted in samples, also for blocks whose size in bytes passes 2^31.
#include "sonoforge/Smooth.h"

#include <gtest/gtest.h>
#include <cmath>
#include <sys/mman.h>

namespace {

// A block of `samples` doubles reserved but not committed: only the pages a test touches cost memory.
class SparseBlock {
public:
    explicit SparseBlock(size_t samples) : m_bytes(samples * sizeof(double))
    {
        void* p = mmap(nullptr, m_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        m_data = p == MAP_FAILED ? nullptr : static_cast<double*>(p);
    }
    ~SparseBlock()
    {
        if (m_data) munmap(m_data, m_bytes);
    }
    double* data() const { return m_data; }

private:
    size_t m_bytes;
    double* m_data = nullptr;
};

constexpr double kPi = 3.141592653589793;

TEST(Smooth, CrossFadesAtBothEndsOfABlockAbove2To28Samples)
{
    const uint32_t N = (1u << 28) + 12345, L = 1000;
    SparseBlock dry(N), wet(N);
    ASSERT_TRUE(dry.data() && wet.data());
    for (uint32_t i = 0; i < L; ++i) {
        dry.data()[i] = dry.data()[N - L + i] = 1.0;
        wet.data()[i] = wet.data()[N - L + i] = -1.0;
    }
    wet.data()[L] = wet.data()[N - L - 1] = 5.0;  // outside both blends

    CSmooth s;
    ASSERT_TRUE(s.SaveHead(dry.data(), N, L));
    ASSERT_TRUE(s.SaveTail(dry.data(), N, L));
    EXPECT_EQ(s.HeadCount(), L);
    EXPECT_EQ(s.TailCount(), L);
    ASSERT_TRUE(s.BlendHead(wet.data(), N));
    ASSERT_TRUE(s.BlendTail(wet.data(), N));
    // Head: y = (1 - w) dry + w wet, tail: y = w dry + (1 - w) wet, w = sin(i pi / 2L).
    for (uint32_t i : {0u, 1u, 250u, 500u, 999u}) {
        const double w = std::sin(i * kPi / (2.0 * L));
        EXPECT_DOUBLE_EQ(wet.data()[i], 1.0 - 2.0 * w) << i;
        EXPECT_DOUBLE_EQ(wet.data()[N - L + i], 2.0 * w - 1.0) << i;
    }
    EXPECT_EQ(wet.data()[L], 5.0);
    EXPECT_EQ(wet.data()[N - L - 1], 5.0);
}

TEST(Smooth, LengthIsTheSmoothingTimeLimitedToAQuarterOfTheBlock)
{
    EXPECT_EQ(CSmooth::Length(44100, 10, 100000), 441);
    EXPECT_EQ(CSmooth::Length(44100, 10, 1000), 250);
    EXPECT_EQ(CSmooth::Length(44100, 10, (1u << 28) + 12345), 441);
}

}  // namespace
