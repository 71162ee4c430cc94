#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Mutex;

enum HeatBoardType : uint8_t {
    HeatBoardType_None = 0,
    HeatBoardType_SerialPort = 1,      // one byte: the race number in BCD
    HeatBoardType_AdvancedSerial = 2,  // a text frame: round, race, clock and the leading cars
};

// The board at the track that shows which race is on and, the advanced kind, the clock and the
// first ten cars. Opened and closed on the user-interface thread; driven by the display's thread.
class HeatBoard {
public:
    static constexpr uint8_t cNoPort = 255;
    static constexpr uint8_t cNoCar = 255;
    static constexpr int cLeaderCount = 10;

    HeatBoard();
    ~HeatBoard();
    HeatBoard(const HeatBoard&) = delete;
    HeatBoard& operator=(const HeatBoard&) = delete;

    // Opens the board the settings name.
    void ApplySettings();
    // The settings screen's choices: opened, reopened or closed at once, then stored in the settings.
    // ResourceClashException (48) for a port another device holds; a port that cannot be opened
    // raises InvalidPortException (18) and leaves the settings at no heat board.
    void SetType(uint8_t type);
    void SetPort(uint8_t port);
    uint8_t GetType() const;
    uint8_t GetPort() const;

    // A race was selected; a type 1 board gets its number, a type 2 board the whole frame.
    void SetRace(uint8_t race, uint8_t round);
    // The countdown or race seconds; -1 is ignored.
    void SetTime(int32_t seconds);
    // A car crossed the loop.
    void Refresh();

private:
    struct Leader {
        uint8_t car = cNoCar;
        uint16_t laps = 0;
        bool improved = false;
    };

    void Open(uint8_t newType, uint8_t newPort);
    void Close();
    void RebuildLeaders();
    // "[round:race:minutes:seconds:cars,:laps,:improved cars,:]", numbers counted from 1.
    std::string MakeFrame() const;
    // Writes to the board while it is open with that type; a board closed meanwhile gets nothing.
    void Send(uint8_t forType, const void* bytes, size_t count);
    void SendFrame();

    // "HeatBoardMutex": the type and port, held by each write so a port is never closed or handed
    // to another device under it.
    Mutex* mutex;
    uint8_t type = HeatBoardType_None;
    uint8_t port = cNoPort;
    // The display thread's alone.
    uint8_t race = 0;
    uint8_t round = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    Leader leaders[cLeaderCount];
};

extern HeatBoard gHeatBoard;
