/*
 * Checks the queue through which any thread hands closures to the UI thread, which is the thread
 * the tests run on. Closures are posted from worker threads or from inside other closures, then
 * run by an explicit pump or by Qt's own event loop. The Apartment is a single shared instance, so
 * the fixture empties its queue before each test to keep closures from leaking between them.
 */
#include "platform/ui/Apartment.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

using platform::ui::Apartment;

namespace {

// QCoreApplication keeps references to argc and argv, so both are static and outlive the call. The
// application is created on first use and deliberately shared by all tests here.
QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "platform_ui_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

class ApartmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        Apartment::Instance().PumpPending();
    }
    Apartment& apartment = Apartment::Instance();
};

}  // namespace

TEST_F(ApartmentTest, ClosuresFromOtherThreadsRunOnTheUiThreadInPostingOrder)
{
    ASSERT_TRUE(apartment.IsUiThread());
    std::vector<int> order;
    std::atomic<int> offThread{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                apartment.Post([&, t, i] {
                    if (!apartment.IsUiThread()) ++offThread;
                    // The vector needs no lock as long as closures run on the UI thread alone. The
                    // value names its origin: thread 2's closure 7 stores 2007, which splits back
                    // into 2 and 7.
                    order.push_back(t * 1000 + i);
                });
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_TRUE(apartment.PumpUntil([&] { return order.size() == 200; }, std::chrono::seconds(5)));
    EXPECT_EQ(offThread, 0);
    // Each thread's closures keep the order that thread posted them in.
    for (int t = 0; t < 4; ++t) {
        int last = -1;
        for (int v : order) {
            if (v / 1000 != t) continue;
            EXPECT_GT(v % 1000, last);
            last = v % 1000;
        }
        EXPECT_EQ(last, 49);
    }
}

TEST_F(ApartmentTest, ClosuresNeverNestAndAThrowingClosureDoesNotStopTheRest)
{
    std::vector<std::string> log;
    apartment.Post([&] {
        log.push_back("first begins");
        apartment.Post([&] { log.push_back("posted inside"); });
        EXPECT_EQ(apartment.PumpPending(), 0u) << "a pump inside a closure runs nothing";
        EXPECT_FALSE(apartment.PumpUntil([] { return false; }, std::chrono::seconds(10))) << "and does not wait";
        log.push_back("first ends");
    });
    apartment.Post([] { throw std::runtime_error("closure failure"); });
    apartment.Post([&] { log.push_back("after the throw"); });
    // The three are the first closure, the throwing one, which still counts, and the one after it.
    EXPECT_EQ(apartment.PumpPending(), 3u) << "closures posted during the pump wait for the next one";
    EXPECT_EQ(apartment.PumpPending(), 1u);
    EXPECT_EQ(log, (std::vector<std::string>{"first begins", "first ends", "after the throw", "posted inside"}));
}

TEST_F(ApartmentTest, PumpUntilGivesUpAfterTheTimeout)
{
    bool ran = false;
    // The condition is never met, so only the timeout can end this call.
    EXPECT_FALSE(apartment.PumpUntil([] { return false; }, std::chrono::milliseconds(30)));
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        apartment.Post([&] { ran = true; });
    });
    EXPECT_TRUE(apartment.PumpUntil([&] { return ran; }, std::chrono::seconds(10)));
    late.join();
}

TEST_F(ApartmentTest, QtEventLoopRunsPostedClosures)
{
    std::vector<int> seen;
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) apartment.Post([&seen, i] { seen.push_back(i); });
        apartment.Post([] { QCoreApplication::quit(); });
    });
    // Joined before the loop starts, so all four closures are already queued. The quit was posted
    // last; the loop therefore ends only after the three numbers are stored.
    poster.join();
    QTimer::singleShot(10000, [] { QCoreApplication::quit(); });  // never hang
    QCoreApplication::exec();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(apartment.PendingCount(), 0u);
}

TEST_F(ApartmentTest, PumpsFromOtherThreadsRunNothing)
{
    bool ran = false;
    apartment.Post([&] { ran = true; });
    // Starts at 1 so that the 0 expected below can only come from the pump's answer.
    size_t ranElsewhere = 1;
    std::thread other([&] { ranElsewhere = apartment.PumpPending(); });
    other.join();
    EXPECT_EQ(ranElsewhere, 0u);
    EXPECT_FALSE(ran);
    apartment.PumpPending();
    EXPECT_TRUE(ran);
}
