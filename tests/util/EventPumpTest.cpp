#include "util/EventPump.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// Work run aside waits for an event of the calling thread: it ends at once when the caller goes
// on dispatching its events meanwhile, and only at its time limit when the caller is frozen.
TEST(EventPumpTest, WorkRunsAsideWhileTheCallersEventsGoOn)
{
    std::atomic<bool> eventSeen = false;
    QTimer::singleShot(0, [&] { eventSeen = true; });
    std::thread::id ranOn;
    bool sawEvent = false;
    RunPumping([&] {
        ranOn = std::this_thread::get_id();
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!eventSeen && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sawEvent = eventSeen;
    });
    EXPECT_TRUE(sawEvent);
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

// Off the application's thread there are no events to dispatch: the work runs on the caller.
TEST(EventPumpTest, WorkCalledOffTheApplicationsThreadRunsOnTheCaller)
{
    std::thread caller([] {
        std::thread::id ranOn;
        RunPumping([&] { ranOn = std::this_thread::get_id(); });
        EXPECT_EQ(ranOn, std::this_thread::get_id());
    });
    caller.join();
}
