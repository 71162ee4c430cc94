/*
 * Supplies a millisecond count and the local wall time, each through a Source that calls the real
 * clock unless a replacement is set. The getters read their Source and the setters replace its
 * function, at any time and from any thread.
 */
#include "runtime/system/Clock.h"

#include <atomic>
#include <ctime>
#include <mutex>

namespace {

int32_t RealTimeMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // For example, 5 s and 250000000 ns give 5250. The low 32 bits are then returned as signed, so
    // the value turns negative after 2^31 ms, about 24.8 days.
    uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

LocalTime RealLocalTime()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm parts{};
    localtime_r(&now.tv_sec, &parts);
    // The tm structure counts years from 1900 and months from 0.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
            parts.tm_min,         parts.tm_sec,     static_cast<int>(now.tv_nsec / 1000000)};
}

// A clock that a test may replace; the flag keeps the real clock free of locking. Never destroyed,
// as threads that outlive the globals still stamp their traces.
template <typename T, T (*real)()>
class Source {
public:
    T Read()
    {
        if (!replaced.load(std::memory_order_acquire))
            return real();
        // The function is copied under the lock but called outside it, so that a replacement may
        // itself use this Source without a deadlock.
        std::function<T()> copy;
        {
            std::lock_guard lock(mutex);
            copy = replacement;
        }
        // The copy is empty when Replace restored the real clock between the flag check and the
        // lock.
        return copy ? copy() : real();
    }

    void Replace(std::function<T()> source)
    {
        std::lock_guard lock(mutex);
        // Set before the move, after which source no longer tells whether it held a function.
        replaced = static_cast<bool>(source);
        replacement = std::move(source);
    }

private:
    std::mutex mutex;
    std::atomic<bool> replaced{false};
    std::function<T()> replacement;
};

Source<int32_t, RealTimeMs>& TimeMsSource()
{
    static auto* source = new Source<int32_t, RealTimeMs>;
    return *source;
}

Source<LocalTime, RealLocalTime>& LocalTimeSource()
{
    static auto* source = new Source<LocalTime, RealLocalTime>;
    return *source;
}

}  // namespace

int32_t GetTimeMs()
{
    return TimeMsSource().Read();
}

LocalTime GetLocalTime()
{
    return LocalTimeSource().Read();
}

void SetTimeMsSource(std::function<int32_t()> source)
{
    TimeMsSource().Replace(std::move(source));
}

void SetLocalTimeSource(std::function<LocalTime()> source)
{
    LocalTimeSource().Replace(std::move(source));
}
