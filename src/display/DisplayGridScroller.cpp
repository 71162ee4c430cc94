/*
 * Adds time to the page count of each registered grid from one background thread, which the first
 * registration starts. Registering, unregistering and the pass share one lock, so once Unregister
 * returns, no pass is still using that grid.
 */
#include "display/DisplayGridScroller.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "display/DisplayGrid.h"
#include "runtime/errors/VantrelException.h"
#include "runtime/locks/Mutex.h"
#include "runtime/threads/NamedThread.h"

DisplayGridScroller gDisplayGridScroller(true);

DisplayGridScroller::DisplayGridScroller(bool withThread)
    : withThread(withThread), gridArrayMutex(NewMutex("DisplayGridScrollerGridArrayMutex"))
{
}

void DisplayGridScroller::Register(DisplayGrid* grid)
{
    MutexGuard guard(gridArrayMutex);
    if (withThread && !thread)
        thread = CreateNamedThread("DisplayGridScrollerThread", [this](std::stop_token stop) {
            std::mutex sleepMutex;
            std::condition_variable_any wake;
            std::unique_lock lock(sleepMutex);
            while (!stop.stop_requested()) {
                Tick();
                // The condition is never true, so the wait lasts a full tick unless a stop request
                // wakes it early.
                wake.wait_for(lock, stop, std::chrono::milliseconds(cTickMs), [] { return false; });
            }
        });
    if (count < cMaxGrids)
        grids[count++] = grid;
}

void DisplayGridScroller::Unregister(DisplayGrid* grid)
{
    MutexGuard guard(gridArrayMutex);
    // Closes the gap in place, keeping the order of the others; a grid that was not registered
    // changes nothing.
    DisplayGrid** end = std::remove(grids, grids + count, grid);
    std::fill(end, grids + count, nullptr);
    count = static_cast<uint8_t>(end - grids);
}

void DisplayGridScroller::Tick()
{
    MutexGuard guard(gridArrayMutex);
    try {
        // Four ticks make 20052 ms and the fifth 25065, so a count begun at 0 passes 23999 on the
        // fifth.
        for (int i = 0; i < count; ++i)
            grids[i]->CountTowardsPageTurn(cTickMs);
    } catch (const VantrelException&) {
        // A grid's error ends this pass; the next tick tries again.
    }
}
