/*
 * Checks that a set event lets one wait through, that two sets do not add up to two, and that a
 * blocked wait ends on a set or a stop request from another thread.
 */
#include <chrono>
#include <gtest/gtest.h>
#include <stop_token>
#include <thread>

#include "runtime/threads/AutoResetEvent.h"
#include "support/StateWait.h"

using namespace std::chrono_literals;

TEST(AutoResetEvent, OneWaitTakesASetAndResetTakesItBack)
{
    AutoResetEvent event;
    event.Set();
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.Wait(10));
}

TEST(AutoResetEventConcurrency, AWaitEndsOnASetFromAnotherThreadOrEarlyOnAStopRequest)
{
    AutoResetEvent event;
    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        event.Set();
    });
    EXPECT_TRUE(event.Wait(cStateWait.count()));
    setter.join();

    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(20ms);
        stop.request_stop();
    });
    auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.Wait(cStateWait.count(), stop.get_token()));
    // A stopped wait returns false just as one that times out does, so only the elapsed time tells
    // them apart.
    EXPECT_LT(std::chrono::steady_clock::now() - began, cStateWait);
    stopper.join();
}
