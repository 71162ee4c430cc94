#pragma once

#include <cstdint>

class DisplayGrid;
class Mutex;
class NamedThread;

// Turns the pages of the display grids that have more rows than fit: every 5013 ms it counts time
// towards each registered grid's next page turn.
class DisplayGridScroller {
public:
    static constexpr int cMaxGrids = 5;
    static constexpr int32_t cTickMs = 5013;

    // Without a thread, only Tick turns pages (tests drive it so).
    explicit DisplayGridScroller(bool withThread);
    // The lock and the thread live for the rest of the run.
    ~DisplayGridScroller() = default;
    DisplayGridScroller(const DisplayGridScroller&) = delete;
    DisplayGridScroller& operator=(const DisplayGridScroller&) = delete;

    // A sixth grid is not added and never turns pages.
    void Register(DisplayGrid* grid);
    void Unregister(DisplayGrid* grid);
    // One pass of the thread: every registered grid counts one tick, under the grid-array lock.
    void Tick();

private:
    bool withThread;
    Mutex* gridArrayMutex;
    NamedThread* thread = nullptr;
    uint8_t count = 0;
    DisplayGrid* grids[cMaxGrids] = {};
};

extern DisplayGridScroller gDisplayGridScroller;
